#pragma once

#include "state/Ports.h"

namespace tavrine::platform {
class SettingsFile;
}

namespace tavrine::app {

// The layout state of the main window: the check marks of the three layout menu items (the
// state while the program runs) and the splitter bar's left edge, which is the tree's width.
struct LayoutState {
    static constexpr platform::Rect kDesignRect{50, 50, 552, 387};
    static constexpr int kDesignSplitterLeft = 192;
    static constexpr int kSplitterWidth = 2;
    // The least the tab control keeps beside the tree, so that the pages stay usable; a window
    // narrower than that gives the pages all it has and the tree nothing.
    static constexpr int kMinimumPagesWidth = 240;
    static constexpr int kKeepOnTopButton = 25;

    bool toolbarChecked = true;
    bool statusBarChecked = true;
    bool keepOnTopChecked = false;
    int splitterLeft = kDesignSplitterLeft;
};

// The places of splitter, tree, tab control and pages for a client area of the given size; a
// hidden toolbar or status bar counts 0. The tree's width is the splitter's left edge, kept
// between 0 and what leaves the bar and kMinimumPagesWidth inside the window; the state keeps the
// edge as set, for a window that grows back. Sums that would overflow saturate.
state::ControlLayout computeLayout(const LayoutState& state, int clientWidth, int clientHeight,
                                   int toolbarHeight, int statusBarHeight);
// Places the controls from the window's current client size; the toolbar and status bar stay.
void ApplyLayout(LayoutState& state, state::MainWindowPort& window);

// True when the key is down now: the first query clears the memory of an earlier press.
bool IsKeyHeld(state::KeyStatePort& keys, state::VirtualKey key);

// The layout keys of the settings file, applied at start unless Ctrl is held.
void RestoreLayout(LayoutState& state, state::MainWindowPort& window, state::KeyStatePort& keys,
                   const platform::SettingsFile& settings);
// Writes the check marks, the splitter where it is in use and the window state; the rectangle only
// while the window is in the normal state. A settings file that cannot be written is left alone.
void SaveLayout(const LayoutState& state, state::MainWindowPort& window,
                const platform::SettingsFile& settings);

// The splitter bar was dropped at `position`: the tree takes that width, as far as the pages
// keep theirs.
void OnSplitterDragged(LayoutState& state, state::MainWindowPort& window, int position);
// Each inverts its menu item's check mark and makes the window follow it.
void ToggleToolbar(LayoutState& state, state::MainWindowPort& window);
void ToggleStatusBar(LayoutState& state, state::MainWindowPort& window);
void ToggleKeepOnTop(LayoutState& state, state::MainWindowPort& window);

}  // namespace tavrine::app
