// The window's upload rows: a sample moves the values of the rows it changed and nothing else,
// and the numbers move no faster than a person reads them.

#include "receiver/UploadRowModel.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestMain.h"
#include "texts/Texts.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quindle {
namespace {

using Role = UploadRowModel::Role;

UploadProgress upload(std::string id, std::int64_t written, bool paused = false) {
    return {id, "192.168.1.20", id + ".mov", written, 4000, paused ? 0 : 1000, paused};
}

// Every signal of the model that could make a view drop or make delegates.
struct Signals {
    explicit Signals(UploadRowModel& rows)
        : changed(&rows, &QAbstractItemModel::dataChanged),
          inserted(&rows, &QAbstractItemModel::rowsInserted),
          removed(&rows, &QAbstractItemModel::rowsRemoved), moved(&rows, &QAbstractItemModel::rowsMoved),
          reset(&rows, &QAbstractItemModel::modelReset), layout(&rows, &QAbstractItemModel::layoutChanged) {}
    void clear() {
        for (QSignalSpy* spy : {&changed, &inserted, &removed, &moved, &reset, &layout})
            spy->clear();
    }
    // Rows that came or went, or a list laid out anew.
    qsizetype structural() const {
        return inserted.size() + removed.size() + moved.size() + reset.size() + layout.size();
    }
    QSignalSpy changed, inserted, removed, moved, reset, layout;
};

QStringList namesOf(const UploadRowModel& rows) {
    QStringList names;
    for (int at = 0; at < rows.rowCount(); ++at)
        names.append(rows.index(at).data(Role::NameRole).toString());
    return names;
}

TEST(UploadRowModel, ATickChangesItsRowInPlaceAndRowsComeAndGoOneByOne) {
    UploadRowModel rows;
    rows.setNumberInterval(std::chrono::milliseconds(0));
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Signals seen(rows);

    rows.show({upload("a", 1000)});
    ASSERT_EQ(seen.inserted.size(), 1);
    EXPECT_EQ(namesOf(rows), QStringList{"a.mov"});
    EXPECT_EQ(rows.index(0).data(Role::AmountRole).toString(), "1 KB / 4 KB");
    EXPECT_DOUBLE_EQ(rows.index(0).data(Role::ProgressRole).toDouble(), 0.25);
    EXPECT_EQ(rows.index(0).data(Role::UploadIdRole).toString(), "a");

    rows.show({upload("a", 1000), upload("b", 0)});
    ASSERT_EQ(seen.inserted.size(), 2);
    EXPECT_EQ(seen.inserted.last().at(1).toInt(), 1);
    EXPECT_EQ(seen.changed.size(), 0);

    // The second row's tick: that row and its moving values alone.
    seen.clear();
    rows.show({upload("a", 1000), upload("b", 2000)});
    EXPECT_EQ(seen.structural(), 0);
    ASSERT_EQ(seen.changed.size(), 1);
    const QList<QVariant> tick = seen.changed.first();
    EXPECT_EQ(tick.at(0).toModelIndex().row(), 1);
    EXPECT_EQ(tick.at(1).toModelIndex().row(), 1);
    QList<int> roles = tick.at(2).value<QList<int>>();
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ(roles, (QList<int>{Role::ProgressRole, Role::AmountRole}));
    EXPECT_EQ(rows.index(1).data(Role::AmountRole).toString(), "2 KB / 4 KB");

    // A sample the same as the last changes nothing.
    seen.clear();
    rows.show({upload("a", 1000), upload("b", 2000)});
    EXPECT_EQ(seen.structural() + seen.changed.size(), 0);

    // A pause changes the row's state and speed, in place.
    rows.show({upload("a", 1000), upload("b", 2000, true)});
    EXPECT_EQ(seen.structural(), 0);
    ASSERT_EQ(seen.changed.size(), 1);
    EXPECT_EQ(seen.changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_TRUE(rows.index(1).data(Role::PausedRole).toBool());
    EXPECT_EQ(rows.index(1).data(Role::SpeedRole).toString(), "已暂停");

    // The first upload fails and goes at once; a new one comes after the one left.
    seen.clear();
    rows.show({upload("b", 2000, true), upload("c", 10)});
    ASSERT_EQ(seen.removed.size(), 1);
    EXPECT_EQ(seen.removed.first().at(1).toInt(), 0);
    ASSERT_EQ(seen.inserted.size(), 1);
    EXPECT_EQ(seen.inserted.first().at(1).toInt(), 1);
    EXPECT_EQ(seen.reset.size() + seen.layout.size(), 0);
    EXPECT_EQ(namesOf(rows), (QStringList{"b.mov", "c.mov"}));

    // Another order moves the row rather than making it anew.
    seen.clear();
    rows.show({upload("c", 10), upload("b", 2000, true)});
    EXPECT_EQ(seen.moved.size(), 1);
    EXPECT_EQ(seen.inserted.size() + seen.removed.size(), 0);
    EXPECT_EQ(namesOf(rows), (QStringList{"c.mov", "b.mov"}));

    rows.show({});
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(seen.reset.size(), 0);
}

TEST(UploadRowModel, NumbersWaitForTheIntervalWhileRowsAndPausesShowAtOnce) {
    UploadRowModel rows;
    rows.setNumberInterval(std::chrono::seconds(1));
    Signals seen(rows);

    rows.show({upload("a", 0)});
    ASSERT_EQ(rows.rowCount(), 1);
    // Ticks within the interval wait; the one that shows is the last.
    rows.show({upload("a", 1000)});
    rows.show({upload("a", 2000)});
    EXPECT_EQ(seen.changed.size(), 0);
    EXPECT_EQ(rows.index(0).data(Role::AmountRole).toString(), texts::uploadAmount(0, 4000));
    ASSERT_TRUE(test::waitUntil([&] { return seen.changed.size() > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(seen.changed.size(), 1);
    EXPECT_EQ(rows.index(0).data(Role::AmountRole).toString(), "2 KB / 4 KB");

    // Right after that change, a new row and a pause are not held back.
    seen.clear();
    rows.show({upload("a", 3000), upload("b", 0)});
    EXPECT_EQ(rows.rowCount(), 2);
    rows.show({upload("a", 3000, true), upload("b", 0)});
    EXPECT_TRUE(rows.index(0).data(Role::PausedRole).toBool());
    EXPECT_EQ(rows.index(0).data(Role::AmountRole).toString(), "3 KB / 4 KB");
}

// Two uploads of one name arrive at once; the one begun second is stored first and takes the name.
// Each row turns, in place, to the name its own file was stored under, found by its upload's id,
// and stays a while on a clock of its own, which neither samples nor the number interval move.
TEST(UploadRowModel, TwoUploadsOfOneNameEachShowTheNameTheirFileWasStoredUnderThenGo) {
    UploadRowModel rows;
    rows.setNumberInterval(std::chrono::milliseconds(100));
    rows.setSavedLinger(std::chrono::seconds(2));
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Signals seen(rows);
    auto photo = [](std::string id, std::int64_t written) {
        return UploadProgress{id, "192.168.1.20", "photo.jpg", written, 5000, 1000};
    };
    auto stored = [](std::string id, std::string name) {
        return receivedNow("/home/u/Downloads/Quindle/" + name, 5000, "192.168.1.20", id);
    };
    auto at = [&](int row, int role) { return rows.index(row).data(role); };

    rows.show({photo("first", 1000), photo("second", 1000)});
    EXPECT_EQ(namesOf(rows), (QStringList{"photo.jpg", "photo.jpg"}));
    // The second's last sample waits out the interval; its file is stored meanwhile.
    rows.show({photo("first", 4000), photo("second", 5000)});
    seen.clear();
    rows.saved(stored("never-shown", "other.jpg"));
    EXPECT_EQ(seen.structural() + seen.changed.size(), 0);
    rows.saved(stored("second", "photo.jpg"));
    EXPECT_EQ(seen.structural(), 0);
    ASSERT_EQ(seen.changed.size(), 1);
    EXPECT_EQ(seen.changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_TRUE(at(1, Role::SavedRole).toBool());
    EXPECT_EQ(at(1, Role::NameRole).toString(), "photo.jpg");
    EXPECT_EQ(at(1, Role::SpeedRole).toString(), "已保存");
    EXPECT_EQ(at(1, Role::AmountRole).toString(), "5 KB / 5 KB");
    EXPECT_DOUBLE_EQ(at(1, Role::ProgressRole).toDouble(), 1.0);
    EXPECT_EQ(at(1, Role::DescriptionRole).toString(), "已保存为 photo.jpg，来自 192.168.1.20");
    EXPECT_FALSE(at(0, Role::SavedRole).toBool());
    EXPECT_EQ(at(0, Role::DescriptionRole).toString(), "正在接收 photo.jpg，来自 192.168.1.20");
    // Closing would cut off the first alone.
    EXPECT_EQ(rows.count(), 1);

    // The held sample moves the first row's numbers and leaves the saved row as it is.
    ASSERT_TRUE(test::waitUntil([&] { return at(0, Role::AmountRole) == "4 KB / 5 KB"; }));
    EXPECT_EQ(at(1, Role::NameRole).toString(), "photo.jpg");
    EXPECT_TRUE(at(1, Role::SavedRole).toBool());

    // The second's connection ended: the sample without it keeps the numbers' pace and its row.
    seen.clear();
    rows.show({photo("first", 4500)});
    rows.show({photo("first", 4600)});
    EXPECT_EQ(seen.structural() + seen.changed.size(), 0);
    EXPECT_EQ(rows.rowCount(), 2);

    rows.saved(stored("first", "photo (2).jpg"));
    EXPECT_EQ(namesOf(rows), (QStringList{"photo (2).jpg", "photo.jpg"}));
    EXPECT_EQ(at(0, Role::DescriptionRole).toString(), "已保存为 photo (2).jpg，来自 192.168.1.20");
    EXPECT_EQ(at(0, Role::AmountRole).toString(), "5 KB / 5 KB");
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(rows.pausedCount(), 0);

    // A new upload comes after the saved rows, which keep their places through samples without them.
    rows.show({photo("third", 0)});
    EXPECT_EQ(seen.removed.size(), 0);
    ASSERT_EQ(seen.inserted.size(), 1);
    EXPECT_EQ(seen.inserted.first().at(1).toInt(), 2);
    rows.show({});
    EXPECT_EQ(namesOf(rows), (QStringList{"photo (2).jpg", "photo.jpg"}));

    // Each goes when its own time is up, the one stored first first.
    seen.clear();
    ASSERT_TRUE(test::waitUntil([&] { return rows.rowCount() < 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(namesOf(rows), QStringList{"photo (2).jpg"});
    ASSERT_TRUE(test::waitUntil([&] { return rows.rowCount() == 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(seen.removed.size(), 2);
    EXPECT_EQ(seen.reset.size() + seen.layout.size() + seen.inserted.size(), 0);
}

} // namespace
} // namespace quindle

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
