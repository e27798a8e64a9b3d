#pragma once

namespace tavrine::ui {

// The window's own font on Windows: the system's Chinese interface face at 9 pt, whatever the
// system's language, with the older faces after it, so Chinese never falls back to another
// script's glyphs. Elsewhere the desktop's font stays. Called once the application exists.
void useChineseInterfaceFont();

}  // namespace tavrine::ui
