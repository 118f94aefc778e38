#include "receiver/PortMemory.h"

#include "receiver/LANReceiver.h"

#include <QSettings>

namespace quindle {

namespace {

const QString portKey = QStringLiteral("receiver/port");

} // namespace

void rememberPort(LANReceiver& receiver, QSettings* settings) {
    bool read = false;
    const uint port = settings->value(portKey).toUInt(&read);
    if (read && port > 0 && port <= 65535) receiver.setPreferredPort(static_cast<std::uint16_t>(port));
    QObject::connect(&receiver, &LANReceiver::urlChanged, settings, [&receiver, settings] {
        const int served = receiver.url().port();
        if (served <= 0 || settings->value(portKey).toInt() == served) return;
        settings->setValue(portKey, served);
        // Written at once: a run that ends by a kill still leaves it for the next.
        settings->sync();
    });
}

} // namespace quindle
