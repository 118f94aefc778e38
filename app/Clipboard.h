#pragma once

#include "transfer/TransferModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quindle {

// The desktop clipboard as the send panel pastes from it. QML singleton Clipboard.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Adds the clipboard's files to the list, or else its plain text as a text item.
    Q_INVOKABLE void paste(quindle::TransferModel* transfer) const;
};

} // namespace quindle
