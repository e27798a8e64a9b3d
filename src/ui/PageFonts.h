#pragma once

#include <QString>

namespace tavrine::ui {

// The page's fonts where it names none, or none the system has: one Chinese face for every
// script, so Latin names and Chinese keywords beside them look alike, of the size the page's
// tables ask for (9 pt, 12 pixels at 96 dpi), which the copy-back box and any text outside a
// table take as well. The page text itself is left as it is.
inline constexpr int kPageFontPixels = 12;

// The first installed face that writes Simplified Chinese, the faces the program is packaged
// with first; the toolkit's default face when none does.
QString pageFontFamily();

}  // namespace tavrine::ui
