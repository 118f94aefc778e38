#pragma once

#include "share/SharedItem.h"

#include <QAbstractListModel>

#include <cstdint>
#include <optional>
#include <vector>

namespace quindle {

// The rows of a share as the share window lists them: name (a text's first line), size and how
// many times the item has been downloaded in full. Main thread only.
class ShareItems : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SizeTextRole,
        IsFolderRole,
        DownloadsRole,
        SizePendingRole,
        IsTextRole
    };

    explicit ShareItems(std::vector<SharedItem> items, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The name the phone saves the item under.
    QString downloadName(int row) const;
    void countDownload(int row);

    // A size still being worked out shows no text until it is known; one that could not be
    // worked out stays without text.
    void expectSize(int row);
    void setSize(int row, std::optional<std::int64_t> size);

private:
    enum class Size { known, pending, unknown };

    std::vector<SharedItem> items_;
    std::vector<int> downloads_;
    std::vector<Size> sizes_;
};

} // namespace quindle
