/*
 * Checks what the window shows for the selected tree item: its code in the text page and its name,
 * remark and branch size in the status parts. The tests start the program on a tree written in a
 * short notation, then read the fake desktop or the stored fields. Typed text reaches the store
 * when the selection moves on, so the order of typing and selecting matters. The chain tests at
 * the end cover restoring a selection deep in the tree and the commit that stores its opened
 * ancestors.
 */
#include "editing/SelectionDisplay.h"

#include "EditingFixture.h"

namespace tavrine::testing {
namespace {

using SelectionDisplay = EditingFixture;

TEST_F(SelectionDisplay, RootShowsAboutTextRootRemarkAndBranchSize) {
    start("F(A,B),C");
    select("A");
    // Item 0 is the root. It has no record behind it, so ShownRecord is 0, and its count of 4
    // covers F, A, B and C.
    tree().setSelected(0);
    EXPECT_EQ(m_desktop.codeText, AboutText());
    EXPECT_EQ(state().ShownRecord, 0);
    EXPECT_EQ(status(0), "易语言代码");
    EXPECT_EQ(m_desktop.status[0].picture, 0);
    EXPECT_EQ(status(1), "这是一个顶级父节点，其他所有节点均建立在其下。");
    EXPECT_EQ(status(2), "子节点数目：4");
    EXPECT_FALSE(m_desktop.labelEditAllowed);
    select("A");
    EXPECT_TRUE(m_desktop.labelEditAllowed);
}

struct BranchSizeCase {
    const char* notation;
    const char* selected;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const BranchSizeCase& c) {
    return out << c.notation << " " << c.selected;
}

class BranchSize : public EditingFixture, public ::testing::WithParamInterface<BranchSizeCase> {};

TEST_P(BranchSize, StatusPartTwoCountsTheWholeBranch) {
    start(GetParam().notation);
    select(GetParam().selected);
    EXPECT_EQ(status(2), GetParam().expected);
}

// The first case counts A, X, Y, Z and B, hence 5; counting only direct children would give 2.
INSTANTIATE_TEST_SUITE_P(Cases, BranchSize,
                         ::testing::Values(BranchSizeCase{"F(A(X,Y,Z),B)", "F", "子节点数目：5"},
                                           BranchSizeCase{"F(A(X,Y,Z),B)", "A", "子节点数目：3"},
                                           BranchSizeCase{"F(A(X,Y,Z),B)", "B", "子节点数目：0"},
                                           BranchSizeCase{"F(A,B),L", "L", "子节点数目：0"},
                                           BranchSizeCase{"F(A(X,Y,Z),B)", "Z", "子节点数目：0"},
                                           BranchSizeCase{"F:Empty", "Empty", "子节点数目：0"}));

TEST_F(SelectionDisplay, NodeShowsItsCodeNameKindAndRemark) {
    start("F(K:Mod,A)");
    setStored("Mod", field::Code, gbk(".程序集 窗口程序集"));
    setStored("Mod", field::Remark, gbk("主窗口"));
    select("Mod");
    EXPECT_EQ(utf8(m_desktop.codeText), ".程序集 窗口程序集");
    EXPECT_EQ(status(0), "Mod");
    EXPECT_EQ(m_desktop.status[0].picture, 4);
    EXPECT_EQ(status(1), "主窗口");
    // A has no remark, so Mod's must be cleared from the part rather than left standing.
    select("A");
    EXPECT_EQ(status(1), "");
}

TEST_F(SelectionDisplay, EditedTextIsStoredWhenAnotherItemIsSelected) {
    start("A,B");
    setStored("B", field::Code, gbk("b code"));
    select("A");
    type("edited a");
    // Typing alone stores nothing; the write happens when the selection leaves A.
    EXPECT_EQ(stored("A", field::Code), TreeNotation::codeOf("A"));
    select("B");
    EXPECT_EQ(stored("A", field::Code), "edited a");
    EXPECT_EQ(stored("B", field::Code), "b code");
    select("A");
    EXPECT_EQ(utf8(m_desktop.codeText), "edited a");
}

TEST_F(SelectionDisplay, NoSelectionShowsNothingAndWritesNothingBack) {
    start("A,B");
    setStored("A", field::Remark, gbk("remark a"));
    select("A");
    type("edited a");
    // Index -1 means no selection. Leaving A still stores its text, but from then on ShownRecord
    // is 0 and later typing has no record to go to.
    tree().setSelected(-1);
    EXPECT_EQ(stored("A", field::Code), "edited a");
    EXPECT_EQ(m_desktop.codeText, "");
    EXPECT_EQ(state().ShownRecord, 0);
    EXPECT_EQ(status(0), "");
    EXPECT_EQ(status(1), "");
    EXPECT_EQ(status(2), "");
    type("typed while nothing is selected");
    select("B");
    EXPECT_EQ(stored("A", field::Code), "edited a");
    EXPECT_EQ(stored("B", field::Code), TreeNotation::codeOf("B"));
}

TEST_F(SelectionDisplay, SelectedIndexIsRestoredAtTheNextStart) {
    start("F(A,B)");
    select("B");
    restart();
    // Items are numbered from the top with the root as 0: F is 1, A is 2, B is 3.
    EXPECT_EQ(tree().selected(), 3);
    EXPECT_EQ(status(0), "B");
}

TEST_F(SelectionDisplay, StatusPartWidthIsSixPixelsPerByteAndThirty) {
    start("");
    setStatusText(state(), 2, gbk("子节点数目：12"));
    FitStatusPanels(state());
    // In GBK the six full-width characters take 2 bytes each and the two digits 1 each, so 14
    // bytes and 114 pixels; UTF-8 would make it 20 bytes.
    EXPECT_EQ(m_desktop.statusWidth[2], 14 * 6 + 30);
}

TEST_F(SelectionDisplay, CountDescendantsOfNoItemIsMinusOne) {
    start("A");
    EXPECT_EQ(CountDescendants(tree(), -1), -1);
    EXPECT_EQ(CountDescendants(tree(), 0), 1);
    EXPECT_EQ(CountDescendants(tree(), 1), 0);
}

// A chain below the root, each node the only child of the one before: n1 at index 1, n2 at 2, …
class DeepChain : public EditingFixture {
protected:
    // Starts on a store holding the chain, with item `selected` saved as the selection.
    void startOnChain(int length, int selected) {
        start("");
        {
            RecordFile::Transaction oneCommit(state().store.records());
            // The second field is the parent's tree index, so n1 hangs on the root, 0. Each node
            // is stored closed, which lets storedOpen() count just what a selection opened.
            for (int i = 1; i <= length; ++i)
                state().store.addNode(NodeRecord{"n" + std::to_string(i), i - 1, 0, {}, false, {}});
        }
        writeFile(m_dir.file("Tavrine.ini"),
                  gbk("[树型框]\r\n现行选中项=" + std::to_string(selected) + "\r\n"));
        // A regular shutdown could save the running selection over the one just written.
        restartWithoutShutdown();
    }
    // How many records the store holds with "展开" true.
    int storedOpen() {
        RecordFile& records = state().store.records();
        int open = 0;
        for (int recno = 1; recno <= records.recordCount(); ++recno)
            if (records.goTo(recno) && records.readLogical(field::Expanded)) ++open;
        return open;
    }
};

TEST_F(DeepChain, AStartWithTheEndOfA100000DeepChainSelectedOpensEveryAncestor) {
    constexpr int kLength = 100'000;
    startOnChain(kLength, kLength);
    EXPECT_EQ(tree().selected(), kLength);
    EXPECT_EQ(status(0), "n100000");
    EXPECT_TRUE(tree().isExpanded(kLength - 1));
    // The selected end has no children to show and the root has no record, which leaves n1 to
    // n99999.
    EXPECT_EQ(storedOpen(), kLength - 1);
    restartWithoutShutdown();
    EXPECT_EQ(tree().selected(), kLength);
    EXPECT_TRUE(tree().isExpanded(1));
}

// Turns every commit of the store into a failure once `after` items have been opened.
class FailCommitsPartWay : public NodeTreeObserver {
public:
    FailCommitsPartWay(RecordFile& records, int after) : m_records(records), m_after(after) {}
    void treeStructureChanged() override {}
    void treeItemChanged(int) override {}
    void treeItemExpandChanged(int) override {
        if (++m_opened == m_after) m_records.failCommitsForTesting(true);
    }
    void treeSelectionChanged(int) override {}

private:
    RecordFile& m_records;
    int m_after;
    int m_opened = 0;
};

TEST_F(DeepChain, TheAncestorsASelectionOpensAreStoredInOneCommit) {
    // With the root selected no ancestor is opened at the start, so the stored count begins at 0.
    startOnChain(200, 0);
    FailCommitsPartWay failing(state().store.records(), 100);
    tree().setObserver(&failing);
    tree().setSelected(200);  // opens n1 to n199; the commit fails from n100 on
    // The observer is a local of this test, so the tree must let go of it before it is destroyed.
    tree().setObserver(nullptr);
    state().store.records().failCommitsForTesting(false);
    // With a commit for each ancestor, those opened before the failure would be stored and counted
    // here.
    EXPECT_EQ(storedOpen(), 0) << "some ancestors were committed on their own";
    EXPECT_TRUE(tree().isExpanded(199));
}

}  // namespace
}  // namespace tavrine::testing
