// Every change that reaches the store can be taken back and done again: the store, the tree and
// the selection follow, and a restart finds what was on screen.
#include <gtest/gtest.h>

#include <functional>

#include "support/ChangeSetRows.h"
#include "EditingFixture.h"
#include "commands/ClipCommands.h"
#include "commands/ClipboardCommands.h"
#include "commands/NodeMoves.h"
#include "commands/RemarkCommands.h"
#include "commands/UndoCommands.h"

namespace tavrine::testing {
namespace {

class Undo : public EditingFixture {
  public:
    // What the table's steps use.
    using EditingFixture::indexOf;
    using EditingFixture::m_desktop;
    using EditingFixture::select;
    using EditingFixture::state;
    using EditingFixture::tree;
    using EditingFixture::type;

  protected:
    // Each record with its deleted mark, in record order.
    std::vector<std::string> records() { return storedRecords(true); }
    struct Picture {
        std::string tree;
        std::vector<std::string> records;
        std::string selected;
        bool operator==(const Picture&) const = default;
        friend void PrintTo(const Picture& p, std::ostream* os) {
            *os << p.tree << " selected " << p.selected;
            for (const auto& r : p.records) *os << "\n  " << r;
        }
    };
    // The live records as the settle orders them: the file holds them so once a restart has
    // settled it (expectAtRest).
    Picture picture() { return {printed(), settledRecords(), utf8(tree().text(tree().selected()))}; }
    void expectAtRest() { EXPECT_EQ(storedRecords(), settledRecords()); }
    // The tree of the table's cases, with `name` selected (the root for "").
    void startWithSelected(const std::string& name) {
        start("A+(a1,F+(f1),a2),B+(b1)");
        if (name.empty()) {
            tree().setSelected(0);
        } else {
            select(name);
        }
    }
    void undo() { state().commands.dispatch(state::CommandId::Undo); }
    void redo() { state().commands.dispatch(state::CommandId::Redo); }
};

struct UndoCase {
    const char* name;
    const char* selected;
    std::function<void(Undo&)> run;
    const char* label;  // the step's name in the status bar
    // The node shown after a redo when it is not the one selected after the change: a text page
    // change is written back as another node is selected, but the step touched the edited node.
    const char* touched = "";
};

void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name;
}

void dispatch(Undo& t, state::CommandId command) {
    t.state().commands.dispatch(command);
}

const UndoCase kCases[] = {
    {"CreateAndName", "a1",
     [](Undo& t) {
         dispatch(t, state::CommandId::CreateNode2);
         commands::OnLabelEditEnd(t.state().storeSession, t.state().status, t.tree().selected(),
                                  gbk("Named"));
     },
     "新建“Named”"},
    {"Rename", "a1",
     [](Undo& t) {
         commands::OnLabelEditEnd(t.state().storeSession, t.state().status, t.indexOf("a1"),
                                  gbk("Renamed"));
     },
     "将“a1”改名为“Renamed”"},
    {"Convert", "a1", [](Undo& t) { dispatch(t, state::CommandId::ConvertNode6); },
     "将“a1”转为常量"},
    {"Remark", "a1",
     [](Undo& t) {
         t.m_desktop.textEntryAnswer = gbk("a remark");
         dispatch(t, state::CommandId::EditRemark);
     },
     "修改“a1”的备注"},
    {"DeleteLeaf", "a2", [](Undo& t) { dispatch(t, state::CommandId::DeleteNode); }, "删除“a2”"},
    {"DeleteBranch", "A",
     [](Undo& t) {
         t.m_desktop.answers = {platform::MessageAnswer::Yes};
         dispatch(t, state::CommandId::DeleteNode);
     },
     "删除“A”及其 4 个子节点"},
    {"ClearAll", "",
     [](Undo& t) {
         t.m_desktop.answers = {platform::MessageAnswer::Ok};
         dispatch(t, state::CommandId::DeleteNode);
     },
     "清空全部节点"},
    {"MoveUp", "B", [](Undo& t) { dispatch(t, state::CommandId::MoveNodeUp); }, "上移“B”"},
    {"MoveDown", "A", [](Undo& t) { dispatch(t, state::CommandId::MoveNodeDown); }, "下移“A”"},
    {"MoveRight", "B", [](Undo& t) { dispatch(t, state::CommandId::MoveNodeRight); }, "右移“B”"},
    {"MoveLeft", "f1", [](Undo& t) { dispatch(t, state::CommandId::MoveNodeLeft); }, "左移“f1”"},
    {"DropBranch", "a1",
     [](Undo& t) {
         commands::MoveBranchTo(t.state().storeSession, t.indexOf("B"), {t.indexOf("F"), 0});
     },
     "移动“B”"},
    {"PasteAsNewNode", "a1",
     [](Undo& t) {
         t.m_desktop.clipboard = gbk(".子程序 粘贴的");
         dispatch(t, state::CommandId::PasteAsNewNodeAuto);
     },
     "粘贴并新建“粘贴的”"},
    {"PasteCodeIntoTheTextPage", "a1",
     [](Undo& t) {
         t.m_desktop.clipboard = gbk("pasted code");
         dispatch(t, state::CommandId::PasteCode);
         t.select("b1");
     },
     "粘贴代码到“a1”", "a1"},
    {"TypingInTheTextPage", "a1",
     [](Undo& t) {
         t.type("first");
         t.type("first and more");
         t.select("b1");
     },
     "修改“a1”的代码", "a1"},
};

class UndoTable : public Undo, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoTable, TakesTheStepBackAndDoesItAgain) {
    const UndoCase& c = GetParam();
    startWithSelected(c.selected);
    const Picture before = picture();
    c.run(*this);
    const Picture after = picture();
    ASSERT_NE(after, before);

