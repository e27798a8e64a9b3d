/*
 * Exercises the find-next search on a seven-item tree and the saving and loading of its settings,
 * with a fake desktop recording what the user would see. A search test sets the selection and the
 * find settings, calls findNext, then reads the outcome from the tree's selection, the recorded
 * messages and the third status field. A match moves the selection and fills the status field, a
 * search without a match shows a message and selects the root, and a faulty or too costly
 * expression leaves the selection alone. The settings tests check how values pass through the
 * settings store, and the last one carries them into a newly started shell.
 */
#include "commands/FindCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/Shell.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::gbk;
using testing::utf8;

// Tells the user that the search is over without a match and that the selection goes back to the
// top node, which the tests check as item 0.
const char* const kNothingFound = "查找完毕，没有发现目标！程序将返回顶级父节点。";

// One small tree for every search:
//   0 易语言代码
//   1 F      (folder, no code)
//   2 axxb   (no code)
//   3 ac     code "ABC code"
//   4 abc    code "zzz"
//   5 xa     code "b starts here"
//   6 Last   code "tail 中文"
class FindTest : public ::testing::Test {
protected:
    // The shell must exist before the store is filled, because the store and the tree belong to
    // its state. A failed fill ends the set-up through ASSERT_TRUE, and the test body is then not
    // run.
    void SetUp() override {
        m_shell = std::make_unique<app::Shell>(m_dir.path().string(), m_desktop.ports());
        m_shell->OnMainWindowCreated();
        // Each entry is name=code, and the parentheses after "F=" hold the children of F. Items
        // are numbered parent first, then children, so Last comes after F's four children as item
        // 6.
        ASSERT_TRUE(testing::TreeNotation::fillStore(
            state().library.store, state().library.tree,
            "F=(axxb=,ac=ABC code,abc=zzz,xa=b starts here),Last=tail 中文"));
        state().library.tree.setSelected(
            0);  // the root, as the start left it before the tree was loaded
    }
    state::AppState& state() { return m_shell->state(); }

    // Members are destroyed in reverse order, so the shell goes first, while the desktop behind
    // its ports and its data folder still exist.
    testing::TempDir m_dir;
    testing::FakeDesktop m_desktop;
    std::unique_ptr<app::Shell> m_shell;
};

struct FindCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold
    // letters, digits or underscores, as GoogleTest requires.
    const char* label;
    // Item selected before the search, which begins at the item after it; −1 means no selection
    // and so begins at item 0.
    int selected;
    // The numbers of the constants kNames to kBoth, and kPlain to kRegex.
    int target, mode;
    const char* content;
    bool caseSensitive, exactMatch;
    int expected;  // −1: nothing found
};

// Joins the filled tree of FindTest with a table row as parameter; WithParamInterface is used
// because the ::testing::Test base already comes through FindTest.
class FindNextTest : public FindTest, public ::testing::WithParamInterface<FindCase> {};

