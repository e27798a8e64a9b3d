#pragma once

#include <string>
#include <vector>

#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::commands {

// A command of the clip menu, on the groups the clip commands take between them.
using ClipMenuCommand = void (*)(state::StoreSession& session, state::StatusLine& status,
                                 state::ClipboardPort& clipboard, state::ClipListPort* clipList);

// One entry of the clip menu: a command, or a separator (no run, empty text and id).
struct ClipMenuItem {
    std::string id;    // stable object name of the entry, ASCII
    std::string text;  // GBK
    ClipMenuCommand run = nullptr;

    bool isSeparator() const { return run == nullptr; }
};

// The title of the clip menu "&J.剪辑" (GBK), the pop-up of the list on the page "剪辑区".
const std::string& clipMenuTitle();
// The clip menu's entries, top to bottom; the Qt shell builds the menu from them.
const std::vector<ClipMenuItem>& clipMenuItems();

}  // namespace tavrine::commands
