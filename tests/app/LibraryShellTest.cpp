/*
 * Runs the shell on real stores in temporary directories and checks which files appear beside them
 * and what the user is told. A test builds the library's paths, hands them to a shell together
 * with the fake desktop's ports and calls OnMainWindowCreated, which opens the store. It then
 * looks at the shell's state, the messages the desktop recorded and the files on the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Shell.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using platform::toPath;
using platform::toUtf8;
using testing::FakeDesktop;
using testing::gbk;
using testing::TreeNotation;

// Runs the test in `directory` and goes back where it was.
class WorkingDirectory {
  public:
    // The working directory belongs to the whole process, so the destructor puts it back even when
    // an ASSERT leaves the test early.
    explicit WorkingDirectory(const fs::path& directory) : m_saved(fs::current_path()) {
        fs::current_path(directory);
    }
    ~WorkingDirectory() { fs::current_path(m_saved); }

  private:
    fs::path m_saved;
};

TEST(Library, AStoreOfAnyNameKeepsItsOwnSettingsAndPageFileBesideIt) {
    testing::TempDir dir;
    const fs::path first = dir.path() / toPath("代码 库");
    const fs::path second = dir.path() / "other";
    fs::create_directories(first);
    fs::create_directories(second);
    ASSERT_TRUE(TreeNotation::writeStore(toUtf8(second / "second.edb"), "@+(B)"));
    FakeDesktop desktop;
    {
        // The store does not exist yet; the start creates it without a message. The block ends
        // this shell before the next one uses the same desktop.
        app::Shell shell(platform::libraryOfStore(toUtf8(first / toPath("工作.edb"))),
                         desktop.ports());
        shell.OnMainWindowCreated();
        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_TRUE(shell.state().library.store.isOpen());
        EXPECT_TRUE(fs::exists(first / "$ide.Html"));
        shell.OnMainWindowDestroying();
    }
    EXPECT_TRUE(fs::exists(first / toPath("工作.edb")));
    EXPECT_TRUE(fs::exists(first / "Tavrine.ini"));
    // The usual store name must not appear when another was asked for.
    EXPECT_FALSE(fs::exists(first / "Tavrine.edb"));

    app::Shell other(platform::libraryOfStore(toUtf8(second / "second.edb")), desktop.ports());
    other.OnMainWindowCreated();
    EXPECT_EQ(TreeNotation::print(other.state().library.tree), "@+(B)");
    EXPECT_EQ(other.state().library.SettingsPath, toUtf8(second / "Tavrine.ini"));
}

TEST(Library, AStoreThatCannotBeOpenedIsNamedByItsFullPathInTheMessage) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / toPath("代码库"));
    const fs::path full = dir.path() / toPath("代码库") / toPath("坏.edb");
    // The file exists but is no store, so the start has to report it and not create a new one.
    testing::writeFile(toUtf8(full), "[not a store]\r\nname=value\r\n");
    // Declared after dir and so destroyed first: the process leaves the directory before it is
    // removed.
    WorkingDirectory inside(dir.path());
    FakeDesktop desktop;
    app::Shell shell(platform::libraryOfStore("代码库/坏.edb"), desktop.ports());
    shell.OnMainWindowCreated();
    // An ASSERT, because the next check reads messages[0].
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              gbk("数据库文件“" + toUtf8(full) +
                  "”无法打开：它可能已损坏、不是本程序的数据库，或正被另一个正在运行的程序使用。"
                  "该文件保持原样，未作任何改动。程序将在没有数据库的情况下运行。"));
}

// A library that names a store left beside the program says once where it is and how to open it,
// and leaves that store as it was.
TEST(Library, AStoreLeftBesideTheProgramIsNamedWithTheCommandThatOpensIt) {
    testing::TempDir dir;
    // The blank in the name shows why the command in the message puts the path in quotes.
    const std::string old = dir.file("旧 库.edb");
    ASSERT_TRUE(TreeNotation::writeStore(old, "@+(A)"));
    const std::string oldBytes = testing::readFile(old);
    platform::LibraryFiles files = platform::libraryInDirectory(dir.file("data"));
    // The paths do not come from defaultLibrary here, so the test makes the directory and sets
    // storeLeftBehind itself.
    fs::create_directories(toPath(dir.file("data")));
    files.storeLeftBehind = old;
    FakeDesktop desktop;
    app::Shell shell(files, desktop.ports());
    shell.OnMainWindowCreated();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              gbk("程序旁边有旧的数据库“" + old + "”，本程序现在使用“" + files.store +
                  "”。旧的数据库保持原样，要打开它，请运行：tavrine --store \"" + old + "\""));
    EXPECT_EQ(desktop.messages[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(desktop.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_TRUE(shell.state().library.store.isOpen());
    shell.OnMainWindowDestroying();
    EXPECT_EQ(testing::readFile(old), oldBytes);
}

}  // namespace
}  // namespace tavrine
