// Snapshots of the store: taken in steps, only when the store changed, checked before they count,
// thinned out as they age; and a damaged store brought back from the newest good one.
#include "store/Snapshots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/Shell.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "support/FakeDesktop.h"
#include "support/Links.h"
#include "support/RecordingLog.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::TreeNotation;
namespace fs = std::filesystem;

// Local noon of 24 December 2026, and whole days before it.
std::time_t noon(int daysBefore = 0, int secondsAfter = 0) {
    // The fields may leave their usual ranges, since mktime normalizes them: noon(0, -60) gives
    // 11:59:00 on the 24th.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 24 - daysBefore;
    tm.tm_hour = 12;
    tm.tm_sec = secondsAfter;
    // A negative value makes mktime work out daylight saving itself, so the hour stays 12 in
    // whatever zone the test runs.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Time enough for any of these small stores in one step.
constexpr std::chrono::microseconds kBudget = std::chrono::seconds(10);
constexpr std::chrono::microseconds kNoTime{0};

class Snapshots : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(TreeNotation::writeStore(m_store, "F(A,B),C"));
        ASSERT_EQ(m_records.open(m_store), store::RecordFile::OpenResult::Opened);
    }
    store::SnapshotJob::Outcome runJob(std::time_t now, int* steps = nullptr) {
        store::SnapshotJob job(m_records, m_backups, now);
        int n = 0;
        while (job.step(kBudget)) ++n;
        if (steps) *steps = n;
        return job.outcome();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const store::SnapshotFile& s : store::listSnapshots(m_backups, noon()))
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
    std::string m_backups = store::snapshotDirectory(m_store);
    store::RecordFile m_records;
};

TEST_F(Snapshots, TakenOnlyWhenTheStoreChanged) {
    EXPECT_EQ(runJob(noon()), store::SnapshotJob::Outcome::Taken);
    EXPECT_EQ(names(), (std::vector<std::string>{"Tavrine-20261224-120000.edb"}));
    EXPECT_TRUE(store::passesQuickCheck(store::listSnapshots(m_backups, noon())[0].path));
    EXPECT_EQ(runJob(noon(0, 1)), store::SnapshotJob::Outcome::Unchanged);
    ASSERT_TRUE(m_records.write(1, store::field::Name, std::string("changed")));
    EXPECT_EQ(runJob(noon(0, 2)), store::SnapshotJob::Outcome::Taken);
    EXPECT_EQ(names(), (std::vector<std::string>{"Tavrine-20261224-120002.edb",
                                                 "Tavrine-20261224-120000.edb"}));
    // The snapshot holds the store as it was when it was taken.
    store::RecordFile copy;
    ASSERT_EQ(copy.open(store::listSnapshots(m_backups, noon())[0].path), store::RecordFile::OpenResult::Opened);
    EXPECT_EQ(copy.textAt(1, store::field::Name), "changed");
}

void addRecords(store::RecordFile& records, int count, std::size_t codeBytes) {
    store::RecordFile::Transaction bulk(records);
    for (int k = 0; k < count; ++k)
        records.addRecord({std::string("n"), std::int64_t{0}, std::int64_t{1}, std::string(codeBytes, 'x')});
}

// About 500 pages: many steps of the smallest piece.
void addLargeRecords(store::RecordFile& records) {
    addRecords(records, 2000, 1000);
}

// A small store, then one past a writeback's worth (32 MiB), where the copy now and then waits
// for the disk.
TEST_F(Snapshots, AZeroBudgetStillGetsToTheEndInSmallSteps) {
    for (const auto& [count, codeBytes] : {std::pair{2000, 1000}, std::pair{9000, 4000}}) {
        SCOPED_TRACE(count);
        addRecords(m_records, count, codeBytes);
        store::SnapshotJob job(m_records, m_backups, noon(0, count));
        int steps = 0;
        while (job.step(kNoTime)) ++steps;
        ASSERT_EQ(job.outcome(), store::SnapshotJob::Outcome::Taken);
        EXPECT_GT(steps, 20);
        EXPECT_TRUE(store::passesQuickCheck(job.takenPath()));
        store::RecordFile copy;
        ASSERT_EQ(copy.open(job.takenPath()), store::RecordFile::OpenResult::Opened);
        EXPECT_EQ(copy.recordCount(), m_records.recordCount());
        EXPECT_EQ(copy.textAt(m_records.recordCount(), store::field::Code), std::string(codeBytes, 'x'));
    }
}

