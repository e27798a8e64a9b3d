/*
 * Keeps a copy of each status bar part and passes every change on to the window.
 */
#include "state/StatusLine.h"

namespace tavrine::state {

void StatusLine::tell(int part, const std::string& text) {
    show(part, -1, text);
    fitWidths();
}

void StatusLine::show(int part, int picture, const std::string& text) {
    StatusPart& p = parts[static_cast<size_t>(part)];
    // A picture of −1 keeps the stored one, yet the window still receives the −1.
    if (picture >= 0) p.picture = picture;
    p.text = text;
    m_window.showStatusPart(part, picture, text);
}

// Counts GBK bytes, not characters: a text of 10 bytes gets width 90, an empty one 30.
void StatusLine::fitWidths() {
    for (int part = 0; part < 3; ++part) {
        const auto bytes = static_cast<int>(parts[static_cast<size_t>(part)].text.size());
        m_window.setStatusPartWidth(part, bytes * 6 + 30);
    }
}

}  // namespace tavrine::state
