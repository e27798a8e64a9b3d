#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>

#include "app/Shell.h"
#include "platform/Files.h"
#include "store/SnippetStore.h"
#include "support/ChildProcess.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::TreeNotation;
using testing::readFile;
using testing::writeFile;

void sql(const std::string& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A real store of a few hundred records, cut in half.
void truncatedStore(const std::string& path) {
    SnippetStore store(path);
    ASSERT_TRUE(store.CreateStore());
    NodeTree tree;
    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
    {
        RecordFile::Transaction t(store.records());
        for (int k = 0; k < 300; ++k) store.addNode({"node" + std::to_string(k), 0, 1, std::string(2000, 'c'), false, {}});
    }
    store.close();
    std::filesystem::resize_file(platform::toPath(path), std::filesystem::file_size(platform::toPath(path)) - 3 * 4096);
}

void randomBytes(const std::string& path) {
    std::mt19937 rng(3);
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    writeFile(path, bytes);
}

// The files SQLite could leave beside a store, and whether each exists.
std::vector<bool> sideFiles(const std::string& path) {
    std::vector<bool> out;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) out.push_back(std::filesystem::exists(platform::toPath(path + suffix)));
    return out;
}

const std::function<void(const std::string&)> kDamaged[] = {
    truncatedStore,
    randomBytes,
    [](const std::string& p) { writeFile(p, "[not a store]\r\nname=value\r\n"); },
    [](const std::string& p) { writeFile(p, ""); },
    [](const std::string& p) { writeFile(p, std::string("SQLite format 3\0", 16) + std::string(84, '\0')); },
    [](const std::string& p) { sql(p, "CREATE TABLE t(x); INSERT INTO t VALUES('other program');"); },
    [](const std::string& p) { sql(p, "CREATE TABLE meta(key, value); INSERT INTO meta VALUES('format', 'other');"); },
    [](const std::string& p) { sql(p, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);"); },
};
const char* const kDamagedNames[] = {"truncated store", "random bytes", "text file", "empty file",
                                     "SQLite header alone", "SQLite file of another program",
                                     "SQLite file with a foreign meta table", "foreign SQLite file in WAL mode"};

TEST(DamagedStore, IsNotAStoreAndStaysByteForByteUnchanged) {
    for (size_t i = 0; i < std::size(kDamaged); ++i) {
        SCOPED_TRACE(kDamagedNames[i]);
        testing::TempDir dir;
        const std::string path = dir.file("Tavrine.edb");
        kDamaged[i](path);
        const std::string before = readFile(path);
        const std::vector<bool> sidesBefore = sideFiles(path);
        SnippetStore store(path);
        NodeTree tree;
        tree.addItem(-1, "design item", 0, 0, 0);
        EXPECT_EQ(store.OpenStore(tree), RecordFile::OpenResult::NotAStore);
        EXPECT_FALSE(store.isOpen());
        EXPECT_EQ(TreeNotation::print(tree), "design item");
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(sideFiles(path), sidesBefore);
    }
}

// The message names the store by its path, which is UTF-8 and shown as GBK like every text.
std::string unopenableMessage(const std::string& path) {
    return testing::gbk("数据库文件“" + path +
                        "”无法打开：它可能已损坏、不是本程序的数据库，或正被另一个正在运行的程序使用。"
                        "该文件保持原样，未作任何改动。程序将在没有数据库的情况下运行。");
}

// The program tells the user once, runs with the root item alone and never writes over the file.
void expectShellRunsWithoutTheStore(const std::string& dir, const std::string& path) {
    const std::string before = readFile(path);
    FakeDesktop desktop;
    {
        Shell shell(dir, desktop.ports());
        shell.OnMainWindowCreated();
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, unopenableMessage(path));
        EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Warning);
        EXPECT_FALSE(shell.state().store.isOpen());
        EXPECT_EQ(shell.state().tree.count(), 1);
        EXPECT_EQ(shell.state().tree.selected(), 0);
        shell.OnMainWindowDestroying();
    }
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(readFile(path), before);
}