// The window's own commands write between the steps of the copy.
TEST_F(Snapshots, AChangeCommittedDuringTheCopyIsInTheSnapshot) {
    addLargeRecords(m_records);
    store::SnapshotJob job(m_records, m_backups, noon());
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(job.step(kNoTime));
    ASSERT_TRUE(m_records.write(1, store::field::Name, std::string("changed during the copy")));
    ASSERT_TRUE(m_records.addRecord({std::string("added during the copy"), std::int64_t{0}, std::int64_t{1}}));
    while (job.step(kNoTime)) {
    }
    ASSERT_EQ(job.outcome(), store::SnapshotJob::Outcome::Taken);
    store::RecordFile copy;
    ASSERT_EQ(copy.open(job.takenPath()), store::RecordFile::OpenResult::Opened);
    EXPECT_EQ(copy.textAt(1, store::field::Name), "changed during the copy");
    EXPECT_EQ(copy.textAt(copy.recordCount(), store::field::Name), "added during the copy");
}

// Abandoned at any point, during the copy or while the worker checks it, a job leaves no half-made
// copy: at most the finished snapshot.
TEST_F(Snapshots, AnAbandonedJobLeavesNothingHalfMade) {
    addLargeRecords(m_records);
    for (int steps : {0, 1, 5, 20, 40, 80}) {
        {
            store::SnapshotJob job(m_records, m_backups, noon(0, steps));
            for (int k = 0; k < steps && job.step(kNoTime); ++k) {
            }
        }
        for (const std::string& name : filesInBackups())
            EXPECT_EQ(name.find(".part"), std::string::npos) << name << " after " << steps << " steps";
    }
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
    ASSERT_TRUE(m_records.write(1, store::field::Name, std::string("changed")));
    ASSERT_EQ(runJob(noon()), store::SnapshotJob::Outcome::Taken);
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

// A file in the snapshot directory at `name`, copied from `from`.
void placeCopy(const std::string& from, const std::string& directory, const std::string& name) {
    fs::create_directories(platform::toPath(directory));
    fs::copy_file(platform::toPath(from), platform::toPath(platform::joinPath(directory, name)));
}

std::string dayName(int day, const char* ending = ".edb") {
    char name[64];
    std::snprintf(name, sizeof name, "Tavrine-202612%02d-120000%s", day, ending);
    return name;
}

// Rotation counts only what is a snapshot: a file of its own (no link), of the exact name, that
// opens as a snippet store. Fourteen look-alikes would let it remove four of them otherwise.
TEST_F(Snapshots, OnlyPlainStoresOfTheExactNameCountAndAnythingElseIsLeftAlone) {
    fs::create_directories(platform::toPath(m_backups));
    std::vector<std::string> others;
    const auto leave = [&](const std::string& name, const std::string& text) {
        testing::writeFile(platform::joinPath(m_backups, name), text);
        others.push_back(name);
    };
    for (int day = 1; day <= 11; ++day) leave(dayName(day), "notes of day " + std::to_string(day));
    const std::string foreign = platform::joinPath(m_backups, dayName(12));
    sqlite3* db = nullptr;
    sqlite3_open(foreign.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    others.push_back(dayName(12));
    fs::create_directory(platform::toPath(platform::joinPath(m_backups, dayName(13))));
    placeCopy(m_store, m_backups, dayName(14, ".edb.bak"));
    placeCopy(m_store, m_backups, "tavrine-20261215-120000.edb");
#ifndef _WIN32
    // A link to a good snapshot elsewhere is no snapshot of this directory's.
    placeCopy(m_store, m_dir.file("elsewhere"), "kept.edb");
    fs::create_symlink(m_dir.path() / "elsewhere" / "kept.edb",
                       platform::toPath(platform::joinPath(m_backups, dayName(16))));
#endif
    ASSERT_EQ(runJob(noon()), store::SnapshotJob::Outcome::Taken);
    EXPECT_EQ(names(), (std::vector<std::string>{"Tavrine-20261224-120000.edb"}));
    for (int day = 1; day <= 11; ++day) {
        EXPECT_EQ(testing::readFile(platform::joinPath(m_backups, dayName(day))),
                  "notes of day " + std::to_string(day));
    }
    for (const std::string& name : {dayName(12), dayName(13), dayName(14, ".edb.bak"),
                                    std::string("tavrine-20261215-120000.edb")})
        EXPECT_TRUE(fs::exists(platform::toPath(platform::joinPath(m_backups, name)))) << name;
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(platform::toPath(platform::joinPath(m_backups, dayName(16)))));
    EXPECT_TRUE(fs::exists(m_dir.path() / "elsewhere" / "kept.edb"));
#endif
}

// The snapshot directory may be a link the user made to another disk; what lies there that is no
// snapshot stays all the same.
TEST_F(Snapshots, ALinkedDirectoryOfTextFilesKeepsThemAll) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    const std::string elsewhere = m_dir.file("elsewhere");
    fs::create_directories(platform::toPath(elsewhere));
    for (int day = 1; day <= 12; ++day)
        testing::writeFile(platform::joinPath(elsewhere, dayName(day)), "text");
    fs::create_directory_symlink(platform::toPath(elsewhere), platform::toPath(m_backups));
    ASSERT_EQ(runJob(noon()), store::SnapshotJob::Outcome::Taken);
    int left = 0;
    for (const auto& e : fs::directory_iterator(platform::toPath(elsewhere)))
        left += e.path().filename() != "Tavrine-20261224-120000.edb";
    EXPECT_EQ(left, 12);
}

