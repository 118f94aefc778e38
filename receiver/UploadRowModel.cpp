#include "receiver/UploadRowModel.h"

#include "texts/Texts.h"

#include <algorithm>

namespace quindle {

UploadRowModel::UploadRowModel(QObject* parent) : QAbstractListModel(parent) {
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, [this] { apply(); });
}

int UploadRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant UploadRowModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case UploadIdRole:
        return QString::fromStdString(row.id);
    case PeerRole:
        return row.peer;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case ProgressRole:
        return row.progress;
    case AmountRole:
        return row.amount;
    case SpeedRole:
        return row.speed;
    case PausedRole:
        return row.paused;
    default:
        return {};
    }
}

QHash<int, QByteArray> UploadRowModel::roleNames() const {
    return {{UploadIdRole, "uploadId"}, {PeerRole, "peer"},     {NameRole, "name"},
            {ProgressRole, "progress"}, {AmountRole, "amount"}, {SpeedRole, "speed"},
            {PausedRole, "paused"}};
}

UploadRowModel::Row UploadRowModel::rowOf(const UploadProgress& upload) {
    return {
        upload.id,
        QString::fromStdString(upload.peer),
        QString::fromStdString(upload.name),
        upload.size > 0 ? double(upload.written) / double(upload.size) : 0.0,
        texts::uploadAmount(upload.written, upload.size),
        upload.paused ? texts::paused : texts::uploadSpeed(upload.bytesPerSecond),
        upload.paused,
    };
}

void UploadRowModel::show(const std::vector<UploadProgress>& uploads) {
    pending_ = uploads;
    // What a person must see at once: a row that comes or goes, and one that pauses or continues.
    const bool sameRows = std::equal(uploads.begin(), uploads.end(), rows_.begin(), rows_.end(),
                                     [](const UploadProgress& upload, const Row& row) {
                                         return upload.id == row.id && upload.paused == row.paused;
                                     });
    const auto since = std::chrono::steady_clock::now() - applied_;
    if (!sameRows || since >= interval_) {
        apply();
    } else if (!due_.isActive()) {
        due_.start(std::chrono::duration_cast<std::chrono::milliseconds>(interval_ - since));
    }
}

void UploadRowModel::apply() {
    due_.stop();
    applied_ = std::chrono::steady_clock::now();
    std::vector<Row> next;
    next.reserve(pending_.size());
    for (const auto& upload : pending_)
        next.push_back(rowOf(upload));
    pending_.clear();

    auto listed = [&](const std::string& id) {
        return std::any_of(next.begin(), next.end(), [&](const Row& row) { return row.id == id; });
    };
    for (int at = static_cast<int>(rows_.size()) - 1; at >= 0; --at) {
        if (listed(rows_[static_cast<std::size_t>(at)].id)) continue;
        beginRemoveRows({}, at, at);
        rows_.erase(rows_.begin() + at);
        endRemoveRows();
    }
    for (int at = 0; at < static_cast<int>(next.size()); ++at) {
        Row& wanted = next[static_cast<std::size_t>(at)];
        auto found = std::find_if(rows_.begin() + std::min<std::ptrdiff_t>(at, std::ssize(rows_)),
                                  rows_.end(), [&](const Row& row) { return row.id == wanted.id; });
        if (found == rows_.end()) {
            beginInsertRows({}, at, at);
            rows_.insert(rows_.begin() + at, std::move(wanted));
            endInsertRows();
            continue;
        }
        const int from = static_cast<int>(found - rows_.begin());
        if (from != at) {
            beginMoveRows({}, from, from, {}, at);
            std::rotate(rows_.begin() + at, rows_.begin() + from, rows_.begin() + from + 1);
            endMoveRows();
        }
        Row& row = rows_[static_cast<std::size_t>(at)];
        QList<int> changed;
        auto take = [&](auto& field, const auto& value, int role) {
            if (field == value) return;
            field = value;
            changed.append(role);
        };
        take(row.peer, wanted.peer, PeerRole);
        take(row.name, wanted.name, NameRole);
        take(row.progress, wanted.progress, ProgressRole);
        take(row.amount, wanted.amount, AmountRole);
        take(row.speed, wanted.speed, SpeedRole);
        take(row.paused, wanted.paused, PausedRole);
        if (changed.contains(NameRole)) changed.append(Qt::DisplayRole);
        if (!changed.isEmpty()) emit dataChanged(index(at), index(at), changed);
    }
}

int UploadRowModel::pausedCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.paused; }));
}

} // namespace quindle
