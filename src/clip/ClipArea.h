#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavrine::clip {

// One collected node: the item's text when it was added and the node's record number (0 for the
// root item, which has no record).
struct ClipEntry {
    std::string text;
    int value = 0;
    bool selected = false;
};

// The list of collected nodes, in the order they were added, with the selection of each entry.
// Duplicates are allowed; an entry's text is never updated. It lives only while the program runs.
class ClipArea {
  public:
    // The number of entries.
    int count() const { return static_cast<int>(m_entries.size()); }
    // Whether `j` names an entry (counted from 0).
    bool isValid(int j) const { return j >= 0 && j < count(); }
    // Entry `j`; `j` must be valid.
    const ClipEntry& entry(int j) const { return m_entries[static_cast<size_t>(j)]; }

    // Appends an unselected entry.
    void add(const std::string& text, int value);
    // Removes every selected entry; the others keep their order.
    void removeSelected();
    // Removes every entry.
    void clear() { m_entries.clear(); }

    // Selection of entry `j`; an invalid `j` is ignored (setter) or unselected (getter).
    bool isSelected(int j) const { return isValid(j) && entry(j).selected; }
    void setSelected(int j, bool selected);
    // Takes the selection of every entry from `selected`; false, nothing changed, when its size
    // is not the number of entries.
    bool setSelection(const std::vector<bool>& selected);

    // The texts and selection flags of all entries, in list order.
    std::vector<std::string> texts() const;
    std::vector<bool> selection() const;

    // Follows a renumbering of the store: every entry's value v becomes newNumber(v), so the
    // entry still names the same record.
    void remapValues(const std::function<int(int)>& newNumber);

  private:
    std::vector<ClipEntry> m_entries;
};

}  // namespace tavrine::clip
