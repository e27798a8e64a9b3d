#pragma once

#include "state/AppState.h"
#include "state/StoreSession.h"

// The commands of the submenu "&E.导出导入". Each asks through exchange and does
// nothing without it or without an open store; the text page is written back first.
namespace tavrine::commands {

// Exports the selected branch (for the root, the whole tree) into the directory the user picks,
// the node itself being that directory. A directory that holds anything but an earlier export is
// refused; an earlier export is replaced only when the user says so; either way the dialog comes
// back until a directory is taken or the user cancels. A cancelled or failed export leaves what
// it wrote, and says so.
void ExportBranch(state::StoreSession& session, state::StatusLine& status,
                  exchange::ExchangePort* exchange);

// Imports the directory the user picks into the selected folder, or beside the selected snippet,
// as a new node would go: one command and one undo step, after which the first imported node is
// selected and status part 2 counts the nodes imported and the files skipped. Cancelling it, or a
// store that refuses it, changes nothing.
void ImportDirectory(state::StoreSession& session, state::StatusLine& status,
                     exchange::ExchangePort* exchange);

// Saves the page of the selected node (the text page as shown) as a standalone HTML file.
void SavePage(state::StoreSession& session, state::StatusLine& status,
              exchange::ExchangePort* exchange);

}  // namespace tavrine::commands