// One body serves both outcomes: a row with a negative number expects one message and the root,
// any other row expects no message, the given item and its status text.
TEST_P(FindNextTest, SelectsTheFirstMatchBelowTheSelection) {
    const FindCase& c = GetParam();
    state().library.tree.setSelected(c.selected);
    search::FindSettings& f = state().find.settings;
    f.target = c.target;
    f.mode = c.mode;
    // Tree and settings hold GBK text while this source is UTF-8, so content is converted before
    // the search and results are converted back for comparing.
    f.content = gbk(c.content);
    f.caseSensitive = c.caseSensitive;
    f.exactMatch = c.exactMatch;
    // Drops anything recorded before the search, so the counts below belong to this call alone.
    m_desktop.messages.clear();
    commands::findNext(state().storeSession, state().status, state().find);
    if (c.expected < 0) {
        ASSERT_EQ(m_desktop.messages.size(), 1u);
        EXPECT_EQ(utf8(m_desktop.messages[0].text), kNothingFound);
        EXPECT_EQ(m_desktop.messages[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(m_desktop.messages[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(state().library.tree.selected(), 0);
        return;
    }
    EXPECT_TRUE(m_desktop.messages.empty());
    ASSERT_EQ(state().library.tree.selected(), c.expected);
    // The status counts items from 1: a match on item 6 reads "在第 7 条找到：Last".
    const std::string status = "在第 " + std::to_string(c.expected + 1) + " 条找到：" +
                               utf8(state().library.tree.text(c.expected));
    EXPECT_EQ(utf8(m_desktop.status[2].text), status);
    // The width is 6 per GBK byte plus 30, and a Chinese character takes two bytes. "在第 7
    // 条找到：Last" has 19 bytes, which gives 19 * 6 + 30 = 144.
    EXPECT_EQ(m_desktop.statusWidth[2], static_cast<int>(gbk(status).size()) * 6 + 30);
}

// The same numbers are stored in the settings file, so changing one here without the code under
// test would select another target or mode.
constexpr int kNames = 0, kCode = 1, kBoth = 2;
constexpr int kPlain = 0, kWildcard = 1, kRegex = 2;

// Less obvious rows: with both targets, item 5 is searched as "xab starts here", so "ab" matches
// across the join of name and code. In a wildcard "?" stands for no character or one, so "a?c"
// finds "ac" and then "abc". From item 2, "a*b" finds "abc" because a part is enough, but with
// exact match the whole name would have to fit and nothing does. Empty content matches any text
// that is searched, yet items without code are passed over, so the code search stops at item 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindNextTest,
    ::testing::Values(
        FindCase{"FromTheRootEveryNode", 0, kNames, kPlain, "Last", false, false, 6},
        FindCase{"RootsFirstChildIsNumberTwo", 0, kNames, kPlain, "F", true, false, 1},
        FindCase{"NoSelectionStartsAtTheRootItself", -1, kNames, kPlain, "易语言", false, false, 0},
        FindCase{"OnlyBelowTheSelection", 2, kNames, kPlain, "a", false, false, 3},
        FindCase{"NeverWraps", 5, kNames, kPlain, "axxb", false, false, -1},
        FindCase{"LastItemFindsNothing", 6, kNames, kPlain, "", false, false, -1},
        FindCase{"EmptyContentStopsAtTheFirstNonEmptyCode", 0, kCode, kPlain, "", false, false, 3},
        FindCase{"EmptyContentExactFindsNothing", 0, kNames, kPlain, "", false, true, -1},
        FindCase{"PlainFoldsCase", 0, kNames, kPlain, "LAST", false, false, 6},
        FindCase{"PlainWithCase", 0, kNames, kPlain, "LAST", true, false, -1},
        FindCase{"ExactNeedsTheLetterCaseEvenWithoutCaseSensitive", 0, kNames, kPlain, "last", false, true, -1},
        FindCase{"ExactWholeName", 0, kNames, kPlain, "Last", false, true, 6},
        FindCase{"ExactIsNotAPart", 0, kNames, kPlain, "Las", false, true, -1},
        FindCase{"CodeSkipsEmptyCode", 0, kCode, kPlain, "abc", false, false, 3},
        FindCase{"CodeChinese", 0, kCode, kPlain, "中文", true, false, 6},
        FindCase{"NamesAndCodeJoinWithNothingBetween", 4, kBoth, kPlain, "ab", true, false, 5},
        FindCase{"WildcardStar", 0, kNames, kWildcard, "a*b", false, false, 2},
        FindCase{"WildcardStarAnywhereLater", 2, kNames, kWildcard, "a*b", false, false, 4},
        FindCase{"WildcardStarExactNeedsTheWholeName", 2, kNames, kWildcard, "a*b", false, true, -1},
        FindCase{"WildcardStarExactWholeName", 0, kNames, kWildcard, "a*b", false, true, 2},
        FindCase{"WildcardQuestionMatchesNoCharacter", 2, kNames, kWildcard, "a?c", false, false, 3},
        FindCase{"WildcardQuestionMatchesOneCharacter", 3, kNames, kWildcard, "a?c", false, false, 4},
        FindCase{"WildcardDotIsLiteral", 0, kNames, kWildcard, "a.c", false, false, -1},
        FindCase{"WildcardParenthesisIsLiteral", 0, kNames, kWildcard, "a(", false, false, -1},
        FindCase{"WildcardSpecialsAreLiteral", 0, kCode, kWildcard, "t[a-z]+ ", false, false, -1},
        FindCase{"RegexFoldsCaseWhenAsked", 0, kNames, kRegex, "^last$", false, false, 6},
        FindCase{"RegexWithCase", 0, kNames, kRegex, "^last$", true, false, -1},
        FindCase{"RegexExactNeedsTheWholeText", 0, kCode, kRegex, "ABC", false, true, -1},
        FindCase{"RegexOverCode", 0, kCode, kRegex, "t[a-z]+ ", false, false, 5}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.label); });

struct RejectedRegexCase {
    const char* label;
    const char* content;
    const char* status;
};

class RejectedRegexTest : public FindTest,
                          public ::testing::WithParamInterface<RejectedRegexCase> {};

// A faulty expression is the user's to mend: it is not reported as a search that found nothing.
TEST_P(RejectedRegexTest, SaysWhatIsWrongAndWhereAndChangesNothingElse) {
    // Starts away from the root, so a selection left alone can be told from the return to item 0
    // that follows a search without a match.
    state().library.tree.setSelected(3);
    state().find.settings.mode = kRegex;
    state().find.settings.target = kBoth;
    state().find.settings.content = gbk(GetParam().content);
    // A copy from before the search, to show that a rejected expression leaves the text page as it
    // was.
    const std::string shownCode = state().textPage.codeText;
    m_desktop.messages.clear();
    commands::findNext(state().storeSession, state().status, state().find);
    EXPECT_TRUE(m_desktop.messages.empty());
    EXPECT_EQ(state().library.tree.selected(), 3);
    EXPECT_EQ(state().textPage.codeText, shownCode);
    EXPECT_EQ(utf8(m_desktop.status[2].text), GetParam().status);
    EXPECT_EQ(m_desktop.statusWidth[2],
              static_cast<int>(gbk(GetParam().status).size()) * 6 + 30);
}

// The status names the place of the fault as well as its kind: the end of the expression for the
// missing parenthesis, and character 3, counted from 1, for the "*" in "a|*b" that has nothing
// before it to repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedRegexTest,
    ::testing::Values(
        RejectedRegexCase{"UnbalancedParenthesis", "取(文本",
                          "正则表达式有误（末尾）：缺少与“(”配对的“)”。"},
        RejectedRegexCase{"NothingToRepeat", "a|*b",
                          "正则表达式有误（第 3 个字符处）：重复符号前没有可重复的内容。"}),
    [](const auto& info) { return std::string(info.param.label); });

// With the fault mended, the same search runs as any other.
TEST_F(FindTest, MendedExpressionSearchesAgain) {
    // The target is left at its default, the names. The patterns need no conversion, as ASCII text
    // has the same bytes in GBK and UTF-8.
    state().find.settings.mode = kRegex;
    state().find.settings.content = "^ac)$";
    commands::findNext(state().storeSession, state().status, state().find);
    // A fatal check, since the second search has to begin at the root to reach item 3.
    ASSERT_EQ(state().library.tree.selected(), 0);
    state().find.settings.content = "^ac$";
    commands::findNext(state().storeSession, state().status, state().find);
    EXPECT_EQ(state().library.tree.selected(), 3);
}

// F has no "a", so the first stop is item 2 and the next four calls take one item each. The sixth
// call starts at the last item, finds nothing, shows the single message and selects the root, from
// where a further call would begin again.
TEST_F(FindTest, RepeatedFindNextStepsFromMatchToMatchThenReturnsToTheRoot) {
    state().find.settings.content = "a";
    state().library.tree.setSelected(0);
    std::vector<int> visited;
    for (int step = 0; step < 6; ++step) {
        commands::findNext(state().storeSession, state().status, state().find);
        visited.push_back(state().library.tree.selected());
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(m_desktop.messages.size(), 1u);
}

TEST_F(FindTest, CodeIsReadFromTheStoreWhenTheTreeIsNotInRecordOrder) {
    // A paste appends a record; before the structure is saved the tree's order differs.
    const int recno = state().library.store.addNode({gbk("新"), 1, 1, gbk("needle"), false, {}});
    // The new item becomes the last child of F, item 6, and pushes Last to 7, although its record
    // was added after Last's. The search therefore has to fetch code by the record number an item
    // carries as its value, not by the item's position.
    state().library.tree.addItem(1, gbk("新"), 1, 1, recno);
    state().find.settings.target = kCode;
    state().find.settings.content = "needle";
    state().library.tree.setSelected(0);
    commands::findNext(state().storeSession, state().status, state().find);
    EXPECT_EQ(state().library.tree.selected(), 6);
    EXPECT_EQ(state().library.tree.value(6), recno);
}

TEST_F(FindTest, MultiLineRegexFindsTheLineEndsOfStoredCode) {
    const int recno = state().library.store.addNode(
        {gbk("参数"), 1, 2, gbk(".参数 p, 文本型\r\n.参数 q, 整数型\r\n"), false, {}});
    state().library.tree.addItem(1, gbk("参数"), 2, 2, recno);
    search::FindSettings& f = state().find.settings;
    f.target = kCode;
    f.mode = kRegex;
    // 文本型 stands just once in the code, at the end of the first line and followed by CR LF. The
    // match thus depends on "$" holding at a line end inside the text, in front of the CR.
    f.content = gbk("文本型$");
    f.multiLineMatch = true;
    commands::findNext(state().storeSession, state().status, state().find);
    // Compared by record number, so the check does not depend on the position the new item got.
    EXPECT_EQ(state().library.tree.value(state().library.tree.selected()), recno);
}

// A clock that moves on by `step` at every reading.
search::Clock steppingClock(std::chrono::milliseconds step) {
    // The time sits behind a shared pointer, so copies of the clock advance one common time
    // instead of each starting again. The first reading already returns one step.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    return [now, step] { return *now += step; };
}

struct BudgetCase {
    const char* label;
    int mode;
    std::chrono::milliseconds step;
    // Whether the search is expected to give up before it reaches Last.
    bool stopped;
};

class FindBudgetTest : public FindTest, public ::testing::WithParamInterface<BudgetCase> {};

// From item 1 the search for "Last" runs the pattern over the names of items 2 to 6, the last
// one matching. Each run reads the clock as it starts and ends (the names are too short for the
// engine to poll it in between), so a run takes one step and the 2 s of a search last for four
// runs of 500 ms but not for five of 300 ms, although no single run comes near the limit.
TEST_P(FindBudgetTest, OneBudgetForTheWholeWalk) {
    const BudgetCase& c = GetParam();
    state().library.tree.setSelected(1);
    state().find.settings.mode = c.mode;
    state().find.settings.content = "Last";
    m_desktop.messages.clear();
    // The other tests leave out the clock argument; passing one here makes the elapsed time depend
    // on the number of readings and not on the machine.
    commands::findNext(state().storeSession, state().status, state().find, steppingClock(c.step));
    EXPECT_TRUE(m_desktop.messages.empty());
    if (!c.stopped) {
        EXPECT_EQ(state().library.tree.selected(), 6);
        return;
    }
    // Giving up keeps the selection where it was, unlike a completed search without a match, which
    // goes to the root.
    EXPECT_EQ(state().library.tree.selected(), 1);
    const std::string status = "查找已停止：表达式过于复杂。";
    EXPECT_EQ(utf8(m_desktop.status[2].text), status);
    EXPECT_EQ(m_desktop.statusWidth[2], static_cast<int>(gbk(status).size()) * 6 + 30);
}

// Only time inside the runs counts: five runs of 300 ms spend 1.5 s, though nine steps, 2.7 s, lie
// between the first reading and the last. At 400 ms the fifth run ends exactly at 2 s. At 500 ms
// four runs have used up the 2 s, so the name Last is not tried. At 5000 ms the first run alone is
// too long.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindBudgetTest,
    ::testing::Values(BudgetCase{"AStillClockFinds", kRegex, std::chrono::milliseconds{0}, false},
                      BudgetCase{"RunsWithinTheBudgetFind", kRegex, std::chrono::milliseconds{300}, false},
                      // The fifth run ends the budget, and its match still counts.
                      BudgetCase{"TheRunThatEndsTheBudgetStillFinds", kWildcard, std::chrono::milliseconds{400}, false},
                      BudgetCase{"RunsBeyondTheBudgetTogetherStop", kRegex, std::chrono::milliseconds{500}, true},
                      BudgetCase{"OneSlowRunStops", kWildcard, std::chrono::milliseconds{5000}, true},
                      BudgetCase{"PlainTextHasNoBudget", kPlain, std::chrono::milliseconds{5000}, false}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.label); });

