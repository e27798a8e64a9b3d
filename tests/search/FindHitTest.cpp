#include <gtest/gtest.h>

#include <memory>

#include "app/Shell.h"
#include "commands/FindCommands.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

// When find-next stops at a node because of its code, the text page selects the first match; the
// positions are bytes of the GBK code, which the Chinese text before a match tells apart from the
// engine's UTF-8 ones.
namespace tavrine {
namespace {

using testing::gbk;

constexpr int kNames = 0, kCode = 1, kBoth = 2;
constexpr int kPlain = 0, kWildcard = 1, kRegex = 2;

struct HitCase {
    const char* label;
    int selected;
    int target, mode;
    const char* content;
    bool caseSensitive, exactMatch, multiLine;
    int found;
    // The code before the selected match and the match (UTF-8); null: nothing is selected.
    const char* before;
    const char* match;
};

// The tree searched:
//   1 代码甲      code "第一行\r\n第二行 target 尾"
//   2 targetName  code "nothing here"
//   3 名          code "前面 TARGET 和 target"
//   4 xa          code "b tail"
class FindHitTest : public ::testing::TestWithParam<HitCase> {
  protected:
    void SetUp() override {
        m_shell = std::make_unique<app::Shell>(m_dir.path().string(), m_desktop.ports());
        m_shell->OnMainWindowCreated();
        ASSERT_TRUE(testing::TreeNotation::fillStore(
            state().library.store, state().library.tree,
            "代码甲=第一行\r\n第二行 target 尾,targetName=nothing here,"
            "名=前面 TARGET 和 target,xa=b tail"));
    }
    state::AppState& state() { return m_shell->state(); }

    testing::TempDir m_dir;
    testing::FakeDesktop m_desktop;
    std::unique_ptr<app::Shell> m_shell;
};

TEST_P(FindHitTest, TheTextPageSelectsTheFirstMatchInTheCode) {
    const HitCase& c = GetParam();
    state().library.tree.setSelected(c.selected);
    search::FindSettings& f = state().find.settings;
    f.target = c.target;
    f.mode = c.mode;
    f.content = gbk(c.content);
    f.caseSensitive = c.caseSensitive;
    f.exactMatch = c.exactMatch;
    f.multiLineMatch = c.multiLine;
    m_desktop.codeSelections.clear();
    commands::findNext(state().storeSession, state().status, state().find);
    ASSERT_EQ(state().library.tree.selected(), c.found);
    if (c.match == nullptr) {
        EXPECT_TRUE(m_desktop.codeSelections.empty());
        return;
    }
    const std::size_t start = gbk(c.before).size(), length = gbk(c.match).size();
    ASSERT_EQ(m_desktop.codeSelections,
              (std::vector<testing::FakeDesktop::CodeRange>{{start, length}}));
    EXPECT_EQ(state().textPage.codeText.substr(start, length), gbk(c.match));
}

const char* const kLineOne = "第一行\r\n";
const char* const kBeforeTarget = "第一行\r\n第二行 ";

INSTANTIATE_TEST_SUITE_P(
    Cases, FindHitTest,
    ::testing::Values(HitCase{"PlainInCode", 0, kCode, kPlain, "target", true, false, false, 1,
                              kBeforeTarget, "target"},
                      HitCase{"RegexInCode", 0, kCode, kRegex, "t[a-z]+t", true, false, false, 1,
                              kBeforeTarget, "target"},
                      HitCase{"WildcardInCode", 0, kCode, kWildcard, "tar*t", true, false, false, 1,
                              kBeforeTarget, "target"},
                      HitCase{"MultiLineRegexAtTheSecondLine", 0, kCode, kRegex, "^第二行", true,
                              false, true, 1, kLineOne, "第二行"},
                      HitCase{"FoldedCaseFindsTheFirstSpelling", 2, kCode, kPlain, "target", false,
                              false, false, 3, "前面 ", "TARGET"},
                      HitCase{"ExactPlainIsTheWholeCode", 0, kCode, kPlain, "nothing here", false,
                              true, false, 2, "", "nothing here"},
                      HitCase{"ExactRegexIsTheWholeCode", 0, kCode, kRegex, "n.*e", false, true,
                              false, 2, "", "nothing here"},
                      HitCase{"AnEmptyMatchPlacesTheCursor", 0, kCode, kRegex, "x*", false, false,
                              false, 1, "", ""},
                      HitCase{"InTheCodeAfterTheName", 2, kBoth, kPlain, "target", false, false,
                              false, 3, "前面 ", "TARGET"},
                      HitCase{"InTheNameSelectsNothing", 1, kBoth, kPlain, "target", false, false,
                              false, 2, nullptr, nullptr},
                      HitCase{"AcrossNameAndCodeSelectsNothing", 3, kBoth, kPlain, "ab", true,
                              false, false, 4, nullptr, nullptr},
                      HitCase{"RegexInTheNameSelectsNothing", 1, kBoth, kRegex, "target", false,
                              false, false, 2, nullptr, nullptr},
                      HitCase{"NamesOnlySelectNothing", 0, kNames, kPlain, "xa", false, false,
                              false, 4, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.label); });

// The root has no code of its own: the text page shows the about text, which was not searched.
TEST_F(FindHitTest, AHitOnTheRootsNameSelectsNothing) {
    state().library.tree.setSelected(-1);
    state().find.settings.target = kBoth;
    state().find.settings.content = gbk("易语言");
    commands::findNext(state().storeSession, state().status, state().find);
    ASSERT_EQ(state().library.tree.selected(), 0);
    EXPECT_TRUE(m_desktop.codeSelections.empty());
}

}  // namespace
}  // namespace tavrine
