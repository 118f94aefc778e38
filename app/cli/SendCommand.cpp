/*
 * Shares texts and files from the terminal until the share ends. Everything offered is collected
 * and checked first, so a refused text or an unreadable path ends the command before a server
 * starts. The session then takes over the items, and its signals drive the printed lines and the
 * exit. A termination signal only cancels the session; the process leaves through the session's
 * ended signal, like any other end of the share. The exit status is 2 for bad usage, 1 for a
 * refusal or failure, and 0 otherwise.
 */
#include "app/cli/SendCommand.h"
#include "app/Translations.h"

#include "app/cli/CommandOptions.h"
#include "app/cli/SignalWatch.h"
#include "app/cli/TerminalQr.h"
#include "http/Limits.h"
#include "net/LocalAddress.h"
#include "receiver/FirewallCheck.h"
#include "share/SharedItem.h"
#include "texts/TerminalTexts.h"
#include "texts/Texts.h"
#include "texts/UiLanguage.h"
#include "transfer/LocalPath.h"
#include "transfer/ShareItems.h"
#include "transfer/ShareSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

namespace {

const QString textName = QStringLiteral("text");

// The --text values as the bytes given (a QString would turn bytes that are not UTF-8 into
// U+FFFD and hide them), in order. Options that take a value are skipped with it.
std::vector<std::string> textArguments(int argc, char** argv) {
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // What follows "--" is a file even if it looks like an option.
        if (argument == "--") break;
        // The next entry is the value whatever it looks like: "--text --port" offers the text
        // "--port".
        if (argument == "--text" && i + 1 < argc) {
            texts.emplace_back(argv[++i]);
        } else if (argument.starts_with("--text=")) {
            texts.emplace_back(argument.substr(std::strlen("--text=")));
        } else if ((argument == "--bind" || argument == "--port") && i + 1 < argc) {
            // Steps over the value, so that it is not read as an option itself.
            ++i;
        }
    }
    return texts;
}

// Standard input up to one byte past the limit, which is enough to refuse it.
std::string readInput() {
    std::string input;
    char buffer[8192];
    // The loop goes on at exactly the limit, because one more read is what tells a text that just
    // fits from one that is too long. Reads are whole chunks, so the result can pass the limit by
    // up to 8192 bytes, which bounds the memory used however long the input is.
    while (input.size() <= limits::maxTextBytes) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, stdin);
        if (count == 0) break;
        input.append(buffer, count);
    }
    return input;
}

// Nothing when the text may be shared, otherwise the line that says why not.
std::optional<QString> textRefusal(std::string_view text) {
    // There is no default case, so a compiler can warn when a new problem has no text here.
    switch (checkText(text)) {
    case TextProblem::none:
        return std::nullopt;
    case TextProblem::empty:
        return texts::send::textEmpty;
    case TextProblem::notUtf8:
        return texts::send::textNotUtf8;
    case TextProblem::tooLong:
        return texts::send::textTooLong;
    }
    return std::nullopt;
}

} // namespace

int runSendCommand(int argc, char** argv) {
    QCommandLineParser parser;
    std::optional<ServeArguments> arguments = readServeArguments(
        parser,
        [](QCommandLineParser& described) {
            addServeOptions(described, QStringLiteral("send"), texts::terminal::sendCommand,
                            {{textName, texts::terminal::textOption, QStringLiteral("TEXT")}});
            // Shapes the help text only; the parser accepts further positional arguments either
            // way, and the check for at least one file or text is made below.
            described.addPositionalArgument(QStringLiteral("FILE"), texts::terminal::sendFiles,
                                            QStringLiteral("FILE…"));
        },
        argc, argv);

    blockTerminationSignals();
    QCoreApplication app(argc, argv);
    const Translations translations(userLanguage());
    // A text alone is enough to share, and so is a file alone.
    if (!arguments || (arguments->positional.isEmpty() && !parser.isSet(textName))) {
        printError(texts::terminal::usage(
            QStringLiteral("quindle send [--bind ADDRESS] [--port PORT] [--text TEXT|-]… [FILE…]")));
        return 2;
    }
    const std::uint16_t port = arguments->port;

    std::vector<SharedItem> items;
    std::vector<std::string> givenTexts = textArguments(argc, argv);
    // Should the two readings of the command line ever disagree, the parser's is the one.
    if (givenTexts.size() != static_cast<std::size_t>(parser.values(textName).size())) {
        givenTexts.clear();
        for (const QString& text : parser.values(textName))
            givenTexts.push_back(text.toStdString());
    }
    bool inputTaken = false;
    for (std::string& text : givenTexts) {
        if (text == "-") {
            // Standard input is read once: a second "-" offers nothing more.
            if (inputTaken) continue;
            inputTaken = true;
            text = readInput();
        }
        if (std::optional<QString> refusal = textRefusal(text)) {
            printLine(*refusal);
            return 1;
        }
        // Numbers count from 1 over the items really added, so a skipped "-" leaves no gap. Texts
        // come before files, whatever their order on the command line.
        items.push_back(textItem(std::move(text), items.size() + 1, texts::installedLanguageNow()));
    }
    // By the bytes given, as the window's list holds a path: absolute, cleaned, links resolved.
    for (const QByteArray& path : arguments->positionalBytes) {
        // Works from the original bytes, so a name that does not decode cleanly still leads to its
        // file.
        std::optional<SharedItem> item = describeItem(resolvedPath(path).toStdString());
        if (!item) {
            printLine(texts::unreadable + readablePath(path));
            return 1;
        }
        items.push_back(std::move(*item));
    }
    // An address from --bind is taken as given; only the automatic choice can come back empty, and
    // the message below is for that case.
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
                         // Printed before the outcome is looked at, so a failed share also tells
                         // how to take the firewall change back.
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
    // Fetched once for two uses: the other addresses to offer, and the interface of the one in
    // use.
    const std::vector<LocalAddress> candidates = localIPv4Candidates();
    for (const QString& line : otherAddressLines(candidates, *host))
        printLine(line);

    // Connected before the check is started, so that its hint cannot come too early.
    QObject::connect(&firewall, &FirewallCheck::hintChanged, &app, [&] {
        if (!firewall.hint().isEmpty()) printLine(texts::firewallOpen + firewall.hint());
    });
    // Stays empty when the address in use is not among the candidates, as can happen with --bind.
    QString interfaceName;
    for (const auto& candidate : candidates)
        if (candidate.address == *host) interfaceName = QString::fromStdString(candidate.interfaceName);
    // The port is read from the session's address because the requested one is 0 when the system
    // was left to choose.
    firewall.check(static_cast<std::uint16_t>(QUrl(session->address()).port()), interfaceName);
    return app.exec();
}

} // namespace quindle
