// The tree on screen through the real main window (offscreen), on the branch tree with 200 to
// 2,047 bytes of code per code node (816 on average): the start to the tree shown, with its
// phases; every structural command at 60 % of the tree, from its key press to the tree painted
// as the command left it, the commit included; the exit; resident memory. Stores of 100,000 and
// 1,000,000 nodes unless `--nodes N…` says otherwise (give them smallest first: the peak is the
// process's). Each command runs kRuns times: median and max. The goals are printed beside the
// figures, never asserted. Items are found by their place and name in the tree, never by record
// number, so the figures stay comparable whether or not commands renumber the records.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchStores.h"
#include "BenchTree.h"
#include "support/ProgramWindow.h"
#include "ui/NodeTreeModel.h"
#include "ui/NodeTreeView.h"

namespace {

using namespace tavrine;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kMillion = 1000000;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double mib(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

long currentRssKib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The kernel brings the peak up to date lazily: it can lag behind what is resident now.
long peakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::max(usage.ru_maxrss, currentRssKib());
}

// The bare SQLite reading of the rows that the load is held against, in milliseconds.
double bareScan(const std::string& path) {
    const auto start = Clock::now();
    return bench::scanRows(path) > 0 ? msSince(start) : 0;
}

// The store of `nodes` nodes, written and reopened once as make_store does, in a child process so
// that what the writing takes stays out of this process's peak memory. The name of branch X.
std::string writeStoreApart(const std::filesystem::path& dir, int nodes) {
    int x = 0;
    std::FILE* answer = std::tmpfile();
    if (const pid_t child = fork(); child == 0) {
        x = bench::writeBranchStore((dir / "Tavrine.edb").string(), bench::randomCodeSizes(), nodes);
        std::fprintf(answer, "%d\n", x);
        std::fflush(answer);
        _exit(0);
    } else {
        waitpid(child, nullptr, 0);
    }
    std::rewind(answer);
    if (std::fscanf(answer, "%d", &x) != 1) x = 0;
    std::fclose(answer);
    std::string name = "n";  // appended: g++ 12 flags `"n" + …` with a false -Wrestrict
    name += std::to_string(x);
    return name;
}

// The real main window on a library, and the times of its start.
class Window {
  public:
    explicit Window(const std::filesystem::path& dir) {
        const auto start = Clock::now();
        m_program = std::make_unique<tavrine::testing::ProgramWindow>(dir);
        madeMs = msSince(start);
        const auto show = Clock::now();
        m_program->window.show();
        m_view = m_program->window.findChild<ui::NodeTreeView*>(QStringLiteral("树型框"));
        shown();
        shownMs = msSince(show);
    }
    ~Window() {
        if (m_program) close();
    }

    state::AppState& state() { return m_program->shell.state(); }
    const tree::NodeTree& tree() { return state().library.tree; }
    ui::NodeTreeView* view() { return m_view; }

    // Runs `press` and waits until the tree is painted as it left it.
    double timed(const std::function<void()>& press) {
        const auto start = Clock::now();
        press();
        shown();
        return msSince(start);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_view, key, modifiers);
    }
    // Selects the item and lets the window show it, untimed.
    void select(int index) {
        state().library.tree.setSelected(index);
        shown();
    }
    // Runs the event loop until the snapshot that the show started is taken; milliseconds. The
    // commands are timed after it, each on its own.
    double snapshotTaken() {
        const auto start = Clock::now();
        do {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        } while (m_program->shell.snapshotRunning());
        return msSince(start);
    }
    // Closes the window as its close box does, until it is destroyed; milliseconds.
    double close() {
        const auto start = Clock::now();
        m_program->window.close();
        m_program.reset();
        return msSince(start);
    }

    double madeMs = 0;   // the shell and window made: the store opened, the tree loaded
    double shownMs = 0;  // from show to the tree painted

  private:
    // The tree laid out and painted, everything posted handled first.
    void shown() {
        QCoreApplication::processEvents();
        m_view->viewport()->repaint();
    }

    std::unique_ptr<tavrine::testing::ProgramWindow> m_program;
    ui::NodeTreeView* m_view = nullptr;
};

// The first group folder (level 3, a folder of 100 snippets) at or after `from`.
int groupFolderFrom(const tree::NodeTree& tree, int from) {
    for (int i = from; i < tree.count(); ++i)
        if (tree.level(i) == 3 && tree.picture(i) == 0) return i;
    return -1;
}

