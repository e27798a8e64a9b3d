#include "state/StructureSave.h"

namespace tavrine {

void saveTreeStructure(AppState& state) {
    const std::vector<int> oldToNew = state.store.SaveTreeStructure(state.tree);
    if (oldToNew.empty()) return;
    const auto newNumber = [&](int recno) {
        const bool mapped = recno > 0 && recno < static_cast<int>(oldToNew.size());
        return mapped ? oldToNew[static_cast<size_t>(recno)] : recno;
    };
    state.ShownRecord = newNumber(state.ShownRecord);
    state.clipArea.remapValues(newNumber);
}

}  // namespace tavrine
