// The page view "网页框" of this build (the browser engine's, or litehtml's: TAVRINE_PAGE_VIEW) on
// pages of generated code, offscreen: how long until a page is shown and painted, and the longest
// the event loop stalls meanwhile (what a keystroke would wait). A timer ticks every millisecond
// while the page loads; the longest gap between ticks, or the time showFile itself takes, is the
// stall. Targets: no stall above 50 ms; a 3,000-line page shown within 1 s.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

#include "SnippetGenerator.h"
#include "render/CodeViewRenderer.h"
#include "support/TempDir.h"
#include "ui/ShellPageView.h"

namespace {

std::string firstLines(const std::string& text, int lines) {
    std::size_t end = 0;
    for (int i = 0; i < lines && end != std::string::npos; ++i) end = text.find("\r\n", end + 2);
    return text.substr(0, end == std::string::npos ? text.size() : end + 2);
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::string pageOfLines(int lines) {
    std::string code = tavrine::bench::realisticSnippet(200'000);
    while (lineCount(code) < lines) code += code;
    tavrine::render::CodeViewRenderer renderer;
    renderer.renderText(firstLines(code, lines), tavrine::render::RenderOptions{});
    return renderer.assemblePage(false, true);
}

struct Figures {
    double shownMs = 0;
    double longestStallMs = 0;
};

Figures measure(tavrine::ui::PageView& view, const QString& path) {
    QEventLoop loop;
    QObject::connect(&view, &tavrine::ui::PageView::pageLoaded, &loop, &QEventLoop::quit);
    QTimer ticker;
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - lastTick) / 1e6);
        lastTick = now;
    });
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    clock.start();
    view.showFile(path, true);
    longest = std::max(longest, clock.nsecsElapsed() / 1e6);
    lastTick = clock.nsecsElapsed();
    ticker.start();
    loop.exec();
    ticker.stop();
    const qint64 paintStart = clock.nsecsElapsed();
    view.repaint();
    const qint64 shown = clock.nsecsElapsed();
    longest = std::max(longest, (shown - paintStart) / 1e6);
    return {shown / 1e6, longest};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    tavrine::testing::TempDir dir;
    QWidget window;
    window.resize(900, 700);
    auto* view = new tavrine::ui::PageView(&window);
    view->setGeometry(0, 0, 900, 700);
    window.show();
    view->createEngine();
#ifdef TAVRINE_LITEHTML_PAGE_VIEW
    std::puts("Page view: litehtml");
#else
    std::puts("Page view: browser engine");
#endif
    std::puts("lines   page MB   shown ms   longest stall ms");
    int round = 0;
    for (const int lines : {100, 1000, 3000, 10000}) {
        const std::string page = pageOfLines(lines);
        // A file of its own per page, so no view can mistake one for the page already shown.
        const std::string path = dir.file("page" + std::to_string(round++) + ".html");
        tavrine::testing::writeFile(path, page);
        const Figures figures = measure(*view, QString::fromStdString(path));
        std::printf("%5d  %8.2f  %9.1f  %17.1f\n", lines, page.size() / 1e6, figures.shownMs,
                    figures.longestStallMs);
    }
    std::puts("Targets: longest stall <= 50 ms; 3000 lines shown <= 1000 ms");
    return 0;
}
