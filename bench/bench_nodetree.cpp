// Times the tree's own structural changes at 60 % of a tree of 100,000 and 1,000,000 items, each
// with the reads a view makes right after it (parent, row, child, child count, branch end, the
// item of an id), and the memory the tree takes per item. No store, no window: only NodeTree.
// `--nodes N…` picks other sizes.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchTree.h"
#include "tree/NodeTree.h"

namespace {

using tavrine::tree::ItemSnapshot;
using tavrine::tree::NodeTree;

constexpr int kRuns = 15;

// The shape of BenchTree.h's branch tree, in pre-order: root → F1 (45 %), G → P → {S1, X
// (10,000), S2}, F3 (the rest), each folder in groups of 100 leaves. Values are indices.
class ShapeBuilder {
  public:
    explicit ShapeBuilder(NodeTree& tree) : m_tree(tree) {}
    int add(int level, int picture) {
        // Appended rather than `"n" + std::to_string(…)`, which g++ 12 flags with a false
        // -Wrestrict at -O3.
        std::string name = "n";
        name += std::to_string(m_tree.count());
        m_tree.appendItem(level, name, picture, picture, m_tree.count(), false);
        return m_tree.count() - 1;
    }
    int addBranch(int level, int size) {
        const int top = add(level, 0);
        for (int left = size - 1; left > 0;) {
            add(level + 1, 0);
            --left;
            for (int k = 0; k < 100 && left > 0; ++k, --left) add(level + 2, 1);
        }
        return top;
    }