    undo();
    EXPECT_EQ(status(2), std::string("已撤销：") + c.label);
    EXPECT_EQ(picture(), before);
    restartWithoutShutdown();
    EXPECT_EQ(picture(), before);
    expectAtRest();
    // The history lives as long as the program: after a restart there is nothing to redo.
    redo();
    EXPECT_EQ(status(2), "没有可重做的操作。");
    EXPECT_EQ(picture(), before);
}

TEST_P(UndoTable, RedoAfterUndoRestoresTheChange) {
    const UndoCase& c = GetParam();
    startWithSelected(c.selected);
    c.run(*this);
    Picture after = picture();
    if (*c.touched) after.selected = c.touched;
    undo();
    redo();
    EXPECT_EQ(status(2), std::string("已重做：") + c.label);
    EXPECT_EQ(picture(), after);
    restartWithoutShutdown();
    EXPECT_EQ(picture(), after);
    expectAtRest();
}

INSTANTIATE_TEST_SUITE_P(Commands, UndoTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Undo, NothingToUndoSaysSoAndChangesNothing) {
    start("A,B");
    select("A");
    const auto before = picture();
    undo();
    EXPECT_EQ(status(2), "没有可撤销的操作。");
    EXPECT_EQ(picture(), before);
}

TEST_F(Undo, ManyStepsGoBackInOrderAndANewCommandDropsTheRedoSteps) {
    start("A,B,C");
    select("A");
    std::vector<Picture> pictures{picture()};
    for (int k = 0; k < 200; ++k) {
        dispatch(*this, k % 2 ? state::CommandId::MoveNodeUp : state::CommandId::MoveNodeDown);
        pictures.push_back(picture());
    }
    for (int k = 200; k > 0; --k) {
        undo();
        ASSERT_EQ(picture(), pictures[static_cast<size_t>(k - 1)]) << k;
    }
    redo();
    EXPECT_EQ(picture(), pictures[1]);
    select("C");
    dispatch(*this, state::CommandId::MoveNodeUp);
    redo();
    EXPECT_EQ(status(2), "没有可重做的操作。");
}

// The records a deletion marks stay in the store until the purge at shut-down, so its undo
// brings back the very same records.
TEST_F(Undo, ABigBranchComesBackExactly) {
    std::string branch = "Big+(";
    for (int k = 0; k < 10000; ++k) branch += (k ? ",n" : "n") + std::to_string(k);
    start("Before," + branch + "),After");
    setStored("n9999", store::field::Remark, gbk("last remark"));
    select("Big");
    const std::vector<std::string> before = records();
    m_desktop.answers = {platform::MessageAnswer::Yes};
    dispatch(*this, state::CommandId::DeleteNode);
    ASSERT_EQ(printed(), "Before,After");
    undo();
    EXPECT_EQ(records(), before);
    EXPECT_EQ(utf8(tree().text(tree().selected())), "Big");
    EXPECT_EQ(status(2), "已撤销：删除“Big”及其 10000 个子节点");
}

// Typing that was not yet written back is a step of its own, taken back first.
TEST_F(Undo, UnsavedTypingIsUndoneBeforeTheCommandBeforeIt) {
    start("A,B");
    select("A");
    dispatch(*this, state::CommandId::MoveNodeDown);
    type("typed");
    undo();
    EXPECT_EQ(status(2), "已撤销：修改“A”的代码");
    EXPECT_EQ(stored("A", store::field::Code), TreeNotation::codeOf("A"));
    EXPECT_EQ(utf8(state().textPage.codeText), TreeNotation::codeOf("A"));
    undo();
    EXPECT_EQ(printed(), "A,B");
}

// Clip entries name records by number; they still name the same nodes after a step.
TEST_F(Undo, ClipEntriesFollowTheirRecords) {
    start("A,B,C");
    select("C");
    commands::addItemToClipArea(state().storeSession, state().ports.clipList, true);
    dispatch(*this, state::CommandId::MoveNodeUp);
    dispatch(*this, state::CommandId::MoveNodeUp);
    undo();
    EXPECT_EQ(storedAt(state().clipArea.entry(0).value, store::field::Name), "C");
    undo();
    EXPECT_EQ(storedAt(state().clipArea.entry(0).value, store::field::Name), "C");
}

