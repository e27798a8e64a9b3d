#pragma once

#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::state {

// Stores the places of the items a structural change inserted or moved, as part of the open
// command; record numbers do not change, so nothing held outside the tree needs remapping.
void savePlaces(StoreSession& session);

// Settles the store: records in the tree's pre-order, every "上级" right, the records marked
// deleted gone, all in one commit; remaps every record number held outside the tree
// (ShownRecord and the like). Done once, at the end of a run.
void saveTreeStructure(StoreSession& session);

}  // namespace tavrine::state
