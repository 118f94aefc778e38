/*
 * Turns text into a black and white image by encoding its UTF-8 bytes and enlarging each module of
 * the resulting matrix.
 */
#include "app/QrImage.h"

#include "app/QrMatrix.h"

#include <string_view>

namespace quindle {

namespace {
constexpr int pixelsPerModule = 8;
}

QImage qrImage(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const auto matrix = encodeQr(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!matrix) return {};
    // A matrix 21 modules wide gives 168 pixels; integer division below maps pixels 0 to 7 back to
    // module 0.
    const int side = matrix->width * pixelsPerModule;
    QImage image(side, side, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] =
                matrix->at(x / pixelsPerModule, y / pixelsPerModule) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return image;
}

} // namespace quindle
