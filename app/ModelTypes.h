#pragma once

#include "receiver/FirewallCheck.h"
#include "receiver/LANReceiver.h"
#include "receiver/UploadRowModel.h"
#include "transfer/ShareItems.h"
#include "transfer/ShareSession.h"
#include "transfer/TransferModel.h"

#include <QtQml/qqml.h>

// The models stay free of QML; the window's module names them here so that its files declare
// their properties with these types and qmllint checks every binding against them.
namespace quindle::qml {

struct TransferModelType {
    Q_GADGET
    QML_FOREIGN(quindle::TransferModel)
    QML_NAMED_ELEMENT(TransferModel)
    QML_UNCREATABLE("The application hands its transfer model to the window.")
};

struct LANReceiverType {
    Q_GADGET
    QML_FOREIGN(quindle::LANReceiver)
    QML_NAMED_ELEMENT(LANReceiver)
    QML_UNCREATABLE("The application hands its receiver to the window.")
};

struct ReceivedFilesType {
    Q_GADGET
    QML_FOREIGN(quindle::ReceivedFiles)
    QML_NAMED_ELEMENT(ReceivedFiles)
    QML_UNCREATABLE("The receiver keeps the list of the files it received.")
};

struct FirewallCheckType {
    Q_GADGET
    QML_FOREIGN(quindle::FirewallCheck)
    QML_NAMED_ELEMENT(FirewallCheck)
    QML_UNCREATABLE("The receiver and the share window's presenter make their own firewall checks.")
};

struct ShareSessionType {
    Q_GADGET
    QML_FOREIGN(quindle::ShareSession)
    QML_NAMED_ELEMENT(ShareSession)
    QML_UNCREATABLE("A share window is made for a running share.")
};

struct UploadRowModelType {
    Q_GADGET
    QML_FOREIGN(quindle::UploadRowModel)
    QML_ANONYMOUS
};

struct ShareItemsType {
    Q_GADGET
    QML_FOREIGN(quindle::ShareItems)
    QML_ANONYMOUS
};

} // namespace quindle::qml
