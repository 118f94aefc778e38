/*
 * Turns samples of the uploads into list rows with as few model signals as the change needs.
 * show() keeps the newest sample in pending_ and either runs apply() at once or leaves it to the
 * due_ timer; apply() then edits rows_ step by step into the wanted order. saved() goes round that
 * path: it rewrites one row directly, after which samples pass that row by, and the lingering_
 * timer has dropSaved() remove it. Both timers and every public call work on the same rows_, so
 * each edit leaves it matching what the view was told.
 */
#include "receiver/UploadRowModel.h"

#include "texts/Texts.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <ranges>

namespace quindle {

UploadRowModel::UploadRowModel(QObject* parent) : QAbstractListModel(parent) {
    // Both timers are single shot: show(), saved() and dropSaved() start them just when there is
    // something to wait for, so an idle model wakes nobody.
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, [this] { apply(); });
    lingering_.setSingleShot(true);
    connect(&lingering_, &QTimer::timeout, this, [this] { dropSaved(); });
}

int UploadRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant UploadRowModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid, foreign, nested and out-of-range indexes, so the cast to an unsigned
    // position below is in bounds.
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
    case SavedRole:
        return row.saved;
    case DescriptionRole:
        return row.description;
    default:
        return {};
    }
}

QHash<int, QByteArray> UploadRowModel::roleNames() const {
    return {{UploadIdRole, "uploadId"}, {PeerRole, "peer"},     {NameRole, "name"},
            {ProgressRole, "progress"}, {AmountRole, "amount"}, {SpeedRole, "speed"},
            {PausedRole, "paused"},     {SavedRole, "saved"},   {DescriptionRole, "description"}};
}

UploadRowModel::Row UploadRowModel::rowOf(const UploadProgress& upload) {
    Row row;
    row.id = upload.id;
    row.peer = QString::fromStdString(upload.peer);
    row.name = QString::fromStdString(upload.name);
    // An empty upload shows 0 instead of dividing by zero; 50 of 200 bytes gives 0.25.
    row.progress = upload.size > 0 ? double(upload.written) / double(upload.size) : 0.0;
    row.amount = texts::uploadAmount(upload.written, upload.size);
    row.speed = upload.paused ? texts::paused : texts::uploadSpeed(upload.bytesPerSecond);
    row.paused = upload.paused;
    row.description = upload.paused ? texts::pausedDescription(row.name, row.peer)
                                    : texts::uploadDescription(row.name, row.peer);
    return row;
}

bool UploadRowModel::isSaved(const std::string& id) const {
    return std::ranges::any_of(rows_, [&](const Row& row) { return row.saved && row.id == id; });
}

void UploadRowModel::show(const std::vector<UploadProgress>& uploads) {
    // Replaces a sample that still waits, so when due_ fires the rows jump to the newest numbers
    // and the ones between are skipped.
    pending_ = uploads;
    // What a person must see at once: a row that comes or goes, and one that pauses or continues.
    // Saved rows leave by their own clock.
    const bool sameRows = std::ranges::equal(
        uploads | std::views::filter([this](const UploadProgress& upload) { return !isSaved(upload.id); }),
        rows_ | std::views::filter([](const Row& row) { return !row.saved; }),
        [](const UploadProgress& upload, const Row& row) {
            // The comparison goes pair by pair, so a changed order counts as a difference too and
            // is applied at once.
            return upload.id == row.id && upload.paused == row.paused;
        });
    const auto since = std::chrono::steady_clock::now() - applied_;
    if (!sameRows || since >= interval_) {
        apply();
    } else if (!due_.isActive()) {
        // With an interval of 500 ms and the last change 120 ms ago, the timer runs for 380 ms.
        // Samples arriving meanwhile find it active and just replace pending_, so a steady stream
        // cannot keep pushing the change back.
        due_.start(std::chrono::duration_cast<std::chrono::milliseconds>(interval_ - since));
    }
}

void UploadRowModel::saved(const ReceivedFile& file) {
    auto found = std::ranges::find(rows_, file.uploadId, &Row::id);
    // A repeated call for a saved row changes nothing, so it does not prolong the row's stay.
    if (found == rows_.end() || found->saved) return;
    const QString name = QFileInfo(QString::fromStdString(file.path)).fileName();
    // Works on a copy, because update() compares old and new values to learn which roles to
    // announce.
    Row wanted = *found;
    wanted.name = name;
    wanted.progress = 1;
    wanted.amount = texts::uploadAmount(file.size, file.size);
    wanted.speed = texts::saved;
    wanted.paused = false;
    wanted.saved = true;
    wanted.description = texts::savedDescription(name, wanted.peer);
    wanted.leaves = std::chrono::steady_clock::now() + linger_;
    update(static_cast<int>(found - rows_.begin()), wanted);
    // A timer already running belongs to a row saved earlier; dropSaved() starts it again for this
    // one. With a stay of 4000 ms, rows saved at 0 and 1000 ms wake it at 4000 and again about
    // 1000 ms later.
    if (!lingering_.isActive()) lingering_.start(linger_);
}

