// The tree on screen through the real main window (offscreen): the start to the tree shown, and
// for each command the time from its key press to the tree showing the change, with the commit.
// Stores of 100,000 and 1,000,000 nodes unless `--nodes N…` says otherwise. Beside each figure its
// floor, measured in the same run: a bare SQLite scan of the rows for the start, one commit of one
// record for a command.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchStores.h"
#include "BenchTree.h"
#include "support/ProgramWindow.h"

namespace {

using namespace tavrine;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The bare SQLite reading of the rows that the load is held against, in milliseconds.
double bareScan(const std::string& path) {
    const auto start = Clock::now();
    return bench::scanRows(path) > 0 ? msSince(start) : 0;
}

class Window {
  public:
    explicit Window(const std::string& dir) {
        const auto start = Clock::now();
        m_program = std::make_unique<tavrine::testing::ProgramWindow>(dir);
        m_program->window.show();
        m_tree = m_program->window.findChild<QTreeView*>(QStringLiteral("树型框"));
        shown();
        startMs = msSince(start);
    }
    ~Window() { m_program->window.close(); }

    state::AppState& state() { return m_program->shell.state(); }
    QTreeView* tree() { return m_tree; }

    // Runs `press` and waits until the tree is painted as it left it.
    double timed(const std::function<void()>& press) {
        const auto start = Clock::now();
        press();
        return msSince(start) + shownMs();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_tree, key, modifiers);
    }
    // The tree laid out and painted, everything posted handled first.
    double shownMs() {
        const auto start = Clock::now();
        shown();
        return msSince(start);
    }
    double startMs = 0;

  private:
    void shown() {
        QCoreApplication::processEvents();
        m_tree->viewport()->repaint();
    }

    std::unique_ptr<tavrine::testing::ProgramWindow> m_program;
    QTreeView* m_tree = nullptr;
};

// The first item of level 3 (a group folder of 100 snippets) at or after `from`.
int groupFolderFrom(const tree::NodeTree& tree, int from) {
    for (int i = from; i < tree.count(); ++i)
        if (tree.level(i) == 3 && tree.picture(i) == 0) return i;
    return -1;
}

int lastGroupFolder(const tree::NodeTree& tree) {
    for (int i = tree.count() - 1; i > 0; --i)
        if (tree.level(i) == 3 && tree.picture(i) == 0) return i;
    return -1;
}

struct Figures {
    std::vector<double> create, rename, convert, up, down, remove;
};

// Creates a snippet in the folder, names it, converts it, moves it up and down and deletes it.
void leafCommands(Window& w, int folder, Figures& f) {
    w.state().library.tree.setSelected(folder);
    w.shownMs();
    f.create.push_back(w.timed([&] { w.key(Qt::Key_2); }));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (editor) editor->setText(QStringLiteral("bench"));
    f.rename.push_back(w.timed([&] {
        QTest::keyClick(editor ? static_cast<QWidget*>(editor) : w.tree(), Qt::Key_Return);
    }));
    f.convert.push_back(w.timed([&] { w.key(Qt::Key_3, Qt::ControlModifier); }));
    f.up.push_back(w.timed([&] { w.key(Qt::Key_Up, Qt::ShiftModifier); }));
    f.down.push_back(w.timed([&] { w.key(Qt::Key_Down, Qt::ShiftModifier); }));
    f.remove.push_back(w.timed([&] { w.key(Qt::Key_Delete); }));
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

// One commit of one record, which every command pays at least.
double commitFloor(state::AppState& state) {
    store::RecordFile& records = state.library.store.records();
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        const bool open = records.logicalAt(1, store::field::Expanded).value_or(false);
        const auto start = Clock::now();
        records.write(1, store::field::Expanded, !open);
        ms.push_back(msSince(start));
        records.write(1, store::field::Expanded, open);
    }
    return median(ms);
}

void print(const char* what, const std::vector<double>& ms, double floor) {
    std::printf("  %-44s %8.1f ms   (commit alone %.1f ms)\n", what, median(ms), floor);
}

void run(int nodes) {
    const auto dir = bench::freshDirectory("tavrine-bench-tree");
    int x = 0;
    {
        store::SnippetStore store((dir / "Tavrine.edb").string());
        tree::NodeTree tree;
        store.CreateStore();
        store.OpenStore(tree);
        x = bench::writeBranchTree(store, 100, nodes);
        store.close();
    }
    const double bare = bareScan((dir / "Tavrine.edb").string());
    Window w(dir.string());
    state::AppState& s = w.state();
    std::printf("%d nodes: open to the tree shown %.0f ms (bare SQLite scan of the rows %.0f ms)\n",
                s.library.tree.count() - 1, w.startMs, bare);
    const double floor = commitFloor(s);

    Figures middle, end;
    for (int run = 0; run < kRuns; ++run) {
        leafCommands(w, groupFolderFrom(s.library.tree, s.library.tree.count() * 6 / 10), middle);
        leafCommands(w, lastGroupFolder(s.library.tree), end);
    }
    const char* labels[] = {"create", "rename", "convert", "move up", "move down", "delete"};
    for (Figures* f : {&middle, &end}) {
        const std::vector<double>* lists[] = {&f->create, &f->rename, &f->convert,
                                              &f->up,     &f->down,   &f->remove};
        for (int k = 0; k < 6; ++k) {
            const std::string what = std::string(labels[k]) +
                                     (f == &middle ? ", a leaf at 60 %" : ", a leaf at the end");
            print(what.c_str(), *lists[k], floor);
        }
    }

    std::vector<double> paste;
    QGuiApplication::clipboard()->setText(
        QStringLiteral(".版本 2\n\n.子程序 取和, 整数型\n.参数 a, 整数型\n"));
    for (int run = 0; run < kRuns; ++run) {
        s.library.tree.setSelected(0);
        w.shownMs();
        paste.push_back(w.timed([&] { w.key(Qt::Key_0, Qt::AltModifier); }));
        w.key(Qt::Key_Delete);
    }
    print("paste as new node at the end", paste, floor);

    std::vector<double> down, up, remove, undo;
    for (int run = 0; run < kRuns; ++run) {
        s.library.tree.setSelected(x);
        w.shownMs();
        down.push_back(w.timed([&] { w.key(Qt::Key_Down, Qt::ShiftModifier); }));
        up.push_back(w.timed([&] { w.key(Qt::Key_Up, Qt::ShiftModifier); }));
        Clock::time_point answered;
        answerYes(answered);
        w.key(Qt::Key_Delete);
        remove.push_back(msSince(answered) + w.shownMs());
        undo.push_back(w.timed([&] { w.key(Qt::Key_Z, Qt::ControlModifier); }));
    }
    print("move a 10,000-node branch down", down, floor);
    print("move a 10,000-node branch up", up, floor);
    print("delete a 10,000-node branch (from the Yes)", remove, floor);
    print("undo that delete", undo, floor);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine's sandbox cannot run as root (CI); a user's run keeps it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const std::vector<int> counts = bench::nodeCounts(argc, argv, {100000, 1000000});
    QApplication app(argc, argv);
    for (int nodes : counts) run(nodes);
    std::printf(
        "goals: start under 300 ms (100,000) and 1 s (1,000,000); leaf commands under 30 / 60 ms; "
        "a branch under 60 / 120 ms; paste under 30 / 60 ms\n");
    return 0;
}
