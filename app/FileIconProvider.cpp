#include "app/FileIconProvider.h"

#include "app/DesktopServices.h"

#include <QUrl>

namespace quindle {

QImage FileIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // The engine hands the id over partly decoded; whatever escapes remain are the path's own.
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    QImage image = DesktopServices::fileIcon(path, requestedSize.isValid() ? requestedSize : QSize(56, 56));
    if (size) *size = image.size();
    return image;
}

} // namespace quindle
