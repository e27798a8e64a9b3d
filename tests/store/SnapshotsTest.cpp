// Snapshots of the store: taken in steps, only when the store changed, checked before they count,
// thinned out as they age; and a damaged store brought back from the newest good one.
#include "store/Snapshots.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "app/Shell.h"
#include "platform/Files.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::TreeNotation;
namespace fs = std::filesystem;

// Local noon of 24 December 2026, and whole days before it.
std::time_t noon(int daysBefore = 0, int secondsAfter = 0) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 24 - daysBefore;
    tm.tm_hour = 12;
    tm.tm_sec = secondsAfter;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class Snapshots : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(TreeNotation::writeStore(m_store, "F(A,B),C"));
        ASSERT_EQ(m_records.open(m_store), RecordFile::OpenResult::Opened);
    }
    SnapshotJob::Outcome runJob(std::time_t now, int* steps = nullptr) {
        SnapshotJob job(m_records, m_backups, now);
        int n = 0;
        while (job.step()) ++n;
        if (steps) *steps = n;
        return job.outcome();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const SnapshotFile& s : listSnapshots(m_backups, noon()))
            out.push_back(platform::toUtf8(platform::toPath(s.path).filename()));
        return out;
    }
    std::vector<std::string> filesInBackups() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(platform::toPath(m_backups)))
            out.push_back(platform::toUtf8(e.path().filename()));
        return out;
    }

    testing::TempDir m_dir;
    std::string m_store = m_dir.file("Tavrine.edb");
    std::string m_backups = snapshotDirectory(m_store);
    RecordFile m_records;
};

TEST_F(Snapshots, TakenOnlyWhenTheStoreChanged) {
    EXPECT_EQ(runJob(noon()), SnapshotJob::Outcome::Taken);
    EXPECT_EQ(names(), (std::vector<std::string>{"Tavrine-20261224-120000.edb"}));
    EXPECT_TRUE(passesQuickCheck(listSnapshots(m_backups, noon())[0].path));
    EXPECT_EQ(runJob(noon(0, 1)), SnapshotJob::Outcome::Unchanged);
    m_records.goTo(1);
    ASSERT_TRUE(m_records.write(field::Name, std::string("changed")));
    EXPECT_EQ(runJob(noon(0, 2)), SnapshotJob::Outcome::Taken);
    EXPECT_EQ(names(), (std::vector<std::string>{"Tavrine-20261224-120002.edb",
                                                 "Tavrine-20261224-120000.edb"}));
    // The snapshot holds the store as it was when it was taken.
    RecordFile copy;
    ASSERT_EQ(copy.open(listSnapshots(m_backups, noon())[0].path), RecordFile::OpenResult::Opened);
    copy.goTo(1);
    EXPECT_EQ(copy.readText(field::Name), "changed");
}

TEST_F(Snapshots, ALargeStoreIsCopiedInManySteps) {
    {
        RecordFile::Transaction bulk(m_records);
        for (int k = 0; k < 2000; ++k)
            m_records.addRecord(
                {std::string("n"), std::int64_t{0}, std::int64_t{1}, std::string(1000, 'x')});
    }
    int steps = 0;
    EXPECT_EQ(runJob(noon(), &steps), SnapshotJob::Outcome::Taken);
    EXPECT_GT(steps, 5);
}

TEST_F(Snapshots, AnAbandonedJobLeavesNothingBehind) {
    {
        RecordFile::Transaction bulk(m_records);
        for (int k = 0; k < 2000; ++k)
            m_records.addRecord(
                {std::string("n"), std::int64_t{0}, std::int64_t{1}, std::string(1000, 'x')});
    }
    {
        SnapshotJob job(m_records, m_backups, noon());
        ASSERT_TRUE(job.step());
    }
    EXPECT_TRUE(filesInBackups().empty());
}

TEST_F(Snapshots, OlderOnesAreThinnedOutOnlyAfterAGoodNewOne) {
    fs::create_directories(platform::toPath(m_backups));
    // Twelve from today, and one from each of the nine days before.
    const auto place = [&](int day, int hour) {
        char name[64];
        std::snprintf(name, sizeof name, "/Tavrine-202612%02d-%02d0000.edb", day, hour);
        fs::copy_file(platform::toPath(m_store), platform::toPath(m_backups + name));
    };
    for (int hour = 0; hour < 12; ++hour) place(24, hour);
    for (int day = 23; day >= 15; --day) place(day, 9);
    fs::copy_file(platform::toPath(m_store), platform::toPath(m_backups + "/notes.txt"));
    m_records.goTo(1);
    ASSERT_TRUE(m_records.write(field::Name, std::string("changed")));
    ASSERT_EQ(runJob(noon()), SnapshotJob::Outcome::Taken);
    std::vector<std::string> kept = names();
    // The newest ten (the new one and nine of today's), and the newest of each of the six days
    // before today; the rest are gone, and files of other names stay.
    ASSERT_EQ(kept.size(), 16u);
    EXPECT_EQ(kept.front(), "Tavrine-20261224-120000.edb");
    EXPECT_EQ(kept[9], "Tavrine-20261224-030000.edb");
    EXPECT_EQ(kept[10], "Tavrine-20261223-090000.edb");
    EXPECT_EQ(kept.back(), "Tavrine-20261218-090000.edb");
    EXPECT_TRUE(fs::exists(platform::toPath(m_backups + "/notes.txt")));
}

