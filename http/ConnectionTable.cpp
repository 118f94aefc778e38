/*
 * Admits accepted connections, keeps in line those with whole heads, and hands places on as others
 * end. A connection enters through accept at Stage::head, becomes placed or waiting when it asks
 * for a place, and leaves through remove, makeRoom or shutdown. placed_ counts the entries at
 * Stage::placed and waiting_ holds the ids of those at Stage::waiting, so both must be kept in
 * step with clients_. Whenever the line may have changed, pauseWhenFull settles anew whether the
 * listener takes more.
 */
#include "http/ConnectionTable.h"

#include "http/Limits.h"
#include "http/RequestConnection.h"
#include "net/Connection.h"

#include <algorithm>

namespace quindle {

// The zero is never read; only whether alive_ still owns it matters to the weak copies.
ConnectionTable::ConnectionTable() : alive_(std::make_shared<const int>(0)) {}

ConnectionTable::~ConnectionTable() = default;

void ConnectionTable::listen(const std::shared_ptr<Listener>& listener, Make make, StateHandler state) {
    listener_ = listener;
    // The room may all still be taken by connections of the listener before.
    pauseWhenFull();
    // Weak, because the handlers live in the listener and a strong pointer there would keep it
    // alive through itself.
    std::weak_ptr<Listener> weakListener = listener;
    listener->setStateHandler(
        guard([this, weakListener, state = std::move(state)](ListenerState now, std::error_code error) {
            auto listener = weakListener.lock();
            if (listener && listener == listener_ && state) state(now, error);
        }));
    // Not wrapped in guard(): a connection that arrives after the table closed has to be
    // cancelled, not just ignored.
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

void ConnectionTable::accept(const std::shared_ptr<Listener>& listener,
                             std::shared_ptr<Connection> connection, const Make& make) {
    if (listener != listener_ || !makeRoom()) {
        connection->cancel();
        return;
    }
    auto client = make(connection);
    if (!client) {
        connection->cancel();
        return;
    }
    const std::string id = client->id();
    client->setPlaceRequest([alive = std::weak_ptr<const int>(alive_), this, id] {
        auto token = alive.lock();
        return token && requestPlace(id);
    });
    // Entered before start(), since a place request or an end that comes during it looks the id up
    // in clients_.
    clients_[id] = Client{client, arrivals_++, Stage::head};
    client->start();
    pauseWhenFull();
}

bool ConnectionTable::makeRoom() {
    // With 10 clients and 6 of them placed, 4 count against the pending limit, waiting ones
    // included.
    if (clients_.size() - placed_ < limits::maxPendingConnections) return true;
    auto oldest = clients_.end();
    for (auto it = clients_.begin(); it != clients_.end(); ++it)
        if (it->second.stage == Stage::head &&
            (oldest == clients_.end() || it->second.arrival < oldest->second.arrival))
            oldest = it;
    if (oldest == clients_.end()) return false;
    // Out of the table first: it reports its end like any other, and nothing more is owed to it.
    auto dropped = std::move(oldest->second.connection);
    clients_.erase(oldest);
    dropped->cancel();
    return true;
}

bool ConnectionTable::requestPlace(const std::string& id) {
    auto found = clients_.find(id);
    if (found == clients_.end() || found->second.stage != Stage::head) return false;
    // A newcomer may not overtake the line, even if a place is free at this moment.
    if (placed_ < limits::maxConnections && waiting_.empty()) {
        found->second.stage = Stage::placed;
        ++placed_;
        return true;
    }
    found->second.stage = Stage::waiting;
    waiting_.push_back(id);
    pauseWhenFull();
    return false;
}

void ConnectionTable::grantPlaces() {
    while (placed_ < limits::maxConnections && !waiting_.empty()) {
        const std::string next = waiting_.front();
        waiting_.pop_front();
        auto found = clients_.find(next);
        if (found == clients_.end()) continue;
        // Stage and count are set before placeGranted(), so a remove() from inside it gives this
        // very place back. The loop then tests both conditions afresh.
        found->second.stage = Stage::placed;
        ++placed_;
        // May end it at once, and so come back here through remove().
        auto client = found->second.connection;
        client->placeGranted();
    }
}

void ConnectionTable::pauseWhenFull() {
    if (!listener_) return;
    // Only whole heads waiting for a place fill the room for good: the others can be dropped.
    if (waiting_.size() >= limits::maxPendingConnections) {
        listener_->pause();
    } else {
        listener_->resume();
    }
}

bool ConnectionTable::remove(const std::string& id) {
    auto found = clients_.find(id);
    if (found == clients_.end()) return false;
    const Stage stage = found->second.stage;
    clients_.erase(found);
    if (stage == Stage::placed) --placed_;
    // A waiting entry has its id in waiting_ exactly once, so find never yields end(), which erase
    // must not get.
    if (stage == Stage::waiting) waiting_.erase(std::find(waiting_.begin(), waiting_.end(), id));
    grantPlaces();
    pauseWhenFull();
    return true;
}

void ConnectionTable::shutdown() {
    if (listener_) listener_->cancel();
    listener_.reset();
    // Emptied before the cancelling, so a remove() it sets off finds nothing, returns false and
    // leaves the loop's map alone.
    auto clients = std::move(clients_);
    clients_.clear();
    waiting_.clear();
    placed_ = 0;
    for (auto& [id, client] : clients)
        client.connection->cancel();
}

void ConnectionTable::close() {
    alive_.reset();
    shutdown();
}

} // namespace quindle
