#include "app/cli/ReceiveCommand.h"

#include "app/cli/CommandOptions.h"
#include "app/cli/SignalWatch.h"
#include "app/cli/TerminalQr.h"
#include "receiver/LANReceiver.h"
#include "texts/Texts.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <optional>

namespace quindle {

namespace {

void printLine(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int runReceiveCommand(int argc, char** argv) {
    std::optional<QString> directory;
    std::optional<QString> bindHost;
    std::optional<std::uint16_t> port = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            directory = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--bind") == 0 && i + 1 < argc) {
            bindHost = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            if (!(port = parsePort(argv[++i]))) break;
        } else {
            port.reset(); // an unknown argument is as wrong as a bad port: show the usage
            break;
        }
    }
    if (!port) {
        std::fprintf(stderr, "usage: quindle receive [--dir DIR] [--bind ADDRESS] [--port PORT]\n");
        return 2;
    }

    blockTerminationSignals();
    QCoreApplication app(argc, argv);
    SignalWatch signalWatch;
    LANReceiver receiver(directory, bindHost);
    receiver.setPort(*port);
    bool stopping = false;

    QObject::connect(&receiver, &LANReceiver::urlChanged, &app, [&] {
        if (receiver.url().isEmpty()) return;
        QString address = receiver.url().toString(QUrl::FullyEncoded);
        std::fputs(terminalQr(address.toStdString()).c_str(), stdout);
        printLine(address);
        for (const QString& line : otherAddressLines(receiver.addresses(), receiver.url().host().toStdString()))
            printLine(line);
    });
    QString firewallUndo;
    QObject::connect(&receiver.firewall(), &FirewallCheck::hintChanged, &app, [&] {
        if (receiver.firewall().hint().isEmpty()) return;
        printLine(texts::firewallOpen + receiver.firewall().hint());
        firewallUndo = receiver.firewall().undo();
    });
    QObject::connect(&receiver, &LANReceiver::peerConnected, &app, [](const QString& peer) {
        printLine(texts::phoneConnected + peer);
    });
    QObject::connect(&receiver, &LANReceiver::statusChanged, &app, [&] {
        printLine(receiver.status());
        if (auto problem = portProblem(*port, receiver.startError())) printLine(*problem);
        // A start that fails, or a service that stops by itself, ends the command.
        if (!stopping && !receiver.isRunning()) QCoreApplication::exit(1);
    });
    QObject::connect(&signalWatch, &SignalWatch::terminationRequested, &app, [&] {
        if (stopping) return;
        stopping = true;
        receiver.stop();
        // Queued behind the stopped status, so that line is printed first.
        QMetaObject::invokeMethod(
            &app,
            [&firewallUndo] {
                if (!firewallUndo.isEmpty())
                    printLine(texts::firewallUndo + firewallUndo);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    });

    receiver.start();
    return app.exec();
}

} // namespace quindle
