#pragma once

#include <string>

#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::commands {

// Copy code: the clipboard is emptied and then given the text page's whole text.
void copyCode(state::StoreSession& session, state::ClipboardPort& clipboard);

// Paste code: the text page's whole text becomes the clipboard's text (empty when it holds none);
// the text reaches the shown node's record with the next change of selection.
void pasteCode(state::StoreSession& session, state::ClipboardPort& clipboard);

// Paste as a new node: the clipboard's text becomes the code of a new node named after its first
// declaration, of kind `kind` (0 to 7) or, for −1 or any other value, the kind detected from the
// declaration. The node goes into the selected folder or beside the selected snippet, is
// selected and shown, and the store is left in the tree's order. A refusal goes to status part 2.
void pasteAsNewNode(state::StoreSession& session, state::StatusLine& status,
                    state::ClipboardPort& clipboard, int kind);

// Text dropped on the tree from another program: it becomes a new node as a paste as a new node
// does, of the kind its declaration gives, in the folder dropped on or beside the snippet dropped
// on (under the root for −1). Empty text adds nothing.
void dropTextAsNewNode(state::StoreSession& session, state::StatusLine& status,
                       const std::string& code, int target);

}  // namespace tavrine::commands
