#include "commands/ClipCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "state/StructureSave.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::gbk;

// These values are stored as the record's icon and are also passed as both pictures of the tree
// item.
constexpr int kFolder = 0;
constexpr int kCode = 1;

// The code every node of the fixtures holds: its name followed by " code".
std::string codeFor(const std::string& name) {
    return name + " code";
}

// A running program on an empty store, with the fake desktop as the clip list's view.
class ClipAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        state::Ports ports = m_desktop.ports();
        ports.clipList = &m_desktop;
        m_shell = std::make_unique<app::Shell>(m_dir.path().string(), ports);
        m_shell->OnMainWindowCreated();
    }

    state::AppState& state() { return m_shell->state(); }

    // Appends a node as the last child of tree item `parent` and returns its tree index.
    int addNode(int parent, const std::string& name, int kind, const std::string& code) {
        store::NodeRecord record;
        record.name = name;
        record.parent = parent;
        record.icon = kind;
        record.code = code;
        const int recno = state().library.store.addNode(record);
        return state().library.tree.addItem(parent, name, kind, kind, recno);
    }
    int addNode(int parent, const std::string& name, int kind) {
        return addNode(parent, name, kind, codeFor(name));
    }

    // Root, F(A, G(B)), E (an empty folder), C, built in pre-order: the tree index is also the
    // record number.
    void buildSampleTree() {
        // The indexes come out as F 1, A 2, G 3, B 4, E 5 and C 6, with the root at 0. Adding in
        // another order would break the match of index and record number.
        const int f = addNode(0, "F", kFolder);
        addNode(f, "A", kCode);
        const int g = addNode(f, "G", kFolder);
        addNode(g, "B", kCode);
        addNode(0, "E", kFolder);
        addNode(0, "C", kCode);
    }

    int indexOf(const std::string& name) const {
        const tree::NodeTree& tree = m_shell->state().library.tree;
        for (int i = 0; i < tree.count(); ++i) {
            if (tree.text(i) == name) return i;
        }
        return -1;
    }

    // Selects the node `name` in the tree and double-clicks it, which adds it as it is.
    void addByDoubleClick(const std::string& name) {
        state().library.tree.setSelected(indexOf(name));
        commands::OnItemDoubleClick(state().storeSession, state().ports.clipList);
    }

    std::vector<std::string> entryTexts() { return state().clipArea.texts(); }

    void selectEntries(const std::vector<bool>& selected) {
        commands::setClipSelectionFromView(state().storeSession, selected);
    }

    testing::TempDir m_dir;
    FakeDesktop m_desktop;
    std::unique_ptr<app::Shell> m_shell;
};

const std::string& branchQuestion() {
    static const std::string text =
        gbk("您确定要将该父节点下的全部子节点添加到剪辑区吗？\r\n"
            "点【是】则将其下全部子节点加入到剪辑区，点【否】则仅加入该父节点，点【取消】放弃操作");
    return text;
}

struct AddCase {
    const char* name;
    const char* selected;  // node name, or "" for the root
    bool asks;
    platform::MessageAnswer answer;
    // "@" stands for the text of the root, which the test takes from the tree at run time.
    std::vector<std::string> expected;
};

class AddToClipArea : public ClipAreaTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddToClipArea, AddsWhatTheAnswerChooses) {
    const AddCase& c = GetParam();
    buildSampleTree();
    const std::string root = state().library.tree.text(0);
    state().library.tree.setSelected(*c.selected ? indexOf(c.selected) : 0);
    m_desktop.answers.push_back(c.answer);
    m_desktop.messages.clear();

    commands::addToClipArea(state().storeSession, state().ports.clipList);

    if (c.asks) {
        ASSERT_EQ(m_desktop.messages.size(), 1u);
        EXPECT_EQ(m_desktop.messages[0].text, branchQuestion());
        EXPECT_EQ(m_desktop.messages[0].buttons, platform::MessageButtons::YesNoCancel);
        EXPECT_EQ(m_desktop.messages[0].icon, platform::MessageIcon::Question);
    } else {
        EXPECT_TRUE(m_desktop.messages.empty());
    }
    std::vector<std::string> expected;
    for (const std::string& e : c.expected) expected.push_back(e == "@" ? root : e);
    EXPECT_EQ(entryTexts(), expected);
    EXPECT_EQ(m_desktop.clipTexts, expected);
    const int tab = expected.empty() ? 0 : 2;
    EXPECT_EQ(m_desktop.currentTab, tab);
    EXPECT_EQ(state().textPage.currentTab, tab);
}

