/*
 * Draws SVG symbols from the resources in a requested colour and serves them to QML.
 * requestImage() splits the id and leaves the drawing to renderSymbol(), whose null image for an
 * unloadable symbol is passed on.
 */
#include "app/Symbols.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quindle {

QImage renderSymbol(const QString& name, const QColor& color, QSize size) {
    QSvgRenderer svg(QStringLiteral(":/quindle/icons/") + name + QStringLiteral(".svg"));
    if (!svg.isValid()) return {};
    // A width or height of 0 or less selects the drawing's own size for both.
    if (!size.isValid() || size.isEmpty()) size = svg.defaultSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    // The drawing supplies only the shape; the colour comes from the caller.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? id : id.left(slash);
    // "menu/80ff0000" gives #80ff0000, half-transparent red; a missing or invalid colour falls
    // back to black.
    const QColor color = slash < 0 ? QColor(Qt::black) : QColor(QLatin1Char('#') + id.mid(slash + 1));
    QImage image = renderSymbol(name, color.isValid() ? color : QColor(Qt::black), requestedSize);
    if (size) *size = image.size();
    return image;
}

} // namespace quindle
