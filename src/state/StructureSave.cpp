#include "state/StructureSave.h"

namespace tavrine {

void saveTreeStructure(AppState& state) {
    const std::vector<int> oldToNew = state.library.store.SaveTreeStructure(state.library.tree);
    if (oldToNew.empty()) return;
    const auto newNumber = [&](int recno) {
        const bool mapped = recno > 0 && recno < static_cast<int>(oldToNew.size());
        return mapped ? oldToNew[static_cast<size_t>(recno)] : recno;
    };
    state.textPage.ShownRecord = newNumber(state.textPage.ShownRecord);
    state.clipArea.remapValues(newNumber);
}

}  // namespace tavrine
