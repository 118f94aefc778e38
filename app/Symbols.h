#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

namespace quindle {

// The project's own symbols, one-colour SVG drawings under :/quindle/icons, painted in any colour.
QImage renderSymbol(const QString& name, const QColor& color, QSize size);

// "image://symbol/<name>/<colour as hex digits, AARRGGBB or RRGGBB>".
class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace quindle
