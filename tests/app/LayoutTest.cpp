/*
 * Checks that the window's layout survives an exit and a new start, and that the controls fit the
 * client area. The tests with a shell write a GBK settings file, build the shell, run
 * OnMainWindowCreated, call ApplyLayout where the window's size event would, and read the settings
 * back after OnMainWindowDestroying. The others call the layout functions directly on a
 * LayoutState and a FakeDesktop, which records what was shown, checked and placed.
 */
#include "app/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/Shell.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::gbk;

constexpr platform::Rect kDesign = app::LayoutState::kDesignRect;
// The same rectangle twice, as a value and as the settings lines that produce it. Change both
// together, and with them the "10|20|800|600" in the cases.
constexpr platform::Rect kSaved{10, 20, 800, 600};
const char* const kSavedRect = "左边=10\r\n顶边=20\r\n宽度=800\r\n高度=600\r\n";

// The layout keys after the exit, in the order SaveLayout writes them, '|' between.
std::string savedLayout(const platform::SettingsFile& settings) {
    std::string out;
    for (const char* key : {"工具栏", "状态栏", "保持前端", "分隔条左边", "位置", "左边", "顶边", "宽度", "高度"}) {
        if (!out.empty()) out += '|';
        // The default "-" makes a key that was not written visible, and tells it from one written
        // with an empty value.
        out += settings.read(gbk("布局"), gbk(key), "-");
    }
    return out;
}

