/*
 * Finds out whether a host firewall blocks one TCP port and keeps the command that would open it.
 * check() copies its settings into a pool task that asks firewalld over D-Bus and, only when that
 * gives no hint, reads the ufw files. The task leaves its answer in the shared Mailbox and queues
 * deliver(), which publishes it on the object's own thread. check() and clear() both raise a
 * generation number, and an answer carrying an older one is dropped.
 */
#include "receiver/FirewallCheck.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>

#include <deque>
#include <mutex>
#include <utility>

namespace quindle {

namespace {

// Both the bus name and the interface of the daemon-wide methods, getDefaultZone and
// getServiceSettings2.
const QString service = QStringLiteral("org.fedoraproject.FirewallD1");
const QString objectPath = QStringLiteral("/org/fedoraproject/FirewallD1");
const QString zoneInterface = QStringLiteral("org.fedoraproject.FirewallD1.zone");

// KEY=value lines of a shell-style settings file, quotes dropped; "" when the key is absent.
QString setting(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QString value;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A later line for the same key replaces an earlier one, as it would in a shell.
        if (line.startsWith(key + '=')) value = line.mid(key.size() + 1).remove('"').remove('\'').trimmed();
    }
    return value;
}

// Blocks for up to timeoutMs. An error, a timeout and a reply without arguments all come back as
// nullopt.
std::optional<QVariant> call(QDBusConnection& bus, const QString& interface, const QString& method,
                             const QVariantList& arguments, int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, interface, method);
    message.setArguments(arguments);
    QDBusMessage reply = bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().first();
}

// Whether a service's ports ("8080" or "8000-8100", with a protocol) take in port over TCP.
bool covers(const QDBusArgument& ports, std::uint16_t port) {
    bool covered = false;
    ports.beginArray();
    while (!ports.atEnd()) {
        QString range, protocol;
        ports.beginStructure();
        ports >> range >> protocol;
        ports.endStructure();
        const QStringList ends = range.split('-');
        bool firstOk = false, lastOk = false;
        // A single port has no dash, so both ends are the same element: "8080" gives 8080 to 8080,
        // while "8000-8100" takes in 8080.
        const uint first = ends.first().toUInt(&firstOk), last = ends.last().toUInt(&lastOk);
        if (protocol == "tcp" && firstOk && lastOk && ends.size() <= 2 && first <= port && port <= last)
            covered = true;
    }
    ports.endArray();
    return covered;
}

// A service enabled in the zone whose ports take in this one opens it as a port rule would. The
// zone's own list says which are enabled, so no service needs asking about one by one.
bool serviceOpens(QDBusConnection& bus, const QString& zone, std::uint16_t port, int timeoutMs) {
    auto services = call(bus, zoneInterface, QStringLiteral("getServices"), {zone}, timeoutMs);
    if (!services) return false;
    for (const QString& name : services->toStringList()) {
        // timeoutMs holds for each call separately, so a zone with many services can take several
        // times as long.
        auto settings = call(bus, service, QStringLiteral("getServiceSettings2"), {name}, timeoutMs);
        if (!settings || !settings->canConvert<QDBusArgument>()) continue;
        const QVariantMap fields = qdbus_cast<QVariantMap>(settings->value<QDBusArgument>());
        const QVariant ports = fields.value(QStringLiteral("ports"));
        if (ports.canConvert<QDBusArgument>() && covers(ports.value<QDBusArgument>(), port)) return true;
    }
    return false;
}

} // namespace

