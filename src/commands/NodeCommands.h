#pragma once

#include "nodes/TreeRules.h"
#include "state/AppState.h"
#include "state/StoreSession.h"
#include "store/NodeRecord.h"

namespace tavrine::commands {

// The new-node commands, kind number 1 to 8 ("新建父夹" … "新建类型"; other numbers do nothing):
// adds a node with the kind's default name inside the selected folder (or the root), or beside
// the selected non-folder node, selects it and opens its name for in-place editing.
// The undo step's name for the creation of node `name`: 新建“name”.
std::string creationLabel(const std::string& name);

void CreateNode(state::StoreSession& session, int kindNumber);

// The convert commands: gives the selected node `kind`. Nothing for the root or no selection; a
// folder with children is refused with a message in status part 2.
void ConvertNode(state::StoreSession& session, state::StatusLine& status, store::NodeKind kind);

}  // namespace tavrine::commands
