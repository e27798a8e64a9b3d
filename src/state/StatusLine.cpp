#include "state/StatusLine.h"

namespace tavrine {

void showStatusPart(AppState& state, int part, int picture, const std::string& text) {
    StatusPart& p = state.status.parts[static_cast<size_t>(part)];
    if (picture >= 0) p.picture = picture;
    p.text = text;
    state.ports.window.showStatusPart(part, picture, text);
}

void setStatusText(AppState& state, int part, const std::string& text) {
    showStatusPart(state, part, -1, text);
}

void FitStatusPanels(AppState& state) {
    for (int part = 0; part < 3; ++part) {
        const auto bytes = static_cast<int>(state.status.parts[static_cast<size_t>(part)].text.size());
        state.ports.window.setStatusPartWidth(part, bytes * 6 + 30);
    }
}

}  // namespace tavrine