// The matcher lives in the find state and outlasts a search. The plain search goes on from item 3
// to Last without touching it, so the earlier expression is still there.
TEST_F(FindTest, PatternIsMadeOncePerSearchAndKept) {
    state().find.settings.mode = kRegex;
    state().find.settings.content = "^ac$";
    state().library.tree.setSelected(0);
    commands::findNext(state().storeSession, state().status, state().find);
    EXPECT_EQ(state().find.matcher.getPattern(), "^ac$");
    state().find.settings.mode = kPlain;
    state().find.settings.content = "Last";
    commands::findNext(state().storeSession, state().status, state().find);
    EXPECT_EQ(state().find.matcher.getPattern(), "^ac$");
}

// Empty content makes the command open the find window instead of searching. The desktop records
// one flag for each opening, true for modal: the command gives true, OpenFindWindow gives false,
// and the search for "xa" adds none.
TEST_F(FindTest, FindNextCommandSearchesOrOpensTheWindowModally) {
    state().find.settings.content.clear();
    commands::FindNextCommand(state().storeSession, state().status, state().find);
    EXPECT_EQ(m_desktop.findWindowOpens, std::vector<bool>{true});
    EXPECT_EQ(state().library.tree.selected(), 0);
    state().find.settings.content = "xa";
    commands::FindNextCommand(state().storeSession, state().status, state().find);
    EXPECT_EQ(state().library.tree.selected(), 5);
    EXPECT_EQ(m_desktop.findWindowOpens.size(), 1u);
    commands::OpenFindWindow(state().ports.window);
    EXPECT_EQ(m_desktop.findWindowOpens, (std::vector<bool>{true, false}));
}

