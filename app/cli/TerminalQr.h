#pragma once

#include <string>
#include <string_view>

namespace quindle {

// The QR code of the text drawn with block characters, two module rows a line,
// light modules as blocks so that it reads on the usual dark terminal. Empty when
// the text does not fit a symbol.
std::string terminalQr(std::string_view text);

} // namespace quindle
