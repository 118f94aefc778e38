#pragma once

#include "upload/ReceivedFile.h"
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
// can follow; a row that comes, goes, pauses, continues or is saved shows at once. A saved upload's
// row stays a few seconds under the name the file was stored under, so that two uploads of one name
// show which became which. Main thread only.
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
        PausedRole,
        // The file is stored, under the name the row shows now.
        SavedRole,
        // The row in one sentence, for a screen reader.
        DescriptionRole
    };

    // The shortest time between two changes of the numbers alone.
    static constexpr std::chrono::milliseconds numberInterval{500};
    // How long a saved upload's row stays.
    static constexpr std::chrono::milliseconds savedLinger{4000};

    explicit UploadRowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What closing the window would cut off: the rows not saved, and those of them paused.
    Q_INVOKABLE int count() const;
    Q_INVOKABLE int pausedCount() const;

    // The uploads as last sampled, in the order their rows go. A saved row is final: samples no
    // longer change it.
    void show(const std::vector<UploadProgress>& uploads);
    // The upload whose row has file.uploadId is stored as file; an upload never shown has no row.
    void saved(const ReceivedFile& file);
    // Tests see every sample; the window keeps numberInterval.
    void setNumberInterval(std::chrono::milliseconds interval) { interval_ = interval; }
    // Tests shorten the stay of a saved row; the window keeps savedLinger.
    void setSavedLinger(std::chrono::milliseconds linger) { linger_ = linger; }

private:
    struct Row {
        std::string id;
        QString peer;
        QString name;
        double progress = 0;
        QString amount;
        QString speed;
        bool paused = false;
        bool saved = false;
        // When a saved row goes.
        std::chrono::steady_clock::time_point leaves;
        QString description;
    };
    static Row rowOf(const UploadProgress& upload);
    bool isSaved(const std::string& id) const;
    void apply();
    // Gives the row at `at` wanted's values, telling the view which moved.
    void update(int at, const Row& wanted);
    // Removes the saved rows whose time is up and waits for the next.
    void dropSaved();

    std::vector<Row> rows_;
    std::vector<UploadProgress> pending_;
    std::chrono::milliseconds interval_ = numberInterval;
    std::chrono::milliseconds linger_ = savedLinger;
    std::chrono::steady_clock::time_point applied_;
    QTimer due_;
    QTimer lingering_;
};

} // namespace quindle