TEST(DamagedStore, TheShellRunsWithoutItAndNeverRecreatesIt) {
    for (size_t i = 0; i < std::size(kDamaged); ++i) {
        SCOPED_TRACE(kDamagedNames[i]);
        testing::TempDir dir;
        kDamaged[i](dir.file("Tavrine.edb"));
        expectShellRunsWithoutTheStore(dir.path().string(), dir.file("Tavrine.edb"));
    }
}

TEST(LockedStore, ASecondOpenInTheSameProcessIsLockedAndHarmsNothing) {
    testing::TempDir dir;
    SnippetStore holder(dir.file("Tavrine.edb"));
    ASSERT_TRUE(holder.CreateStore());
    NodeTree tree;
    ASSERT_EQ(holder.OpenStore(tree), RecordFile::OpenResult::Opened);
    ASSERT_TRUE(TreeNotation::fillStore(holder, tree, "@+(A,B)"));
    SnippetStore second(holder.path());
    NodeTree other;
    EXPECT_EQ(second.OpenStore(other), RecordFile::OpenResult::Locked);
    EXPECT_EQ(other.count(), 0);
    // The holder goes on reading and writing, and its lock still holds.
    holder.records().goTo(2);
    EXPECT_TRUE(holder.records().write(field::Name, std::string("B2")));
    EXPECT_EQ(second.OpenStore(other), RecordFile::OpenResult::Locked);
    holder.close();
    ASSERT_EQ(second.OpenStore(other), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(other), "@+(A,B2)");
}

// The child: holds the store (arguments: store, ready file, release file) open until the test
// releases it, then checks that it is still its own. Its exit code says how far it got.
int holdStoreUntilReleased(const std::vector<std::string>& arguments) {
    const std::string& path = arguments.at(0);
    SnippetStore store(path);
    NodeTree tree;
    if (store.OpenStore(tree) != RecordFile::OpenResult::Opened) return 1;
    if (!platform::writeFile(arguments.at(1), "ready")) return 2;
    if (!testing::waitUntil([&] { return platform::fileExists(arguments.at(2)); })) return 2;
    // Still ours after the other process's attempts.
    if (store.addNode({"B", 0, 1, "code of B", false, {}}) == 0) return 3;
    store.records().goTo(1);
    return store.records().readText(field::Code) == TreeNotation::codeOf("A") ? 0 : 4;
}
const bool kHolderRegistered = testing::addChildRole("hold-store", holdStoreUntilReleased);

// Another process holds the store open: the open is refused as Locked, a plain SQLite connection
// can neither read nor write it, the program runs without it, and the holder's data is whole.
TEST(LockedStore, AStoreHeldByAnotherProcessIsLocked) {
    ASSERT_TRUE(kHolderRegistered);
    testing::TempDir dir;
    const std::string path = dir.file("Tavrine.edb");
    const std::string ready = dir.file("ready"), release = dir.file("release");
    ASSERT_TRUE(TreeNotation::writeStore(path, "@+(A)"));
    testing::ChildProcess holder = testing::ChildProcess::ofRole("hold-store", {path, ready, release});
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(testing::waitUntil([&] { return platform::fileExists(ready); }))
        << "the holder never opened the store";

    SnippetStore second(path);
    NodeTree tree;
    EXPECT_EQ(second.OpenStore(tree), RecordFile::OpenResult::Locked);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM rows", nullptr, nullptr, nullptr), SQLITE_BUSY);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM rows", nullptr, nullptr, nullptr), SQLITE_BUSY);
    sqlite3_close(db);
    expectShellRunsWithoutTheStore(dir.path().string(), path);

    ASSERT_TRUE(platform::writeFile(release, "go"));
    EXPECT_EQ(holder.wait(), 0);
    ASSERT_EQ(second.OpenStore(tree), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(tree), "@+(A,B)");
}

}  // namespace
}  // namespace tavrine
