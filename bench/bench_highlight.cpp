// The text page on a keystroke with the code coloured: a 3,000-line snippet is shown in the real
// main window (offscreen), then each typed character recolours its line, renders the whole text
// and rewrites the page file before the key event returns. The same without colours gives the
// share of the colouring.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "SnippetGenerator.h"
#include "commands/CommandTable.h"
#include "support/ProgramWindow.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string firstLines(const std::string& text, int lines) {
    size_t end = 0;
    for (int i = 0; i < lines && end != std::string::npos; ++i) end = text.find("\r\n", end + 2);
    return text.substr(0, end == std::string::npos ? text.size() : end + 2);
}

// A store with one code node holding `code`.
void writeStore(const std::string& path, const std::string& code) {
    tavrine::store::SnippetStore store(path);
    tavrine::tree::NodeTree tree;
    if (!store.CreateStore() || store.OpenStore(tree) != tavrine::store::RecordFile::OpenResult::Opened) {
        std::fprintf(stderr, "cannot create the store at %s\n", path.c_str());
        std::exit(1);
    }
    store.addNode(tavrine::store::NodeRecord{"snippet", -1, 1, code, false, {}});
    store.close();
}

struct Figures {
    double show;           // selecting the node: the text shown, coloured, rendered
    double median, worst;  // one keystroke
};

// Selects the snippet, then types keys in the middle of the text.
Figures measure(tavrine::ui::MainWindow& window, QPlainTextEdit& box) {
    tavrine::state::AppState& state = window.shell().state();
    state.library.tree.setSelected(0);
    const auto shown = Clock::now();
    state.library.tree.setSelected(1);
    const double show = msSince(shown);

    box.setFocus();
    QTextCursor cursor(box.document()->findBlockByNumber(box.document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    box.setTextCursor(cursor);
    std::vector<double> ms;
    for (int key = 0; key < 60; ++key) {
        const auto start = Clock::now();
        QTest::keyClick(&box, static_cast<char>('a' + key % 26));
        ms.push_back(msSince(start));
    }
    std::sort(ms.begin(), ms.end());
    return {show, ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine's sandbox cannot run as root; ordinary users keep it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    tavrine::testing::TempDir dir;
    const std::string snippet = firstLines(tavrine::bench::realisticSnippet(400'000), 3000);
    writeStore(dir.file("Tavrine.edb"), snippet);
    tavrine::testing::ProgramWindow program(dir.path());
    tavrine::ui::MainWindow& window = program.window;
    window.show();
    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框"));

    const Figures coloured = measure(window, *box);
    tavrine::commands::dispatchCommand(window.shell().state().commands,
                                       tavrine::state::CommandId::ToggleCodeColouring);
    const Figures plain = measure(window, *box);
    std::printf("text page with a 3,000-line snippet (%zu KB), to the page file written:\n",
                snippet.size() / 1024);
    std::printf("  keystroke  coloured: median %.2f ms, worst %.2f ms over 60 keys\n",
                coloured.median, coloured.worst);
    std::printf("  keystroke  plain:    median %.2f ms, worst %.2f ms over 60 keys\n", plain.median,
                plain.worst);
    std::printf("  show the snippet  coloured %.1f ms, plain %.1f ms\n", coloured.show, plain.show);
    return 0;
}
