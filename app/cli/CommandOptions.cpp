/*
 * Turns argv into checked options for the terminal commands and prints their output.
 * readServeArguments() has parseArguments() run the description and parse, then validates the port
 * and pairs the positional arguments with their original bytes. An empty result tells the caller
 * to print its usage. Printing splits in two: printLine() and printError() escape their text into
 * one line, while printLines() writes text as it stands, so its callers must escape first. The
 * functions keep no state between calls apart from the constant option names.
 */
#include "app/cli/CommandOptions.h"

#include "app/Translations.h"
#include "app/cli/TerminalText.h"
#include "texts/TerminalTexts.h"
#include "texts/Texts.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <asio/error.hpp>

#include <charconv>
#include <cstdio>

namespace quindle {

namespace {

const QString bindName = QStringLiteral("bind");
const QString portName = QStringLiteral("port");

} // namespace

void printLine(const QString& text) {
    printLines(terminalLine(text));
}

void printError(const QString& text) {
    std::fputs(terminalLine(text).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

void printLines(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool parseArguments(QCommandLineParser& parser, const ParserDescription& describe, int argc, char** argv) {
    describe(parser);
    // The program's name at index 0 stays in, because the parser skips the first entry.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Help is looked for only after a successful parse: "--help --bogus" returns false here and no
    // help is shown.
    if (!parser.parse(arguments)) return false;
    const QStringList given = parser.optionNames();
    // The parser reports a name as it was typed, so both the short and the long spellings are
    // looked up. A name this parser does not define cannot turn up, since parsing has already
    // failed on it.
    for (const char* name : {"h", "help", "help-all", "v", "version"}) {
        if (!given.contains(QLatin1String(name))) continue;
        // Qt's help names the program as it was started and lists Qt's own options: both come
        // from the application object, which the translations need too. The window makes its
        // own only once no help was asked, so this one answers and the process ends with it.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("quindle"));
        QCoreApplication::setApplicationVersion(QStringLiteral(QUINDLE_VERSION));
        const Translations translations(userLanguage());
        // The texts were made before they could be translated: described again, they are.
        QCommandLineParser help;
        describe(help);
        help.process(app); // answers, then ends the process
    }
    return true;
}

void addServeOptions(QCommandLineParser& parser, const QString& command, const QString& description,
                     const QList<QCommandLineOption>& own) {
    parser.addHelpOption();
    parser.addOptions(own);
    parser.addOption({bindName, texts::terminal::bindOption, QStringLiteral("ADDRESS")});
    parser.addOption({portName, texts::terminal::portOption, QStringLiteral("PORT")});
    // Declared first, so the command's name leads the positional arguments in the help;
    // readServeArguments() cuts it off again.
    parser.addPositionalArgument(command, description);
}

std::optional<ServeArguments> readServeArguments(QCommandLineParser& parser,
                                                 const ParserDescription& describe, int argc, char** argv) {
    if (!parseArguments(parser, describe, argc, argv)) return std::nullopt;
    ServeArguments arguments;
    if (parser.isSet(bindName)) arguments.bindHost = parser.value(bindName);
    if (parser.isSet(portName)) {
        std::optional<std::uint16_t> port = parsePort(parser.value(portName));
        if (!port) return std::nullopt;
        arguments.port = *port;
    }
    const QStringList positional = parser.positionalArguments();
    arguments.positional = positional.mid(1);
    // The command's name takes part in the match and is cut off afterwards, so the search for the
    // first file starts behind it in argv.
    arguments.positionalBytes = argumentBytes(positional, argc, argv).mid(1);
    return arguments;
}

QList<QByteArray> argumentBytes(const QStringList& positional, int argc, char** argv) {
    QList<QByteArray> bytes;
    int next = 1;
    for (const QString& argument : positional) {
        // The index only moves forward, which skips options and their values and gives a repeated
        // name its own entry. With "send --port 8080 a.txt", "send" takes entry 1 and "a.txt"
        // passes over 2 and 3 to take 4.
        while (next < argc && QString::fromLocal8Bit(argv[next]) != argument)
            ++next;
        bytes.append(next < argc ? QByteArray(argv[next++]) : argument.toLocal8Bit());
    }
    return bytes;
}

std::optional<std::uint16_t> parsePort(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* end = bytes.constData() + bytes.size();
    std::uint16_t port = 0;
    auto [stop, error] = std::from_chars(bytes.constData(), end, port);
    // A number that does not fit 16 bits, such as 65536, comes back as an error. "80a" stops after
    // "80", short of the end, and is refused as well; so are a sign and a leading space.
    if (bytes.isEmpty() || error != std::errc{} || stop != end) return std::nullopt;
    return port;
}

std::optional<QString> portProblem(std::uint16_t port, const std::error_code& error) {
    // Asio reports socket errors in a category of its own.
    const bool inUse = error == std::errc::address_in_use || error == asio::error::address_in_use;
    if (port == 0 || !inUse) return std::nullopt;
    return texts::portInUse(port);
}

QStringList otherAddressLines(const std::vector<LocalAddress>& candidates, const std::string& inUse) {
    QStringList lines;
    for (const auto& candidate : candidates) {
        if (candidate.address == inUse) continue;
        // Both values go in with one call, so a "%" in the first is not taken for a placeholder
        // when the second is filled in.
        lines.append(QStringLiteral("  --bind %1  # %2")
                         .arg(QString::fromStdString(candidate.address),
                              QString::fromStdString(candidate.interfaceName)));
    }
    return lines;
}

} // namespace quindle