class FindSettingsFileTest : public ::testing::Test {
protected:
    // Section, key and value are all converted to GBK, so a test can plant text that saving would
    // not produce.
    void write(const char* utf8Key, const char* utf8Value) {
        m_state.library.settings.write(gbk("查找"), gbk(utf8Key), gbk(utf8Value));
    }
    std::string read(const char* utf8Key) {
        return utf8(m_state.library.settings.read(gbk("查找"), gbk(utf8Key), "<none>"));
    }

    testing::TempDir m_dir;
    testing::FakeDesktop m_desktop;
    // Declared last because its initializer uses the folder and the desktop, which must be
    // constructed first.
    state::AppState m_state{m_dir.path().string(), m_desktop.ports()};
};

TEST_F(FindSettingsFileTest, NoFileGivesZeroEmptyAndFalse) {
    // Values other than the defaults, so the test fails if loading leaves a setting alone when its
    // key is missing.
    m_state.find.settings.target = 2;
    m_state.find.settings.exactMatch = true;
    commands::loadFindSettings(m_state.find, m_state.library.settings);
    const search::FindSettings& f = m_state.find.settings;
    EXPECT_EQ(f.target, 0);
    EXPECT_EQ(f.mode, 0);
    EXPECT_EQ(f.content, "");
    EXPECT_FALSE(f.caseSensitive || f.exactMatch || f.multiLineMatch || f.globalMatch);
}

