#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace quindle {

// The modules of a QR code (level M) holding exactly the given bytes; row-major, true is dark.
struct QrMatrix {
    int width = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * width + x)]; }
};

// Nothing when the text does not fit a symbol.
std::optional<QrMatrix> encodeQr(std::string_view text);

} // namespace quindle
