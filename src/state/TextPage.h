#pragma once

#include <string>

#include "state/AppState.h"

namespace tavrine::state {

// The tab page "网页显示".
inline constexpr int kPageTab = 1;

// Replaces the text page's text from the program, as a setter that raises the text-changed event.
void setCodeText(TextPage& page, const Library& library, MainWindowPort& window,
                 const std::string& text);
// The text page changed: renders it, writes the page file and points the HTML view at it. A text
// page over 1 MB, while "网页显示" is not shown, is only marked stale and rendered once changes
// pause for 200 ms (through the window's renderPageLater) or the page is shown.
void OnCodeTextChanged(TextPage& page, const Library& library, MainWindowPort& window);
// The deferred render is due: renders a stale page; nothing when the page is up to date.
void OnPageRenderDue(TextPage& page, const Library& library, MainWindowPort& window);

// Deletes the page file at shut-down when the one at PagePath is the last this instance wrote,
// so another instance's page stays; no render happens after this.
void removeOwnPageFile(TextPage& page, const Library& library);

}  // namespace tavrine::state
