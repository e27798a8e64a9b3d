#include "state/StructureSave.h"

namespace tavrine::state {

void savePlaces(StoreSession& session) {
    // A refusal fails the open command, whose end then puts everything back.
    session.library.store.SavePlaces(session.library.tree);
}

void saveTreeStructure(StoreSession& session) {
    const std::vector<int> oldToNew = session.library.store.SaveTreeStructure(session.library.tree);
    if (oldToNew.empty()) return;
    const auto newNumber = [&](int recno) {
        const bool mapped = recno > 0 && recno < static_cast<int>(oldToNew.size());
        return mapped ? oldToNew[static_cast<size_t>(recno)] : recno;
    };
    session.textPage.ShownRecord = newNumber(session.textPage.ShownRecord);
    session.clipArea.remapValues(newNumber);
}

}  // namespace tavrine::state
