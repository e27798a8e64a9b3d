#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "store/SnippetStore.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::TreeNotation;

// One committed step of the work a running program does: a new node somewhere, an expand
// state written, every third step a branch deleted, every fourth a branch moved to the end of the
// root's branch, and the tree structure saved, all in one commit.
void runStep(SnippetStore& store, NodeTree& tree, std::mt19937& rng, int step) {
    RecordFile& records = store.records();
    RecordFile::Transaction transaction(records);
    std::string name = "s";  // appended: `"s" + std::to_string(…)` draws g++ 12's false -Wrestrict
    name += std::to_string(step);
    const int parent = static_cast<int>(rng() % static_cast<unsigned>(tree.count()));
    const std::string code(1000 + rng() % 20000, static_cast<char>('a' + step % 26));
    const int recno = store.addNode({name, parent, 1, name + code, false, {}});
    tree.addItem(parent, name, 1, 1, recno);
    const int expand = 1 + static_cast<int>(rng() % static_cast<unsigned>(tree.count() - 1));
    const bool expanded = rng() % 2 == 0;
    tree.setExpanded(expand, expanded);
    records.goTo(tree.value(expand));
    records.write(field::Expanded, expanded);
    if (step % 3 == 0 && tree.count() > 2) {
        const int removed = 1 + static_cast<int>(rng() % static_cast<unsigned>(tree.count() - 1));
        for (int i = removed; i < tree.branchEnd(removed); ++i) {
            records.goTo(tree.value(i));
            records.markDeleted();
        }
        tree.removeItem(removed);
    }
    if (step % 4 == 0 && tree.count() > 2) {
        const int moved = 1 + static_cast<int>(rng() % static_cast<unsigned>(tree.count() - 1));
        if (tree.parent(moved) != 0 || tree.branchEnd(moved) < tree.branchEnd(0)) {
            std::vector<int> levels, values;
            std::vector<std::string> texts;
            std::vector<bool> expandedItems;
            for (int i = moved; i < tree.branchEnd(moved); ++i) {
                levels.push_back(tree.level(i) - tree.level(moved) + 2);
                values.push_back(tree.value(i));
                texts.push_back(tree.text(i));
                expandedItems.push_back(tree.isExpanded(i));
            }
            tree.removeItem(moved);
            const int at = tree.branchEnd(0);
            for (size_t k = 0; k < texts.size(); ++k) {
                const int index = at + static_cast<int>(k);
                tree.insertItem(index, levels[k], texts[k], 1, 1, values[k]);
                tree.setExpanded(index, expandedItems[k]);
            }
        }
    }
    store.SaveTreeStructure(tree);
}

// What a reload must show: the tree and, per item, the start of its code.
std::string contents(SnippetStore& store, const NodeTree& tree) {
    std::string out = TreeNotation::print(tree);
    for (int i = 1; i < tree.count(); ++i) {
        store.records().goTo(tree.value(i));
        out += ' ';
        out += store.records().readText(field::Code).substr(0, tree.text(i).size() + 1);
    }
    return out;
}

// The contents after each step of a run with `seed`, replayed in a store of its own.
std::vector<std::string> expectedContents(unsigned seed, int steps) {
    testing::TempDir dir;
    SnippetStore store(dir.file("replay.edb"));
    store.CreateStore();
    NodeTree tree;
    store.OpenStore(tree);
    std::mt19937 rng(seed);
    std::vector<std::string> out = {contents(store, tree)};
    for (int step = 1; step <= steps; ++step) {
        runStep(store, tree, rng, step);
        out.push_back(contents(store, tree));
    }
    return out;
}

// A child commits steps in a loop and reports each one after its commit; it is killed at a
// random moment. The store must open, holding the last reported step (or the one after it, whose
// commit may have landed just before the kill).
TEST(KilledWriter, EveryReportedStepSurvivesAKill) {
    std::mt19937 delays(2024);
    for (unsigned round = 0; round < 6; ++round) {
        const unsigned seed = 100 + round;
        const auto delay = std::chrono::milliseconds(5 + delays() % 150);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay.count()) + " ms");
        testing::TempDir dir;
        const std::string path = dir.file("Tavrine.edb");
        {
            SnippetStore store(path);
            ASSERT_TRUE(store.CreateStore());
        }
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(report[0]);
            SnippetStore store(path);
            NodeTree tree;
            if (store.OpenStore(tree) != RecordFile::OpenResult::Opened) _exit(1);
            std::mt19937 rng(seed);
            for (int step = 1;; ++step) {
                runStep(store, tree, rng, step);
                if (write(report[1], &step, sizeof step) != sizeof step) _exit(2);
            }
        }
        close(report[1]);
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        int last = 0, step = 0;
        while (read(report[0], &step, sizeof step) == sizeof step) last = step;
        close(report[0]);

        SnippetStore store(path);
        NodeTree tree;
        ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
        const std::vector<std::string> expected = expectedContents(seed, last + 1);
        const std::string found = contents(store, tree);
        EXPECT_TRUE(found == expected[last] || found == expected[last + 1])
            << "after " << last << " reported steps: " << found.substr(0, 300);
    }
}

}  // namespace
}  // namespace tavrine
