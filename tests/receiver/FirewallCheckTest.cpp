// The firewall hint against a fake firewalld on a private bus this test starts, and against
// ufw settings in a folder of its own. Nothing here touches the machine's firewall.

#include "receiver/FirewallCheck.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestMain.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

namespace quindle {
namespace {

// A service's port as firewalld lists it: ("8000-8100", "tcp").
struct ServicePort {
    QString port;
    QString protocol;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ServicePort& port) {
    argument.beginStructure();
    argument << port.port << port.protocol;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ServicePort& port) {
    argument.beginStructure();
    argument >> port.port >> port.protocol;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace quindle

Q_DECLARE_METATYPE(quindle::ServicePort)

namespace quindle {
namespace {

// Answers the read-only calls the check makes, as firewalld would: the zone of an interface,
// the default zone, whether a port is open in a zone, the services enabled in a zone and the
// ports of each. When silent it never answers.
class FakeFirewalld : public QDBusVirtualObject {
public:
    QString interfaceZone;
    QString defaultZone = QStringLiteral("public");
    QStringList openPorts; // "zone:port/tcp"
    QMap<QString, QStringList> zoneServices;
    QMap<QString, QList<ServicePort>> servicePorts;
    bool silent = false;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (silent) return true;
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        QVariant answer;
        if (member == "getZoneOfInterface") {
            answer = interfaceZone;
        } else if (member == "getDefaultZone") {
            answer = defaultZone;
        } else if (member == "queryPort" && arguments.size() == 3) {
            answer = openPorts.contains(arguments[0].toString() + ":" + arguments[1].toString() + "/" +
                                        arguments[2].toString());
        } else if (member == "getServices" && arguments.size() == 1) {
            answer = zoneServices.value(arguments[0].toString());
        } else if (member == "getServiceSettings2" && arguments.size() == 1) {
            QVariantMap settings{{"short", arguments[0]},
                                 {"ports", QVariant::fromValue(servicePorts.value(arguments[0].toString()))}};
            answer = settings;
        } else {
            return false;
        }
        connection.send(message.createReply(answer));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

using test::waitUntil;

class FirewallTest : public testing::Test {
protected:
    void SetUp() override {
        daemon_.start("dbus-daemon", {"--session", "--print-address", "--nofork", "--nopidfile"});
        if (!daemon_.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon (package dbus-daemon) is needed";
        ASSERT_TRUE(daemon_.waitForReadyRead(5000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());
        files_ = {folder_.filePath("ufw.conf"), folder_.filePath("default-ufw"), folder_.filePath("user.rules")};
    }
    void TearDown() override {
        if (connected_) {
            QDBusConnection::disconnectFromBus("fake-firewalld");
        }
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    // Puts the fake on the private bus under firewalld's name.
    void serveFake() {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, "fake-firewalld");
        connected_ = true;
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(bus.registerVirtualObject("/org/fedoraproject/FirewallD1", &fake_));
        ASSERT_TRUE(bus.registerService("org.fedoraproject.FirewallD1"));
    }
    void write(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The hint the check settles on; every check ends within its time-outs.
    QString check(std::uint16_t port, const QString& interfaceName, FirewallCheck& firewall) {
        firewall.setBusAddress(address_);
        firewall.setUfwFiles(files_);
        firewall.setTimeout(300);
        bool done = false;
        // Gone with this call: a check of the same object later must not write to this frame.
        const QMetaObject::Connection reported =
            QObject::connect(&firewall, &FirewallCheck::checked, [&] { done = true; });
        firewall.check(port, interfaceName);
        EXPECT_TRUE(waitUntil([&] { return done; }, std::chrono::milliseconds(3000)));
        QObject::disconnect(reported);
        return firewall.hint();
    }

    QProcess daemon_;
    QString address_;
    QTemporaryDir folder_;
    UfwFiles files_;
    FakeFirewalld fake_;
    bool connected_ = false;
};

TEST_F(FirewallTest, FirewalldIsAskedForTheZoneAndThePort) {
    qDBusRegisterMetaType<ServicePort>();
    qDBusRegisterMetaType<QList<ServicePort>>();
    serveFake();
    fake_.interfaceZone = "home";
    fake_.openPorts = {"home:8080/tcp"};
    // Services enabled in the zone open their ports; one in another zone, or for UDP, does not.
    fake_.zoneServices = {{"home", {"ssh", "syncthing", "dns-over-udp"}}, {"work", {"web"}}};
    fake_.servicePorts = {{"ssh", {{"22", "tcp"}}},
                          {"syncthing", {{"22000", "tcp"}, {"21027", "udp"}, {"53010-53020", "tcp"}}},
                          {"dns-over-udp", {{"53030", "udp"}}},
                          {"web", {{"53040", "tcp"}}}};
    struct Case {
        const char* label;
        std::uint16_t port;
        const char* interfaceName;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"closed in the interface's zone", 53001, "wl0",
         "sudo firewall-cmd --zone=home --add-port=53001/tcp"},
        {"open in that zone", 8080, "wl0", ""},
        {"open by a service's port range in that zone", 53015, "wl0", ""},
        {"a service of that zone, over UDP only", 53030, "wl0",
         "sudo firewall-cmd --zone=home --add-port=53030/tcp"},
        {"a service of another zone", 53040, "wl0", "sudo firewall-cmd --zone=home --add-port=53040/tcp"},
    };
    for (const auto& c : cases) {
        FirewallCheck firewall;
        EXPECT_EQ(check(c.port, c.interfaceName, firewall), c.expected) << c.label;
        EXPECT_EQ(firewall.undo(), "") << "a runtime rule ends at the next reload";
    }
    // An interface in no zone falls to the default zone.
    // The blocking call on a thread of its own, while this one lets the fake answer.
    fake_.interfaceZone = "";
    auto hint = std::async(std::launch::async, [&] { return firewalldHint(53001, "en0", address_, 300); });
    ASSERT_TRUE(waitUntil([&] { return hint.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(hint.get(), (FirewallHint{"sudo firewall-cmd --zone=public --add-port=53001/tcp", ""}));
}

TEST_F(FirewallTest, NoFirewallGivesNoHint) {
    FirewallCheck firewall;
    EXPECT_EQ(check(53001, "wl0", firewall), "");
    EXPECT_EQ(firewall.undo(), "");
}

TEST_F(FirewallTest, AFirewalldThatDoesNotAnswerGivesNoHintAndNoHang) {
    serveFake();
    fake_.silent = true;
    FirewallCheck firewall;
    EXPECT_EQ(check(53001, "wl0", firewall), "");
}

TEST_F(FirewallTest, UfwIsReadFromItsFiles) {
    struct Case {
        const char* label;
        QByteArray conf, defaults, rules;
        std::optional<FirewallHint> expected;
    };
    const FirewallHint closed{"sudo ufw allow 53001/tcp", "sudo ufw delete allow 53001/tcp"};
    const std::vector<Case> cases = {
        {"no ufw at all", {}, {}, {}, std::nullopt},
        {"disabled", "ENABLED=no\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", {}, std::nullopt},
        {"enabled, drops", "# comment\nENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", {}, closed},
        {"enabled, rejects", "ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"REJECT\"\n", {}, closed},
        {"enabled, accepts", "ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"ACCEPT\"\n", {}, std::nullopt},
        {"port allowed by a rule", "ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n",
         "### tuple ### allow tcp 53001 0.0.0.0/0 any 0.0.0.0/0 in\n", std::nullopt},
        {"another port allowed", "ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n",
         "### tuple ### allow tcp 530010 0.0.0.0/0 any 0.0.0.0/0 in\n", closed},
    };
    for (const auto& c : cases) {
        QFile::remove(files_.conf);
        QFile::remove(files_.defaults);
        QFile::remove(files_.userRules);
        if (!c.conf.isEmpty()) write(files_.conf, c.conf);
        if (!c.defaults.isEmpty()) write(files_.defaults, c.defaults);
        if (!c.rules.isEmpty()) write(files_.userRules, c.rules);
        EXPECT_EQ(ufwHint(53001, files_), c.expected) << c.label;
    }
    // With no firewalld on the bus, the check falls to ufw.
    write(files_.conf, "ENABLED=yes\n");
    write(files_.defaults, "DEFAULT_INPUT_POLICY=\"DROP\"\n");
    QFile::remove(files_.userRules);
    FirewallCheck firewall;
    EXPECT_EQ(check(53001, "wl0", firewall), closed.open);
    EXPECT_EQ(firewall.undo(), closed.undo);
    EXPECT_EQ(firewall.undoAfterStop(), "");
    // Once the service stops, the hint goes and the command that takes its rule back stays,
    // until the next start checks again.
    firewall.clear();
    EXPECT_EQ(firewall.hint(), "");
    EXPECT_EQ(firewall.undoAfterStop(), closed.undo);
    EXPECT_EQ(check(53002, "wl0", firewall), "sudo ufw allow 53002/tcp");
    EXPECT_EQ(firewall.undoAfterStop(), "");
}

} // namespace
} // namespace quindle

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
