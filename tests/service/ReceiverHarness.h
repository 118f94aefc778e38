/*
 * Pumps the Qt event loop for a fixed time and cuts a server's URL into the port, path and
 * host:port text that a hand-written HTTP request needs.
 */
#pragma once

#include "receiver/LANReceiver.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>

namespace quindle::test {

// Lets the main thread handle what the work queue has already handed over.
inline void settle(std::chrono::milliseconds time = std::chrono::milliseconds(100)) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < time.count()) {
        // The short sleep keeps an idle wait from spinning a core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

inline std::uint16_t portOf(const QUrl& url) { return static_cast<std::uint16_t>(url.port()); }
// Kept percent-encoded, because it goes straight into a request line.
inline std::string pathOf(const QUrl& url) { return url.path(QUrl::FullyEncoded).toStdString(); }
inline std::string authorityOf(const QUrl& url) {
    return url.host().toStdString() + ":" + std::to_string(url.port());
}

} // namespace quindle::test