void UploadRowModel::dropSaved() {
    const auto now = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> next;
    // Runs from the end, so erasing a row does not shift those still to be looked at.
    for (int at = static_cast<int>(rows_.size()) - 1; at >= 0; --at) {
        const Row& row = rows_[static_cast<std::size_t>(at)];
        if (!row.saved) continue;
        // Also catches a timer that fired slightly early: the row stays and is waited for again.
        if (row.leaves > now) {
            next = next ? std::min(*next, row.leaves) : row.leaves;
            continue;
        }
        beginRemoveRows({}, at, at);
        rows_.erase(rows_.begin() + at);
        endRemoveRows();
    }
    // Rounds up, 1.2 ms to 2 ms, since rounding down would wake before the row is due and find
    // nothing to remove.
    if (next) lingering_.start(std::chrono::ceil<std::chrono::milliseconds>(*next - now));
}

// Must run just after show() has filled pending_: an empty pending_ means no uploads, and every
// row not saved would go. Stopping due_ first keeps a leftover timer from doing that.
void UploadRowModel::apply() {
    due_.stop();
    applied_ = std::chrono::steady_clock::now();
    std::vector<Row> next;
    next.reserve(pending_.size() + rows_.size());
    // A late sample of a saved upload is left out here, or its id would be in the list twice.
    for (const auto& upload : pending_)
        if (!isSaved(upload.id)) next.push_back(rowOf(upload));
    pending_.clear();
    // A saved row keeps its place among the others: after the row before it that stays.
    for (std::size_t at = 0; at < rows_.size(); ++at) {
        if (!rows_[at].saved) continue;
        auto place = next.begin();
        // Looks backwards for the nearest earlier row that is still listed. For rows A, B, C with
        // B saved, B goes in after A; if A is gone, B goes first. Neighbouring saved rows keep
        // their order, as the earlier one is already in next.
        for (std::size_t before = at; before-- > 0;) {
            auto found = std::ranges::find(next, rows_[before].id, &Row::id);
            if (found == next.end()) continue;
            place = found + 1;
            break;
        }
        next.insert(place, rows_[at]);
    }

    auto listed = [&](const std::string& id) { return std::ranges::find(next, id, &Row::id) != next.end(); };
    // Removals come first, so every row left has a place in next and the pass below needs just
    // inserts, moves and updates.
    for (int at = static_cast<int>(rows_.size()) - 1; at >= 0; --at) {
        if (listed(rows_[static_cast<std::size_t>(at)].id)) continue;
        beginRemoveRows({}, at, at);
        rows_.erase(rows_.begin() + at);
        endRemoveRows();
    }
    for (int at = 0; at < static_cast<int>(next.size()); ++at) {
        Row& wanted = next[static_cast<std::size_t>(at)];
        // Rows before at already match next, so the search starts there and a row found can only
        // have to move up.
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
            // For a move upwards the destination is the final position, with no correction for the
            // row taken out. The rotation does the same to the data: with at 0 and from 2, A, B, C
            // becomes C, A, B.
            beginMoveRows({}, from, from, {}, at);
            std::rotate(rows_.begin() + at, rows_.begin() + from, rows_.begin() + from + 1);
            endMoveRows();
        }
        update(at, wanted);
    }
}

// Expects wanted to describe the same upload: the id is neither compared nor copied.
void UploadRowModel::update(int at, const Row& wanted) {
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
    take(row.saved, wanted.saved, SavedRole);
    take(row.description, wanted.description, DescriptionRole);
    // No role exposes this time, so changing it needs no signal.
    row.leaves = wanted.leaves;
    // data() answers the display role with the name as well, so views using that role must hear of
    // it too.
    if (changed.contains(NameRole)) changed.append(Qt::DisplayRole);
    if (!changed.isEmpty()) emit dataChanged(index(at), index(at), changed);
}

int UploadRowModel::count() const {
    return static_cast<int>(std::ranges::count(rows_, false, &Row::saved));
}

// Needs no test for saved rows, because saved() clears their paused flag.
int UploadRowModel::pausedCount() const {
    return static_cast<int>(std::ranges::count(rows_, true, &Row::paused));
}

} // namespace quindle
