#include "app/Clipboard.h"

#include "transfer/TransferModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quindle {

void Clipboard::paste(TransferModel* transfer) const {
    if (transfer == nullptr) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) {
        transfer->addPasted({}, {});
        return;
    }
    // Plain text only: rich text would arrive as its markup.
    transfer->addPasted(data->hasUrls() ? data->urls() : QList<QUrl>{},
                        data->hasText() ? data->text() : QString());
}

} // namespace quindle
