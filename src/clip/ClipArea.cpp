/*
 * Edits the list of collected nodes in place. Removing entries moves later ones up, so an index
 * taken before is stale afterwards.
 */
#include "clip/ClipArea.h"

#include <algorithm>

namespace tavrine::clip {

void ClipArea::add(const std::string& text, int value) {
    m_entries.push_back({text, value, false});
}

void ClipArea::removeSelected() {
    std::erase_if(m_entries, [](const ClipEntry& e) { return e.selected; });
}

void ClipArea::setSelected(int j, bool selected) {
    if (isValid(j)) m_entries[static_cast<size_t>(j)].selected = selected;
}

// The sizes are compared before the first write, so a mismatch leaves each flag as it was.
bool ClipArea::setSelection(const std::vector<bool>& selected) {
    if (selected.size() != m_entries.size()) return false;
    for (size_t j = 0; j < selected.size(); ++j) m_entries[j].selected = selected[j];
    return true;
}

std::vector<std::string> ClipArea::texts() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const ClipEntry& e : m_entries) out.push_back(e.text);
    return out;
}

std::vector<bool> ClipArea::selection() const {
    std::vector<bool> out;
    out.reserve(m_entries.size());
    for (const ClipEntry& e : m_entries) out.push_back(e.selected);
    return out;
}

// `newNumber` is called once per entry, duplicates and the root's 0 included, so it must accept 0.
void ClipArea::remapValues(const std::function<int(int)>& newNumber) {
    for (ClipEntry& e : m_entries) e.value = newNumber(e.value);
}

}  // namespace tavrine::clip
