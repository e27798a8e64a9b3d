// The first snapshot of a store on the branch tree with 816 bytes of code per code node on average
// (100,000 nodes unless `--nodes N` says otherwise).
//   bench_snapshot [--nodes N]           the job alone, stepped as the idle timer steps it: the
//                                        whole job and its longest step
//   bench_snapshot --window [--nodes N]  through the real main window (offscreen), from its show
//                                        until the snapshot is taken: how long the window's thread
//                                        was busy at a stretch (longest, p99, stretches over
//                                        16 ms), the worst lateness of a 1 ms timer, and the time
//                                        from a Down or Up key between two snippets, posted from
//                                        another thread every 100 ms as the system posts input,
//                                        to the tree's repaint (none
//                                        with --no-keys: the stretches are then the snapshot's and
//                                        the window's own)
// The store lies in the temporary directory: say which file system that is beside the figures.
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchTree.h"
#include "support/ProgramWindow.h"

namespace {

using namespace tavrine;
using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 50;
// What the window's idle timer gives a step, and how often it fires.
constexpr auto kBudget = app::Shell::kIdleBudget;
constexpr auto kTick = std::chrono::milliseconds(5);

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double quantile(std::vector<double> ms, double q) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
}

std::string storeIn(const std::filesystem::path& dir, int nodes) {
    const std::string path = (dir / "Tavrine.edb").string();
    bench::writeBranchStore(path, bench::randomCodeSizes(), nodes);
    return path;
}

double megabytes(const std::string& path) {
    return static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void jobAlone(int nodes) {
    const auto dir = bench::freshDirectory("tavrine-bench-snapshot");
    const std::string path = storeIn(dir, nodes);
    store::RecordFile records;
    records.open(path);
    double longest = 0;
    int steps = 0;
    const auto start = Clock::now();
    store::SnapshotJob job(records, store::snapshotDirectory(path), std::time(nullptr));
    for (bool more = true; more; ++steps) {
        const auto before = Clock::now();
        more = job.step(kBudget);
        longest = std::max(longest, msBetween(before, Clock::now()));
        std::this_thread::sleep_until(before + kTick);
    }
    std::printf("%d nodes, store %.0f MB: snapshot %s in %.0f ms, %d steps of a %lld ms budget every 5 ms, "
                "longest step %.2f ms (goal < %.0f ms)\n",
                nodes, megabytes(path),
                job.outcome() == store::SnapshotJob::Outcome::Taken ? "taken" : "NOT taken",
                msBetween(start, Clock::now()), steps, static_cast<long long>(kBudget.count()),
                longest, kGoalMs);
    records.close();
    std::filesystem::remove_all(dir);
}

// The application, timing every event it hands out: a stretch of the GUI thread's work is one
// event's handling, or several handled back to back (less than 0.2 ms apart), which the user
// waits for as one. Read from the dispatch itself, so it holds for any event dispatcher.
class MeteredApplication : public QApplication {
  public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ == 0) begin();
        const bool handled = QApplication::notify(receiver, event);
        if (--m_depth == 0) m_lastEnd = Clock::now();
        return handled;
    }
    struct Stretch {
        Clock::time_point began;
        double ms;
    };
    // Every stretch so far, the one still open included.
    std::vector<Stretch> stretches() const {
        std::vector<Stretch> all = m_stretches;
        if (m_open) all.push_back({m_since, msBetween(m_since, m_lastEnd)});
        return all;
    }

  private:
    void begin() {
        const auto now = Clock::now();
        if (m_open && msBetween(m_lastEnd, now) < 0.2) return;
        if (m_open) m_stretches.push_back({m_since, msBetween(m_since, m_lastEnd)});
        m_open = true;
        m_since = now;
    }

    int m_depth = 0;
    bool m_open = false;
    Clock::time_point m_since, m_lastEnd;
    std::vector<Stretch> m_stretches;
};

// When the `count` longest stretches since `start` began, in ms after it: "120 (38.6 ms), …".
std::string longestAt(const MeteredApplication& app, Clock::time_point start, std::size_t count) {
    std::vector<MeteredApplication::Stretch> all = app.stretches();
    std::erase_if(all, [&](const auto& s) { return s.began < start; });
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
    std::string text;
    for (std::size_t k = 0; k < std::min(count, all.size()); ++k) {
        char one[64];
        std::snprintf(one, sizeof one, "%s%.0f ms (%.1f ms)", k ? ", " : "",
                      msBetween(start, all[k].began), all[k].ms);
        text += one;
    }
    return text;
}