// A start and an exit with the [布局] lines of a settings file that also selects tab page 1 and
// tree item 1; or with no settings file at all.
TEST(Layout, IsRestoredAtStartAndSavedAtExit) {
    // The fields from toolbar to rect are what the start must produce, closing is the window state
    // put in place before the exit, and saved holds the keys expected afterwards, in the order of
    // savedLayout.
    struct Case {
        const char* what;
        std::string layout;  // UTF-8 lines of [布局]; empty: no settings file
        bool ctrl;
        bool toolbar, statusBar, onTop;
        int splitter;
        state::WindowState state;
        platform::Rect rect;
        state::WindowState closing;
        const char* saved;
    };
    // Sets the switches, splitter, state and rectangle to something other than their defaults, so
    // the Ctrl case fails if one of them is read after all.
    const std::string everything = std::string("工具栏=假\r\n状态栏=假\r\n保持前端=真\r\n分隔条左边=300\r\n位置=3\r\n") + kSavedRect;
    const state::WindowState N = state::WindowState::Normal, Max = state::WindowState::Maximized,
                             Min = state::WindowState::Minimized;
    // In the saved text the fifth field is the window state: 0 normal, 2 minimized, 3 maximized. A
    // stored 2 starts as a normal window and is written back as 0. With a stored 3 the desktop
    // keeps the design rectangle, yet 10|20|800|600 is still in the file at the end, because an
    // exit while maximized leaves those keys untouched. Only "假" hides a bar and only "真" keeps
    // the window on top; other text such as "0" or "1" leaves the default.
    const Case cases[] = {
        {"no settings file", "", false, true, true, false, 192, N, kDesign, N, "真|真|假|192|0|50|50|552|387"},
        {"Ctrl held: the layout keys are ignored, and written at exit", everything, true,
         true, true, false, 192, N, kDesign, N, "真|真|假|192|0|50|50|552|387"},
        {"toolbar \"0\" is not \"假\"", "工具栏=0\r\n", false, true, true, false, 192, N, kDesign, N,
         "真|真|假|192|0|50|50|552|387"},
        {"toolbar and status bar hidden", "工具栏=假\r\n状态栏=假\r\n", false, false, false, false, 192, N, kDesign, N,
         "假|假|假|192|0|50|50|552|387"},
        {"splitter 0", "分隔条左边=0\r\n", false, true, true, false, 0, N, kDesign, N, "真|真|假|0|0|50|50|552|387"},
        {"splitter -1 is ignored", "分隔条左边=-1\r\n", false, true, true, false, 192, N, kDesign, N,
         "真|真|假|192|0|50|50|552|387"},
        {"splitter abc reads as 0", "分隔条左边=abc\r\n", false, true, true, false, 0, N, kDesign, N,
         "真|真|假|0|0|50|50|552|387"},
        {"splitter 250.7", "分隔条左边=250.7\r\n", false, true, true, false, 250, N, kDesign, N,
         "真|真|假|250|0|50|50|552|387"},
        {"state 3: maximized, the rectangle not read", std::string("位置=3\r\n") + kSavedRect, false,
         true, true, false, 192, Max, kDesign, Max, "真|真|假|192|3|10|20|800|600"},
        {"state 2: the saved rectangle, normal", std::string("位置=2\r\n") + kSavedRect, false,
         true, true, false, 192, N, kSaved, N, "真|真|假|192|0|10|20|800|600"},
        {"closed maximized: the rectangle keys stay", std::string("位置=0\r\n") + kSavedRect, false,
         true, true, false, 192, N, kSaved, Max, "真|真|假|192|3|10|20|800|600"},
        {"closed minimized: the rectangle keys stay", kSavedRect, false,
         true, true, false, 192, N, kSaved, Min, "真|真|假|192|2|10|20|800|600"},
        {"kept on top", "保持前端=真\r\n", false, true, true, true, 192, N, kDesign, N, "真|真|真|192|0|50|50|552|387"},
        {"keep on top only for \"真\"", "保持前端=1\r\n", false, true, true, false, 192, N, kDesign, N,
         "真|真|假|192|0|50|50|552|387"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        // Gives the tree something to select; the settings file asks for item 1.
        ASSERT_TRUE(testing::TreeNotation::writeStore(dir.file("Tavrine.edb"), "@+(A)"));
        const bool hasFile = !c.layout.empty();
        if (hasFile) {
            // The layout section comes last so that the lines of the case, appended to the text,
            // fall into it.
            testing::writeFile(dir.file("Tavrine.ini"),
                               gbk("[选择夹]\r\n现行选中项=1\r\n[树型框]\r\n现行选中项=1\r\n[布局]\r\n" + c.layout));
        }
        FakeDesktop desktop;
        // Set before the shell is built and started, since the start decides by it whether the
        // layout keys count.
        desktop.ctrlHeld = c.ctrl;
        app::Shell shell(dir.path().string(), desktop.ports());
        state::AppState& s = shell.state();
        shell.OnMainWindowCreated();
        app::ApplyLayout(shell.layout(), desktop);  // the window's size event
        // Ctrl skips the layout keys alone. The tab page and the tree item are restored in that
        // case too, so hasFile is the whole condition.
        EXPECT_EQ(desktop.currentTab, hasFile ? 1 : 0);
        EXPECT_EQ(s.library.tree.selected(), hasFile ? 1 : 0);
        EXPECT_EQ(desktop.toolbarVisible, c.toolbar);
        // The entries of menuChecked are the toolbar at 0, the status bar at 1 and keep on top at
        // 2.
        EXPECT_EQ(desktop.menuChecked[0], c.toolbar);
        EXPECT_EQ(desktop.statusBarVisible, c.statusBar);
        EXPECT_EQ(desktop.menuChecked[1], c.statusBar);
        EXPECT_EQ(desktop.menuChecked[2], c.onTop);
        EXPECT_EQ(desktop.onTop, c.onTop);
        EXPECT_EQ(desktop.keepOnTopPressed, c.onTop);
        EXPECT_EQ(shell.layout().splitterLeft, c.splitter);
        // The splitters in the cases are small enough for the client width, so the tree gets
        // exactly that width and nothing is cut.
        EXPECT_EQ(desktop.layout.tree.width, c.splitter);
        EXPECT_EQ(desktop.state, c.state);
        EXPECT_EQ(desktop.rect, c.rect);
        // A normal start places the window once even when no rectangle is stored, then with the
        // design rectangle. Ctrl and a maximized start place nothing.
        const bool rectRead = !c.ctrl && c.state != state::WindowState::Maximized;
        EXPECT_EQ(std::count(desktop.calls.begin(), desktop.calls.end(), "setWindowRect"), rectRead ? 1 : 0);

        desktop.state = c.closing;
        // If the exit took the rectangle of a maximized or minimized window, 1|2|3|4 would turn up
        // in the saved keys in place of the normal one.
        if (c.closing != state::WindowState::Normal)
            desktop.rect = {1, 2, 3, 4};  // not a normal rectangle
        shell.OnMainWindowDestroying();
        EXPECT_EQ(savedLayout(s.library.settings), gbk(c.saved));
    }
}

TEST(Layout, ApplyLayoutPlacesTheControlsFromTheClientSize) {
    struct Case {
        bool toolbar, statusBar;
        int splitter;
        // The rectangles are the splitter, the tree, the tabs and the page, each as left, top,
        // width, height. In the first case the height is 300 - 28 - 22 = 250, the tabs start at
        // 192 + 2 = 194 and are 540 - 194 = 346 wide, and the page is 20 lower than the tabs. The
        // page's position is relative to the tabs, hence 0, 0.
        state::ControlLayout expected;
    };
    // Client 540 × 300, toolbar 28 high, status bar 22.
    const Case cases[] = {
        {true, true, 192, {{192, 28, 2, 250}, {0, 28, 192, 250}, {194, 28, 346, 250}, {0, 0, 346, 230}}},
        {false, true, 192, {{192, 0, 2, 278}, {0, 0, 192, 278}, {194, 0, 346, 278}, {0, 0, 346, 258}}},
        {true, false, 192, {{192, 28, 2, 272}, {0, 28, 192, 272}, {194, 28, 346, 272}, {0, 0, 346, 252}}},
        {false, false, 0, {{0, 0, 2, 300}, {0, 0, 0, 300}, {2, 0, 538, 300}, {0, 0, 538, 280}}},
        // The bar stays inside the client area, and the pages keep 240 pixels beside it.
        {true, true, 298, {{298, 28, 2, 250}, {0, 28, 298, 250}, {300, 28, 240, 250}, {0, 0, 240, 230}}},
        {true, true, 299, {{298, 28, 2, 250}, {0, 28, 298, 250}, {300, 28, 240, 250}, {0, 0, 240, 230}}},
        {true, true, 538, {{298, 28, 2, 250}, {0, 28, 298, 250}, {300, 28, 240, 250}, {0, 0, 240, 230}}},
        {true, true, INT_MAX, {{298, 28, 2, 250}, {0, 28, 298, 250}, {300, 28, 240, 250}, {0, 0, 240, 230}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.splitter);
        FakeDesktop desktop;
        desktop.width = 540;
        desktop.height = 300;
        app::LayoutState state;
        state.toolbarChecked = c.toolbar;
        state.statusBarChecked = c.statusBar;
        // The limit for this client is 540 - 2 - 240 = 298: 298 itself stays, and 299 is the first
        // value cut. INT_MAX has to be cut before the bar's 2 pixels are added, as the sum would
        // overflow.
        state.splitterLeft = c.splitter;
        app::ApplyLayout(state, desktop);
        EXPECT_EQ(desktop.layout.splitter, c.expected.splitter);
        EXPECT_EQ(desktop.layout.tree, c.expected.tree);
        EXPECT_EQ(desktop.layout.tabs, c.expected.tabs);
        EXPECT_EQ(desktop.layout.page, c.expected.page);
    }
}

TEST(Layout, TogglesFlipTheCheckMarkAndFollowIt) {
    FakeDesktop desktop;
    app::LayoutState state;
    // A fresh LayoutState has both bars on and keep on top off, so the first toggle of a bar hides
    // it.
    app::ToggleToolbar(state, desktop);
    EXPECT_FALSE(state.toolbarChecked || desktop.toolbarVisible || desktop.menuChecked[0]);
    // Nobody calls ApplyLayout here: the toggle itself has to place the controls again, or the
    // tree would stay below the hidden toolbar.
    EXPECT_EQ(desktop.layout.tree.top, 0);
    app::ToggleStatusBar(state, desktop);
    EXPECT_FALSE(state.statusBarChecked || desktop.statusBarVisible || desktop.menuChecked[1]);
    // Holds because the toolbar was hidden above; with both bars gone the tree has the full client
    // height.
    EXPECT_EQ(desktop.layout.tree.height, desktop.height);
    app::ToggleKeepOnTop(state, desktop);
    EXPECT_TRUE(state.keepOnTopChecked && desktop.onTop && desktop.menuChecked[2] && desktop.keepOnTopPressed);
    EXPECT_EQ(desktop.pressedButton, 25);
    app::ToggleKeepOnTop(state, desktop);
    EXPECT_FALSE(state.keepOnTopChecked || desktop.onTop || desktop.keepOnTopPressed);
}

// A splitter dropped or stored beyond the window would hide the pages, and the tree would cover
// the tab control for good: the pages keep a usable width and the bar is saved where it is.
TEST(Layout, ThePagesKeepAUsableWidthBesideTheSplitter) {
    // The limit is 552 - 2 - 240 = 310, so 310 stays and 311 is cut. Positions left of the window
    // become 0, and the two extreme values show that the arithmetic does not overflow.
    struct Drop {
        int position, treeWidth;
    };
    for (const Drop& drop : {Drop{-40, 0}, Drop{0, 0}, Drop{250, 250}, Drop{310, 310}, Drop{311, 310},
                             Drop{550, 310}, Drop{INT_MAX, 310}, Drop{INT_MIN, 0}}) {
        SCOPED_TRACE(drop.position);
        FakeDesktop desktop;  // 552 wide
        app::LayoutState state;
        app::OnSplitterDragged(state, desktop, drop.position);
        EXPECT_EQ(desktop.layout.tree.width, drop.treeWidth);
        EXPECT_EQ(desktop.layout.splitter.left, drop.treeWidth);
        // A drag puts the cut position into the state, so an edge dropped at 550 is remembered as
        // 310 and does not come back when the window grows.
        EXPECT_EQ(state.splitterLeft, drop.treeWidth);
    }

    // A window narrower than the pages' share gives them all it has.
    for (const int clientWidth : {0, 1, 2, 150, 242, 243}) {
        SCOPED_TRACE(clientWidth);
        FakeDesktop desktop;
        desktop.width = clientWidth;
        app::LayoutState state;
        state.splitterLeft = INT_MAX;
        app::ApplyLayout(state, desktop);
        // 242 is the pages' 240 and the bar's 2. A client 243 wide leaves the tree 1 pixel; at 242
        // and below the tree has none and the tabs get the rest, such as 148 of 150.
        const int treeWidth = std::max(0, clientWidth - 242);
        EXPECT_EQ(desktop.layout.tree.width, treeWidth);
        EXPECT_EQ(desktop.layout.tabs.left, treeWidth + 2);
        EXPECT_EQ(desktop.layout.tabs.width, clientWidth - treeWidth - 2);
    }
}

// The stored edge at start, in an 800 × 500 window that is then made wider and narrower before
// the exit writes the edge in use.
TEST(Layout, AStoredSplitterBeyondTheWindowLeavesThePagesTheirWidth) {
    // The limits are 800 - 242 = 558, 1000 - 242 = 758 and 700 - 242 = 458. A stored 650 is
    // therefore shown as 558, then 650, then 458, while 300 fits in the three widths and stays.
    // The first row is one more than INT_MAX and must act like a very large edge, not wrap to a
    // negative one.
    struct Case {
        const char* stored;
        int atStart, at1000, at700;
    };
    const Case cases[] = {
        {"2147483648", 558, 758, 458},
        {"2147483647", 558, 758, 458},
        {"99999999", 558, 758, 458},
        {"99999", 558, 758, 458},
        {"650", 558, 650, 458},
        {"500", 500, 500, 458},
        {"300", 300, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        testing::TempDir dir;
        testing::writeFile(dir.file("Tavrine.ini"), gbk(std::string("[布局]\r\n分隔条左边=") + c.stored +
                                                        "\r\n宽度=800\r\n高度=500\r\n"));
        FakeDesktop desktop;
        app::Shell shell(dir.path().string(), desktop.ports());
        state::AppState& s = shell.state();
        shell.OnMainWindowCreated();
        // The size read from the file becomes the client size, on which ApplyLayout works.
        desktop.width = desktop.rect.width;  // the window's size event
        desktop.height = desktop.rect.height;
        app::ApplyLayout(shell.layout(), desktop);
        EXPECT_EQ(desktop.layout.tree.width, c.atStart);
        EXPECT_EQ(desktop.layout.tabs.left, c.atStart + 2);
        EXPECT_EQ(desktop.layout.tabs.width, 800 - c.atStart - 2);
        // A window that is still to grow, maximized say, gets the stored width as far as it fits.
        desktop.width = 1000;
        // ApplyLayout cuts what is shown, not the stored edge. If it wrote the cut value back, a
        // stored 650 would stay at 558 here.
        app::ApplyLayout(shell.layout(), desktop);
        EXPECT_EQ(desktop.layout.tree.width, c.at1000);
        desktop.width = 700;
        app::ApplyLayout(shell.layout(), desktop);
        EXPECT_EQ(desktop.layout.tree.width, c.at700);
        shell.OnMainWindowDestroying();
        // The exit writes the edge as last shown, in the 700 wide window: a stored 99999 is
        // replaced by 458.
        EXPECT_EQ(s.library.settings.read(gbk("布局"), gbk("分隔条左边")), std::to_string(c.at700));
    }
}

}  // namespace
}  // namespace tavrine
