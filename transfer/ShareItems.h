#pragma once

#include "share/SharedItem.h"

#include <QAbstractListModel>

#include <vector>

namespace quindle {

// The rows of a share as the share window lists them: name, size and how many times the
// item has been downloaded in full. Main thread only.
class ShareItems : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, SizeTextRole, IsFolderRole, DownloadsRole };

    explicit ShareItems(std::vector<SharedItem> items, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The name the phone saves the item under.
    QString downloadName(int row) const;
    void countDownload(int row);

private:
    std::vector<SharedItem> items_;
    std::vector<int> downloads_;
};

} // namespace quindle
