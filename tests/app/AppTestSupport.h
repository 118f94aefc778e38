#pragma once

#include "tests/support/EventLoop.h"

#include <QByteArray>
#include <QImage>

#include <chrono>
#include <functional>
#include <optional>

namespace quindle::test {

// A D-Bus session bus of the tests' own: dbus-daemon started before anything in the
// process asks for the session bus, with DBUS_SESSION_BUS_ADDRESS pointing at it, so
// no desktop's file manager is ever reached. Stopped when the object goes.
class PrivateSessionBus {
public:
    // Whether the bus starts the programs its installed service files name when they are called
    // (a notification daemon, a file manager); without, a name is there only once a test owns it.
    enum class Activation { installed, none };
    explicit PrivateSessionBus(Activation activation = Activation::installed);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty once the bus runs; else why it does not.
    static const QByteArray& problem();

private:
    long pid_ = 0;
    QByteArray config_;
};

// The bytes of the one QR code zbar finds in the image, or nothing.
std::optional<QByteArray> decodeQr(const QImage& image);

} // namespace quindle::test