INSTANTIATE_TEST_SUITE_P(
    ClipArea, AddToClipArea,
    ::testing::Values(
        AddCase{"FolderYesAddsBranchBelowIt", "F", true, platform::MessageAnswer::Yes, {"A", "G", "B"}},
        AddCase{"FolderNoAddsFolderItself", "F", true, platform::MessageAnswer::No, {"F"}},
        AddCase{"FolderCancelAddsNothing", "F", true, platform::MessageAnswer::Cancel, {}},
        AddCase{"EmptyFolderAddsWithoutQuestion", "E", false, platform::MessageAnswer::Cancel, {"E"}},
        AddCase{"SnippetAddsWithoutQuestion", "B", false, platform::MessageAnswer::Cancel, {"B"}},
        AddCase{"RootYesAddsWholeTreeInDisplayOrder",
                "",
                true,
                platform::MessageAnswer::Yes,
                {"F", "A", "G", "B", "E", "C"}},
        AddCase{"RootNoAddsRootItself", "", true, platform::MessageAnswer::No, {"@"}}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

// The root is a folder like any other: without children there is no branch to ask about.
TEST_F(ClipAreaTest, RootWithoutChildrenIsAddedWithoutAQuestion) {
    state().library.tree.setSelected(0);
    m_desktop.messages.clear();
    commands::addToClipArea(state().storeSession, state().ports.clipList);
    commands::OnItemDoubleClick(state().storeSession, state().ports.clipList);
    EXPECT_TRUE(m_desktop.messages.empty());
    const std::string root = state().library.tree.text(0);
    EXPECT_EQ(entryTexts(), (std::vector<std::string>{root, root}));
    EXPECT_EQ(state().textPage.currentTab, 2);
}

TEST_F(ClipAreaTest, AddWithNothingSelectedDoesNothing) {
    buildSampleTree();
    state().library.tree.setSelected(-1);
    commands::addToClipArea(state().storeSession, state().ports.clipList);
    commands::OnItemDoubleClick(state().storeSession, state().ports.clipList);
    EXPECT_TRUE(entryTexts().empty());
    EXPECT_TRUE(m_desktop.messages.empty());
}

TEST_F(ClipAreaTest, DoubleClickAddsSnippetButNotFolderWithChildren) {
    buildSampleTree();
    // F has children, so the double-click adds nothing, asks nothing and leaves the page alone.
    addByDoubleClick("F");
    EXPECT_TRUE(entryTexts().empty());
    EXPECT_EQ(m_desktop.currentTab, 0);
    addByDoubleClick("A");
    EXPECT_EQ(entryTexts(), std::vector<std::string>{"A"});
    EXPECT_EQ(m_desktop.currentTab, 2);
    EXPECT_TRUE(m_desktop.messages.empty());
}

TEST_F(ClipAreaTest, NewEntriesAreUnselectedAndKeepEarlierSelection) {
    buildSampleTree();
    addByDoubleClick("A");
    selectEntries({true});
    addByDoubleClick("B");
    // Adding B lengthens the selection by a false flag at the end; A's flag must survive in the
    // state and in the view.
    EXPECT_EQ(state().clipArea.selection(), (std::vector<bool>{true, false}));
    EXPECT_EQ(m_desktop.clipSelection, (std::vector<bool>{true, false}));
}

TEST_F(ClipAreaTest, SameNodeTwiceCopiesItsCodeTwiceSeparatedByBlankLine) {
    buildSampleTree();
    addByDoubleClick("A");
    addByDoubleClick("A");
    EXPECT_EQ(entryTexts(), (std::vector<std::string>{"A", "A"}));
    selectEntries({true, true});
    commands::copyClipAreaCode(state().storeSession, state().status, state().ports.clipboard);
    EXPECT_EQ(m_desktop.clipboard, "A code\r\n\r\nA code");
    EXPECT_EQ(m_desktop.status[2].text, gbk("已复制。"));
    EXPECT_EQ(m_desktop.statusWidth[2], static_cast<int>(gbk("已复制。").size()) * 6 + 30);
}

struct JoinCase {
    const char* name;
    std::vector<std::string> codes;  // one node and entry per code, all selected
    std::string expected;
};

class CopyJoin : public ClipAreaTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(CopyJoin, SeparatorOnlyAfterNonEmptyResult) {
    const JoinCase& c = GetParam();
    for (size_t k = 0; k < c.codes.size(); ++k) {
        const std::string name = "N" + std::to_string(k);
        addNode(0, name, kCode, c.codes[k]);
        addByDoubleClick(name);
    }
    selectEntries(std::vector<bool>(c.codes.size(), true));
    m_desktop.clipboard = "old";
    commands::copyClipAreaCode(state().storeSession, state().status, state().ports.clipboard);
    EXPECT_EQ(m_desktop.clipboard, c.expected);
    EXPECT_EQ(m_desktop.clipboardWrites, 1);
}

INSTANTIATE_TEST_SUITE_P(
    ClipArea, CopyJoin,
    ::testing::Values(
        JoinCase{"LeadingEmptyCodesAddNoSeparator", {"", "", "x"}, "x"},
        JoinCase{"EmptyCodeAfterCodeAddsSeparatorAlone", {"x", ""}, "x\r\n\r\n"},
        JoinCase{"EmptyBetweenCodesGivesTwoSeparators", {"x", "", "y"}, "x\r\n\r\n\r\n\r\ny"}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

struct NothingToCopyCase {
    const char* name;
    std::vector<std::string> codes;  // one node and entry per code
    std::vector<bool> selected;
    const char* status;
};

class NothingToCopy : public ClipAreaTest,
                      public ::testing::WithParamInterface<NothingToCopyCase> {};

// What the user copied elsewhere stays on the clipboard when the clip area has nothing to give.
TEST_P(NothingToCopy, KeepsTheClipboardAndSaysSo) {
    const NothingToCopyCase& c = GetParam();
    for (size_t k = 0; k < c.codes.size(); ++k) {
        const std::string name = "N" + std::to_string(k);
        addNode(0, name, kCode, c.codes[k]);
        addByDoubleClick(name);
    }
    selectEntries(c.selected);
    m_desktop.clipboard = "copied elsewhere";
    state().commands.dispatch(state::CommandId::CopyClipAreaCode);
    EXPECT_EQ(m_desktop.clipboard, "copied elsewhere");
    EXPECT_EQ(m_desktop.clipboardWrites, 0);
    EXPECT_EQ(m_desktop.status[2].text, gbk(c.status));
    EXPECT_EQ(m_desktop.statusWidth[2], static_cast<int>(gbk(c.status).size()) * 6 + 30);
}

INSTANTIATE_TEST_SUITE_P(
    ClipArea, NothingToCopy,
    ::testing::Values(
        NothingToCopyCase{"NoEntries", {}, {}, "剪辑区中没有选定的项目，未复制。"},
        NothingToCopyCase{"NoEntrySelected", {"x", "y"}, {false, false},
                          "剪辑区中没有选定的项目，未复制。"},
        NothingToCopyCase{"OnlyEmptyCodesSelected", {"", "x", ""}, {true, false, true},
                          "选定的项目没有代码，未复制。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipAreaTest, CopyJoinsInListOrderNotSelectionOrder) {
    buildSampleTree();
    for (const char* name : {"C", "A", "B"}) addByDoubleClick(name);
    selectEntries({false, false, true});
    selectEntries({true, false, true});
    commands::copyClipAreaCode(state().storeSession, state().status, state().ports.clipboard);
    EXPECT_EQ(m_desktop.clipboard, "C code\r\n\r\nB code");
}

TEST_F(ClipAreaTest, RootEntryCopiesAsEmptyTextNotTheCurrentRecord) {
    buildSampleTree();
    state().library.tree.setSelected(0);
    m_desktop.answers.push_back(platform::MessageAnswer::No);
    commands::addToClipArea(state().storeSession, state().ports.clipList);
    addByDoubleClick("A");  // A's record is now the current one
    selectEntries({true, false});
    m_desktop.clipboard = "copied elsewhere";
    commands::copyClipAreaCode(state().storeSession, state().status, state().ports.clipboard);
    EXPECT_EQ(m_desktop.clipboard, "copied elsewhere");
    selectEntries({true, true});
    commands::copyClipAreaCode(state().storeSession, state().status, state().ports.clipboard);
    EXPECT_EQ(m_desktop.clipboard, "A code");
}

TEST_F(ClipAreaTest, RenamedNodeKeepsOldEntryTextAndCopiesCurrentCode) {
    buildSampleTree();
    addByDoubleClick("A");
    const int a = indexOf("A");
    state().library.tree.setText(a, "A2");
    store::RecordFile& records = state().library.store.records();
    const int recno = state().library.tree.value(a);
    ASSERT_TRUE(records.hasRecord(recno));
    records.write(recno, store::field::Name, std::string("A2"));
    records.write(recno, store::field::Code, std::string("new code"));
    selectEntries({true});
    commands::copyClipAreaCode(state().storeSession, state().status, state().ports.clipboard);
    EXPECT_EQ(entryTexts(), std::vector<std::string>{"A"});
    EXPECT_EQ(m_desktop.clipboard, "new code");
}

TEST_F(ClipAreaTest, EntriesFollowTheirNodesWhenRecordsAreRenumbered) {
    // Records 1 F, 2 X, 3 C with C added under F afterwards: pre-order F, C, X differs from the
    // record order, so saving renumbers C to 2 and X to 3.
    const int f = addNode(0, "F", kFolder);
    addNode(0, "X", kCode);
    addNode(f, "C", kCode);
    addByDoubleClick("X");
    addByDoubleClick("C");
    ASSERT_EQ(state().clipArea.entry(0).value, 2);

    state::saveTreeStructure(state().storeSession);

    EXPECT_EQ(state().clipArea.entry(0).value, 3);
    EXPECT_EQ(state().clipArea.entry(1).value, 2);
    selectEntries({true, true});
    commands::copyClipAreaCode(state().storeSession, state().status, state().ports.clipboard);
    EXPECT_EQ(m_desktop.clipboard, "X code\r\n\r\nC code");
}

TEST_F(ClipAreaTest, RemoveTakesExactlyTheSelectedEntries) {
    buildSampleTree();
    for (const char* name : {"A", "B", "C", "E", "A"}) addByDoubleClick(name);
    selectEntries({false, true, false, true, false});
    commands::removeClipAreaEntries(state().storeSession, state().ports.clipList);
    const std::vector<std::string> rest{"A", "C", "A"};
    EXPECT_EQ(entryTexts(), rest);
    EXPECT_EQ(m_desktop.clipTexts, rest);
    EXPECT_EQ(m_desktop.clipSelection, std::vector<bool>(3, false));
}

TEST_F(ClipAreaTest, ClearAsksAndEmptiesOnlyOnOk) {
    buildSampleTree();
    addByDoubleClick("A");
    addByDoubleClick("B");
    const int records = state().library.store.records().recordCount();

    m_desktop.answers.push_back(platform::MessageAnswer::Cancel);
    commands::clearClipArea(state().storeSession, state().ports.clipList);
    EXPECT_EQ(entryTexts().size(), 2u);

    m_desktop.answers.push_back(platform::MessageAnswer::Ok);
    commands::clearClipArea(state().storeSession, state().ports.clipList);
    EXPECT_TRUE(entryTexts().empty());
    EXPECT_TRUE(m_desktop.clipTexts.empty());
    EXPECT_EQ(state().library.store.records().recordCount(), records);

    ASSERT_EQ(m_desktop.messages.size(), 2u);
    EXPECT_EQ(m_desktop.messages[0].text,
              gbk("您确定要清空列表吗？（清空列表不会导致对应记录被删除）"));
    EXPECT_EQ(m_desktop.messages[0].buttons, platform::MessageButtons::OkCancel);
    EXPECT_EQ(m_desktop.messages[0].icon, platform::MessageIcon::Question);
}

struct SelectionCase {
    const char* name;
    std::vector<bool> before;
    // The codes are 0 to select all, 1 to deselect all and 2 to invert each flag.
    int how;
    std::vector<bool> after;
};

class EntrySelection : public ClipAreaTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(EntrySelection, AppliesToEveryEntry) {
    const SelectionCase& c = GetParam();
    buildSampleTree();
    for (size_t k = 0; k < c.before.size(); ++k) addByDoubleClick("A");
    selectEntries(c.before);
    commands::setEntrySelection(state().storeSession, state().ports.clipList, c.how);
    EXPECT_EQ(state().clipArea.selection(), c.after);
    EXPECT_EQ(m_desktop.clipSelection, c.after);
    EXPECT_EQ(m_desktop.currentTab, 2);  // only adding switches the page
}

INSTANTIATE_TEST_SUITE_P(
    ClipArea, EntrySelection,
    ::testing::Values(SelectionCase{"SelectAll", {false, true, false}, 0, {true, true, true}},
                      SelectionCase{"DeselectAll", {true, false, true}, 1, {false, false, false}},
                      SelectionCase{"InvertMixed", {true, false, true}, 2, {false, true, false}},
                      SelectionCase{"InvertNothingSelectedSelectsAll",
                                    {false, false, false},
                                    2,
                                    {true, true, true}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(ClipAreaTest, ViewSelectionOfWrongSizeIsIgnored) {
    buildSampleTree();
    addByDoubleClick("A");
    addByDoubleClick("B");
    selectEntries({true, true});
    // One flag for two entries does not fit, so the call must change nothing and must not clear
    // the second flag either.
    selectEntries({false});
    EXPECT_EQ(state().clipArea.selection(), (std::vector<bool>{true, true}));
}

TEST_F(ClipAreaTest, RightButtonUpPopsUpClipMenuAtPointer) {
    m_desktop.pointerX = 40;
    m_desktop.pointerY = 70;
    commands::OnClipListRightButtonUp(state().storeSession);
    ASSERT_EQ(m_desktop.popups.size(), 1u);
    EXPECT_EQ(m_desktop.popups[0].menu, state::MenuId::Clip);
    EXPECT_EQ(m_desktop.popups[0].x, 40);
    EXPECT_EQ(m_desktop.popups[0].y, 70);
}

}  // namespace
}  // namespace tavrine
