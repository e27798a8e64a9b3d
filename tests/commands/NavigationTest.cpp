/*
 * Checks where the navigation commands put the selection in a small tree, with -1 standing for no
 * selection. The commands receive only the tree, yet the last two tests see the text page change
 * with it, so the change of selection itself drives what is shown. Steps through the pre-order
 * wrap around at both ends, while sibling steps stay put where there is no sibling.
 */
#include "commands/Navigation.h"

#include <gtest/gtest.h>

#include "commands/MoveFixture.h"

namespace tavrine {
namespace {

struct NavigationCase {
    const char* name;
    const char* tree;
    int selected;
    void (*command)(tree::NodeTree&);
    int selectedAfter;
};

void PrintTo(const NavigationCase& c, std::ostream* os) {
    *os << c.name;
}

// Indices in "A(B(F:B1,F:B2),F:E)": A 1, B 2, B1 3, B2 4, E 5.
constexpr const char* kTree = "A(B(F:B1,F:B2),F:E)";

// Next and Previous walk the pre-order, so from B (2) Next gives its child B1 (3), while the next
// sibling is E (5). Without a selection they enter at the root or at the last item. First and last
// siblings keep the selection; going up from the root clears it.
const NavigationCase kNavigationCases[] = {
    {"ParentOfGrandchild", kTree, 3, commands::GoToParent, 2},
    {"ParentOfRootClearsSelection", kTree, 0, commands::GoToParent, -1},
    {"ParentOfRootsChild", kTree, 1, commands::GoToParent, 0},
    {"PreviousSibling", kTree, 5, commands::GoToPreviousSibling, 2},
    {"PreviousSiblingOfFirstChildStays", kTree, 3, commands::GoToPreviousSibling, 3},
    {"PreviousSiblingOfRootStays", kTree, 0, commands::GoToPreviousSibling, 0},
    {"NextSiblingSkipsTheBranch", kTree, 2, commands::GoToNextSibling, 5},
    {"NextSiblingOfLastChildStays", kTree, 4, commands::GoToNextSibling, 4},
    {"NextSiblingWithoutSelection", kTree, -1, commands::GoToNextSibling, -1},
    {"FirstIsTheRoot", kTree, 4, commands::GoToFirst, 0},
    {"LastIsTheLastInPreOrder", kTree, 0, commands::GoToLast, 5},
    {"LastIsTheDeepestLastItem", "A(B(F:B1,F:B2))", 1, commands::GoToLast, 4},
    {"PreviousStepsBack", kTree, 3, commands::GoToPrevious, 2},
    {"PreviousOfRootWrapsToLast", kTree, 0, commands::GoToPrevious, 5},
    {"PreviousWithoutSelectionSelectsLast", kTree, -1, commands::GoToPrevious, 5},
    {"NextSteps", kTree, 2, commands::GoToNext, 3},
    {"NextOfLastWrapsToRoot", kTree, 5, commands::GoToNext, 0},
    {"NextWithoutSelectionSelectsRoot", kTree, -1, commands::GoToNext, 0},
};

class NavigationTable : public ::testing::TestWithParam<NavigationCase> {
  protected:
    testing::MoveFixture f;
};

TEST_P(NavigationTable, SelectsExpectedItem) {
    const NavigationCase& c = GetParam();
    f.start(c.tree, c.selected);
    c.command(f.tree());
    EXPECT_EQ(f.tree().selected(), c.selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(Navigation, NavigationTable, ::testing::ValuesIn(kNavigationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Asserting the collapsed state first makes sure that the step really enters a closed folder.
TEST(GoToNext, EntersCollapsedFolderAndShowsItsFirstChild) {
    testing::MoveFixture f;
    f.start(kTree, 2);
    ASSERT_FALSE(f.tree().isExpanded(2));
    commands::GoToNext(f.tree());
    EXPECT_EQ(f.tree().selected(), 3);
    EXPECT_EQ(f.desktop.codeText, testing::TreeNotation::codeOf("B1"));
}

// With nothing selected the page is empty and ShownRecord is 0. Next then comes back to the root
// and its about text.
TEST(GoToParent, OnRootShowsNothingAndWritesNothingBack) {
    testing::MoveFixture f;
    f.start(kTree, 0);
    commands::GoToParent(f.tree());
    EXPECT_EQ(f.state().textPage.ShownRecord, 0);
    EXPECT_EQ(f.desktop.codeText, "");
    commands::GoToNext(f.tree());
    EXPECT_EQ(f.tree().selected(), 0);
    EXPECT_EQ(f.desktop.codeText, state::AboutText());
}

}  // namespace
}  // namespace tavrine
