/*
 * Admits accepted connections up to a limit and holds each until remove or shutdown drops it. The
 * size of the map drives the listener: accept pauses it when the last place goes, and remove
 * resumes it when one frees. Handlers check weak pointers first, as they may run after the table
 * has closed.
 */
#include "http/ConnectionTable.h"

#include "http/Limits.h"
#include "http/RequestConnection.h"
#include "net/Connection.h"

namespace quindle {

// The number is never read; what counts is whether the token still exists.
ConnectionTable::ConnectionTable() : alive_(std::make_shared<const int>(0)) {}

ConnectionTable::~ConnectionTable() = default;

void ConnectionTable::listen(const std::shared_ptr<Listener>& listener, Make make, StateHandler state) {
    listener_ = listener;
    // The places may all still be taken by connections of the listener before.
    if (clients_.size() >= limits::maxConnections) listener->pause();
    // Weak, since a listener whose own handlers held it strongly would keep itself alive.
    std::weak_ptr<Listener> weakListener = listener;
    listener->setStateHandler(
        guard([this, weakListener, state = std::move(state)](ListenerState now, std::error_code error) {
            auto listener = weakListener.lock();
            if (listener && listener == listener_ && state) state(now, error);
        }));
    // Not wrapped in guard, which would do nothing after close: a late connection still has to be
    // cancelled.
    listener->setNewConnectionHandler([alive = std::weak_ptr<const int>(alive_), this, weakListener,
                                       make = std::move(make)](std::shared_ptr<Connection> connection) {
        auto token = alive.lock();
        auto listener = weakListener.lock();
        if (token && listener) {
            accept(listener, std::move(connection), make);
        } else {
            connection->cancel();
        }
    });
}

void ConnectionTable::accept(const std::shared_ptr<Listener>& listener, std::shared_ptr<Connection> connection,
                             const Make& make) {
    if (listener != listener_ || clients_.size() >= limits::maxConnections) {
        connection->cancel();
        return;
    }
    auto client = make(connection);
    if (!client) {
        connection->cancel();
        return;
    }
    clients_[client->id()] = client;
    client->start();
    if (clients_.size() >= limits::maxConnections) listener->pause();
}

bool ConnectionTable::remove(const std::string& id) {
    if (clients_.erase(id) == 0) return false;
    if (listener_ && clients_.size() < limits::maxConnections) listener_->resume();
    return true;
}

void ConnectionTable::shutdown() {
    if (listener_) listener_->cancel();
    listener_.reset();
    // Emptied before the first cancel, so a remove called from inside one returns false and leaves
    // the map being looped over alone.
    auto clients = std::move(clients_);
    clients_.clear();
    for (auto& [id, client] : clients)
        client->cancel();
}

void ConnectionTable::close() {
    // Goes first, so guarded work that the cancels set off already does nothing.
    alive_.reset();
    shutdown();
}

} // namespace quindle
