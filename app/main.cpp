#include "app/QuindleApp.h"
#include "app/cli/CommandOptions.h"
#include "app/cli/ReceiveCommand.h"
#include "app/cli/SendCommand.h"
#include "texts/TerminalTexts.h"

#include <QCommandLineParser>
#include <QtQml/qqmlextensionplugin.h>

#include <cstring>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

namespace {

void describeWindow(QCommandLineParser& parser) {
    namespace terminal = quindle::texts::terminal;
    parser.setApplicationDescription(terminal::description + QStringLiteral("\n\n") + terminal::commands +
                                     QStringLiteral("\n  receive  ") + terminal::receiveCommand +
                                     QStringLiteral("\n  send     ") + terminal::sendCommand);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), terminal::windowFiles, QStringLiteral("[FILE…]"));
}

} // namespace

int main(int argc, char** argv) {
    // The terminal receiver needs no display, so it never creates the window's application object.
    if (argc >= 2 && std::strcmp(argv[1], "receive") == 0) return quindle::runReceiveCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "send") == 0) return quindle::runSendCommand(argc, argv);

    // Arguments not understood here (Qt's own such as -platform, or a file named with a leading
    // dash) are the window's to read, as they always were.
    QCommandLineParser parser;
    quindle::parseArguments(parser, describeWindow, argc, argv);
    return quindle::QuindleApp::run(argc, argv);
}