  private:
    NodeTree& m_tree;
};

// Returns the index of X.
int buildBranchTree(NodeTree& tree, int nodes) {
    tree.reserve(nodes + 1);
    ShapeBuilder b(tree);
    b.add(1, 0);
    b.addBranch(2, nodes * 45 / 100);
    b.add(2, 0);
    b.add(3, 0);
    b.add(4, 1);
    const int x = b.addBranch(4, tavrine::bench::kBranchNodes);
    b.add(4, 1);
    b.addBranch(2, nodes + 1 - tree.count());
    tree.setExpanded(0, true);
    return x;
}

// What a view reads once a change is told: the rows around `index`.
long viewReads(const NodeTree& tree, int index) {
    const int p = tree.parent(index);
    const int r = tree.row(index);
    return tree.child(p, r) + tree.childCount(p) + tree.branchEnd(index) +
           tree.indexOfId(tree.idOf(p)) + tree.child(p, std::max(0, r - 1));
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The median of kRuns timings of `change` in ms; `undo` puts the tree back after each, untimed.
double medianMs(const std::function<long()>& change, const std::function<void()>& undo) {
    std::vector<double> ms;
    long sink = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        sink += change();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        undo();
    }
    if (sink == 42) std::puts("");
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Each change with the reads after it, timed, then undone untimed.
void timeChanges(NodeTree& tree, int nodes, int x) {
    const int target = tree.count() * 60 / 100;  // a leaf in a group of F3
    const int group = tree.parent(target);
    const int folder = tree.parent(group);
    const int targetRow = tree.row(target);
    const auto line = [](const char* what, double ms) {
        std::printf("  %-40s %8.3f ms\n", what, ms);
    };
    const auto createAt60 = [&] {
        return viewReads(tree, tree.addItem(group, "new", 1, 1, nodes + 1));
    };
    const auto removeCreated = [&] { tree.removeItem(tree.branchEnd(group) - 1); };
    line("create at 60 %", medianMs(createAt60, removeCreated));

    const auto deleteAt60 = [&] {
        tree.removeItem(target);
        return viewReads(tree, target);
    };
    const auto putBack = [&] {
        tree.insertItem(target, tree.level(group) + 1, "back", 1, 1, target);
    };
    line("delete a leaf at 60 %", medianMs(deleteAt60, putBack));

    const auto moveUp = [&] {
        return viewReads(tree, tree.moveBranch(target, group, targetRow - 1));
    };
    const auto moveDown = [&] { tree.moveBranch(target - 1, group, targetRow); };
    line("move up at 60 %", medianMs(moveUp, moveDown));

    const auto moveLeft = [&] {
        return viewReads(tree, tree.moveBranch(target, folder, tree.row(group) + 1));
    };
    const auto moveRight = [&] { tree.moveBranch(tree.branchEnd(group), group, targetRow); };
    line("move left at 60 %", medianMs(moveLeft, moveRight));

    const auto moveToTop = [&] {
        return viewReads(tree, tree.moveBranch(target, -1, tree.childCount(-1)));
    };
    const auto moveBack = [&] { tree.moveBranch(tree.count() - 1, group, targetRow); };
    line("move to the top level", medianMs(moveToTop, moveBack));

    std::vector<ItemSnapshot> branch;
    for (int i = x; i < tree.branchEnd(x); ++i)
        branch.push_back({tree.text(i), tree.picture(i), tree.selectedPicture(i), tree.value(i),
                          tree.level(i), tree.isExpanded(i)});
    const int branchLevel = tree.level(x);
    const auto deleteBranch = [&] {
        tree.removeItem(x);
        return viewReads(tree, x);
    };
    const auto insertBranch = [&] { tree.insertItems(x, branchLevel, branch); };
    line("delete a 10,000-item branch", medianMs(deleteBranch, insertBranch));
    line("insert it again (its undo)", medianMs(
                                           [&] {
                                               insertBranch();
                                               return viewReads(tree, x);
                                           },
                                           [&] { tree.removeItem(x); }));

    const auto createAtEnd = [&] {
        return viewReads(tree, tree.addItem(tree.parent(tree.count() - 1), "new", 1, 1, nodes + 1));
    };
    line("create at the end", medianMs(createAtEnd, [&] { tree.removeItem(tree.count() - 1); }));

    // A layout reads the children of an open folder in order, its parent looked up before each.
    const int f1 = tree.child(0, 0);
    const auto readF1 = [&] {
        long sum = 0;
        for (int r = 0; r < tree.childCount(f1); ++r)
            sum += tree.childCount(tree.child(tree.child(0, 0), r));
        return sum;
    };
    line("a layout's reads of F1's children", medianMs(readF1, [] {}));
    std::printf("    (F1 has %d children)\n", tree.childCount(f1));
    line("indexOfValue at 60 %", medianMs([&] { return long{tree.indexOfValue(target)}; }, [] {}));
}

void run(int nodes) {
    const long before = residentKiB();
    NodeTree tree;
    const auto buildStart = std::chrono::steady_clock::now();
    const int x = buildBranchTree(tree, nodes);
    const std::chrono::duration<double, std::milli> buildTime =
        std::chrono::steady_clock::now() - buildStart;
    // Whatever the tree builds on its first read counts too.
    const long firstRead = viewReads(tree, tree.count() / 2);
    const long after = residentKiB();
    std::printf("%d items: %.1f bytes per item resident%s\n", tree.count(),
                1024.0 * static_cast<double>(after - before) / tree.count(),
                firstRead == 42 ? " " : "");
    std::printf("  %-40s %8.3f ms\n", "build by appends, once", buildTime.count());
    // A load adds each item under the parent its record names; the view then reads the rows.
    const auto load = [&] {
        NodeTree loaded;
        loaded.reserve(tree.count());
        for (int i = 0; i < tree.count(); ++i) loaded.addItem(tree.parent(i), "n", 1, 1, i);
        return viewReads(loaded, loaded.count() / 2);
    };
    std::printf("  %-40s %8.3f ms\n", "a load: adds under parents, first read",
                medianMs(load, [] {}));
    timeChanges(tree, nodes, x);
}

}  // namespace

int main(int argc, char** argv) {
    for (int nodes : tavrine::bench::nodeCounts(argc, argv, {100000, 1000000})) run(nodes);
    std::printf(
        "each figure the median of %d runs; no goal asserted (a command's whole budget is 30 ms at "
        "100k, 60 ms at 1M)\n",
        kRuns);
    return 0;
}