// A name whose time lies after tomorrow comes from a clock that was wrong, or from the user: it is
// not the newest, not offered, not counted among the ten and never removed.
TEST_F(Snapshots, OneNamedAfterTomorrowIsNeitherOfferedNorCountedNorRemoved) {
    placeCopy(m_store, m_backups, "Tavrine-20991231-235959.edb");
    for (int hour = 0; hour < 11; ++hour)
        placeCopy(m_store, m_backups,
                  "Tavrine-20261224-" + std::string(hour < 10 ? "0" : "") + std::to_string(hour) +
                      "0000.edb");
    // Within a day ahead: a clock set back since.
    placeCopy(m_store, m_backups, "Tavrine-20261224-230000.edb");
    ASSERT_TRUE(m_records.write(1, store::field::Name, std::string("changed")));
    ASSERT_EQ(runJob(noon()), store::SnapshotJob::Outcome::Taken);
    const std::vector<std::string> kept = names();
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front(), "Tavrine-20261224-230000.edb");
    EXPECT_EQ(kept[1], "Tavrine-20261224-120000.edb");
    EXPECT_TRUE(fs::exists(platform::toPath(m_backups) / "Tavrine-20991231-235959.edb"));
    const auto offered = store::newestGoodSnapshot(m_backups, noon());
    ASSERT_TRUE(offered);
    EXPECT_EQ(platform::toPath(offered->path).filename(), "Tavrine-20261224-230000.edb");
}

