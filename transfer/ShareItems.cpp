#include "transfer/ShareItems.h"

namespace quindle {

ShareItems::ShareItems(std::vector<SharedItem> items, QObject* parent)
    : QAbstractListModel(parent), items_(std::move(items)), downloads_(items_.size(), 0) {}

int ShareItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ShareItems::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const SharedItem& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return QString::fromStdString(item.name);
    case SizeTextRole:
        return QString::fromStdString(humanSize(item.size));
    case IsFolderRole:
        return item.isFolder;
    case DownloadsRole:
        return downloads_[static_cast<std::size_t>(index.row())];
    default:
        return {};
    }
}

QHash<int, QByteArray> ShareItems::roleNames() const {
    return {{NameRole, "name"},
            {SizeTextRole, "sizeText"},
            {IsFolderRole, "isFolder"},
            {DownloadsRole, "downloads"}};
}

QString ShareItems::downloadName(int row) const {
    return row >= 0 && row < rowCount()
               ? QString::fromStdString(quindle::downloadName(items_[static_cast<std::size_t>(row)]))
               : QString();
}

void ShareItems::countDownload(int row) {
    if (row < 0 || row >= rowCount()) return;
    ++downloads_[static_cast<std::size_t>(row)];
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {DownloadsRole});
}

} // namespace quindle
