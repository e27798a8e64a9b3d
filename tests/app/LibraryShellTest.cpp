#include <gtest/gtest.h>

#include <filesystem>

#include "app/FileLocations.h"
#include "app/Shell.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using testing::FakeDesktop;
using testing::gbk;
using testing::TreeNotation;

// Runs the test in `directory` and goes back where it was.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& directory) : m_saved(fs::current_path()) {
        fs::current_path(directory);
    }
    ~WorkingDirectory() { fs::current_path(m_saved); }

private:
    fs::path m_saved;
};

TEST(Library, AStoreOfAnyNameKeepsItsOwnSettingsAndPageFileBesideIt) {
    testing::TempDir dir;
    const fs::path first = dir.path() / "代码 库";
    const fs::path second = dir.path() / "other";
    fs::create_directories(first);
    fs::create_directories(second);
    ASSERT_TRUE(TreeNotation::writeStore((second / "second.edb").string(), "@+(B)"));
    FakeDesktop desktop;
    {
        Shell shell(libraryOfStore((first / "工作.edb").string()), desktop.ports());
        shell.OnMainWindowCreated();
        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_TRUE(shell.state().store.isOpen());
        EXPECT_TRUE(fs::exists(first / "$ide.Html"));
        shell.OnMainWindowDestroying();
    }
    EXPECT_TRUE(fs::exists(first / "工作.edb"));
    EXPECT_TRUE(fs::exists(first / "Tavrine.ini"));
    EXPECT_FALSE(fs::exists(first / "Tavrine.edb"));

    Shell other(libraryOfStore((second / "second.edb").string()), desktop.ports());
    other.OnMainWindowCreated();
    EXPECT_EQ(TreeNotation::print(other.state().tree), "@+(B)");
    EXPECT_EQ(other.state().SettingsPath, (second / "Tavrine.ini").string());
}

TEST(Library, AStoreThatCannotBeOpenedIsNamedByItsFullPathInTheMessage) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "代码库");
    const fs::path full = dir.path() / "代码库" / "坏.edb";
    testing::writeFile(full.string(), "[not a store]\r\nname=value\r\n");
    WorkingDirectory inside(dir.path());
    FakeDesktop desktop;
    Shell shell(libraryOfStore("代码库/坏.edb"), desktop.ports());
    shell.OnMainWindowCreated();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              gbk("数据库文件“" + full.string() +
                  "”无法打开：它可能已损坏、不是本程序的数据库，或正被另一个正在运行的程序使用。"
                  "该文件保持原样，未作任何改动。程序将在没有数据库的情况下运行。"));
}

}  // namespace
}  // namespace tavrine
