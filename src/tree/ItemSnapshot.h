#pragma once

#include <string>

namespace tavrine::tree {

// A copy of one tree item. `level` is the item's indent level when the copy was taken; only the
// differences between the levels of a branch's copies matter when they are added again.
struct ItemSnapshot {
    std::string text;
    int picture = 0;
    int selectedPicture = 0;
    int value = 0;
    int level = 1;
    // Carried along so a moved node keeps its expanded look, as its record's "展开" says.
    bool expanded = false;
};

}  // namespace tavrine::tree
