#include <gtest/gtest.h>

#include <functional>

#include "store/SnippetStore.h"
#include "support/ClosedFile.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"
#include "support/Version1Store.h"

// Stores of schema version 1, as earlier programs wrote them: migrated at their first open for
// writing, read as they are for reading, refused untouched when they are not what they claim.
namespace tavrine {
namespace {

using store::RecordFile;
using testing::TreeNotation;
using testing::execClosed;
using testing::queryClosed;
using testing::Version1Store;

store::NodeRecord record(const std::string& name, int parent, int icon = 1) {
    return {name, parent, icon, TreeNotation::codeOf(name), false, {}};
}

// A version-1 store and the tree today's program loads from it.
struct Version1Case {
    const char* name;
    std::function<bool(const std::string& path)> write;
    const char* tree;
};

std::ostream& operator<<(std::ostream& out, const Version1Case& c) {
    return out << c.name;
}

class Migration : public ::testing::TestWithParam<Version1Case> {
protected:
    testing::TempDir m_dir;
    std::string m_path = m_dir.file("Tavrine.edb");
};

// Read-only, the store loads as it always did and stays byte for byte as it was; for writing it
// becomes version 2 in one go, loads the same tree, and its places give that tree too.
TEST_P(Migration, KeepsTheTreeThatTheRecordOrderGives) {
    ASSERT_TRUE(GetParam().write(m_path));
    const std::string before = testing::readFile(m_path);
    store::SnippetStore store(m_path);
    tree::NodeTree readOnly;
    ASSERT_EQ(store.OpenStore(readOnly, RecordFile::Access::ReadOnly), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(readOnly), GetParam().tree);
    store.close();
    EXPECT_EQ(testing::readFile(m_path), before);

    tree::NodeTree migrated;
    ASSERT_EQ(store.OpenStore(migrated), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(migrated), GetParam().tree);
    EXPECT_TRUE(store.records().hasPlaces());
    EXPECT_FALSE(store.records().hasMarkedRecords());
    ASSERT_TRUE(store.records().markUnsettled());
    tree::NodeTree fromPlaces;
    store.LoadTree(fromPlaces);
    EXPECT_EQ(TreeNotation::print(fromPlaces), GetParam().tree);
    ASSERT_FALSE(store.SaveTreeStructure(fromPlaces).empty());
    store.close();
    EXPECT_EQ(queryClosed(m_path, "SELECT value FROM meta WHERE key = 'version'"), "2");
    EXPECT_EQ(queryClosed(m_path, "SELECT value FROM meta WHERE key = 'format'"), "tavrine-store");

    tree::NodeTree again;
    ASSERT_EQ(store.OpenStore(again), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(again), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Migration,
    ::testing::Values(
        Version1Case{"in_pre_order",
                     [](const std::string& path) {
                         return Version1Store::write(path, "@+(F+(A,B(C)),G),X(Y)");
                     },
                     "@+(F+(A,B(C)),G),X(Y)"},
        // Appended after the others and moved, as an earlier program left them between saves.
        Version1Case{"out_of_pre_order",
                     [](const std::string& path) {
                         Version1Store v1(path);
                         v1.add(record("F", 0, 0));
                         v1.add(record("G", 0));
                         v1.add(record("A", 1, 0));
                         v1.add(record("T", -1));
                         v1.add(record("B", 2));
                         return v1.finish();
                     },
                     "@+(F(A(B)),G),T"},
        Version1Case{"with_marked_records",
                     [](const std::string& path) {
                         Version1Store v1(path);
                         v1.add(record("F", 0, 0));
                         v1.add(record("A", 1));
                         v1.add(record("gone", 1), true);
                         v1.add(record("G", 0));
                         return v1.finish();
                     },
                     "@+(F(A),G)"},
        Version1Case{"empty", [](const std::string& path) { return Version1Store::write(path, ""); },
                     "@+"}),
    [](const auto& info) { return std::string(info.param.name); });

// What no program of ours wrote as version 1 is refused, and the file stays exactly as it was.
struct RefusedCase {
    const char* name;
    const char* sql;  // run on a version-1 store
    const char* reason;  // part of lastError, when it names one
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
    return out << c.name;
}

class RefusedVersion : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedVersion, IsLeftUntouched) {
    testing::TempDir dir;
    const std::string path = dir.file("Tavrine.edb");
    ASSERT_TRUE(Version1Store::write(path, "F(A),B"));
    ASSERT_TRUE(execClosed(path, GetParam().sql));
    const std::string before = testing::readFile(path);
    for (RecordFile::Access access : {RecordFile::Access::ReadWrite, RecordFile::Access::ReadOnly}) {
        store::SnippetStore store(path);
        tree::NodeTree tree;
        EXPECT_EQ(store.OpenStore(tree, access), RecordFile::OpenResult::NotAStore);
        EXPECT_NE(store.records().lastError().find(GetParam().reason), std::string::npos)
            << store.records().lastError();
        EXPECT_EQ(tree.count(), 0);
        EXPECT_FALSE(store::SnippetStore::isStoreFile(path));
        EXPECT_EQ(testing::readFile(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedVersion,
    ::testing::Values(
        RefusedCase{"newer", "UPDATE meta SET value = '3' WHERE key = 'version'",
                    "数据库版本较新，本程序无法读取"},
        RefusedCase{"text", "UPDATE meta SET value = 'two' WHERE key = 'version'", ""},
        RefusedCase{"missing", "DELETE FROM meta WHERE key = 'version'", ""},
        RefusedCase{"with_a_parent_column",
                    "ALTER TABLE rows ADD COLUMN parent_id INTEGER NOT NULL DEFAULT 0", ""},
        RefusedCase{"unsettled", "UPDATE meta SET value = 'tavrine-store/unsettled' WHERE key = 'format'",
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
