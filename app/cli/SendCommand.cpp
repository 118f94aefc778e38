#include "app/cli/SendCommand.h"

#include "app/cli/CommandOptions.h"
#include "app/cli/SignalWatch.h"
#include "app/cli/TerminalQr.h"
#include "net/LocalAddress.h"
#include "receiver/FirewallCheck.h"
#include "share/SharedItem.h"
#include "texts/Texts.h"
#include "transfer/LocalPath.h"
#include "transfer/ShareItems.h"
#include "transfer/ShareSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>
#include <vector>

namespace quindle {

int runSendCommand(int argc, char** argv) {
    QCommandLineParser parser;
    addServeOptions(parser, QStringLiteral("send"),
                    QStringLiteral("offer files to a phone's browser without a window"));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("a file, or a folder sent as a zip archive"),
                                 QStringLiteral("FILE…"));
    std::optional<ServeArguments> arguments = readServeArguments(parser, argc, argv);
    if (!arguments || arguments->positional.isEmpty()) {
        std::fprintf(stderr, "usage: quindle send [--bind ADDRESS] [--port PORT] FILE…\n");
        return 2;
    }
    const std::uint16_t port = arguments->port;

    blockTerminationSignals();
    QCoreApplication app(argc, argv);

    std::vector<SharedItem> items;
    // By the bytes given, as the window's list holds a path: absolute, cleaned, links resolved.
    for (const QByteArray& path : arguments->positionalBytes) {
        std::optional<SharedItem> item = describeItem(resolvedPath(path).toStdString());
        if (!item) {
            printLine(texts::unreadable + readablePath(path));
            return 1;
        }
        items.push_back(std::move(*item));
    }
    std::optional<std::string> host = arguments->bindHost ? arguments->bindHost->toStdString() : localIPv4();
    if (!host) {
        printLine(texts::noAddress);
        return 1;
    }
    std::error_code error;
    std::unique_ptr<ShareSession> session =
        ShareSession::start(std::move(items), *host, error, limits::idleTimeout, port);
    if (!session) {
        printLine(texts::send::failedPrefix + QString::fromStdString(error.message()));
        if (auto problem = portProblem(port, error)) printLine(*problem);
        return 1;
    }

    SignalWatch signalWatch;
    FirewallCheck firewall;
    QObject::connect(session.get(), &ShareSession::downloaded, &app,
                     [&](int row) { printLine(texts::downloaded + session->items().downloadName(row)); });
    QObject::connect(session.get(), &ShareSession::peerConnected, &app,
                     [](const QString& peer) { printLine(texts::phoneConnected + peer); });
    QObject::connect(session.get(), &ShareSession::ended, &app,
                     [&firewall](ShareSession::Outcome outcome, int, const QString& description) {
                         if (!firewall.undo().isEmpty()) printLine(texts::firewallUndo + firewall.undo());
                         if (outcome != ShareSession::Outcome::failed) {
                             QCoreApplication::exit(0);
                             return;
                         }
                         printLine(texts::send::failedPrefix + description);
                         QCoreApplication::exit(1);
                     });
    // Ctrl-C or a logout ends the share as a cancel, as quitting the window does: the server stops
    // and the address dies before the process exits.
    QObject::connect(&signalWatch, &SignalWatch::terminationRequested, session.get(), &ShareSession::cancel);

    const QByteArray address = session->address().toUtf8();
    std::fputs(terminalQr(address.toStdString()).c_str(), stdout);
    printLine(session->address());
    const std::vector<LocalAddress> candidates = localIPv4Candidates();
    for (const QString& line : otherAddressLines(candidates, *host))
        printLine(line);

    QObject::connect(&firewall, &FirewallCheck::hintChanged, &app, [&] {
        if (!firewall.hint().isEmpty()) printLine(texts::firewallOpen + firewall.hint());
    });
    QString interfaceName;
    for (const auto& candidate : candidates)
        if (candidate.address == *host) interfaceName = QString::fromStdString(candidate.interfaceName);
    firewall.check(static_cast<std::uint16_t>(QUrl(session->address()).port()), interfaceName);
    return app.exec();
}

} // namespace quindle
