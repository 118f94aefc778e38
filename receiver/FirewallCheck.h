#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace quindle {

// How to let phones through a host firewall to one port: the command that opens it and, where
// the rule outlives the session, the one that takes it away again. Nothing here runs them.
struct FirewallHint {
    QString open;
    QString undo;
    bool operator==(const FirewallHint&) const = default;
};

// Where the ufw settings are read from; tests point these into a folder of their own.
struct UfwFiles {
    QString conf = QStringLiteral("/etc/ufw/ufw.conf");
    QString defaults = QStringLiteral("/etc/default/ufw");
    QString userRules = QStringLiteral("/etc/ufw/user.rules");
};

// ufw enabled with an incoming policy other than ACCEPT and no allow rule for the port.
std::optional<FirewallHint> ufwHint(std::uint16_t port, const UfwFiles& files = {});

// firewalld on the bus at busAddress (the system bus when empty), asked read-only for the zone
// of the interface and whether the port is open there, by a port rule or by a service of the
// zone that covers it; nothing when it is absent, open, or does not answer within timeoutMs.
// Blocking: never call it on the UI thread.
std::optional<FirewallHint> firewalldHint(std::uint16_t port, const QString& interfaceName,
                                          const QString& busAddress = {}, int timeoutMs = 2000);

// Checks off the UI thread and publishes the hint on the thread that owns this object:
// firewalld first, then ufw. Empty while there is nothing to say.
class FirewallCheck : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
    // Once the service has stopped: the command that takes back a rule its hint would have added.
    Q_PROPERTY(QString undoAfterStop READ undoAfterStop NOTIFY hintChanged)

public:
    explicit FirewallCheck(QObject* parent = nullptr);
    ~FirewallCheck() override;

    QString hint() const { return hint_.open; }
    QString undo() const { return hint_.undo; }
    QString undoAfterStop() const { return undoAfterStop_; }
    void check(std::uint16_t port, const QString& interfaceName);
    // The service has stopped: the hint goes, its undo command stays until the next check.
    void clear();

    // Tests use a private bus and ufw files; the product reads the system's.
    void setBusAddress(const QString& address) { busAddress_ = address; }
    void setUfwFiles(const UfwFiles& files) { ufwFiles_ = files; }
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

signals:
    void hintChanged();
    // Each check ends with this, hint or not.
    void checked();

private:
    struct Mailbox;
    // Takes the pool thread's answers on this object's thread.
    Q_INVOKABLE void deliver();

    std::shared_ptr<Mailbox> mailbox_;
    FirewallHint hint_;
    QString undoAfterStop_;
    QString busAddress_;
    UfwFiles ufwFiles_;
    int timeoutMs_ = 2000;
    int generation_ = 0;
};

} // namespace quindle
