#pragma once

#include <vector>

#include "state/AppState.h"
#include "state/StoreSession.h"

// The clip area's commands. Each acts on the tree's selected item or on the selected entries of
// session.clipArea and refreshes the clip list port, when the desktop has one.
namespace tavrine::commands {

// Adds the selected node. A folder with children (and the root) first asks whether to add its
// whole branch (Yes), only the folder (No) or nothing (Cancel, or the box closed).
void addToClipArea(state::StoreSession& session, state::ClipListPort* clipList);
// Adds the selected item unless it is a folder with children and `force` is off; then shows the
// page "剪辑区". Nothing happens when no item is selected.
void addItemToClipArea(state::StoreSession& session, state::ClipListPort* clipList, bool force);
// Adds every item of the selected item's branch below it, in display order, then shows the page
// "剪辑区".
void addBranchToClipArea(state::StoreSession& session, state::ClipListPort* clipList);

// Puts the code of the selected entries, in list order, on the clipboard, separated by a blank
// line, and "已复制。" into status part 2. An entry whose record no longer exists, or the root's,
// contributes the empty text. When that leaves nothing to copy (no entry selected, or only empty
// codes) the clipboard keeps what it holds and status part 2 says that nothing was copied.
void copyClipAreaCode(state::StoreSession& session, state::StatusLine& status,
                      state::ClipboardPort& clipboard);
// Removes the selected entries.
void removeClipAreaEntries(state::StoreSession& session, state::ClipListPort* clipList);
// Removes every entry once the user confirms; the nodes are untouched.
void clearClipArea(state::StoreSession& session, state::ClipListPort* clipList);
// `how` 0 selects every entry, 1 deselects every entry, 2 inverts each entry's selection; any
// other value does nothing.
void setEntrySelection(state::StoreSession& session, state::ClipListPort* clipList, int how);

// The user changed the list box's selection; `selected` has one flag per entry (a vector of
// another size is ignored). Nothing is sent back to the view.
void setClipSelectionFromView(state::StoreSession& session, const std::vector<bool>& selected);
// The right mouse button was released over the list: pops up the clip menu at the pointer.
void OnClipListRightButtonUp(state::StoreSession& session);
// The tree's double-click: adds the selected item unless it is a folder with children.
void OnItemDoubleClick(state::StoreSession& session, state::ClipListPort* clipList);

}  // namespace tavrine::commands