std::optional<FirewallHint> ufwHint(std::uint16_t port, const UfwFiles& files) {
    // A missing or unreadable file reads as "", which is not yes, so a machine without ufw gets no
    // hint.
    if (setting(files.conf, QStringLiteral("ENABLED")).compare("yes", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString policy = setting(files.defaults, QStringLiteral("DEFAULT_INPUT_POLICY"));
    if (policy.compare("ACCEPT", Qt::CaseInsensitive) == 0) return std::nullopt;
    // ufw writes each rule the user added as a "### tuple ###" comment line.
    QFile rules(files.userRules);
    if (rules.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QRegularExpression allowed(
            QStringLiteral("^### tuple ### allow (tcp|any) %1 0\\.0\\.0\\.0/0 any 0\\.0\\.0\\.0/0 in\\b").arg(port));
        while (!rules.atEnd())
            if (allowed.match(QString::fromUtf8(rules.readLine())).hasMatch()) return std::nullopt;
    }
    return FirewallHint{QStringLiteral("sudo ufw allow %1/tcp").arg(port),
                        QStringLiteral("sudo ufw delete allow %1/tcp").arg(port)};
}

std::optional<FirewallHint> firewalldHint(std::uint16_t port, const QString& interfaceName,
                                          const QString& busAddress, int timeoutMs) {
    // A connection of this call's own: the check runs on a pool thread.
    const QString name = QStringLiteral("quindle-firewall-") + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<FirewallHint> hint;
    {
        // The inner scope drops bus before disconnectFromBus() below: Qt closes a connection only
        // once the last reference to it is gone.
        QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                                                   : QDBusConnection::connectToBus(busAddress, name);
        if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value()) {
            QString zone;
            if (auto answer = call(bus, zoneInterface, QStringLiteral("getZoneOfInterface"), {interfaceName},
                                   timeoutMs))
                zone = answer->toString();
            // Empty when the interface is bound to no zone or the call failed; the default zone
            // then decides.
            if (zone.isEmpty()) {
                if (auto answer = call(bus, service, QStringLiteral("getDefaultZone"), {}, timeoutMs))
                    zone = answer->toString();
            }
            if (!zone.isEmpty()) {
                auto open = call(bus, zoneInterface, QStringLiteral("queryPort"),
                                 {zone, QString::number(port), QStringLiteral("tcp")}, timeoutMs);
                // Only a definite no from queryPort leads on; a failed call gives no hint. The
                // services cost more calls, so they are asked last. Without --permanent the rule
                // lasts only for firewalld's running configuration, hence the empty undo.
                if (open && !open->toBool() && !serviceOpens(bus, zone, port, timeoutMs))
                    hint = FirewallHint{
                        QStringLiteral("sudo firewall-cmd --zone=%1 --add-port=%2/tcp").arg(zone).arg(port), {}};
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return hint;
}

// The answers cross threads under a lock of their own rather than inside a queued call's
// arguments, and the owner is cleared under that lock when the object goes, so a check that
// ends late neither posts to a freed object nor races its destruction.
struct FirewallCheck::Mailbox {
    std::mutex mutex;
    FirewallCheck* owner = nullptr;
    std::deque<std::pair<int, FirewallHint>> answers;
};

FirewallCheck::FirewallCheck(QObject* parent) : QObject(parent), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->owner = this;
}

FirewallCheck::~FirewallCheck() {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->owner = nullptr;
}

void FirewallCheck::check(std::uint16_t port, const QString& interfaceName) {
    const int generation = ++generation_;
    if (!undoAfterStop_.isEmpty()) {
        undoAfterStop_.clear();
        emit hintChanged();
    }
    QThreadPool::globalInstance()->start(
        [mailbox = mailbox_, generation, port, interfaceName, bus = busAddress_, files = ufwFiles_,
         timeout = timeoutMs_] {
            std::optional<FirewallHint> hint = firewalldHint(port, interfaceName, bus, timeout);
            if (!hint) hint = ufwHint(port, files);
            std::lock_guard lock(mailbox->mutex);
            if (!mailbox->owner) return;
            // An empty hint is posted too, so that deliver() can replace an earlier one and emit
            // checked().
            mailbox->answers.emplace_back(generation, hint.value_or(FirewallHint{}));
            QMetaObject::invokeMethod(mailbox->owner, "deliver", Qt::QueuedConnection);
        });
}

void FirewallCheck::deliver() {
    std::deque<std::pair<int, FirewallHint>> answers;
    {
        std::lock_guard lock(mailbox_->mutex);
        // Taking all answers at once frees the lock before any signal runs a slot. If two answers
        // came before the first deliver(), that call handles both and the second finds nothing.
        answers.swap(mailbox_->answers);
    }
    for (auto& [generation, hint] : answers) {
        if (generation != generation_) continue;
        if (hint_ != hint) {
            hint_ = std::move(hint);
            emit hintChanged();
        }
        emit checked();
    }
}

void FirewallCheck::clear() {
    // A check still running must not bring a hint back after the stop.
    ++generation_;
    // With no hint showing, undoAfterStop_ is left alone, so a second clear() does not wipe the
    // command the first one kept.
    if (hint_ == FirewallHint{}) return;
    undoAfterStop_ = hint_.undo;
    hint_ = {};
    emit hintChanged();
}

} // namespace quindle
