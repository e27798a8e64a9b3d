#pragma once

#include <optional>
#include <string>

#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::commands {

// The remark command: edits the selected node's "备注" in the text entry window; accepting stores
// the text and shows it in status part 1. Nothing for the root or no selection.
void EditRemark(state::StoreSession& session, state::StatusLine& status,
                textentry::TextEntryPort& textEntry);

// The in-place edit of item `index` ended with `editedText`, or nullopt when the user cancelled.
// The item shows the name as stored (at most 100 bytes); a cancelled edit writes the old name.
void OnLabelEditEnd(state::StoreSession& session, state::StatusLine& status, int index,
                    const std::optional<std::string>& editedText);

// Item `index` is about to expand / collapse: the tree follows and the node's "展开" is stored
// (nothing is written for the root).
void OnItemExpanding(state::StoreSession& session, int index);
void OnItemCollapsing(state::StoreSession& session, int index);

}  // namespace tavrine::commands
