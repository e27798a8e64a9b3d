// The display path on a keystroke: a 3,000-line snippet is shown, then each typed character
// re-renders the whole text and rewrites the page file, as the edit box does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "SnippetGenerator.h"
#include "app/Shell.h"
#include "editing/NodeCommands.h"
#include "editing/SelectionDisplay.h"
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

}  // namespace

int main() {
    testing::TempDir dir;
    testing::FakeDesktop desktop;
    Shell shell(dir.path().string(), desktop.ports());
    shell.OnMainWindowCreated();
    AppState& state = shell.state();
    CreateNode(state, 2);
    const std::string snippet = firstLines(bench::realisticSnippet(400'000), 3000);
    setCodeText(state, snippet);

    std::vector<double> ms;
    std::string text = snippet;
    for (int key = 0; key < 60; ++key) {
        text.insert(text.size() / 2, 1, static_cast<char>('a' + key % 26));
        const auto start = Clock::now();
        OnUserEditedText(state, text);  // render, write the page file, point the view at it
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("keystroke in a 3,000-line snippet (%zu KB): median %.2f ms, worst %.2f ms over %zu keys\n",
                snippet.size() / 1024, ms[ms.size() / 2], ms.back(), ms.size());
    return 0;
}
