#pragma once

#include "net/LocalAddress.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

class QCommandLineOption;
class QCommandLineParser;

namespace quindle {

// One line on standard output, written at once so that whoever reads the pipe sees it as it happens.
// Made one terminal-safe line first: a name from a phone or a folder can neither break it in two
// nor steer the terminal.
void printLine(const QString& text);
// One line on standard error, for what is about the command rather than its work (its usage).
void printError(const QString& text);
// Lines that are already terminal safe (a text block), written as they are and ended with a line break.
void printLines(const QString& text);

// Sets up a parser: a command's options and arguments with their texts, in the language installed
// at the moment it runs.
using ParserDescription = std::function<void(QCommandLineParser&)>;

// Reads argv into the parser after `describe` has set it up; called before any application object
// exists. A request for help (or the version, where the parser offers one) is answered here in
// the user's language and ends the process with status 0. False when the arguments are not
// understood.
bool parseArguments(QCommandLineParser& parser, const ParserDescription& describe, int argc, char** argv);

// What both terminal commands take: --bind ADDRESS, --port PORT, and the command's name followed
// by its own positional arguments.
struct ServeArguments {
    std::optional<QString> bindHost;
    std::uint16_t port = 0;
    QStringList positional; // after the command's name
    // The same arguments as the bytes given: a path that is not UTF-8 loses bytes in a QString.
    QList<QByteArray> positionalBytes;
};

// Adds --help, the command's own options, --bind and --port to a command's parser, and the
// command's name as its first positional argument.
void addServeOptions(QCommandLineParser& parser, const QString& command, const QString& description,
                     const QList<QCommandLineOption>& own = {});

// The arguments of a command whose description calls addServeOptions(), or nothing when they are
// not understood (a bad --port value included).
std::optional<ServeArguments> readServeArguments(QCommandLineParser& parser,
                                                 const ParserDescription& describe, int argc, char** argv);

// The bytes of each argument the parser took as positional: the parser keeps argv's order and
// each positional argument is one argv entry decoded, so each is the next entry that decodes
// to it.
QList<QByteArray> argumentBytes(const QStringList& positional, int argc, char** argv);

// A --port value: a decimal number from 0 to 65535, nothing else.
std::optional<std::uint16_t> parsePort(const QString& text);

// The line that explains a failed start with a fixed port, or nothing when the port was
// the system's choice or the failure has another cause.
std::optional<QString> portProblem(std::uint16_t port, const std::error_code& error);

// One line per usable address other than the one in use, as the option that serves there:
// "  --bind 10.0.0.5  # wlp2s0".
QStringList otherAddressLines(const std::vector<LocalAddress>& candidates, const std::string& inUse);

} // namespace quindle