// The group folder before `folder`, another parent for a drop.
int groupFolderBefore(const tree::NodeTree& tree, int folder) {
    for (int i = folder - 1; i > 0; --i)
        if (tree.level(i) == 3 && tree.picture(i) == 0) return i;
    return -1;
}

int indexNamed(const tree::NodeTree& tree, const std::string& name) {
    for (int i = 0; i < tree.count(); ++i)
        if (tree.textView(i) == name) return i;
    return -1;
}

// The leaf every leaf command works on; unique in the tree.
const std::string kLeafName = "bench";

// Times per command, in the order they were first given.
class Samples {
  public:
    void add(const std::string& what, double ms) {
        auto it = std::find_if(m_lists.begin(), m_lists.end(),
                               [&](const auto& list) { return list.first == what; });
        if (it == m_lists.end()) it = m_lists.insert(m_lists.end(), {what, {}});
        it->second.push_back(ms);
    }
    const std::vector<std::pair<std::string, std::vector<double>>>& lists() const {
        return m_lists;
    }

  private:
    std::vector<std::pair<std::string, std::vector<double>>> m_lists;
};

// The leaf dragged from its place onto `target`, as the view's drag would drop it.
void drop(Window& w, int leaf, int target) {
    ui::NodeTreeModel& model = w.view()->nodeModel();
    std::unique_ptr<QMimeData> data(model.mimeData({model.indexOf(leaf)}));
    model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, model.indexOf(target));
}

// In the group folder at 60 %: creates a snippet, names it, converts it, moves it up, down, right
// (under the snippet before it) and left (two levels up, to the end of its top folder), drops it
// back into the group folder before, deletes it; then pastes code as a new node there.
void leafCommands(Window& w, Samples& s) {
    const int folder = groupFolderFrom(w.tree(), w.tree().count() * 6 / 10);
    const int other = groupFolderBefore(w.tree(), folder);
    const auto leaf = [&] { return indexNamed(w.tree(), kLeafName); };
    w.select(folder);
    s.add("create", w.timed([&] { w.key(Qt::Key_2); }));
    auto* editor = w.view()->findChild<QLineEdit*>();
    if (editor) editor->setText(QString::fromStdString(kLeafName));
    s.add("rename (the editor's Return)", w.timed([&] {
        QTest::keyClick(editor ? static_cast<QWidget*>(editor) : w.view(), Qt::Key_Return);
    }));
    const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> keyed[] = {
        {"convert", {Qt::Key_3, Qt::ControlModifier}},  {"move up", {Qt::Key_Up, Qt::ShiftModifier}},
        {"move down", {Qt::Key_Down, Qt::ShiftModifier}}, {"move right", {Qt::Key_Right, Qt::ShiftModifier}},
        {"move left", {Qt::Key_Left, Qt::ShiftModifier}}};
    for (const auto& [what, press] : keyed) {
        w.select(leaf());
        s.add(what, w.timed([&] { w.key(press.first, press.second); }));
    }
    const int dragged = leaf();
    s.add("drop into the group folder before", w.timed([&] { drop(w, dragged, other); }));
    w.select(leaf());
    s.add("delete a leaf", w.timed([&] { w.key(Qt::Key_Delete); }));

    w.select(folder);
    s.add("paste as new node", w.timed([&] { w.key(Qt::Key_0, Qt::AltModifier); }));
    w.key(Qt::Key_Delete);
}

// A question box answered Yes as soon as it is up; the time of the answer goes to `answered`.
void answerYes(Clock::time_point& answered) {
    QTimer::singleShot(0, [&answered] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answered = Clock::now();
            box->button(QMessageBox::Yes)->click();
        }
    });
}

// Deletes branch X (from the Yes), undoes and redoes that, and undoes it again untimed.
void branchCommands(Window& w, const std::string& branch, Samples& s) {
    w.select(indexNamed(w.tree(), branch));
    Clock::time_point answered = Clock::now();  // the key, should no question come
    answerYes(answered);
    w.timed([&] { w.key(Qt::Key_Delete); });
    s.add("delete the 10,000-node branch (from the Yes)", msSince(answered));
    s.add("undo that delete", w.timed([&] { w.key(Qt::Key_Z, Qt::ControlModifier); }));
    s.add("redo it", w.timed([&] { w.key(Qt::Key_Y, Qt::ControlModifier); }));
    w.timed([&] { w.key(Qt::Key_Z, Qt::ControlModifier); });
}

