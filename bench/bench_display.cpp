// The display path on a keystroke: a snippet is shown, then each typed character goes through the
// edit box's handler, which re-renders the whole text and rewrites the page file (a text page over
// 1 MB only asks for a render once typing pauses; that render is timed on its own).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "SnippetGenerator.h"
#include "app/Shell.h"
#include "commands/NodeCommands.h"
#include "commands/SelectionDisplay.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

namespace {

using namespace tavrine;
using Clock = std::chrono::steady_clock;

std::string firstLines(const std::string& text, int lines) {
    size_t end = 0;
    for (int i = 0; i < lines && end != std::string::npos; ++i) end = text.find("\r\n", end + 2);
    return text.substr(0, end == std::string::npos ? text.size() : end + 2);
}

template <class Work>
double millisecondsOf(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median, worst;
};

Figures ofRuns(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// Types `keys` characters into the middle of `snippet`, one handler call each.
Figures typeInto(state::AppState& state, std::string text, int keys) {
    std::vector<double> ms;
    for (int key = 0; key < keys; ++key) {
        text.insert(text.size() / 2, 1, static_cast<char>('a' + key % 26));
        ms.push_back(millisecondsOf([&] { commands::OnUserEditedText(state.storeSession, text); }));
    }
    return ofRuns(std::move(ms));
}

void measure(const char* name, const std::string& snippet, int keys) {
    testing::TempDir dir;
    testing::FakeDesktop desktop;
    app::Shell shell(dir.path().string(), desktop.ports());
    shell.OnMainWindowCreated();
    state::AppState& state = shell.state();
    commands::CreateNode(state.storeSession, 2);
    state::setCodeText(state.textPage, state.library, state.ports.window, snippet);
    state::OnPageRenderDue(state.textPage, state.library, state.ports.window);
    const Figures typed = typeInto(state, snippet, keys);
    std::printf("keystroke in %s (%zu KB): median %.2f ms, worst %.2f ms over %d keys\n", name,
                snippet.size() / 1024, typed.median, typed.worst, keys);
    if (!state.textPage.PageStale) return;
    std::vector<double> renders;
    for (int pause = 0; pause < 5; ++pause) {
        commands::OnUserEditedText(state.storeSession, state.textPage.codeText + "a");
        renders.push_back(millisecondsOf(
            [&] { state::OnPageRenderDue(state.textPage, state.library, state.ports.window); }));
    }
    std::printf("  its render once typing pauses: median %.0f ms\n", ofRuns(std::move(renders)).median);
}

}  // namespace

int main() {
    measure("a 3,000-line snippet", firstLines(bench::realisticSnippet(400'000), 3000), 60);
    measure("a 10 MB snippet", bench::realisticSnippet(10'000'000), 10);
    return 0;
}
