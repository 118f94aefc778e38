#pragma once

namespace quindle {

// `quindle receive [--dir DIR] [--bind ADDRESS]`: the receiver without a window.
int runReceiveCommand(int argc, char** argv);

} // namespace quindle
