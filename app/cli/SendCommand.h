#pragma once

namespace quindle {

// `quindle send [--bind ADDRESS] FILE…`: the LAN share without a window.
int runSendCommand(int argc, char** argv);

} // namespace quindle
