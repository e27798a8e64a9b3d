/*
 * Keeps the main window's layout in a LayoutState and carries it between the settings file, the
 * menu marks and the placed controls. RestoreLayout fills the state at start, the toggles and the
 * splitter drag change it, and SaveLayout writes it back. A change that moves controls ends in
 * ApplyLayout, which computes the rectangles afresh from the state and the window's current sizes,
 * so the state has to be updated before that call.
 */
#include "app/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/SettingsFile.h"
#include "text/Gbk.h"

namespace tavrine::app {
namespace {

constexpr double kEpsilon = 1e-7;

// Section and key names as they stand in the settings file, converted to GBK. RestoreLayout and
// SaveLayout share them; a changed name would no longer find the values saved under the old one.
struct LayoutKeys {
    std::string section = text::utf8ToGbk("布局");
    std::string toolbar = text::utf8ToGbk("工具栏");
    std::string statusBar = text::utf8ToGbk("状态栏");
    std::string keepOnTop = text::utf8ToGbk("保持前端");
    std::string splitterLeft = text::utf8ToGbk("分隔条左边");
    std::string state = text::utf8ToGbk("位置");
    std::string left = text::utf8ToGbk("左边");
    std::string top = text::utf8ToGbk("顶边");
    std::string width = text::utf8ToGbk("宽度");
    std::string height = text::utf8ToGbk("高度");
};

const LayoutKeys& keys() {
    // Built on the first call and kept, so the conversions run once.
    static const LayoutKeys k;
    return k;
}

void restoreWindowPlacement(state::MainWindowPort& window, const platform::SettingsFile& settings) {
    const auto& k = keys();
    const double state = platform::leadingNumber(settings.read(k.section, k.state));
    // SaveLayout writes the number of the WindowState value, so 3 has to stay the number of
    // Maximized. The saved rectangle is not applied in this case.
    if (std::fabs(state - 3) <= kEpsilon) {
        window.setWindowState(state::WindowState::Maximized);
        return;
    }
    const platform::Rect current = window.windowRect();
    // Each missing coordinate falls back to the window's present one, so a file with only a width
    // changes only the width.
    auto readInt = [&](const std::string& key, int fallback) {
        return platform::leadingInteger(settings.read(k.section, key, std::to_string(fallback)));
    };
    window.setWindowRect({readInt(k.left, current.left), readInt(k.top, current.top),
                          readInt(k.width, current.width), readInt(k.height, current.height)});
}

// The splitter position comes from the settings file unchecked; sums near the int range are
// worked out wide and saturated rather than overflowing.
int saturated(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The tree's width for a splitter at `left`: however far out the settings file or a drag put
// it, the bar stays where the user can reach it and the pages keep a usable width.
int treeWidthWithin(int left, int clientWidth) {
    const std::int64_t widest =
        std::int64_t{clientWidth} - LayoutState::kSplitterWidth - LayoutState::kMinimumPagesWidth;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With a client width of 552 the limit is 552 - 2 - 240 = 310, so 192 stays and 500 becomes
    // 310; with a width of 200 the limit would be -42 and the tree gets 0.
    return std::clamp(left, 0, saturated(std::max<std::int64_t>(0, widest)));
}

}  // namespace

state::ControlLayout computeLayout(const LayoutState& state, int clientWidth, int clientHeight,
                                   int toolbarHeight, int statusBarHeight) {
    // With a client area of 800 by 600, a toolbar of 30, a status bar of 20 and the splitter at
    // 192, t is 30 and h is 550. The tabs then start at 194 and are 606 wide, and the page is 606
    // by 530.
    const std::int64_t t = state.toolbarChecked ? toolbarHeight : 0;
    const std::int64_t h =
        std::int64_t{clientHeight} - (state.statusBarChecked ? statusBarHeight : 0) - t;
    const int treeWidth = treeWidthWithin(state.splitterLeft, clientWidth);
    const std::int64_t tabsLeft = std::int64_t{treeWidth} + LayoutState::kSplitterWidth;
    const std::int64_t tabsWidth = clientWidth - tabsLeft;
    state::ControlLayout layout;
    layout.splitter = {treeWidth, saturated(t), LayoutState::kSplitterWidth, saturated(h)};
    layout.tree = {0, saturated(t), treeWidth, saturated(h)};
    layout.tabs = {saturated(tabsLeft), saturated(t), saturated(tabsWidth), saturated(h)};
    layout.page = {0, 0, saturated(tabsWidth), saturated(h - 20)};
    return layout;
}

void ApplyLayout(LayoutState& state, state::MainWindowPort& window) {
    window.placeControls(computeLayout(state, window.clientWidth(), window.clientHeight(),
                                       window.toolbarHeight(), window.statusBarHeight()));
}

bool IsKeyHeld(state::KeyStatePort& keys, state::VirtualKey key) {
    keys.asyncKeyState(key);
    return keys.asyncKeyState(key);
}

void RestoreLayout(LayoutState& state, state::MainWindowPort& window, state::KeyStatePort& keyState,
                   const platform::SettingsFile& settings) {
    // Leaves before any setting is read, so the state and the window stay as they were before the
    // call.
    if (IsKeyHeld(keyState, state::VirtualKey::Control)) return;
    const auto& k = keys();
    using Item = state::MainWindowPort::LayoutItem;
    // Only the exact false text hides the bar; a missing or unknown value leaves it shown.
    if (settings.read(k.section, k.toolbar, platform::trueText()) == platform::falseText()) {
        window.setToolbarVisible(false);
        state.toolbarChecked = false;
        window.setMenuChecked(Item::Toolbar, false);
    }
    if (settings.read(k.section, k.statusBar, platform::trueText()) == platform::falseText()) {
        window.setStatusBarVisible(false);
        state.statusBarChecked = false;
        window.setMenuChecked(Item::StatusBar, false);
    }
    // The opposite default to the two bars: only the exact true text turns it on. The result is
    // passed to the window either way, so the menu, the window and the toolbar button agree.
    const bool onTop = settings.read(k.section, k.keepOnTop) == platform::trueText();
    state.keepOnTopChecked = onTop;
    window.setMenuChecked(Item::KeepOnTop, onTop);
    window.setAlwaysOnTop(onTop);
    window.setToolbarButtonPressed(LayoutState::kKeepOnTopButton, onTop);

    const std::string splitter =
        settings.read(k.section, k.splitterLeft, std::to_string(state.splitterLeft));
    // Accepts numbers above -1: "0" gives 1 and passes, "-1" gives 0 and leaves the present
    // position. There is no upper check here, since treeWidthWithin limits the value when it is
    // used.
    if (!splitter.empty() && platform::leadingNumber(splitter) + 1 > kEpsilon) {
        state.splitterLeft = platform::leadingInteger(splitter);
    }
    restoreWindowPlacement(window, settings);
    // Comes last because it reads the client size, which the placement above may change, and the
    // marks of both bars.
    ApplyLayout(state, window);
}

void SaveLayout(const LayoutState& state, state::MainWindowPort& window,
                const platform::SettingsFile& settings) {
    const auto& k = keys();
    settings.write(k.section, k.toolbar, platform::logicalText(state.toolbarChecked));
    settings.write(k.section, k.statusBar, platform::logicalText(state.statusBarChecked));
    settings.write(k.section, k.keepOnTop, platform::logicalText(state.keepOnTopChecked));
    // Saves the width in use, not the raw edge: with the edge at 500 in a client area 600 wide,
    // 358 is written.
    const int treeWidth = treeWidthWithin(state.splitterLeft, window.clientWidth());
    settings.write(k.section, k.splitterLeft, std::to_string(treeWidth));
    const state::WindowState ws = window.windowState();
    settings.write(k.section, k.state, std::to_string(static_cast<int>(ws)));
    // The rectangle of a maximized or minimized window is not written, so it does not replace the
    // last normal one.
    if (ws != state::WindowState::Normal) return;
    const platform::Rect r = window.windowRect();
    settings.write(k.section, k.left, std::to_string(r.left));
    settings.write(k.section, k.top, std::to_string(r.top));
    settings.write(k.section, k.width, std::to_string(r.width));
    settings.write(k.section, k.height, std::to_string(r.height));
}

void OnSplitterDragged(LayoutState& state, state::MainWindowPort& window, int position) {
    // The limited value itself is stored: a drop at 400 in a client area 552 wide leaves 310, and
    // widening the window later does not bring back 400.
    state.splitterLeft = treeWidthWithin(position, window.clientWidth());
    ApplyLayout(state, window);
}

void ToggleToolbar(LayoutState& state, state::MainWindowPort& window) {
    // Inverted first, because the calls below and computeLayout all take the new mark from the
    // state.
    state.toolbarChecked = !state.toolbarChecked;
    window.setMenuChecked(state::MainWindowPort::LayoutItem::Toolbar, state.toolbarChecked);
    window.setToolbarVisible(state.toolbarChecked);
    ApplyLayout(state, window);
}

void ToggleStatusBar(LayoutState& state, state::MainWindowPort& window) {
    state.statusBarChecked = !state.statusBarChecked;
    window.setMenuChecked(state::MainWindowPort::LayoutItem::StatusBar, state.statusBarChecked);
    window.setStatusBarVisible(state.statusBarChecked);
    ApplyLayout(state, window);
}

void ToggleKeepOnTop(LayoutState& state, state::MainWindowPort& window) {
    state.keepOnTopChecked = !state.keepOnTopChecked;
    window.setMenuChecked(state::MainWindowPort::LayoutItem::KeepOnTop, state.keepOnTopChecked);
    window.setAlwaysOnTop(state.keepOnTopChecked);
    // The toolbar button mirrors the menu mark, so both have to be set together. No control
    // changes its place, so no ApplyLayout is needed.
    window.setToolbarButtonPressed(LayoutState::kKeepOnTopButton, state.keepOnTopChecked);
}

}  // namespace tavrine::app
