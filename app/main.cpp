#include "app/QuindleApp.h"
#include "app/cli/ReceiveCommand.h"
#include "app/cli/SendCommand.h"

#include <QtQml/qqmlextensionplugin.h>

#include <cstring>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

int main(int argc, char** argv) {
    // The terminal receiver needs no display, so it never creates the window's application object.
    if (argc >= 2 && std::strcmp(argv[1], "receive") == 0) return quindle::runReceiveCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "send") == 0) return quindle::runSendCommand(argc, argv);
    return quindle::QuindleApp::run(argc, argv);
}
