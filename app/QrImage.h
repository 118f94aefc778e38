#pragma once

#include <QImage>
#include <QString>

namespace quindle {

// The QR code (level M) of the text's exact UTF-8 bytes, every module an 8 × 8 square,
// dark modules black on white, no quiet zone. A null image when the text does not fit a symbol.
QImage qrImage(const QString& text);

} // namespace quindle
