#pragma once

#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::state {

// Writes the tree's structure into the store (records in pre-order, every "上级" right) and
// remaps every record number held outside the tree (ShownRecord and the like).
void saveTreeStructure(StoreSession& session);

}  // namespace tavrine::state