TEST(SnapshotExpiry, KeepsTheNewestTenAndOnePerRecentDay) {
    std::vector<SnapshotFile> list;
    for (int d = 0; d < 20; ++d) list.push_back({"s" + std::to_string(d), noon(d)});
    std::vector<std::string> expired;
    for (const SnapshotFile& s : expiredSnapshots(list, noon())) expired.push_back(s.path);
    EXPECT_EQ(expired, (std::vector<std::string>{"s10", "s11", "s12", "s13", "s14", "s15", "s16",
                                                 "s17", "s18", "s19"}));
    // Several a day: the newest ten, then only the newest of each of the last seven days.
    list.clear();
    for (int d = 0; d < 8; ++d)
        for (int k = 0; k < 3; ++k)
            list.push_back({std::to_string(d) + "." + std::to_string(k), noon(d, -k * 60)});
    expired.clear();
    for (const SnapshotFile& s : expiredSnapshots(list, noon())) expired.push_back(s.path);
    EXPECT_EQ(expired, (std::vector<std::string>{"3.1", "3.2", "4.1", "4.2", "5.1", "5.2", "6.1",
                                                 "6.2", "7.0", "7.1", "7.2"}));
}

TEST(SnapshotTime, IsShownAsADateAndATime) {
    EXPECT_EQ(snapshotTimeText(noon(1, 5)), "2026-12-23 12:00:05");
}

// A store that cannot be opened, with a snapshot beside it: the user is offered the snapshot.
class Recovery : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(TreeNotation::writeStore(m_dir.file("Tavrine.edb"), "F(A,B),C"));
        start();
        m_shell->OnMainWindowShown();
        while (m_shell->OnIdle()) {
        }
        m_shell->OnMainWindowDestroying();
        m_shell.reset();
        testing::writeFile(m_dir.file("Tavrine.edb"), "damaged beyond repair");
        m_desktop.messages.clear();
    }
    void start() {
        m_shell = std::make_unique<Shell>(platform::toUtf8(m_dir.path()), m_desktop.ports());
        m_shell->OnMainWindowCreated();
    }
    std::vector<std::string> damagedCopies() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_dir.path()))
            if (platform::toUtf8(e.path().filename()).rfind("Tavrine.edb.damaged-", 0) == 0)
                out.push_back(platform::toUtf8(e.path()));
        return out;
    }

    testing::TempDir m_dir;
    FakeDesktop m_desktop;
    std::unique_ptr<Shell> m_shell;
};

TEST_F(Recovery, YesPutsTheSnapshotInPlaceAndKeepsTheDamagedFile) {
    m_desktop.answers = {MessageAnswer::Yes};
    start();
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    const std::string question = testing::utf8(m_desktop.messages[0].text);
    EXPECT_NE(question.find("的快照恢复？"), std::string::npos) << question;
    EXPECT_EQ(m_desktop.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(TreeNotation::printItems(m_shell->state().tree), "F(A,B),C");
    ASSERT_EQ(damagedCopies().size(), 1u);
    EXPECT_EQ(testing::readFile(damagedCopies()[0]), "damaged beyond repair");
}

// A snapshot can pass SQLite's quick check, have a store's schema and still not open: its records
// make no tree.
TEST_F(Recovery, ASnapshotThatDoesNotOpenPutsTheDamagedFileBack) {
    const auto snapshots =
        listSnapshots(snapshotDirectory(m_dir.file("Tavrine.edb")), std::time(nullptr));
    ASSERT_FALSE(snapshots.empty());
    for (const SnapshotFile& s : snapshots) {
        sqlite3* db = nullptr;
        sqlite3_open(s.path.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE rows SET 图标 = 99", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    m_desktop.answers = {MessageAnswer::Yes};
    start();
    ASSERT_EQ(m_desktop.messages.size(), 2u);
    EXPECT_EQ(testing::utf8(m_desktop.messages[1].text),
              "快照恢复失败，原文件保持原样。程序将在没有数据库的情况下运行。");
    EXPECT_EQ(testing::readFile(m_dir.file("Tavrine.edb")), "damaged beyond repair");
    EXPECT_TRUE(damagedCopies().empty());
}

TEST_F(Recovery, NoRunsWithoutAStoreAndChangesNothing) {
    m_desktop.answers = {MessageAnswer::No};
    start();
    EXPECT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_FALSE(m_shell->state().store.isOpen());
    EXPECT_TRUE(damagedCopies().empty());
    EXPECT_EQ(testing::readFile(m_dir.file("Tavrine.edb")), "damaged beyond repair");
}

TEST_F(Recovery, WithoutAGoodSnapshotTheMessageIsAsBefore) {
    for (const SnapshotFile& s : listSnapshots(snapshotDirectory(m_dir.file("Tavrine.edb")), std::time(nullptr)))
        testing::writeFile(s.path, "a damaged snapshot");
    start();
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_NE(testing::utf8(m_desktop.messages[0].text).find("无法打开：它可能已损坏"),
              std::string::npos);
    EXPECT_TRUE(damagedCopies().empty());
}

}  // namespace
}  // namespace tavrine
