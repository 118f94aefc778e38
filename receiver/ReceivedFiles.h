#pragma once

#include "upload/ReceivedFile.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUrl>

namespace quindle {

// The files this run received, newest first, at most a bound's worth: a new file is one row
// inserted at the top, so a list already shown keeps its rows and a screen reader its place.
class ReceivedFiles : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        UrlRole = Qt::UserRole + 1,
        // The name the file was stored under, which is not the phone's when that one was taken.
        NameRole,
        SizeRole,
        TimeRole,
        PeerRole,
        // All of the row's facts in one sentence, for a screen reader.
        DescriptionRole,
    };

    explicit ReceivedFiles(qsizetype bound, QObject* parent = nullptr)
        : QAbstractListModel(parent), bound_(bound) {}

    const QList<ReceivedFile>& files() const { return files_; }
    int count() const { return static_cast<int>(files_.size()); }
    void prepend(const ReceivedFile& file);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    qsizetype bound_;
    QList<ReceivedFile> files_;
};

} // namespace quindle