// Valid choices are 0 to 2. A fraction is cut, not rounded, so "1.9" gives 1, and text that is no
// number gives 0.
TEST_F(FindSettingsFileTest, ChoicesOutsideTheRangeReadAsZero) {
    struct Case { const char* text; int value; };
    for (const Case c : {Case{"5", 0}, Case{"-1", 0}, Case{"2", 2}, Case{"1.9", 1}, Case{"abc", 0}}) {
        write("查找对象", c.text);
        write("查找模式", c.text);
        commands::loadFindSettings(m_state.find, m_state.library.settings);
        EXPECT_EQ(m_state.find.settings.target, c.value) << c.text;
        EXPECT_EQ(m_state.find.settings.mode, c.value) << c.text;
    }
}

// The stored word for true is 真; "1" does not count as true.
TEST_F(FindSettingsFileTest, AFlagIsTrueOnlyForTrueText) {
    write("区分大小写", "真");
    write("精确匹配", "1");
    write("匹配多行", "真 ");
    write("全局匹配", "假");
    commands::loadFindSettings(m_state.find, m_state.library.settings);
    EXPECT_TRUE(m_state.find.settings.caseSensitive);
    EXPECT_FALSE(m_state.find.settings.exactMatch);
    EXPECT_TRUE(m_state.find.settings.multiLineMatch);  // surrounding blanks are not kept
    EXPECT_FALSE(m_state.find.settings.globalMatch);
}

