/*
 * Backs the list of a share with three vectors indexed by row: the items, their download counts
 * and the state of their sizes. They start at one length and no method adds or removes a row, so a
 * single check against rowCount covers all three. Changes come in by row number, and each is
 * announced with dataChanged naming just the roles it can alter.
 */
#include "transfer/ShareItems.h"

#include "texts/Texts.h"
#include "transfer/TextItem.h"

namespace quindle {

// The counts and size states take their length from items_, which is declared before them and so
// already holds the moved-in rows; declared later, it would be read before it is built.
ShareItems::ShareItems(std::vector<SharedItem> items, QObject* parent)
    : QAbstractListModel(parent), items_(std::move(items)), downloads_(items_.size(), 0),
      sizes_(items_.size(), Size::known) {}

int ShareItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ShareItems::data(const QModelIndex& index, int role) const {
    // An index past the end, with a parent or from another model gets an empty value, so the row
    // below can index the vectors unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const SharedItem& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return item.isText ? firstLine(QString::fromStdString(item.text)) : QString::fromStdString(item.name);
    case SizeTextRole:
        return sizes_[static_cast<std::size_t>(index.row())] == Size::known ? texts::sizeText(item.size)
                                                                            : QString();
    case SizePendingRole:
        return sizes_[static_cast<std::size_t>(index.row())] == Size::pending;
    case IsFolderRole:
        return item.isFolder;
    case IsTextRole:
        return item.isText;
    case DownloadsRole:
        return downloads_[static_cast<std::size_t>(index.row())];
    default:
        return {};
    }
}

QHash<int, QByteArray> ShareItems::roleNames() const {
    return {
        {NameRole, "name"},           {SizeTextRole, "sizeText"},       {IsFolderRole, "isFolder"},
        {DownloadsRole, "downloads"}, {SizePendingRole, "sizePending"}, {IsTextRole, "isText"},
    };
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

void ShareItems::expectSize(int row) {
    if (row < 0 || row >= rowCount()) return;
    sizes_[static_cast<std::size_t>(row)] = Size::pending;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {SizeTextRole, SizePendingRole});
}

void ShareItems::setSize(int row, std::optional<std::int64_t> size) {
    if (row < 0 || row >= rowCount()) return;
    const auto at = static_cast<std::size_t>(row);
    // Without a size the item's old number stays, but the unknown state keeps data() from showing
    // it.
    if (size) items_[at].size = *size;
    sizes_[at] = size ? Size::known : Size::unknown;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {SizeTextRole, SizePendingRole});
}

} // namespace quindle
