#include "app/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "commands/SelectionDisplay.h"
#include "platform/Files.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::gbk;
using testing::TreeNotation;

TEST(Shell, FirstRunCreatesStoreShowsRootAndShutsDownCleanly) {
    testing::TempDir dir;
    FakeDesktop desktop;
    {
        app::Shell shell(dir.path().string(), desktop.ports());
        shell.OnMainWindowCreated();
        state::AppState& s = shell.state();
        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_TRUE(s.library.store.isOpen());
        ASSERT_EQ(s.library.tree.count(), 1);
        EXPECT_EQ(s.library.tree.text(0), gbk("易语言代码"));
        EXPECT_TRUE(s.library.tree.isExpanded(0));
        EXPECT_EQ(s.library.tree.selected(), 0);
        EXPECT_EQ(desktop.codeText, state::AboutText());
        EXPECT_EQ(desktop.status[2].text, gbk("子节点数目：0"));
        EXPECT_TRUE(std::filesystem::exists(platform::toPath(s.library.PagePath)));
        shell.OnMainWindowDestroying();
        EXPECT_FALSE(std::filesystem::exists(platform::toPath(s.library.PagePath)));
    }
    EXPECT_TRUE(std::filesystem::exists(platform::toPath(dir.file("Tavrine.edb"))));
    EXPECT_TRUE(std::filesystem::exists(platform::toPath(dir.file("Tavrine.ini"))));
}

TEST(Shell, AStoreThatCannotBeCreatedIsReportedAndTheWindowRunsWithoutOne) {
    testing::TempDir dir;
    FakeDesktop desktop;
    app::Shell shell(dir.file("no such directory"), desktop.ports());
    shell.OnMainWindowCreated();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, gbk("数据库创建失败，请检查磁盘是否可用，或您是否有写出权限！"));
    EXPECT_EQ(desktop.messages[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(desktop.messages[0].icon, platform::MessageIcon::Warning);
    state::AppState& s = shell.state();
    EXPECT_FALSE(s.library.store.isOpen());
    EXPECT_EQ(TreeNotation::print(s.library.tree), "@");
    EXPECT_EQ(s.library.tree.selected(), 0);
    EXPECT_EQ(desktop.codeText, state::AboutText());
    shell.OnMainWindowDestroying();
    EXPECT_EQ(desktop.messages.size(), 1u);  // nothing further is reported
}

// The page file beside a store is the page of the instance that holds it: an instance that runs
// without the store, shown its message, neither rewrites that file (typing included) nor deletes
// it at its exit.
TEST(Shell, AnInstanceWithoutTheStoreLeavesThePageFileAlone) {
    struct Case {
        const char* what;
        bool heldByAnother;  // else the store file is damaged
    };
    for (const Case& c : {Case{"held by another instance", true}, Case{"damaged", false}}) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        FakeDesktop firstDesktop;
        std::optional<app::Shell> first;
        if (c.heldByAnother) {
            ASSERT_TRUE(TreeNotation::writeStore(dir.file("Tavrine.edb"), "@+(A)"));
            first.emplace(dir.path().string(), firstDesktop.ports());
            first->OnMainWindowCreated();
            first->state().library.tree.setSelected(1);
        } else {
            testing::writeFile(dir.file("Tavrine.edb"), "not a store at all");
            testing::writeFile(dir.file("$ide.Html"), "the page another instance showed");
        }
        const std::string page = testing::readFile(dir.file("$ide.Html"));
        const auto version = platform::versionOf(dir.file("$ide.Html"));
        ASSERT_FALSE(page.empty());

        FakeDesktop desktop;
        app::Shell second(dir.path().string(), desktop.ports());
        second.OnMainWindowCreated();
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_FALSE(second.state().library.store.isOpen());
        commands::OnUserEditedText(second.state().storeSession, "typed into the second window");
        second.OnMainWindowDestroying();

        EXPECT_EQ(testing::readFile(dir.file("$ide.Html")), page);
        EXPECT_EQ(platform::versionOf(dir.file("$ide.Html")), version);
        std::set<std::string> pageFiles;  // a half-written page would be left beside it
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("$ide")) pageFiles.insert(name);
        }
        EXPECT_EQ(pageFiles, std::set<std::string>{"$ide.Html"});
        if (first) first->OnMainWindowDestroying();
    }
}

// A program directory whose store holds `notation` and whose settings select tab 1 and item 1.
void prepare(const testing::TempDir& dir, const std::string& notation) {
    // ASSERT_TRUE returns from the function on failure, which is why this helper returns void.
    ASSERT_TRUE(TreeNotation::writeStore(dir.file("Tavrine.edb"), notation));
    testing::writeFile(dir.file("Tavrine.ini"), gbk("[选择夹]\r\n现行选中项=1\r\n[树型框]\r\n现行选中项=1\r\n"));
}

// The calls that mark the steps of the start-up, in the order they came.
std::vector<std::string> startUpSteps(const std::vector<std::string>& calls) {
    static const std::vector<std::string> steps = {"showStatusPart", "setCurrentTab", "showCodeText",
                                                   "asyncKeyState", "setAlwaysOnTop", "setWindowRect"};
    std::vector<std::string> out;
    for (const auto& call : calls) {
        // Calls outside the list are dropped before the comparison below, so they do not split a
        // run of equal steps.
        if (std::find(steps.begin(), steps.end(), call) == steps.end()) continue;
        // A run of equal calls counts as one step: showStatusPart three times in a row gives a
        // single entry. asyncKeyState is exempt, so that the number of key polls stays visible in
        // the result.
        if (out.empty() || out.back() != call || call == "asyncKeyState") out.push_back(call);
    }
    return out;
}

