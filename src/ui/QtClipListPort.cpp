/*
 * Mirrors the core's clip entries and their selection into a list widget, which attach lends it
 * and detach takes back. attach sends the entries before the selection, since filling the list
 * clears its old rows and their selection with them.
 */
#include "ui/QtClipListPort.h"

#include <algorithm>

#include <QListWidget>
#include <QSignalBlocker>

#include "ui/QtText.h"

namespace tavrine::ui {

void QtClipListPort::attach(QListWidget& list, const clip::ClipArea& shown) {
    m_list = &list;
    showClipEntries(shown.texts());
    showClipSelection(shown.selection());
}

void QtClipListPort::detach() {
    m_list = nullptr;
}

// The core's changes raise no selection event back into the core.
void QtClipListPort::showClipEntries(const std::vector<std::string>& texts) {
    if (!m_list) return;
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const std::string& text : texts) m_list->addItem(toQString(text));
}

void QtClipListPort::showClipSelection(const std::vector<bool>& selected) {
    if (!m_list) return;
    const QSignalBlocker blocker(m_list);
    // Surplus flags or rows are left alone: 3 rows and 5 flags set rows 0 to 2.
    const int rows = std::min(m_list->count(), static_cast<int>(selected.size()));
    for (int row = 0; row < rows; ++row) {
        m_list->item(row)->setSelected(selected[static_cast<size_t>(row)]);
    }
}

}  // namespace tavrine::ui