// One commit of one record, which every command pays at least.
double commitFloor(Window& w) {
    store::RecordFile& records = w.state().library.store.records();
    const int recno = w.tree().value(1);
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        const bool open = records.logicalAt(recno, store::field::Expanded).value_or(false);
        const auto start = Clock::now();
        records.write(recno, store::field::Expanded, !open);
        ms.push_back(msSince(start));
        records.write(recno, store::field::Expanded, open);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void printRow(const std::string& what, std::vector<double> ms, double goal) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-46s %8.1f %8.1f   < %4.0f ms\n", what.c_str(), ms[ms.size() / 2], ms.back(),
                goal);
}

void printStartsAfterCleanExits(const std::filesystem::path& dir);

void run(int nodes, const std::filesystem::path& dir, const std::string& branch) {
    const std::string path = (dir / "Tavrine.edb").string();
    const double bare = bareScan(path);
    Window w(dir);
    const bool big = nodes >= kMillion;
    std::printf("%d nodes, store %.0f MB: first start to the tree shown %.0f ms (the full check)\n",
                w.tree().count() - 1, static_cast<double>(std::filesystem::file_size(path)) / 1e6,
                w.madeMs + w.shownMs);
    std::printf("  phases: store opened, tree loaded, window made %.0f ms; shown to the tree "
                "painted %.0f ms; a bare SQLite scan of the rows %.0f ms\n",
                w.madeMs, w.shownMs, bare);
    std::printf("  resident after the start %.1f MiB, peak so far %.1f MiB\n", mib(currentRssKib()),
                mib(peakRssKib()));
    std::printf("  the first snapshot taken %.0f ms after that\n", w.snapshotTaken());
    std::printf("  commit of one record alone %.2f ms\n", commitFloor(w));

    QGuiApplication::clipboard()->setText(
        QStringLiteral(".版本 2\n\n.子程序 取和, 整数型\n.参数 a, 整数型\n"));
    Samples leaf, branchSamples;
    for (int run = 0; run < kRuns; ++run) {
        leafCommands(w, leaf);
        branchCommands(w, branch, branchSamples);
    }
    std::printf("  %-46s %8s %8s   goal (at 60 %%, %d runs)\n", "command", "median", "max", kRuns);
    for (const auto& [what, ms] : leaf.lists()) printRow(what, ms, big ? 60 : 30);
    for (const auto& [what, ms] : branchSamples.lists()) printRow(what, ms, big ? 120 : 60);
    std::printf("  resident after the commands %.1f MiB\n", mib(currentRssKib()));
    const double exitMs = w.close();
    std::printf("  exit, close to the window destroyed %.0f ms (goal < 2000 ms)\n", exitMs);
    std::printf("  peak resident memory %.1f MiB (goal < 400 MiB)\n", mib(peakRssKib()));
    printStartsAfterCleanExits(dir);
}

// The start a user makes every day: the last run ended cleanly and sealed the store, which the
// first snapshot's directory keeps.
void printStartsAfterCleanExits(const std::filesystem::path& dir) {
    std::vector<double> made, shown;
    for (int run = 0; run < kRuns; ++run) {
        Window again(dir);
        made.push_back(again.madeMs);
        shown.push_back(again.madeMs + again.shownMs);
    }
    std::sort(made.begin(), made.end());
    std::sort(shown.begin(), shown.end());
    std::printf("  start after a clean exit to the tree shown %.0f ms, max %.0f ms (goal < 1000 ms); "
                "of it store opened, tree loaded, window made %.0f ms\n",
                shown[shown.size() / 2], shown.back(), made[made.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine's sandbox cannot run as root (CI); a user's run keeps it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const std::vector<int> counts = bench::nodeCounts(argc, argv, {100000, kMillion});
    // Written before the application exists, which a fork must not copy.
    std::vector<std::pair<std::filesystem::path, std::string>> stores;
    for (int nodes : counts) {
        const auto dir = bench::freshDirectory("tavrine-bench-tree-" + std::to_string(nodes));
        stores.emplace_back(dir, writeStoreApart(dir, nodes));
    }
    QApplication app(argc, argv);
    for (std::size_t k = 0; k < counts.size(); ++k) {
        run(counts[k], stores[k].first, stores[k].second);
        std::filesystem::remove_all(stores[k].first);
    }
    return 0;
}