TEST_F(FindSettingsFileTest, SavedSettingsLoadBack) {
    // Case and multi-line matching are on, exact and global matching off, so an on flag swapped
    // with an off one would show in the keys read below.
    m_state.find.settings = {2, 1, gbk("取*和"), true, false, true, false};
    commands::saveFindSettings(m_state.find, m_state.library.settings);
    EXPECT_EQ(read("查找对象"), "2");
    EXPECT_EQ(read("查找模式"), "1");
    EXPECT_EQ(read("查找内容"), "取*和");
    EXPECT_EQ(read("区分大小写"), "真");
    EXPECT_EQ(read("精确匹配"), "假");
    EXPECT_EQ(read("匹配多行"), "真");
    EXPECT_EQ(read("全局匹配"), "假");
    // Cleared so that the values checked afterwards have to come from loading.
    m_state.find.settings = {};
    commands::loadFindSettings(m_state.find, m_state.library.settings);
    EXPECT_EQ(m_state.find.settings.target, 2);
    EXPECT_EQ(m_state.find.settings.mode, 1);
    EXPECT_EQ(utf8(m_state.find.settings.content), "取*和");
    EXPECT_TRUE(m_state.find.settings.caseSensitive);
    EXPECT_TRUE(m_state.find.settings.multiLineMatch);
}

TEST_F(FindSettingsFileTest, ContentWithALineBreakCannotAddKeys) {
    m_state.find.settings.content = "ab\r\n[布局]\r\n位置=3";
    commands::saveFindSettings(m_state.find, m_state.library.settings);
    // The value is cut at its first line break. Written whole, the rest would stand on lines of
    // its own in the settings file and could be read as a section and a key.
    EXPECT_EQ(read("查找内容"), "ab");
    EXPECT_EQ(utf8(m_state.library.settings.read(gbk("布局"), gbk("位置"), "<none>")), "<none>");
}

TEST(FindSettingsAtStart, ShellLoadsThemAfterTheSelection) {
    testing::TempDir dir;
    testing::FakeDesktop desktop;
    {
        // The inner scope ends this state before the shell starts on the same folder, so the
        // settings have to reach the shell through what was saved there.
        state::AppState seed(dir.path().string(), desktop.ports());
        seed.find.settings = {1, 2, "x+", false, true, false, true};
        commands::saveFindSettings(seed.find, seed.library.settings);
    }
    app::Shell shell(dir.path().string(), desktop.ports());
    shell.OnMainWindowCreated();
    const search::FindSettings& f = shell.state().find.settings;
    EXPECT_EQ(f.target, 1);
    EXPECT_EQ(f.mode, 2);
    EXPECT_EQ(f.content, "x+");
    EXPECT_TRUE(f.exactMatch);
    EXPECT_TRUE(f.globalMatch);
}

}  // namespace
}  // namespace tavrine
