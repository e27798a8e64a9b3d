#pragma once

#include <string>

#include "state/AppState.h"

namespace tavrine {

// Puts a picture (−1 keeps it) and a text into status bar part `part`.
void showStatusPart(AppState& state, int part, int picture, const std::string& text);
// Puts a text into status bar part `part` (the picture unchanged).
void setStatusText(AppState& state, int part, const std::string& text);
// Gives each status part the width (bytes × 6 + 30) of its text.
void FitStatusPanels(AppState& state);

}  // namespace tavrine
