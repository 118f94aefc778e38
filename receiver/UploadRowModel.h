#pragma once

#include "upload/UploadProgress.h"

#include <QAbstractListModel>
#include <QString>
#include <QTimer>

#include <chrono>
#include <string>
#include <vector>

namespace quindle {

// The window's rows of the uploads in flight and paused, one per upload, kept in place: a sample
// changes only the values that moved, and a row is inserted or removed only as its upload comes or
// goes. The numbers move at most a few times a second, which a person can read and a screen reader
// can follow; a row that comes, goes, pauses or continues shows at once. Main thread only.
class UploadRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        UploadIdRole = Qt::UserRole + 1,
        PeerRole,
        NameRole,
        ProgressRole,
        AmountRole,
        SpeedRole,
        PausedRole
    };

    // The shortest time between two changes of the numbers alone.
    static constexpr std::chrono::milliseconds numberInterval{500};

    explicit UploadRowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What closing the window would cut off: the rows, and those of them paused.
    Q_INVOKABLE int count() const { return static_cast<int>(rows_.size()); }
    Q_INVOKABLE int pausedCount() const;

    // The uploads as last sampled, in the order their rows go.
    void show(const std::vector<UploadProgress>& uploads);
    // Tests see every sample; the window keeps numberInterval.
    void setNumberInterval(std::chrono::milliseconds interval) { interval_ = interval; }

private:
    struct Row {
        std::string id;
        QString peer;
        QString name;
        double progress = 0;
        QString amount;
        QString speed;
        bool paused = false;
    };
    static Row rowOf(const UploadProgress& upload);
    void apply();

    std::vector<Row> rows_;
    std::vector<UploadProgress> pending_;
    std::chrono::milliseconds interval_ = numberInterval;
    std::chrono::steady_clock::time_point applied_;
    QTimer due_;
};

} // namespace quindle