TEST_F(Undo, AStepTheStoreRefusesStaysAndIsReported) {
    start("A,B");
    select("A");
    dispatch(*this, state::CommandId::MoveNodeDown);
    state().library.store.records().failCommitsForTesting(true);
    m_desktop.messages.clear();
    undo();
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_EQ(printed(), "B,A");
    state().library.store.records().failCommitsForTesting(false);
    undo();
    EXPECT_EQ(printed(), "A,B");
}

// A view of the tree that counts the times it had to start over.
struct ResetCounter : tree::NodeTreeObserver {
    int resets = 0;
    void treeReset() override { ++resets; }
};

struct ChangeSetCase {
    const char* name;
    const char* selected;
    std::function<void(Undo&)> run;
    std::map<std::string, int> changes;  // rows per table in the step
};

void PrintTo(const ChangeSetCase& c, std::ostream* os) {
    *os << c.name;
}

const ChangeSetCase kChangeSetCases[] = {
    {"Create", "f30_50", [](Undo& t) { dispatch(t, state::CommandId::CreateNode2); },
     {{"memos", 1}, {"rows", 1}}},
    {"PasteAsNewNode", "f30_50",
     [](Undo& t) {
         t.m_desktop.clipboard = gbk(".子程序 粘贴的");
         dispatch(t, state::CommandId::PasteAsNewNodeAuto);
     },
     {{"memos", 1}, {"rows", 1}}},
    {"DeleteLeaf", "f30_50", [](Undo& t) { dispatch(t, state::CommandId::DeleteNode); },
     {{"rows", 1}}},
    {"DeleteBranch", "F30",
     [](Undo& t) {
         t.m_desktop.answers = {platform::MessageAnswer::Yes};
         dispatch(t, state::CommandId::DeleteNode);
     },
     {{"rows", 104}}},
    {"MoveUp", "f30_50", [](Undo& t) { dispatch(t, state::CommandId::MoveNodeUp); }, {{"rows", 1}}},
    {"MoveDown", "f30_50", [](Undo& t) { dispatch(t, state::CommandId::MoveNodeDown); },
     {{"rows", 1}}},
    // The previous sibling becomes a folder: its picture is the second row.
    {"MoveRight", "f30_50", [](Undo& t) { dispatch(t, state::CommandId::MoveNodeRight); },
     {{"rows", 2}}},
    {"MoveLeft", "i1", [](Undo& t) { dispatch(t, state::CommandId::MoveNodeLeft); },
     {{"rows", 1}}},
    {"Drop", "f30_50",
     [](Undo& t) {
         commands::MoveBranchTo(t.state().storeSession, t.indexOf("f30_50"), {t.indexOf("F10"), 0});
     },
     {{"rows", 1}}},
};

class ChangeSets : public Undo, public ::testing::WithParamInterface<ChangeSetCase> {
  protected:
    // 50 folders of 99 snippets each, F30 with a folder of three more at its end, and the
    // `selected` node in the clip area.
    void startBig(const std::string& selected) {
        std::string notation;
        for (int f = 0; f < 50; ++f) {
            notation += (f ? ",F" : "F") + std::to_string(f) + "+(";
            for (int k = 0; k < 99; ++k)
                notation += (k ? ",f" : "f") + std::to_string(f) + "_" + std::to_string(k);
            notation += f == 30 ? ",Inner+(i0,i1,i2))" : ")";
        }
        start(notation);
        select(selected);
        commands::addItemToClipArea(state().storeSession, state().ports.clipList, true);
    }
    // Where the tree, the records and the clip area stand, and the tree of a fresh load equals
    // the tree on screen, values and expand states included.
    Picture checkedPicture() {
        tree::NodeTree loaded;
        state().library.store.LoadTree(loaded);
        EXPECT_TRUE(TreeNotation::print(loaded) == TreeNotation::print(tree())) << "a fresh load differs";
        EXPECT_EQ(loaded.count(), tree().count());
        for (int i = 0; i < std::min(loaded.count(), tree().count()); ++i)
            EXPECT_EQ(loaded.value(i), tree().value(i)) << i;
        Picture p{TreeNotation::print(tree()), records(), utf8(tree().text(tree().selected()))};
        for (int j = 0; j < state().clipArea.count(); ++j)
            p.records.push_back("clip " + storedAt(state().clipArea.entry(j).value, store::field::Name));
        return p;
    }
};

TEST_P(ChangeSets, HoldOnlyTheChangedRowsAndUndoPatchesTheTree) {
    const ChangeSetCase& c = GetParam();
    startBig(c.selected);
    // Pictures of 5,000 nodes are compared, not printed.
    const Picture before = checkedPicture();
    c.run(*this);
    const Picture after = checkedPicture();
    ASSERT_FALSE(after == before) << "the command changed nothing";
    ASSERT_TRUE(state().history.undoable());
    EXPECT_EQ(changesPerTable(state().history.undoable()->changes), c.changes);

    ResetCounter view;
    tree().setObserver(&view);
    undo();
    EXPECT_TRUE(checkedPicture() == before) << "after the undo";
    redo();
    EXPECT_TRUE(checkedPicture() == after) << "after the redo";
    tree().setObserver(nullptr);
    EXPECT_EQ(view.resets, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, ChangeSets, ::testing::ValuesIn(kChangeSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine::testing
