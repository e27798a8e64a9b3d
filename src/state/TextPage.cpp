#include "state/TextPage.h"

#include <utility>

#include "platform/Files.h"

namespace tavrine::state {
namespace {

// A text page larger than this takes longer to render, write and load than a keystroke may, so it
// is rendered once the changes pause.
constexpr size_t kLargeTextPage = size_t{1} << 20;
constexpr int kRenderPauseMs = 200;
// Renames `from` to `to`, whatever is at `to` (a link included) replaced. The old file is removed
// first: renaming over an existing file makes ext4 start writing the new one out at once, a guard
// for replaced files that costs each keystroke more than a scratch page is worth.
bool moveIntoPlace(const std::string& from, const std::string& to) {
    platform::removeFile(to);
    return platform::replaceFile(from, to);
}

// Written whole beside the page file and renamed into its place: a link there is replaced, never
// followed, and the HTML view never reads half a page. A failed write leaves the old page.
void writePageFile(TextPage& page, const std::string& pagePath, const std::string& html) {
    const std::optional<std::string> temp = platform::writeUniqueFile(pagePath + ".tmp", html);
    if (!temp) return;
    const std::optional<platform::FileVersion> written = platform::versionOf(*temp);
    if (!written || !moveIntoPlace(*temp, pagePath)) {
        platform::removeFile(*temp);
        return;
    }
    page.PageWritten = written;
}

void renderPage(TextPage& page, const Library& library, MainWindowPort& window) {
    page.PageStale = false;
    // The page file beside a store belongs to the instance that holds the store; one that runs
    // without it (the store held by another, damaged, or not to be created) leaves the file alone.
    if (!library.store.isOpen()) return;
    page.renderer.renderText(page.codeText, render::RenderOptions{});
    writePageFile(page, library.PagePath, page.renderer.assemblePage(false, true));
    const bool newNode = std::exchange(page.PageOfNewNode, false);
    window.showPage(library.PagePath,
                    newNode ? MainWindowPort::PagePlace::Top : MainWindowPort::PagePlace::Kept);
}

}  // namespace

void setCodeText(TextPage& page, const Library& library, MainWindowPort& window,
                 const std::string& text) {
    page.codeText = text;
    window.showCodeText(text);
    OnCodeTextChanged(page, library, window);
}

void OnCodeTextChanged(TextPage& page, const Library& library, MainWindowPort& window) {
    if (page.codeText.size() > kLargeTextPage && page.currentTab != kPageTab) {
        page.PageStale = true;
        window.renderPageLater(kRenderPauseMs);
        return;
    }
    renderPage(page, library, window);
}

void OnPageRenderDue(TextPage& page, const Library& library, MainWindowPort& window) {
    if (page.PageStale) renderPage(page, library, window);
}

void removeOwnPageFile(TextPage& page, const Library& library) {
    page.PageStale = false;
    if (page.PageWritten && platform::versionOf(library.PagePath) == page.PageWritten)
        platform::removeFile(library.PagePath);
    page.PageWritten.reset();
}

}  // namespace tavrine::state
