#include "app/QuindleApp.h"
#include "app/cli/ReceiveCommand.h"
#include "app/cli/SendCommand.h"

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

namespace {

constexpr const char* helpText =
    "usage: quindle [FILE…]\n"
    "       quindle receive [--dir DIR] [--bind ADDRESS] [--port PORT]\n"
    "       quindle send [--bind ADDRESS] [--port PORT] FILE…\n"
    "\n"
    "Moves files between this computer and nearby phones.\n"
    "\n"
    "  quindle [FILE…]  open the window; the files given join the list to send\n"
    "  receive          receive files from phone browsers without a window\n"
    "  send             offer files to a phone's browser without a window\n"
    "  --bind ADDRESS   serve on this address of the computer instead of the first found\n"
    "  --port PORT      serve on this port (0, the default, lets the system choose)\n"
    "  --help           show this help\n"
    "  --version        show the version\n";

} // namespace

int main(int argc, char** argv) {
    // The terminal receiver needs no display, so it never creates the window's application object.
    if (argc >= 2 && std::strcmp(argv[1], "receive") == 0) return quindle::runReceiveCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "send") == 0) return quindle::runSendCommand(argc, argv);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(helpText, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("quindle " QUINDLE_VERSION);
        return 0;
    }
    return quindle::QuindleApp::run(argc, argv);
}