TEST(Shell, StartsUpInOrder) {
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl ? "Ctrl held" : "Ctrl up");
        testing::TempDir dir;
        prepare(dir, "@+(A)");
        FakeDesktop desktop;
        desktop.ctrlHeld = ctrl;
        app::Shell shell(dir.path().string(), desktop.ports());
        shell.OnMainWindowCreated();
        // Store first (the selection shows A's code), status pictures, tab page, selection, layout.
        std::vector<std::string> expected = {"showStatusPart", "setCurrentTab", "showStatusPart", "showCodeText",
                                             "showStatusPart", "asyncKeyState", "asyncKeyState"};
        if (!ctrl) expected.insert(expected.end(), {"setAlwaysOnTop", "setWindowRect"});
        EXPECT_EQ(startUpSteps(desktop.calls), expected);
        EXPECT_EQ(desktop.status[1].picture, 8);
        EXPECT_EQ(desktop.status[2].picture, 9);
        EXPECT_EQ(desktop.currentTab, 1);
        EXPECT_EQ(shell.state().library.tree.selected(), 1);
        EXPECT_EQ(desktop.codeText, TreeNotation::codeOf("A"));
        EXPECT_TRUE(desktop.messages.empty());
    }
}

// Shut-down saves the structure before the purge (which renumbers), then closes the store,
// deletes the page file and writes the layout. The text page goes back into its record first, so
// the last edit is never lost.
TEST(Shell, ShutsDownInOrderAndKeepsTheLastEdit) {
    testing::TempDir dir;
    prepare(dir, "@+(A,B,C)");
    FakeDesktop desktop;
    {
        app::Shell shell(dir.path().string(), desktop.ports());
        shell.OnMainWindowCreated();
        state::AppState& s = shell.state();
        s.library.tree.setSelected(2);  // B
        commands::OnUserEditedText(s.storeSession, "edited B");
        // C moved first, A deleted: records out of pre-order with a deleted one among them.
        s.library.tree.removeItem(3);
        s.library.tree.insertItem(1, 2, "C", 1, 1, 3);
        s.library.store.records().markDeleted(1);
        s.library.tree.removeItem(2);
        ASSERT_EQ(TreeNotation::print(s.library.tree), "@+(C,B)");
        ASSERT_EQ(s.library.tree.selected(), 2);
        ASSERT_TRUE(std::filesystem::exists(platform::toPath(s.library.PagePath)));
        shell.OnMainWindowDestroying();
        EXPECT_FALSE(s.library.store.isOpen());
        EXPECT_FALSE(std::filesystem::exists(platform::toPath(s.library.PagePath)));
        EXPECT_EQ(s.library.settings.read(gbk("布局"), gbk("位置")), "0");
    }
    store::SnippetStore store(dir.file("Tavrine.edb"));
    tree::NodeTree tree;
    ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);  // closed, not held
    EXPECT_EQ(TreeNotation::print(tree), "@+(C,B)");
    EXPECT_EQ(store.records().recordCount(), 2);
    EXPECT_EQ(store.records().textAt(tree.value(2), store::field::Code), "edited B");
    EXPECT_EQ(store.records().textAt(tree.value(1), store::field::Code), TreeNotation::codeOf("C"));
}

// An import of much code taken back leaves the store mostly free pages; the exit gives them back.
TEST(Shell, TheExitCompactsAStoreThatIsMostlyFreePages) {
    testing::TempDir dir;
    FakeDesktop desktop;
    {
        app::Shell shell(dir.path().string(), desktop.ports());
        shell.OnMainWindowCreated();
        store::RecordFile& records = shell.state().library.store.records();
        store::RecordFile::Transaction bulk(records);
        for (int k = 0; k < 12; ++k) {
            const std::optional<int> added =
                records.addRecord({std::string("big"), std::int64_t{0}, std::int64_t{1},
                                   std::string(std::size_t{1} << 20, 'x')});
            records.markDeleted(added.value_or(0));
        }
        ASSERT_TRUE(bulk.commit());
        shell.OnMainWindowDestroying();
    }
    EXPECT_LT(std::filesystem::file_size(dir.path() / "Tavrine.edb"), std::uintmax_t{1} << 20);
}

TEST(Shell, AboutShowsTheTextWithoutIconAndExitDestroysTheWindow) {
    testing::TempDir dir;
    FakeDesktop desktop;
    app::Shell shell(dir.path().string(), desktop.ports());
    shell.OnMainWindowCreated();
    app::AboutCommand(shell.state().ports.messages);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, state::AboutText());
    EXPECT_EQ(desktop.messages[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(desktop.messages[0].icon, platform::MessageIcon::None);
    const std::string description = gbk(
        "本工具是专为管理易语言代码而编写的，适用于易语言代码的收集、整理，并提供模拟易语言IDE环境显示代码的功能。\r\n\r\n");
    EXPECT_EQ(state::AboutText().substr(0, description.size()), description);
    EXPECT_FALSE(desktop.destroyed);
    app::ExitCommand(shell.state().ports.window);
    EXPECT_TRUE(desktop.destroyed);
    EXPECT_EQ(desktop.messages.size(), 1u);  // no question asked
}

}  // namespace
}  // namespace tavrine
