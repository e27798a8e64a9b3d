/*
 * Checks both directions between the find window's controls and a FindSettings: clicks store
 * integer codes for target and mode, and findControlsFor turns stored codes back into checked
 * boxes and buttons. Those tests need only a settings object; the link test builds an AppState
 * over a fake desktop that records messages.
 */
#include "commands/FindWindowEvents.h"

#include <gtest/gtest.h>

#include "support/FakeDesktop.h"
#include "support/TempDir.h"

namespace tavrine {
namespace {

using testing::utf8;

TEST(FindWindowEvents, TargetFromTheTwoBoxes) {
    struct Case { bool names, code; int target; };
    for (const Case c : {Case{true, true, 2}, Case{true, false, 0}, Case{false, true, 1}, Case{false, false, 2}}) {
        search::FindSettings f;
        // Starts outside the codes 0 to 2, so a click that leaves the target unwritten fails in
        // every row.
        f.target = 7;
        commands::OnFindTargetClicked(f, c.names, c.code);
        EXPECT_EQ(f.target, c.target);
    }
}

TEST(FindWindowEvents, BothBoxesClearedShowBothCheckedAgain) {
    search::FindSettings f;
    commands::OnFindTargetClicked(f, false, false);
    const commands::FindControls c = commands::findControlsFor(f);
    EXPECT_TRUE(c.namesChecked);
    EXPECT_TRUE(c.codeChecked);
}

TEST(FindWindowEvents, ControlsForTheSettings) {
    struct Case { int target, mode; bool names, code; int checkedMode; };
    // The last row holds codes out of range: target 5 checks neither box, while mode 9 falls back
    // to button 0.
    for (const Case c : {Case{0, 0, true, false, 0}, Case{1, 1, false, true, 1}, Case{2, 2, true, true, 2},
                         Case{5, 9, false, false, 0}}) {
        // The flags alternate, so a control filled from a neighbouring flag is noticed.
        search::FindSettings f{c.target, c.mode, "x", true, false, true, false};
        const commands::FindControls controls = commands::findControlsFor(f);
        EXPECT_EQ(controls.namesChecked, c.names);
        EXPECT_EQ(controls.codeChecked, c.code);
        EXPECT_EQ(controls.checkedMode, c.checkedMode);
        EXPECT_EQ(controls.content, "x");
        EXPECT_TRUE(controls.caseSensitive);
        EXPECT_TRUE(controls.multiLineMatch);
        EXPECT_FALSE(controls.exactMatch || controls.globalMatch);
    }
}

TEST(FindWindowEvents, ModeFromTheButtons) {
    search::FindSettings f;
    commands::OnFindModeClicked(f, false, true);
    EXPECT_EQ(f.mode, 1);
    // Neither flag set means the third button, stored as 2.
    commands::OnFindModeClicked(f, false, false);
    EXPECT_EQ(f.mode, 2);
    commands::OnFindModeClicked(f, true, false);
    EXPECT_EQ(f.mode, 0);
}

TEST(FindWindowEvents, HyperlinkTellsWhereTheSearchStarts) {
    // Locals are destroyed in reverse order, so the state goes before the desktop and directory it
    // was built from.
    testing::TempDir dir;
    testing::FakeDesktop desktop;
    state::AppState state(dir.path().string(), desktop.ports());
    commands::OnFindPlaceLinkPressed(state.storeSession);
    // Must stop the test here on a wrong count, since messages[0] is read next.
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(utf8(desktop.messages[0].text),
              "这里的查找位置是以当前选定的项目位置为基点的，程序会从此位置向下查找。\r\n"
              "如果想要查找全部，请将顶级父节点选中。");
    EXPECT_EQ(desktop.messages[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(desktop.messages[0].icon, platform::MessageIcon::Information);
}

}  // namespace
}  // namespace tavrine
