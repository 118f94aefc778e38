#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quindle {

// Draws qrImage(text) with sharp module edges, scaled to fit the item with its aspect ratio kept.
// The image is made anew at every paint; `available` says whether the text has a code at all.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool available() const { return available_; }

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void availableChanged();

private:
    QString text_;
    bool available_ = false;
};

} // namespace quindle
