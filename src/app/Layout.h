#pragma once

#include "app/Ports.h"

namespace tavrine {

class SettingsFile;

// The layout state of the main window: the check marks of the three layout menu items (the
// state while the program runs) and the splitter bar's left edge, which is the tree's width.
struct LayoutState {
    static constexpr Rect kDesignRect{50, 50, 552, 387};
    static constexpr int kDesignSplitterLeft = 192;
    static constexpr int kSplitterWidth = 2;
    static constexpr int kKeepOnTopButton = 25;

    bool toolbarChecked = true;
    bool statusBarChecked = true;
    bool keepOnTopChecked = false;
    int splitterLeft = kDesignSplitterLeft;
};

// Computes and applies the places of splitter, tree, tab control and pages.
ControlLayout computeLayout(const LayoutState& state, int clientWidth, int clientHeight,
                            int toolbarHeight, int statusBarHeight);
void ApplyLayout(LayoutState& state, MainWindowPort& window);

// True when the key is down now: the first query clears the memory of an earlier press.
bool IsKeyHeld(KeyStatePort& keys, VirtualKey key);

// The layout keys of the settings file, applied at start unless Ctrl is held.
void RestoreLayout(LayoutState& state, MainWindowPort& window, KeyStatePort& keys,
                   const SettingsFile& settings);
void SaveLayout(const LayoutState& state, MainWindowPort& window, const SettingsFile& settings);

void OnSplitterDragged(LayoutState& state, MainWindowPort& window, int position);
void ToggleToolbar(LayoutState& state, MainWindowPort& window);
void ToggleStatusBar(LayoutState& state, MainWindowPort& window);
void ToggleKeepOnTop(LayoutState& state, MainWindowPort& window);

}  // namespace tavrine
