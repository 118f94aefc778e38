#include "app/QuindleApp.h"
#include "app/cli/CommandOptions.h"
#include "app/cli/ReceiveCommand.h"
#include "app/cli/SendCommand.h"

#include <QCommandLineParser>
#include <QtQml/qqmlextensionplugin.h>

#include <cstring>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

int main(int argc, char** argv) {
    // The terminal receiver needs no display, so it never creates the window's application object.
    if (argc >= 2 && std::strcmp(argv[1], "receive") == 0) return quindle::runReceiveCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "send") == 0) return quindle::runSendCommand(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Moves files between this computer and nearby phones.\n"
        "\n"
        "Commands (each lists its options with --help):\n"
        "  receive  receive files from phone browsers without a window\n"
        "  send     offer files to a phone's browser without a window"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("open the window; the files given join the list to send"),
                                 QStringLiteral("[FILE…]"));
    // Arguments not understood here (Qt's own such as -platform, or a file named with a leading
    // dash) are the window's to read, as they always were.
    quindle::parseArguments(parser, argc, argv);
    return quindle::QuindleApp::run(argc, argv);
}
