/*
 * Checks what follows when the selection or the shown code changes: the text page, the status
 * parts, the page file and the records in the store. Each test starts a tree from notation,
 * selects or types through the fixture, and reads the result back from the fake desktop, the files
 * or the store. Typed text reaches the store only when the selection moves on or the program shuts
 * down, while the page file is rendered at once or later, depending on its size and the tab in
 * view. The last tests use a chain of nodes to check that selecting a deep item opens its
 * ancestors in one commit.
 */
#include "commands/SelectionDisplay.h"

#include <filesystem>
#include <functional>

#include "EditingFixture.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "support/Links.h"

namespace tavrine::testing {
namespace {

using SelectionDisplay = EditingFixture;

TEST_F(SelectionDisplay, RootShowsAboutTextRootRemarkAndBranchSize) {
    start("F(A,B),C");
    // Selecting a node first makes the step to the root a real change of selection.
    select("A");
    tree().setSelected(0);
    EXPECT_EQ(m_desktop.codeText, state::AboutText());
    // The root has no record of its own; 0 is also the value when nothing is selected.
    EXPECT_EQ(state().textPage.ShownRecord, 0);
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

// Lets a failing case be named by its tree and selected node.
std::ostream& operator<<(std::ostream& out, const BranchSizeCase& c) {
    return out << c.notation << " " << c.selected;
}

class BranchSize : public EditingFixture, public ::testing::WithParamInterface<BranchSizeCase> {};

// Descendants count at every depth: in F(A(X,Y,Z),B) the branch of F holds A, X, Y, Z and B, which
// is 5, though F has only two direct children.
TEST_P(BranchSize, StatusPartTwoCountsTheWholeBranch) {
    start(GetParam().notation);
    select(GetParam().selected);
    EXPECT_EQ(status(2), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BranchSize,
                         ::testing::Values(BranchSizeCase{"F(A(X,Y,Z),B)", "F", "子节点数目：5"},
                                           BranchSizeCase{"F(A(X,Y,Z),B)", "A", "子节点数目：3"},
                                           BranchSizeCase{"F(A(X,Y,Z),B)", "B", "子节点数目：0"},
                                           BranchSizeCase{"F(A,B),L", "L", "子节点数目：0"},
                                           BranchSizeCase{"F(A(X,Y,Z),B)", "Z", "子节点数目：0"},
                                           BranchSizeCase{"F:Empty", "Empty", "子节点数目：0"}));

TEST_F(SelectionDisplay, NodeShowsItsCodeNameKindAndRemark) {
    start("F(K:Mod,A)");
    setStored("Mod", store::field::Code, gbk(".程序集 窗口程序集"));
    setStored("Mod", store::field::Remark, gbk("主窗口"));
    select("Mod");
    EXPECT_EQ(utf8(m_desktop.codeText), ".程序集 窗口程序集");
    EXPECT_EQ(status(0), "Mod");
    EXPECT_EQ(m_desktop.status[0].picture, 4);
    EXPECT_EQ(status(1), "主窗口");
    select("A");
    EXPECT_EQ(status(1), "");
}

TEST_F(SelectionDisplay, EditedTextIsStoredWhenAnotherItemIsSelected) {
    start("A,B");
    // Gives B a code of its own, so that A's text written to the wrong record would show.
    setStored("B", store::field::Code, gbk("b code"));
    select("A");
    type("edited a");
    // Typing alone leaves the stored code as it was; moving the selection writes it.
    EXPECT_EQ(stored("A", store::field::Code), TreeNotation::codeOf("A"));
    select("B");
    EXPECT_EQ(stored("A", store::field::Code), "edited a");
    EXPECT_EQ(stored("B", store::field::Code), "b code");
    select("A");
    EXPECT_EQ(utf8(m_desktop.codeText), "edited a");
}

TEST_F(SelectionDisplay, NoSelectionShowsNothingAndWritesNothingBack) {
    start("A,B");
    setStored("A", store::field::Remark, gbk("remark a"));
    select("A");
    type("edited a");
    // Leaving A for no item at all must still write its edited text back.
    tree().setSelected(-1);
    EXPECT_EQ(stored("A", store::field::Code), "edited a");
    EXPECT_EQ(m_desktop.codeText, "");
    EXPECT_EQ(state().textPage.ShownRecord, 0);
    EXPECT_EQ(status(0), "");
    EXPECT_EQ(status(1), "");
    EXPECT_EQ(status(2), "");
    // There is no shown record for this text to belong to, so it must reach neither A, shown last,
    // nor B, selected next.
    type("typed while nothing is selected");
    select("B");
    EXPECT_EQ(stored("A", store::field::Code), "edited a");
    EXPECT_EQ(stored("B", store::field::Code), TreeNotation::codeOf("B"));
}

TEST_F(SelectionDisplay, SelectedIndexIsRestoredAtTheNextStart) {
    start("F(A,B)");
    select("B");
    restart();
    // Indexes follow pre-order from the root at 0: F is 1, A is 2 and B is 3.
    EXPECT_EQ(tree().selected(), 3);
    EXPECT_EQ(status(0), "B");
}

TEST_F(SelectionDisplay, StatusPartWidthIsSixPixelsPerByteAndThirty) {
    start("");
    state().status.tell(2, gbk("子节点数目：12"));
    // The bytes are those of GBK: six double-byte characters, the full-width colon included, and
    // two digits make 12 + 2 = 14, so the width is 114.
    EXPECT_EQ(m_desktop.statusWidth[2], 14 * 6 + 30);
}

// -1 keeps "no item" apart from a leaf, which has 0 descendants.
TEST_F(SelectionDisplay, CountDescendantsOfNoItemIsMinusOne) {
    start("A");
    EXPECT_EQ(commands::CountDescendants(tree(), -1), -1);
    EXPECT_EQ(commands::CountDescendants(tree(), 0), 1);
    EXPECT_EQ(commands::CountDescendants(tree(), 1), 0);
}

// The page file as it stands; empty when there is none.
std::string pageFile(const state::AppState& s) {
    return std::filesystem::exists(platform::toPath(s.library.PagePath))
               ? readFile(s.library.PagePath)
               : std::string();
}

// Code of exactly `bytes` bytes (at least 30): a method named `mark` and one long line.
std::string textOfSize(const std::string& mark, size_t bytes) {
    std::string text = gbk(".版本 2\r\n\r\n.子程序 ") + mark + "\r\n";
    // Pads with x, but would also cut: the lines before the padding take 21 bytes plus the length
    // of `mark`. For "typedMark" that is 30, so a size of 1000 adds 970 x, and a size below 30
    // would lose part of them.
    text.resize(bytes, 'x');
    return text;
}

constexpr size_t kOneMegabyte = size_t{1} << 20;
constexpr int kPageTab = 1;

struct TypingCase {
    size_t bytes;
    int shownTab;
    bool renderedAtOnce;
};

std::ostream& operator<<(std::ostream& out, const TypingCase& c) {
    return out << c.bytes << " bytes, tab " << c.shownTab;
}

class Typing : public EditingFixture, public ::testing::WithParamInterface<TypingCase> {};

// Up to 1 MB every change is rendered as it happens; above, only while the page is in view.
TEST_P(Typing, ALargeTextPageIsRenderedOnlyWhenItsPageIsInView) {
    start("A");
    select("A");
    // The tab is set before the edit, because the edit decides by the tab in view whether a large
    // page is rendered.
    commands::OnTabShown(state().storeSession, GetParam().shownTab);
    // Selecting A may have loaded a page already, so the loads are compared with this count.
    const int loads = m_desktop.pageLoads;
    commands::OnUserEditedText(state().storeSession, textOfSize("typedMark", GetParam().bytes));
    EXPECT_EQ(pageFile(state()).find("typedMark") != std::string::npos, GetParam().renderedAtOnce);
    EXPECT_EQ(m_desktop.pageLoads, loads + (GetParam().renderedAtOnce ? 1 : 0));
    // A postponed page asks for exactly one later render; a page rendered at once must ask for
    // none.
    EXPECT_EQ(m_desktop.renderRequests,
              GetParam().renderedAtOnce ? std::vector<int>{} : std::vector<int>{200});
}

// The limit itself still counts as small: 1,048,576 bytes are rendered on tab 0, one byte more is
// not. On the page's own tab the larger text is rendered too.
INSTANTIATE_TEST_SUITE_P(Cases, Typing,
                         ::testing::Values(TypingCase{1000, 0, true},
                                           TypingCase{kOneMegabyte, 0, true},
                                           TypingCase{kOneMegabyte + 1, 0, false},
                                           TypingCase{kOneMegabyte + 1, 2, false},
                                           TypingCase{kOneMegabyte + 1, kPageTab, true}));

// The page is written under a temporary name that no file has: a file of the user's at the
// name an earlier version took, or a link there, stays as it was.
TEST_F(SelectionDisplay, ThePagesTemporaryFileTakesNoNameThatIsThere) {
    // The program under test runs in this very process, so the process id here is the one it would
    // put in such a name.
    const std::string first = m_dir.file("$ide.Html.tmp") + std::to_string(platform::processId());
    writeFile(first, "the user's");
    start("A");
    select("A");
    commands::OnUserEditedText(state().storeSession, textOfSize("pageMark", 100));
    EXPECT_NE(pageFile(state()).find("pageMark"), std::string::npos);
    EXPECT_EQ(readFile(first), "the user's");
}

TEST_F(SelectionDisplay, AStalePageIsRenderedOnceWhenTypingPausesOrThePageIsShown) {
    start("A,B");
    select("A");
    commands::OnUserEditedText(state().storeSession, textOfSize("smallMark", 100));
    // The small text has been rendered by now; the counts below are relative to it.
    const int loads = m_desktop.pageLoads;
    commands::OnUserEditedText(state().storeSession, textOfSize("firstMark", kOneMegabyte + 1));
    commands::OnUserEditedText(state().storeSession, textOfSize("secondMark", kOneMegabyte + 1));
    // Two large edits have left the file at the small text. The render that falls due then writes
    // only the latest of them, with one load for both.
    EXPECT_NE(pageFile(state()).find("smallMark"), std::string::npos);
    state::OnPageRenderDue(state().textPage, state().library, state().ports.window);
    EXPECT_NE(pageFile(state()).find("secondMark"), std::string::npos);
    EXPECT_EQ(m_desktop.pageLoads, loads + 1);
    state::OnPageRenderDue(state().textPage, state().library,
                           state().ports.window);  // nothing changed since
    EXPECT_EQ(m_desktop.pageLoads, loads + 1);

    state::setCodeText(state().textPage, state().library, state().ports.window,
                       textOfSize("thirdMark", 2 * kOneMegabyte));
    // Tab 2 is not the page's, so the stale page stays; showing the page's tab renders it. The due
    // render after that finds nothing stale, which keeps the total at two loads.
    commands::OnTabShown(state().storeSession, 2);
    EXPECT_EQ(pageFile(state()).find("thirdMark"), std::string::npos);
    commands::OnTabShown(state().storeSession, kPageTab);
    EXPECT_NE(pageFile(state()).find("thirdMark"), std::string::npos);
    state::OnPageRenderDue(state().textPage, state().library, state().ports.window);
    EXPECT_EQ(m_desktop.pageLoads, loads + 2);
}

// Another node's page starts at its top, so its declaration tables are in view; a change to the
// shown node's code keeps the place the user scrolled to. A large page rendered late is still the
// new node's.
TEST_F(SelectionDisplay, AnotherNodesPageStartsAtItsTopAndAChangedPageKeepsItsPlace) {
    using Place = state::MainWindowPort::PagePlace;
    start("A,B,C");
    setStored("C", store::field::Code, textOfSize("largeMark", kOneMegabyte + 1));
    // Clears the record of places before the step, so each result holds only the loads that step
    // caused.
    const auto placeAfter = [this](const std::function<void()>& step) {
        m_desktop.pagePlaces.clear();
        step();
        return m_desktop.pagePlaces;
    };
    EXPECT_EQ(placeAfter([&] { select("A"); }), std::vector{Place::Top});
    EXPECT_EQ(placeAfter([&] { type("typed"); }), std::vector{Place::Kept});
    EXPECT_EQ(placeAfter([&] {
                  state::setCodeText(state().textPage, state().library, state().ports.window,
                                     gbk("pasted"));
              }),
              std::vector{Place::Kept});
    EXPECT_EQ(placeAfter([&] { select("B"); }), std::vector{Place::Top});
    EXPECT_EQ(placeAfter([&] { tree().setSelected(0); }), std::vector{Place::Top});
    // C's code is one byte over the limit, so selecting it loads nothing yet. The late render must
    // still count as C's first page and start at the top; the short text typed afterwards is
    // rendered at once and keeps its place.
    EXPECT_EQ(placeAfter([&] { select("C"); }), std::vector<Place>{});
    EXPECT_EQ(placeAfter([&] {
                  state::OnPageRenderDue(state().textPage, state().library, state().ports.window);
              }),
              std::vector{Place::Top});
    EXPECT_EQ(placeAfter([&] { type("typed in C"); }), std::vector{Place::Kept});
}

TEST_F(SelectionDisplay, NoPageIsLeftOrWrittenAfterShutDownWithARenderPending) {
    start("A");
    select("A");
    commands::OnUserEditedText(state().storeSession, textOfSize("pendingMark", kOneMegabyte + 1));
    m_shell->OnMainWindowDestroying();
    EXPECT_FALSE(std::filesystem::exists(platform::toPath(state().library.PagePath)));
    state::OnPageRenderDue(state().textPage, state().library,
                           state().ports.window);  // a timer that fires while the window goes away
    EXPECT_FALSE(std::filesystem::exists(platform::toPath(state().library.PagePath)));
    restartWithoutShutdown();
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of text. The code
    // must be stored at shut-down although its page was never rendered.
    EXPECT_TRUE(stored("A", store::field::Code) == utf8(textOfSize("pendingMark", kOneMegabyte + 1)));
}

TEST_F(SelectionDisplay, ALinkAtThePageFilesPlaceIsReplacedNotFollowed) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    TempDir outside;
    const std::string target = outside.file("elsewhere.html");
    writeFile(target, "not ours");
    // The link is in place before the program starts, so the first page it writes meets it.
    std::filesystem::create_symlink(target, m_dir.file("$ide.Html"));
    start("A");
    select("A");
    EXPECT_EQ(readFile(target), "not ours");
    EXPECT_FALSE(std::filesystem::is_symlink(platform::toPath(state().library.PagePath)));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with "<table".
    EXPECT_EQ(pageFile(state()).rfind("<table", 0), 0u);
    m_shell->OnMainWindowDestroying();
    EXPECT_FALSE(std::filesystem::exists(platform::toPath(state().library.PagePath)));
    EXPECT_EQ(readFile(target), "not ours");
    // A temporary file or the link left behind would raise the count above 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()),
                            std::filesystem::directory_iterator()),
              2) << "only the store and the settings file stay";
}

TEST_F(SelectionDisplay, ShutDownDeletesOnlyAPageFileThisInstanceWrote) {
    start("A");
    select("A");
    FakeDesktop secondDesktop;
    // A second program on the same directory with a desktop of its own; both would use the same
    // page file.
    app::Shell second(platform::toUtf8(m_dir.path()), secondDesktop.ports());
    second.OnMainWindowCreated();  // the store is taken: it runs without one, showing the root
    ASSERT_FALSE(second.state().library.store.isOpen());
    commands::OnUserEditedText(state().storeSession, textOfSize("latestMark", 100));
    // The second one leaves while the first still shows its page, so the file must survive until
    // the first one ends.
    second.OnMainWindowDestroying();
    EXPECT_NE(pageFile(state()).find("latestMark"), std::string::npos);
    m_shell->OnMainWindowDestroying();
    EXPECT_FALSE(std::filesystem::exists(platform::toPath(state().library.PagePath)));
}

// A chain below the root, each node the only child of the one before: n1 at index 1, n2 at 2, …
class DeepChain : public EditingFixture {
protected:
    // Starts on a store holding the chain, with item `selected` saved as the selection.
    void startOnChain(int length, int selected) {
        start("");
        {
            // The inner block ends the transaction before the restart, and the whole chain is
            // written in one commit instead of one for each node.
            store::RecordFile::Transaction oneCommit(state().library.store.records());
            // Record i names i - 1 as its parent, so n1 hangs under the root. All records start
            // closed, so whatever storedOpen counts later was opened by a selection.
            for (int i = 1; i <= length; ++i)
                state().library.store.addNode(
                    store::NodeRecord{"n" + std::to_string(i), i - 1, 0, {}, false, {}});
        }
        // The selection is written into the settings file by hand, then the restart skips
        // shut-down so that the running program's own selection does not replace it.
        writeFile(m_dir.file("Tavrine.ini"),
                  gbk("[树型框]\r\n现行选中项=" + std::to_string(selected) + "\r\n"));
        restartWithoutShutdown();
    }
    // How many records the store holds with "展开" true.
    int storedOpen() {
        store::RecordFile& records = state().library.store.records();
        int open = 0;
        // Record numbers start at 1. A field that gives no value counts as closed.
        for (int recno = 1; recno <= records.recordCount(); ++recno)
            if (records.logicalAt(recno, store::field::Expanded).value_or(false)) ++open;
        return open;
    }
};

TEST_F(DeepChain, AStartWithTheEndOfA100000DeepChainSelectedOpensEveryAncestor) {
    // Code that recursed once for each level would need 100,000 nested calls here.
    constexpr int kLength = 100'000;
    startOnChain(kLength, kLength);
    EXPECT_EQ(tree().selected(), kLength);
    EXPECT_EQ(status(0), "n100000");
    EXPECT_TRUE(tree().isExpanded(kLength - 1));
    // Every node but the last is an ancestor: n1 to n99999 are stored open, n100000 itself is not.
    EXPECT_EQ(storedOpen(), kLength - 1);
    restartWithoutShutdown();
    EXPECT_EQ(tree().selected(), kLength);
    EXPECT_TRUE(tree().isExpanded(1));
}

// Turns every commit of the store into a failure once `after` items have been opened.
class FailCommitsPartWay : public tree::NodeTreeObserver {
public:
    FailCommitsPartWay(store::RecordFile& records, int after) : m_records(records), m_after(after) {}
    void treeItemExpandChanged(int) override {
        // Equality makes the switch happen once; commits then keep failing until the test turns
        // the failure off.
        if (++m_opened == m_after) m_records.failCommitsForTesting(true);
    }

private:
    store::RecordFile& m_records;
    int m_after;
    int m_opened = 0;
};

TEST_F(DeepChain, TheAncestorsASelectionOpensAreStoredInOneCommit) {
    // Starting with the root selected leaves all 200 nodes closed, so the selection below has 199
    // ancestors to open.
    startOnChain(200, 0);
    FailCommitsPartWay failing(state().library.store.records(), 100);
    tree().setObserver(&failing);
    tree().setSelected(200);  // opens n1 to n199; the commit fails from n100 on
    // Detached while `failing` still exists, as the tree must not keep a pointer to it.
    tree().setObserver(nullptr);
    state().library.store.records().failCommitsForTesting(false);
    // Had each ancestor been committed on its own, those opened before the 100th would be stored
    // open. The tree on screen keeps them open even though the store refused the commit.
    EXPECT_EQ(storedOpen(), 0) << "some ancestors were committed on their own";
    EXPECT_TRUE(tree().isExpanded(199));
}

}  // namespace
}  // namespace tavrine::testing