// What a killed run left half-made goes with the next snapshot, both the copy and its journal;
// a copy another running program writes (newer than the store's lock), a link and other names stay.
TEST_F(Snapshots, PartialCopiesThatKilledRunsLeftAreRemovedAndNothingElse) {
    m_records.close();
    fs::create_directories(platform::toPath(m_backups));
    const auto at = [&](const std::string& name) { return platform::joinPath(m_backups, name); };
    for (const char* ending : {".edb.part", ".edb.part-journal"})
        testing::writeFile(at(dayName(23, ending)), std::string(4000, 'x'));
    const std::vector<std::string> kept = {dayName(22, ".edb.part.old"),
                                           dayName(22, ".edb.partial"),
                                           "Tavrine-2026122-120000.edb.part", "notes.part"};
    for (const std::string& name : kept) testing::writeFile(at(name), "the user's");
    ASSERT_EQ(m_records.open(m_store), store::RecordFile::OpenResult::Opened);
    const std::string running = at(dayName(21, ".edb.part"));
    testing::writeFile(running, "being written");
    fs::last_write_time(platform::toPath(running), m_records.lockedSince() + std::chrono::hours(1));
#ifndef _WIN32
    testing::writeFile(m_dir.file("target"), "behind a link");
    fs::last_write_time(m_dir.path() / "target",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::create_symlink(m_dir.path() / "target", platform::toPath(at(dayName(20, ".edb.part"))));
#endif
    ASSERT_EQ(runJob(noon()), store::SnapshotJob::Outcome::Taken);
    EXPECT_FALSE(fs::exists(platform::toPath(at(dayName(23, ".edb.part")))));
    EXPECT_FALSE(fs::exists(platform::toPath(at(dayName(23, ".edb.part-journal")))));
    for (const std::string& name : kept)
        EXPECT_EQ(testing::readFile(at(name)), "the user's") << name;
    EXPECT_EQ(testing::readFile(running), "being written");
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(platform::toPath(at(dayName(20, ".edb.part")))));
    EXPECT_EQ(testing::readFile(m_dir.file("target")), "behind a link");
#endif
}

// The copy's own name is taken by a file that is not the job's: the job fails and leaves it.
TEST_F(Snapshots, AFileAtTheCopysNameIsNeverRemovedOrWrittenTo) {
    fs::create_directories(platform::toPath(m_backups));
    const std::string part = platform::joinPath(m_backups, "Tavrine-20261224-120000.edb.part");
    testing::writeFile(part, "the user's");
    fs::last_write_time(platform::toPath(part), m_records.lockedSince() + std::chrono::hours(1));
    store::SnapshotJob job(m_records, m_backups, noon());
    while (job.step(kBudget)) {
    }
    EXPECT_EQ(job.outcome(), store::SnapshotJob::Outcome::Failed);
    EXPECT_EQ(job.failure(), store::SnapshotJob::Failure::NotWritable);
    EXPECT_EQ(testing::readFile(part), "the user's");
}

TEST(SnapshotExpiry, KeepsTheNewestTenAndOnePerRecentDay) {
    std::vector<store::SnapshotFile> list;
    for (int d = 0; d < 20; ++d) list.push_back({"s" + std::to_string(d), noon(d)});
    std::vector<std::string> expired;
    for (const store::SnapshotFile& s : store::expiredSnapshots(list, noon())) expired.push_back(s.path);
    EXPECT_EQ(expired, (std::vector<std::string>{"s10", "s11", "s12", "s13", "s14", "s15", "s16",
                                                 "s17", "s18", "s19"}));
    // Several a day: the newest ten, then only the newest of each of the last seven days.
    list.clear();
    for (int d = 0; d < 8; ++d)
        for (int k = 0; k < 3; ++k)
            list.push_back({std::to_string(d) + "." + std::to_string(k), noon(d, -k * 60)});
    expired.clear();
    for (const store::SnapshotFile& s : store::expiredSnapshots(list, noon())) expired.push_back(s.path);
    EXPECT_EQ(expired, (std::vector<std::string>{"3.1", "3.2", "4.1", "4.2", "5.1", "5.2", "6.1",
                                                 "6.2", "7.0", "7.1", "7.2"}));
}

