/*
 * Draws a QR code as text by packing two module rows into each line of half-block characters.
 */
#include "app/cli/TerminalQr.h"

#include "app/QrMatrix.h"

namespace quindle {

std::string terminalQr(std::string_view text) {
    auto matrix = encodeQr(text);
    if (!matrix) return {};
    constexpr int quiet = 2;
    const int side = matrix->width + 2 * quiet;
    auto light = [&](int x, int y) {
        x -= quiet;
        y -= quiet;
        if (x < 0 || y < 0 || x >= matrix->width || y >= matrix->width) return true;
        return !matrix->at(x, y);
    };
    std::string out;
    for (int y = 0; y < side; y += 2) {
        for (int x = 0; x < side; ++x) {
            bool top = light(x, y);
            // A 21-module code has a side of 21 + 4 = 25, so its 13th line lacks a lower row,
            // which is left undrawn.
            bool bottom = y + 1 < side ? light(x, y + 1) : false;
            out += top && bottom ? "█" : top ? "▀" : bottom ? "▄" : " ";
        }
        out += '\n';
    }
    return out;
}

} // namespace quindle
