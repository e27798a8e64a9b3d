#pragma once

#include <array>
#include <string>

#include "state/Ports.h"

namespace tavrine::state {

// One status bar part as the core last set it.
struct StatusPart {
    int picture = -1;
    std::string text;
};

// The status bar's three parts: what the core last put there, and the window that shows them.
// Texts are GBK.
class StatusLine {
  public:
    explicit StatusLine(MainWindowPort& window) : m_window(window) {}

    // Says `text` in part `part` (its picture unchanged) and fits every part to its text: the way
    // a command tells the user what it did.
    void tell(int part, const std::string& text);
    // Puts a picture (−1 keeps it) and a text into part `part`, the widths left as they are.
    void show(int part, int picture, const std::string& text);
    // Gives each part the width (bytes × 6 + 30) of its text.
    void fitWidths();

    std::array<StatusPart, 3> parts;

  private:
    MainWindowPort& m_window;
};

}  // namespace tavrine::state