TEST(SnapshotTime, IsShownAsADateAndATime) {
    EXPECT_EQ(store::snapshotTimeText(noon(1, 5)), "2026-12-23 12:00:05");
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
        m_shell = std::make_unique<app::Shell>(platform::toUtf8(m_dir.path()), m_desktop.ports());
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
    std::unique_ptr<app::Shell> m_shell;
};

TEST_F(Recovery, YesPutsTheSnapshotInPlaceAndKeepsTheDamagedFile) {
    m_desktop.answers = {platform::MessageAnswer::Yes};
    start();
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    const std::string question = testing::utf8(m_desktop.messages[0].text);
    EXPECT_NE(question.find("的快照恢复？"), std::string::npos) << question;
    EXPECT_EQ(m_desktop.messages[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(TreeNotation::printItems(m_shell->state().library.tree), "F(A,B),C");
    ASSERT_EQ(damagedCopies().size(), 1u);
    EXPECT_EQ(testing::readFile(damagedCopies()[0]), "damaged beyond repair");
}

// A snapshot can pass SQLite's quick check, have a store's schema and still not open: its records
// make no tree.
TEST_F(Recovery, ASnapshotThatDoesNotOpenPutsTheDamagedFileBack) {
    const auto snapshots =
        store::listSnapshots(store::snapshotDirectory(m_dir.file("Tavrine.edb")), std::time(nullptr));
    ASSERT_FALSE(snapshots.empty());
    for (const store::SnapshotFile& s : snapshots) {
        sqlite3* db = nullptr;
        sqlite3_open(s.path.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE rows SET 图标 = 99", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    m_desktop.answers = {platform::MessageAnswer::Yes};
    start();
    ASSERT_EQ(m_desktop.messages.size(), 2u);
    EXPECT_EQ(testing::utf8(m_desktop.messages[1].text),
              "快照恢复失败，原文件保持原样。程序将在没有数据库的情况下运行。");
    EXPECT_EQ(testing::readFile(m_dir.file("Tavrine.edb")), "damaged beyond repair");
    EXPECT_TRUE(damagedCopies().empty());
}

// The restore makes its copy under a name of its own; files of the user's beside the store, at the
// names a copy might take, are never removed or moved.
TEST_F(Recovery, TheRestoreLeavesTheUsersFilesBesideTheStore) {
    const std::vector<std::string> theirs = {
        "Tavrine.edb.part", "Tavrine.edb.restore" + std::to_string(platform::processId()),
        "Tavrine.edb.restore"};
    for (const std::string& name : theirs) testing::writeFile(m_dir.file(name), "the user's");
    m_desktop.answers = {platform::MessageAnswer::Yes};
    start();
    EXPECT_EQ(TreeNotation::printItems(m_shell->state().library.tree), "F(A,B),C");
    for (const std::string& name : theirs)
        EXPECT_EQ(testing::readFile(m_dir.file(name)), "the user's") << name;
    m_shell->OnMainWindowDestroying();
    m_shell.reset();
    for (const auto& e : fs::directory_iterator(m_dir.path())) {
        const std::string name = platform::toUtf8(e.path().filename());
        const bool known = name == "Tavrine.edb" || name == "Tavrine.ini" ||
                           name == "Tavrine.backup" || name.starts_with("Tavrine.edb.damaged-") ||
                           std::find(theirs.begin(), theirs.end(), name) != theirs.end();
        EXPECT_TRUE(known) << "left behind: " << name;
    }
}

TEST_F(Recovery, NoRunsWithoutAStoreAndChangesNothing) {
    m_desktop.answers = {platform::MessageAnswer::No};
    start();
    EXPECT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_FALSE(m_shell->state().library.store.isOpen());
    EXPECT_TRUE(damagedCopies().empty());
    EXPECT_EQ(testing::readFile(m_dir.file("Tavrine.edb")), "damaged beyond repair");
}

TEST_F(Recovery, WithoutAGoodSnapshotTheMessageIsAsBefore) {
    for (const store::SnapshotFile& s :
         store::listSnapshots(store::snapshotDirectory(m_dir.file("Tavrine.edb")), std::time(nullptr)))
        testing::writeFile(s.path, "a damaged snapshot");
    start();
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_NE(testing::utf8(m_desktop.messages[0].text).find("无法打开：它可能已损坏"),
              std::string::npos);
    EXPECT_TRUE(damagedCopies().empty());
}

}  // namespace
}  // namespace tavrine

namespace tavrine {
namespace {

// A snapshot that cannot be taken says so in status part 2, with the reason, once per start.
struct UntakenCase {
    const char* what;
    bool needsLinks;
    std::function<void(const std::string& backups)> prepare;
    std::string reason;  // the part of the message after "未能生成快照："
};

class UntakenSnapshot : public ::testing::TestWithParam<UntakenCase> {};

TEST_P(UntakenSnapshot, SaysWhyInStatusPartTwo) {
    if (GetParam().needsLinks) TAVRINE_SKIP_WITHOUT_LINKS();
    testing::TempDir dir;
    FakeDesktop desktop;
    ASSERT_TRUE(TreeNotation::writeStore(dir.file("Tavrine.edb"), "A"));
    const std::string backups = store::snapshotDirectory(dir.file("Tavrine.edb"));
    GetParam().prepare(backups);
    app::Shell shell(platform::toUtf8(dir.path()), desktop.ports());
    shell.OnMainWindowCreated();
    shell.OnMainWindowShown();
    testing::RecordingLog log;
    while (shell.OnIdle()) {
    }
    // The log has what the file system said of the directory.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_THAT(log.entries[0], ::testing::StartsWith("生成快照 | 建立快照目录: "));
    EXPECT_THAT(log.entries[0], ::testing::Not(::testing::EndsWith(": ")));
    std::string reason = GetParam().reason;
    const std::size_t mark = reason.find("%s");
    if (mark != std::string::npos) reason.replace(mark, 2, backups);
    EXPECT_EQ(testing::utf8(shell.state().status.parts[2].text), "未能生成快照：" + reason + "。");
    EXPECT_EQ(testing::utf8(desktop.status[2].text), "未能生成快照：" + reason + "。");
    shell.OnMainWindowDestroying();
}

INSTANTIATE_TEST_SUITE_P(Cases, UntakenSnapshot,
                         ::testing::Values(UntakenCase{"a regular file", false,
                                                       [](const std::string& backups) {
                                                           testing::writeFile(backups, "notes");
                                                       },
                                                       "“%s”不是目录"},
                                           UntakenCase{"a dangling link", true,
                                                       [](const std::string& backups) {
                                                           fs::create_directory_symlink(
                                                               platform::toPath(backups + "-gone"),
                                                               platform::toPath(backups));
                                                       },
                                                       "无法在“%s”中写入快照文件"}),
                         [](const auto& info) {
                             return info.param.needsLinks ? "DanglingLink" : "RegularFile";
                         });

TEST(UntakenSnapshot, AGoodOneLeavesStatusPartTwoToTheSelection) {
    testing::TempDir dir;
    FakeDesktop desktop;
    ASSERT_TRUE(TreeNotation::writeStore(dir.file("Tavrine.edb"), "A"));
    app::Shell shell(platform::toUtf8(dir.path()), desktop.ports());
    shell.OnMainWindowCreated();
    const std::string before = shell.state().status.parts[2].text;
    shell.OnMainWindowShown();
    while (shell.OnIdle()) {
    }
    EXPECT_EQ(shell.state().status.parts[2].text, before);
    EXPECT_EQ(store::listSnapshots(store::snapshotDirectory(dir.file("Tavrine.edb")), std::time(nullptr)).size(),
              1u);
    shell.OnMainWindowDestroying();
}

}  // namespace
}  // namespace tavrine
