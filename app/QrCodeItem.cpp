/*
 * Keeps a text and paints its QR code centred on a white ground. A new text is encoded once to
 * learn whether it has a code, and again at each paint.
 */
#include "app/QrCodeItem.h"

#include "app/QrImage.h"

#include <QPainter>

namespace quindle {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    setFillColor(Qt::white);
}

void QrCodeItem::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    const bool available = !text_.isEmpty() && !qrImage(text_).isNull();
    emit textChanged();
    // Moving between two texts that both have a code emits only textChanged.
    if (available != available_) {
        available_ = available;
        emit availableChanged();
    }
    update();
}

void QrCodeItem::paint(QPainter* painter) {
    if (text_.isEmpty()) return;
    const QImage image = qrImage(text_);
    if (image.isNull()) return;
    // A square code in a 300 × 240 item becomes 240 × 240 and starts at x = 30, y = 0.
    const QSizeF fitted = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    // Each module stays a sharp square: a blurred edge costs the camera its grip.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawImage(target, image);
}

} // namespace quindle
