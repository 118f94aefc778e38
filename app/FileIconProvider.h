#pragma once

#include <QQuickImageProvider>

namespace quindle {

// "image://fileicon/<percent-encoded local path>": the desktop's icon for the item at that path.
class FileIconProvider : public QQuickImageProvider {
public:
    FileIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace quindle
