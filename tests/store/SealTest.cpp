#include "store/Seal.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/Files.h"
#include "store/SnippetStore.h"
#include "store/Snapshots.h"
#include "support/ClosedFile.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

// The seal that lets an open skip the checks that walk the whole store: written by a clean close,
// trusted only while the store is exactly as that close left it, and for a few days and opens.
namespace tavrine {
namespace {

namespace fs = std::filesystem;
using store::RecordFile;
using testing::TreeNotation;
using testing::execClosed;

// What happens to a cleanly closed store before it is opened again, and whether that open may
// then do without the full check.
struct SealCase {
    const char* name;
    std::function<void(const std::string& path)> meanwhile;
    bool trusted;
};

std::ostream& operator<<(std::ostream& out, const SealCase& c) {
    return out << c.name;
}

class Sealed : public ::testing::TestWithParam<SealCase> {};

TEST_P(Sealed, AnOpenSkipsTheFullCheckOnlyWhileTheStoreIsAsItWasLeft) {
    testing::TempDir dir;
    const std::string path = dir.file("Tavrine.edb");
    fs::create_directory(platform::toPath(store::snapshotDirectory(path)));
    ASSERT_TRUE(TreeNotation::writeStore(path, "F(A,B),C"));
    ASSERT_TRUE(store::validSeal(path));
    GetParam().meanwhile(path);
    store::SnippetStore store(path);
    tree::NodeTree tree;
    const int checksBefore = RecordFile::fullChecksForTesting();
    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
    EXPECT_EQ(RecordFile::fullChecksForTesting() - checksBefore, GetParam().trusted ? 0 : 1);
    EXPECT_EQ(TreeNotation::printItems(tree), "F(A,B),C");
    // Open for writing, the store has no seal: a run that is stopped leaves none behind.
    EXPECT_FALSE(store::validSeal(path));
    EXPECT_FALSE(fs::exists(platform::toPath(store::snapshotDirectory(path)) / "Tavrine.seal"));
}

const std::int64_t kDay = 24 * 3600;

void resealWith(const std::string& path, store::SealFacts facts) {
    ASSERT_TRUE(store::writeSeal(path, facts));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sealed,
    ::testing::Values(
        SealCase{"untouched", [](const std::string&) {}, true},
        SealCase{"written_by_another_program",
                 [](const std::string& path) {
                     ASSERT_TRUE(execClosed(path, "UPDATE rows SET \"展开\" = 1 - \"展开\""));
                 },
                 false},
        SealCase{"only_its_time_changed",
                 [](const std::string& path) {
                     fs::last_write_time(platform::toPath(path),
                                         fs::last_write_time(platform::toPath(path)) + std::chrono::seconds(3));
                 },
                 false},
        SealCase{"only_its_header_changed",
                 [](const std::string& path) {
                     const auto time = fs::last_write_time(platform::toPath(path));
                     std::string bytes = testing::readFile(path);
                     bytes[68] ^= 1;  // the application id, which SQLite does not read
                     testing::writeFile(path, bytes);
                     fs::last_write_time(platform::toPath(path), time);
                 },
                 false},
        SealCase{"a_log_beside_it",
                 [](const std::string& path) { testing::writeFile(path + "-wal", ""); }, false},
        SealCase{"no_seal",
                 [](const std::string& path) { store::removeSeal(path); }, false},
        SealCase{"checked_a_week_ago",
                 [](const std::string& path) {
                     resealWith(path, {std::time(nullptr) - 7 * kDay - 10, 0});
                 },
                 false},
        SealCase{"checked_six_days_ago",
                 [](const std::string& path) {
                     resealWith(path, {std::time(nullptr) - 6 * kDay, 0});
                 },
                 true},
        SealCase{"checked_ahead_of_the_clock",
                 [](const std::string& path) {
                     resealWith(path, {std::time(nullptr) + kDay, 0});
                 },
                 false},
        SealCase{"thirty_opens_since_the_check",
                 [](const std::string& path) { resealWith(path, {std::time(nullptr), 30}); },
                 false},
        SealCase{"twenty_nine_opens_since_the_check",
                 [](const std::string& path) { resealWith(path, {std::time(nullptr), 29}); },
                 true},
        SealCase{"another_file_at_its_path",
                 [](const std::string& path) {
                     const std::string copy = path + ".copy";
                     fs::copy_file(platform::toPath(path), platform::toPath(copy));
                     fs::last_write_time(platform::toPath(copy), fs::last_write_time(platform::toPath(path)));
                     fs::rename(platform::toPath(copy), platform::toPath(path));
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

class SealLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(platform::toPath(store::snapshotDirectory(m_path)));
        ASSERT_TRUE(TreeNotation::writeStore(m_path, "F(A,B),C"));
    }
    testing::TempDir m_dir;
    std::string m_path = m_dir.file("Tavrine.edb");
};

// A store left unsettled, or read without a claim, gets no seal: its next open checks it all.
// Nor does a store without a snapshot directory.
TEST_F(SealLifecycle, OnlyASettledCloseAfterWritingSeals) {
    testing::TempDir other;
    const std::string withoutSnapshots = other.file("Tavrine.edb");
    ASSERT_TRUE(TreeNotation::writeStore(withoutSnapshots, "A"));
    EXPECT_FALSE(fs::exists(platform::toPath(store::snapshotDirectory(withoutSnapshots))));
    EXPECT_FALSE(store::validSeal(withoutSnapshots));

    store::SnippetStore store(m_path);
    tree::NodeTree tree;
    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
    tree.moveBranch(4, 0, 0);  // C before F
    ASSERT_TRUE(store.SavePlaces(tree));
    store.close();
    EXPECT_FALSE(store::validSeal(m_path));

    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);  // settles
    EXPECT_EQ(TreeNotation::printItems(tree), "C,F(A,B)");
    store.close();
    const std::optional<store::SealFacts> sealed = store::validSeal(m_path);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->opensSince, 0);

    const int checksBefore = RecordFile::fullChecksForTesting();
    ASSERT_EQ(store.OpenStore(tree, RecordFile::Access::ReadOnly), RecordFile::OpenResult::Opened);
    store.close();
    EXPECT_EQ(RecordFile::fullChecksForTesting() - checksBefore, 1);
    EXPECT_EQ(store::validSeal(m_path)->opensSince, 0);  // neither removed nor renewed

    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
    store.close();
    EXPECT_EQ(store::validSeal(m_path)->opensSince, 1);
    EXPECT_EQ(store::validSeal(m_path)->checkedAt, sealed->checkedAt);
}

// Without the full check a record's missing memo row is not made at the open; a write of that
// memo makes it.
TEST_F(SealLifecycle, AMemoIsWrittenEvenWithoutItsRow) {
    store::SnippetStore store(m_path);
    tree::NodeTree tree;
    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
    const int recno = tree.value(2);
    const std::string id = std::to_string(store.records().idOf(recno));
    store.close();
    const auto time = fs::last_write_time(platform::toPath(m_path));
    const std::optional<store::SealFacts> facts = store::validSeal(m_path);
    ASSERT_TRUE(facts);
    ASSERT_TRUE(execClosed(m_path, "PRAGMA journal_mode=DELETE; DELETE FROM memos WHERE id = " + id));
    // As if nobody had written: the seal says the store is as it was.
    fs::last_write_time(platform::toPath(m_path), time);
    ASSERT_TRUE(store::writeSeal(m_path, *facts));

    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
    EXPECT_EQ(store.records().textAt(recno, store::field::Code), "");
    EXPECT_TRUE(store.records().write(recno, store::field::Code, std::string("new code")));
    store.close();
    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
    EXPECT_EQ(store.records().textAt(recno, store::field::Code), "new code");
}

}  // namespace
}  // namespace tavrine
