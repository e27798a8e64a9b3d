/*
 * Covers three small edits of a node: its remark, its name and its expand state. The handlers
 * write to the store themselves, and the tests then compare tree, status bar and record, mostly
 * again after a restart. The text entry window is replaced by m_desktop, which records each
 * request and gives the answer prepared beforehand. The root can be selected and expanded like
 * other items, but it has no record, so edits on it must write nothing.
 */
#include "commands/RemarkCommands.h"

#include "EditingFixture.h"

namespace tavrine::testing {
namespace {

using RemarkCommands = EditingFixture;

class RemarkOfNode : public EditingFixture, public ::testing::WithParamInterface<const char*> {};

// The old remark is stored before the node is selected and must come up as the window's initial
// text. Selecting C and coming back shows that the status is filled from the new remark, not just
// left over.
TEST_P(RemarkOfNode, IsEditedInTheTextEntryWindowAndShown) {
    start("F(A,B),C");
    setStored(GetParam(), store::field::Remark, gbk("old remark"));
    select(GetParam());
    m_desktop.textEntryAnswer = gbk("new remark");
    commands::EditRemark(state().storeSession, state().status, state().ports.textEntry);
    // Must stop here if the count is wrong, since the next line takes element 0.
    ASSERT_EQ(m_desktop.textEntryRequests.size(), 1u);
    const textentry::TextEntryRequest& request = m_desktop.textEntryRequests[0];
    EXPECT_EQ(utf8(request.prompt), std::string("“") + GetParam() + "”的备注信息：");
    EXPECT_EQ(utf8(request.title), "输入：");
    EXPECT_EQ(utf8(request.initialText), "old remark");
    EXPECT_EQ(stored(GetParam(), store::field::Remark), "new remark");
    EXPECT_EQ(status(1), "new remark");
    select("C");
    select(GetParam());
    EXPECT_EQ(status(1), "new remark");
    restart();
    EXPECT_EQ(stored(GetParam(), store::field::Remark), "new remark");
}

// F is the first item under the root (index 1); it carries a remark like every other node.
INSTANTIATE_TEST_SUITE_P(Items, RemarkOfNode, ::testing::Values("F", "A", "B", "C"));

TEST_F(RemarkCommands, CancelledEntryLeavesTheRemark) {
    start("F(A)");
    setStored("A", store::field::Remark, gbk("kept"));
    select("A");
    // The window still opens once, but its answer counts as cancelled and must not be stored.
    m_desktop.textEntryAccepts = false;
    commands::EditRemark(state().storeSession, state().status, state().ports.textEntry);
    EXPECT_EQ(m_desktop.textEntryRequests.size(), 1u);
    EXPECT_EQ(stored("A", store::field::Remark), "kept");
    EXPECT_EQ(status(1), "kept");
}

TEST_F(RemarkCommands, RootOrNoSelectionOpensNothing) {
    start("F(A)");
    for (int s : {0, -1}) {
        tree().setSelected(s);
        commands::EditRemark(state().storeSession, state().status, state().ports.textEntry);
    }
    EXPECT_TRUE(m_desktop.textEntryRequests.empty());
    EXPECT_EQ(stored("F", store::field::Remark), "");
}

// Editing the remark must not store the pending page text as a side effect: Code keeps its old
// value, and the remark comes from the window's answer.
TEST_F(RemarkCommands, RemarkTakesTheNodesOwnTextNotTheTextPage) {
    start("A");
    select("A");
    type("code being edited");
    m_desktop.textEntryAnswer = gbk("remark");
    commands::EditRemark(state().storeSession, state().status, state().ports.textEntry);
    EXPECT_EQ(stored("A", store::field::Code), TreeNotation::codeOf("A"));
    EXPECT_EQ(stored("A", store::field::Remark), "remark");
}

struct RenameCase {
    const char* typed;
    const char* stored;
};

std::ostream& operator<<(std::ostream& out, const RenameCase& c) {
    return out << c.typed;
}

class Rename : public EditingFixture, public ::testing::WithParamInterface<RenameCase> {};

// The index is fetched before the rename, since B can't be found by its old name afterwards. A
// rename moves nothing, so it stays valid after the restart.
TEST_P(Rename, StoresTheNameAndTheTreeShowsWhatWasStored) {
    start("F(A),B");
    select("B");
    const int b = indexOf("B");
    commands::OnLabelEditEnd(state().storeSession, state().status, b, gbk(GetParam().typed));
    EXPECT_EQ(utf8(tree().text(b)), GetParam().stored);
    EXPECT_EQ(storedAt(tree().value(b), store::field::Name), GetParam().stored);
    EXPECT_EQ(status(0), GetParam().stored);
    restart();
    EXPECT_EQ(utf8(tree().text(b)), GetParam().stored);
}

// Names are cut to at most 100 bytes in GBK. The 120 digits keep their first 100. The mixed name
// has 1 + 60 * 2 = 121 bytes; 49 whole characters fit, 1 + 49 * 2 = 99, because a fiftieth would
// end at byte 101.
INSTANTIATE_TEST_SUITE_P(
    Names, Rename,
    ::testing::Values(RenameCase{"新名字", "新名字"}, RenameCase{"", ""},
                      RenameCase{
                          "0123456789012345678901234567890123456789012345678901234567890123456789"
                          "01234567890123456789012345678901234567890123456789",
                          "0123456789012345678901234567890123456789012345678901234567890123456789"
                          "012345678901234567890123456789"},
                      // 1 + 60 two-byte characters: the cut at 100 bytes may not split one.
                      RenameCase{"a一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"
                                 "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
                                 "a一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"
                                 "一二三四五六七八九十一二三四五六七八九"}));

TEST_F(RemarkCommands, EscapeWritesTheUnchangedNameAgain) {
    start("F(A)");
    select("A");
    const int a = indexOf("A");
    // A store that disagrees with the tree shows that the old name is written, not skipped.
    setStored("A", store::field::Name, gbk("stale"));
    // std::nullopt stands for Escape, and the name is then taken from the tree's own text.
    commands::OnLabelEditEnd(state().storeSession, state().status, a, std::nullopt);
    EXPECT_EQ(stored("A", store::field::Name), "A");
    EXPECT_EQ(utf8(tree().text(a)), "A");
}

// The name of A is checked as well, so a write meant for the root can't slip into the first record
// unnoticed.
TEST_F(RemarkCommands, TheRootIsNeverRenamed) {
    start("A");
    tree().setSelected(0);
    commands::OnLabelEditEnd(state().storeSession, state().status, 0, gbk("x"));
    EXPECT_EQ(tree().text(0), store::rootItemText());
    EXPECT_EQ(stored("A", store::field::Name), "A");
}

// The first status part belongs to the selected node, so a rename elsewhere must not put its name
// there.
TEST_F(RemarkCommands, RenamingAnUnselectedItemLeavesTheStatusOfTheSelectedOne) {
    start("A,B");
    select("A");
    commands::OnLabelEditEnd(state().storeSession, state().status, indexOf("B"), gbk("C"));
    EXPECT_EQ(printed(), "A,C");
    EXPECT_EQ(status(0), "A");
}

struct ExpandCase {
    bool expandedBefore;
    bool collapse;
    const char* storedAfter;
};

std::ostream& operator<<(std::ostream& out, const ExpandCase& c) {
    return out << c.expandedBefore << c.collapse;
}

class ExpandState : public EditingFixture, public ::testing::WithParamInterface<ExpandCase> {};

// The first restart loads the prepared state into the tree, and the assertion confirms it. The
// handler must change tree and store together; the second restart skips the shutdown, so only what
// was written at once can come back.
TEST_P(ExpandState, IsStoredAndShownAfterARestart) {
    const ExpandCase& c = GetParam();
    start("F(A,G(B))");
    setStored("G", store::field::Expanded, c.expandedBefore);
    restart();
    const int g = indexOf("G");
    ASSERT_EQ(tree().isExpanded(g), c.expandedBefore);
    if (c.collapse) {
        commands::OnItemCollapsing(state().storeSession, g);
    } else {
        commands::OnItemExpanding(state().storeSession, g);
    }
    EXPECT_EQ(tree().isExpanded(g), !c.collapse);
    EXPECT_EQ(stored("G", store::field::Expanded), c.storedAfter);
    restartWithoutShutdown();
    EXPECT_EQ(tree().isExpanded(g), !c.collapse);
}

// Two of the rows ask for the state the node already has: it must stay as it is and still be
// stored correctly.
INSTANTIATE_TEST_SUITE_P(Cases, ExpandState,
                         ::testing::Values(ExpandCase{true, true, "假"},
                                           ExpandCase{false, false, "真"},
                                           ExpandCase{false, true, "假"},
                                           ExpandCase{true, false, "真"}));

// The root's state lives in the tree alone. Both handlers must flip it there, while the stored
// values of F and A, set to differ, stay as they are.
TEST_F(RemarkCommands, RootExpandStateWritesNothing) {
    start("F(A)");
    setStored("F", store::field::Expanded, true);
    setStored("A", store::field::Expanded, false);
    commands::OnItemCollapsing(state().storeSession, 0);
    EXPECT_FALSE(tree().isExpanded(0));
    commands::OnItemExpanding(state().storeSession, 0);
    EXPECT_TRUE(tree().isExpanded(0));
    EXPECT_EQ(stored("F", store::field::Expanded), "真");
    EXPECT_EQ(stored("A", store::field::Expanded), "假");
}

}  // namespace
}  // namespace tavrine::testing
