/*
 * Keeps a bounded, newest-first list of received files as a Qt list model, turning each stored
 * file into display text only when a view asks for a role.
 */
#include "receiver/ReceivedFiles.h"

#include "texts/Texts.h"

#include <QDateTime>
#include <QFileInfo>

namespace quindle {

namespace {

QUrl urlOf(const ReceivedFile& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.path));
}

QString timeOf(const ReceivedFile& file) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(file.date.time_since_epoch());
    // Shown in local time, without the day.
    return QDateTime::fromMSecsSinceEpoch(since.count()).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

void ReceivedFiles::prepend(const ReceivedFile& file) {
    const int before = count();
    beginInsertRows({}, 0, 0);
    files_.prepend(file);
    endInsertRows();
    // The new row goes in before the oldest goes out, so each begin/end pair matches the list at
    // that moment: with a bound of 20, the 21st file makes row 20 the one removed.
    if (files_.size() > bound_) {
        beginRemoveRows({}, static_cast<int>(bound_), static_cast<int>(files_.size() - 1));
        files_.resize(bound_);
        endRemoveRows();
    }
    // In a full list one row comes and one goes, so the count stands still and no signal is sent.
    if (count() != before) emit countChanged();
}

int ReceivedFiles::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ReceivedFiles::data(const QModelIndex& index, int role) const {
    // Guards the at() below, which needs a row within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ReceivedFile& file = files_.at(index.row());
    const QString name = QFileInfo(QString::fromStdString(file.path)).fileName();
    const QString peer = QString::fromStdString(file.peer);
    switch (role) {
    case UrlRole:
        return urlOf(file);
    case Qt::DisplayRole:
    case NameRole:
        return name;
    case SizeRole:
        return texts::sizeText(file.size);
    case TimeRole:
        return timeOf(file);
    case PeerRole:
        return peer;
    case DescriptionRole:
        return texts::receivedFileDescription(name, texts::sizeText(file.size), timeOf(file), peer);
    default:
        return {};
    }
}

QHash<int, QByteArray> ReceivedFiles::roleNames() const {
    return {{UrlRole, "url"},   {NameRole, "name"}, {SizeRole, "size"},
            {TimeRole, "time"}, {PeerRole, "peer"}, {DescriptionRole, "description"}};
}

} // namespace quindle
