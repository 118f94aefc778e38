#include "app/QrMatrix.h"

#include <qrencode.h>

namespace quindle {

std::optional<QrMatrix> encodeQr(std::string_view text) {
    // Byte mode over the exact UTF-8 bytes; version 0 lets the encoder pick the smallest.
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                     0, QR_ECLEVEL_M);
    if (!code) return std::nullopt;
    QrMatrix matrix;
    matrix.width = code->width;
    matrix.dark.resize(static_cast<std::size_t>(code->width) * code->width);
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return matrix;
}

} // namespace quindle