// The worst lateness of a 1 ms timer: a second opinion on the stretches.
class TimerLateness {
  public:
    TimerLateness() {
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            m_worst = std::max(m_worst, msBetween(m_last, now) - 1.0);
            m_last = now;
        });
        m_tick.setTimerType(Qt::PreciseTimer);
        m_last = Clock::now();
        m_tick.start(1);
    }
    double worst() const { return m_worst; }

  private:
    QTimer m_tick;
    Clock::time_point m_last;
    double m_worst = 0;
};

// Down and Up keys posted to the tree from a thread of their own, each timed to the tree's next
// paint.
class KeyProbe : public QObject {
  public:
    explicit KeyProbe(QTreeView* tree) : m_tree(tree) {
        tree->viewport()->installEventFilter(this);
        // A key event made without a device makes the default one, a QObject of the application:
        // on this thread, not on the poster's.
        QInputDevice::primaryKeyboard();
        m_poster = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                post();
            }
        });
    }
    ~KeyProbe() override {
        m_stop = true;
        m_poster.join();
    }
    std::vector<double> latencies() {
        std::lock_guard lock(m_mutex);
        return m_latencies;
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::lock_guard lock(m_mutex);
            for (const Clock::time_point posted : m_waiting)
                m_latencies.push_back(msBetween(posted, Clock::now()));
            m_waiting.clear();
        }
        return false;
    }

  private:
    void post() {
        {
            std::lock_guard lock(m_mutex);
            m_waiting.push_back(Clock::now());
        }
        // Down and Up by turns, so that every key moves the selection and the tree repaints.
        const Qt::Key key = m_posted++ % 2 == 0 ? Qt::Key_Down : Qt::Key_Up;
        QCoreApplication::postEvent(m_tree, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(m_tree, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }

    QTreeView* m_tree;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_waiting;
    std::vector<double> m_latencies;
    int m_posted = 0;  // the poster's own count
    std::atomic<bool> m_stop{false};
    std::thread m_poster;
};

int firstSnippet(const tree::NodeTree& tree) {
    for (int i = 1; i < tree.count(); ++i)
        if (tree.picture(i) != 0) return i;
    return 0;
}

void throughTheWindow(MeteredApplication& app, int nodes, bool withKeys) {
    const auto dir = bench::freshDirectory("tavrine-bench-snapshot-window");
    const std::string path = storeIn(dir, nodes);
    {
        tavrine::testing::ProgramWindow program(dir);
        auto* tree = program.window.findChild<QTreeView*>(QStringLiteral("树型框"));
        const auto start = Clock::now();
        TimerLateness timer;
        program.window.show();
        tree->setFocus();
        // The keys move between two snippets of the first group folder: what a key costs there is
        // the window's, not a walk of a folder of half the tree.
        tree::NodeTree& items = program.shell.state().library.tree;
        if (withKeys) items.setSelected(firstSnippet(items));
        std::optional<KeyProbe> keys;
        if (withKeys) keys.emplace(tree);
        bool started = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            started = started || program.shell.snapshotRunning();
            if (started && !program.shell.snapshotRunning()) QCoreApplication::quit();
        });
        watch.start(10);
        QCoreApplication::exec();
        const double total = msBetween(start, Clock::now());
        std::vector<double> spans;
        for (const auto& stretch : app.stretches())
            if (stretch.began >= start) spans.push_back(stretch.ms);
        const auto over = std::count_if(spans.begin(), spans.end(), [](double ms) { return ms > 16; });
        const std::vector<double> latencies = keys ? keys->latencies() : std::vector<double>();
        std::printf("%d nodes, store %.0f MB, from the window's show to the first snapshot taken "
                    "%.0f ms:\n",
                    nodes, megabytes(path), total);
        std::printf("  the window's thread busy at a stretch: longest %.1f ms (goal < %.0f ms), "
                    "p99 %.1f ms, %lld of %zu stretches over 16 ms\n",
                    quantile(spans, 1.0), kGoalMs, quantile(spans, 0.99),
                    static_cast<long long>(over), spans.size());
        std::printf("  the longest stretches began %s after the show\n", longestAt(app, start, 3).c_str());
        std::printf("  a 1 ms timer's worst lateness %.1f ms\n", timer.worst());
        if (keys)
            std::printf("  Down or Up key to the tree's repaint: median %.1f ms, max %.1f ms (%zu keys)\n",
                        quantile(latencies, 0.5), quantile(latencies, 1.0), latencies.size());
        program.window.close();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    const int nodes = bench::nodeCounts(argc, argv, {100000}).front();
    const auto given = [&](const char* option) {
        return std::find_if(argv + 1, argv + argc, [&](const char* a) {
                   return std::string(a) == option;
               }) != argv + argc;
    };
    const bool window = given("--window");
    if (!window) {
        jobAlone(nodes);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine's sandbox cannot run as root (CI); a user's run keeps it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    MeteredApplication app(argc, argv);
    throughTheWindow(app, nodes, !given("--no-keys"));
    return 0;
}
