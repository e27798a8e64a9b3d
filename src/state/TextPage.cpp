#include "state/TextPage.h"

#include <utility>

#include "platform/Files.h"

namespace tavrine {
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
void writePageFile(AppState& state, const std::string& page) {
    const std::optional<std::string> temp =
        platform::writeUniqueFile(state.library.PagePath + ".tmp", page);
    if (!temp) return;
    const std::optional<platform::FileVersion> written = platform::versionOf(*temp);
    if (!written || !moveIntoPlace(*temp, state.library.PagePath)) {
        platform::removeFile(*temp);
        return;
    }
    state.textPage.PageWritten = written;
}

void renderPage(AppState& state) {
    state.textPage.PageStale = false;
    // The page file beside a store belongs to the instance that holds the store; one that runs
    // without it (the store held by another, damaged, or not to be created) leaves the file alone.
    if (!state.library.store.isOpen()) return;
    state.textPage.renderer.renderText(state.textPage.codeText, render::RenderOptions{});
    writePageFile(state, state.textPage.renderer.assemblePage(false, true));
    const bool newNode = std::exchange(state.textPage.PageOfNewNode, false);
    state.ports.window.showPage(state.library.PagePath, newNode ? MainWindowPort::PagePlace::Top
                                                                : MainWindowPort::PagePlace::Kept);
}

}  // namespace

void setCodeText(AppState& state, const std::string& text) {
    state.textPage.codeText = text;
    state.ports.window.showCodeText(text);
    OnCodeTextChanged(state);
}

void OnCodeTextChanged(AppState& state) {
    if (state.textPage.codeText.size() > kLargeTextPage && state.textPage.currentTab != kPageTab) {
        state.textPage.PageStale = true;
        state.ports.window.renderPageLater(kRenderPauseMs);
        return;
    }
    renderPage(state);
}

void OnPageRenderDue(AppState& state) {
    if (state.textPage.PageStale) renderPage(state);
}

void removeOwnPageFile(AppState& state) {
    state.textPage.PageStale = false;
    if (state.textPage.PageWritten &&
        platform::versionOf(state.library.PagePath) == state.textPage.PageWritten)
        platform::removeFile(state.library.PagePath);
    state.textPage.PageWritten.reset();
}

}  // namespace tavrine
