/*
 * Runs the receiver in the terminal until a signal or a failure ends it. The arguments are parsed
 * before the application object exists, then handlers are connected that turn the receiver's
 * signals into printed lines, and only then does the receiver start and the event loop run. The
 * handlers share local variables by reference, which works because the function stays inside the
 * event loop while they are called. The exit status is 2 for bad usage, 1 when the receiver fails
 * or stops by itself, and 0 after a requested stop.
 */
#include "app/cli/ReceiveCommand.h"
#include "app/Translations.h"

#include "app/cli/CommandOptions.h"
#include "app/cli/SignalWatch.h"
#include "app/cli/TerminalQr.h"
#include "app/cli/TerminalText.h"
#include "receiver/LANReceiver.h"
#include "texts/TerminalTexts.h"
#include "texts/Texts.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace quindle {

namespace {

QString progressLine(const UploadProgress& upload) {
    // The fraction is dropped, so 999 of 1000 bytes shows 99 and 100 appears only once everything
    // is written. A size of zero shows 0 rather than dividing by it.
    const int percent = upload.size > 0 ? static_cast<int>(upload.written * 100 / upload.size) : 0;
    return texts::uploadLine(QString::fromStdString(upload.name), percent,
                             texts::uploadAmount(upload.written, upload.size),
                             texts::uploadSpeed(upload.bytesPerSecond), QString::fromStdString(upload.peer));
}

} // namespace

int runReceiveCommand(int argc, char** argv) {
    const QString dirName = QStringLiteral("dir");
    QCommandLineParser parser;
    std::optional<ServeArguments> arguments = readServeArguments(
        parser,
        [&](QCommandLineParser& described) {
            addServeOptions(described, QStringLiteral("receive"), texts::terminal::receiveCommand,
                            {{dirName, texts::terminal::dirOption, QStringLiteral("DIR")}});
        },
        argc, argv);

    // Comes before the application object because a thread inherits the signal mask of the one
    // that starts it.
    blockTerminationSignals();
    QCoreApplication app(argc, argv);
    const Translations translations(userLanguage());
    // The parse result is checked only now so that the usage text comes out in the user's
    // language. This command takes no positional arguments, so a single extra word is refused too.
    if (!arguments || !arguments->positional.isEmpty()) {
        printError(texts::terminal::usage(
            QStringLiteral("quindle receive [--dir DIR] [--bind ADDRESS] [--port PORT]")));
        return 2;
    }
    std::optional<QString> directory;
    if (parser.isSet(dirName)) directory = parser.value(dirName);
    const std::uint16_t port = arguments->port;

    SignalWatch signalWatch;
    LANReceiver receiver(directory, arguments->bindHost);
    receiver.setPort(port);
    // Tells a requested stop from one the receiver makes by itself. Without it, the status change
    // during a requested stop would exit with 1.
    bool stopping = false;

    QObject::connect(&receiver, &LANReceiver::urlChanged, &app, [&] {
        if (receiver.url().isEmpty()) return;
        QString address = receiver.url().toString(QUrl::FullyEncoded);
        // Written directly, since printLine() would escape the line breaks of the drawing. The
        // printLine() that follows flushes both.
        std::fputs(terminalQr(address.toStdString()).c_str(), stdout);
        printLine(address);
        printLine(texts::curlUpload(address));
        for (const QString& line :
             otherAddressLines(receiver.addresses(), receiver.url().host().toStdString()))
            printLine(line);
    });
    // Kept from the moment the hint is shown until the command ends, when the user is told how to
    // take the change back.
    QString firewallUndo;
    QObject::connect(&receiver.firewall(), &FirewallCheck::hintChanged, &app, [&] {
        if (receiver.firewall().hint().isEmpty()) return;
        printLine(texts::firewallOpen + receiver.firewall().hint());
        firewallUndo = receiver.firewall().undo();
    });
    QObject::connect(&receiver, &LANReceiver::peerConnected, &app,
                     [](const QString& peer) { printLine(texts::phoneConnected + peer); });
    // On a terminal each upload's line comes again every second at most; in a log, once.
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    // When each upload's line was last printed, by upload id.
    std::map<std::string, std::chrono::steady_clock::time_point> printed;
    QObject::connect(&receiver, &LANReceiver::uploadsChanged, &app, [&] {
        const auto now = std::chrono::steady_clock::now();
        // Built anew on each change, so uploads that are gone drop out. A paused one drops out
        // too, and prints at once when it goes on.
        std::map<std::string, std::chrono::steady_clock::time_point> stillThere;
        for (const UploadProgress& upload : receiver.uploads()) {
            // A pause has its own line, once.
            if (upload.paused) continue;
            auto last = printed.find(upload.id);
            if (last == printed.end() || (terminal && now - last->second >= std::chrono::seconds(1))) {
                printLine(progressLine(upload));
                stillThere[upload.id] = now;
            } else {
                // The old time is kept on purpose. With changes at 0.0, 0.4, 0.8 and 1.2 seconds,
                // lines appear at 0.0 and 1.2; storing the current time here would push the next
                // line back with every change.
                stillThere[upload.id] = last->second;
            }
        }
        printed = std::move(stillThere);
    });
    QObject::connect(&receiver, &LANReceiver::uploadPaused, &app,
                     [](const QString& name, qint64 held, qint64) {
                         printLine(texts::uploadPausedLine(name, texts::sizeText(held)));
                     });
    QObject::connect(&receiver, &LANReceiver::uploadContinued, &app,
                     [](const QString& name, qint64 held, qint64) {
                         printLine(texts::uploadContinuedLine(name, texts::sizeText(held)));
                     });
    // In full, every time, so the text can be piped on; the status line says it once.
    QObject::connect(&receiver, &LANReceiver::textReceived, &app,
                     [](const QString& text) { printLines(textBlock(text)); });
    QObject::connect(&receiver, &LANReceiver::statusChanged, &app, [&] {
        printLine(receiver.status());
        // Uses the port that was asked for: with 0 the system chose, and there is no fixed port to
        // explain.
        if (auto problem = portProblem(port, receiver.startError())) printLine(*problem);
        // A start that fails, or a service that stops by itself, ends the command.
        if (!stopping && !receiver.isRunning()) QCoreApplication::exit(1);
    });
    QObject::connect(&signalWatch, &SignalWatch::terminationRequested, &app, [&] {
        // A second signal during the stop changes nothing; the exit is already on its way.
        if (stopping) return;
        stopping = true;
        receiver.stop();
        // Queued behind the stopped status, so that line is printed first.
        QMetaObject::invokeMethod(
            &app,
            [&firewallUndo] {
                if (!firewallUndo.isEmpty()) printLine(texts::firewallUndo + firewallUndo);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    });

    // Started after the handlers are connected, so that none of its signals goes unheard.
    receiver.start();
    return app.exec();
}

} // namespace quindle
