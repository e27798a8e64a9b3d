// Commands whose commit the store refuses (a full disk) leave tree, store, text page, clip area
// and selection exactly as they were, and say so once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "EditingFixture.h"
#include "support/ClosedFile.h"
#include "commands/ClipCommands.h"
#include "commands/NodeMoves.h"
#include "commands/RemarkCommands.h"
#include "support/RecordingLog.h"

namespace tavrine::testing {
namespace {

constexpr const char* kNotWritten =
    "数据库无法写入（磁盘已满或没有写出权限），操作未完成，数据保持原样。";

struct FailedCommand {
    const char* name;
    void (*run)(state::AppState&);
    const char* selected;  // "" for the root
};

template <state::CommandId command>
void dispatched(state::AppState& state) {
    state.commands.dispatch(command);
}

// The selected node dragged to the top of its grandparent's children.
void dropSelectedFirstInGrandparent(state::AppState& state) {
    const int selected = state.library.tree.selected();
    commands::MoveBranchTo(state.storeSession, selected,
                           {state.library.tree.parent(state.library.tree.parent(selected)), 0});
}

void PrintTo(const FailedCommand& c, std::ostream* os) {
    *os << c.name;
}

const FailedCommand kCommands[] = {
    {"MoveUp", dispatched<state::CommandId::MoveNodeUp>, "B"},
    {"MoveDown", dispatched<state::CommandId::MoveNodeDown>, "A"},
    {"MoveRight", dispatched<state::CommandId::MoveNodeRight>, "B"},
    {"MoveLeft", dispatched<state::CommandId::MoveNodeLeft>, "f1"},
    {"DeleteLeaf", dispatched<state::CommandId::DeleteNode>, "a1"},
    {"DeleteBranch", dispatched<state::CommandId::DeleteNode>, "A"},
    {"ClearAll", dispatched<state::CommandId::DeleteNode>, ""},
    {"CreateNode", dispatched<state::CommandId::CreateNode2>, "a1"},
    {"Convert", dispatched<state::CommandId::ConvertNode6>, "a1"},
    {"PasteAsNewNode", dispatched<state::CommandId::PasteAsNewNodeAuto>, "a1"},
    {"DropBranch", dropSelectedFirstInGrandparent, "f1"},
};

class FailedCommit : public EditingFixture, public ::testing::WithParamInterface<FailedCommand> {
  protected:
    void SetUp() override {
        start("A+(a1,F+(f1),a2),B(b1)");
        for (const char* name : {"a1", "f1", "a2", "b1"})
            setStored(name, store::field::Code, gbk(std::string("code ") + name));
        select("b1");
        commands::addItemToClipArea(state().storeSession, state().ports.clipList, true);
        const std::string selected = GetParam().selected;
        if (selected.empty()) {
            tree().setSelected(0);
        } else {
            select(selected);
        }
        if (state().textPage.ShownRecord != 0) type("typed, not yet written");
        m_desktop.clipboard = gbk(".子程序 新的");
        m_desktop.answers = {platform::MessageAnswer::Yes};
        m_before = snapshot();
    }
    struct Snapshot {
        std::string tree, shownCode, clipCode;
        int selected = 0, shown = 0;
        std::vector<std::string> records;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        Snapshot s{printed(),         utf8(state().textPage.codeText), "",
                   tree().selected(), state().textPage.ShownRecord,    {}};
        s.clipCode = storedAt(state().clipArea.entry(0).value, store::field::Code);
        store::RecordFile& records = state().library.store.records();
        for (int k = 1; k <= records.recordCount(); ++k) {
            s.records.push_back(utf8(records.textAt(k, store::field::Name).value_or("")) + "|" +
                                std::to_string(records.integerAt(k, store::field::Parent).value_or(0)) +
                                "|" + utf8(records.textAt(k, store::field::Code).value_or("")));
        }
        return s;
    }
    Snapshot m_before;
};

TEST_P(FailedCommit, LeavesEverythingAsItWasAndSaysSo) {
    state().library.store.records().failCommitsForTesting(true);
    m_desktop.messages.clear();
    RecordingLog log;
    GetParam().run(state());
    EXPECT_EQ(snapshot(), m_before);
    ASSERT_FALSE(m_desktop.messages.empty());
    EXPECT_EQ(utf8(m_desktop.messages.back().text), kNotWritten);
    EXPECT_EQ(m_desktop.messages.back().icon, platform::MessageIcon::Warning);
    // The message speaks in general words; the log has the step and SQLite's reason.
    ASSERT_FALSE(log.entries.empty());
    EXPECT_THAT(log.entries.back(), ::testing::EndsWith(" | 提交更改: constraint failed"));
    EXPECT_THAT(log.entries.back(), ::testing::Not(::testing::StartsWith(" | ")));
    // Once the store takes writes again, the kept text page reaches its own record.
    state().library.store.records().failCommitsForTesting(false);
    const int shown = state().textPage.ShownRecord;
    tree().setSelected(0);
    restartWithoutShutdown();
    EXPECT_EQ(printed(), m_before.tree);
    if (shown != 0) {
        EXPECT_EQ(storedAt(shown, store::field::Code), "typed, not yet written");
    }
}

// On a full disk the writes inside the command fail before its commit does; the user still hears
// of it once, and nothing changes.
TEST_P(FailedCommit, AWriteRefusedWithinItIsReportedOnce) {
    state().library.store.records().failWritesForTesting(true);
    m_desktop.messages.clear();
    m_desktop.statusLine.clear();
    GetParam().run(state());
    EXPECT_EQ(snapshot(), m_before);
    const auto boxes = std::count_if(m_desktop.messages.begin(), m_desktop.messages.end(),
                                     [](const auto& m) { return utf8(m.text) == kNotWritten; });
    const auto lines = std::count_if(m_desktop.statusLine.begin(), m_desktop.statusLine.end(),
                                     [](const std::string& text) {
                                         return utf8(text).find("无法写入") != std::string::npos;
                                     });
    EXPECT_EQ(boxes + lines, 1);
}

// The first structural command of a run marks the store unsettled in its own commit; refused, it
// leaves the mark clear, in memory and in the file, and the tree as it was.
TEST_P(FailedCommit, TheFirstOneLeavesTheStoreSettled) {
    store::RecordFile& records = state().library.store.records();
    ASSERT_FALSE(records.isUnsettled());
    records.failCommitsForTesting(true);
    GetParam().run(state());
    EXPECT_EQ(snapshot(), m_before);
    EXPECT_FALSE(records.isUnsettled());
    records.failCommitsForTesting(false);
    state().library.store.close();
    EXPECT_EQ(queryRowsClosed(m_dir.file("Tavrine.edb"), "SELECT value FROM meta WHERE key = 'format'"),
              std::vector<std::string>{"tavrine-store"});
}

INSTANTIATE_TEST_SUITE_P(Commands, FailedCommit, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside a command each refused write is reported on its own, and what the tree shows stays
// what the store holds.
using FailedWrite = EditingFixture;

TEST_F(FailedWrite, IsReportedOutsideACommand) {
    start("A(a1),B");
    select("a1");
    type("edited");
    state().library.store.records().failCommitsForTesting(true);
    m_desktop.messages.clear();
    RecordingLog log;
    select("B");  // the write-back of a1
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_EQ(utf8(m_desktop.messages[0].text), kNotWritten);
    commands::OnLabelEditEnd(state().storeSession, state().status, indexOf("B"), gbk("renamed"));
    EXPECT_EQ(m_desktop.messages.size(), 2u);
    EXPECT_EQ(printed(), "A(a1),B");
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"修改“a1”的代码 | 提交更改: constraint failed",
                                        "将“B”改名为“renamed” | 提交更改: constraint failed"}));
}

}  // namespace
}  // namespace tavrine::testing
