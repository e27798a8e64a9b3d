#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <random>
#include <sstream>
#include <thread>

#include "platform/Files.h"
#include "store/SnippetStore.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"
#include "support/Version1Store.h"

namespace tavrine {
namespace {

using testing::TreeNotation;

// How each step stores the tree's structure: its places only, as a command does, or settled into
// record order, as the exit does.
enum class Save { Places, Settle };

const char* nameOf(Save save) {
    return save == Save::Places ? "places" : "settle";
}

// One committed step of the work a running program does: a new node somewhere, an expand
// state written, every third step a branch deleted, every fourth a branch moved to the end of the
// root's branch, and the tree structure saved, all in one commit.
void runStep(store::SnippetStore& store, tree::NodeTree& tree, std::mt19937& rng, int step,
             Save save) {
    store::RecordFile& records = store.records();
    store::RecordFile::Transaction transaction(records);
    std::string name = "s";  // appended: `"s" + std::to_string(…)` draws g++ 12's false -Wrestrict
    name += std::to_string(step);
    const int parent = static_cast<int>(rng() % static_cast<unsigned>(tree.count()));
    const std::string code(1000 + rng() % 20000, static_cast<char>('a' + step % 26));
    const int recno = store.addNode({name, parent, 1, name + code, false, {}});
    tree.addItem(parent, name, 1, 1, recno);
    const int expand = 1 + static_cast<int>(rng() % static_cast<unsigned>(tree.count() - 1));
    const bool expanded = rng() % 2 == 0;
    tree.setExpanded(expand, expanded);
    records.write(tree.value(expand), store::field::Expanded, expanded);
    if (step % 3 == 0 && tree.count() > 2) {
        const int removed = 1 + static_cast<int>(rng() % static_cast<unsigned>(tree.count() - 1));
        for (int i = removed; i < tree.branchEnd(removed); ++i) records.markDeleted(tree.value(i));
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
    if (save == Save::Places) {
        store.SavePlaces(tree);
    } else {
        store.SaveTreeStructure(tree);
    }
}

// What a reload must show: the tree and, per item, the start of its code.
std::string contents(store::SnippetStore& store, const tree::NodeTree& tree) {
    std::string out = TreeNotation::print(tree);
    for (int i = 1; i < tree.count(); ++i) {
        out += ' ';
        out += store.records()
                   .textAt(tree.value(i), store::field::Code)
                   .value_or("")
                   .substr(0, tree.text(i).size() + 1);
    }
    return out;
}

// The contents after each step of a run with `seed`, replayed in a store of its own.
std::vector<std::string> expectedContents(unsigned seed, int steps, Save save) {
    testing::TempDir dir;
    store::SnippetStore store(dir.file("replay.edb"));
    store.CreateStore();
    tree::NodeTree tree;
    store.OpenStore(tree);
    std::mt19937 rng(seed);
    std::vector<std::string> out = {contents(store, tree)};
    for (int step = 1; step <= steps; ++step) {
        runStep(store, tree, rng, step, save);
        out.push_back(contents(store, tree));
    }
    return out;
}

// The child: opens the store (arguments: store, report file, seed, "places" or "settle") and
// commits steps until it is killed, appending each step's number to the report after its commit
// (0 once the store is open).
int writeUntilKilled(const std::vector<std::string>& arguments) {
    store::SnippetStore store(arguments.at(0));
    tree::NodeTree tree;
    if (store.OpenStore(tree) != store::RecordFile::OpenResult::Opened) return 1;
    std::FILE* report = platform::openFile(arguments.at(1), "ab");
    if (report == nullptr) return 2;
    std::mt19937 rng(static_cast<unsigned>(std::stoul(arguments.at(2))));
    const Save save = arguments.at(3) == nameOf(Save::Places) ? Save::Places : Save::Settle;
    for (int step = 0;; ++step) {
        if (step > 0) runStep(store, tree, rng, step, save);
        if (std::fprintf(report, "%d\n", step) < 0 || std::fflush(report) != 0) return 3;
    }
}
const bool kWriterRegistered = testing::addChildRole("write-until-killed", writeUntilKilled);

// The last step the report names on a whole line; -1 when none.
int lastReportedStep(const std::string& report) {
    std::istringstream lines(report.substr(0, report.rfind('\n') + 1));
    int last = -1;
    for (int step; lines >> step;) last = step;
    return last;
}

// A child commits steps in a loop and reports each one after its commit; it is killed at a
// random moment after it has opened the store. The store must open, holding the last reported
// step (or the one after it, whose commit may have landed just before the kill), and be at rest
// again: a run that saved only places is settled by the open.
class KilledWriter : public ::testing::TestWithParam<Save> {};

TEST_P(KilledWriter, EveryReportedStepSurvivesAKill) {
    ASSERT_TRUE(kWriterRegistered);
    std::mt19937 delays(2024);
    for (unsigned round = 0; round < 6; ++round) {
        const unsigned seed = 100 + round;
        const auto delay = std::chrono::milliseconds(5 + delays() % 150);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " +
                     std::to_string(delay.count()) + " ms");
        testing::TempDir dir;
        const std::string path = dir.file("Tavrine.edb");
        const std::string reportPath = dir.file("report.txt");
        {
            store::SnippetStore store(path);
            ASSERT_TRUE(store.CreateStore());
        }
        testing::ChildProcess child = testing::ChildProcess::ofRole(
            "write-until-killed", {path, reportPath, std::to_string(seed), nameOf(GetParam())});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(testing::waitUntil([&] {
            return lastReportedStep(testing::readFile(reportPath)) >= 0;
        })) << "the child never opened the store";
        std::this_thread::sleep_for(delay);
        child.kill();
        EXPECT_EQ(child.wait(), std::nullopt) << "the child stopped writing before it was killed";
        const int last = lastReportedStep(testing::readFile(reportPath));

        store::SnippetStore store(path);
        tree::NodeTree tree;
        // A run that saves only places leaves them as the truth, marked as such.
        ASSERT_EQ(store.OpenStore(tree, store::RecordFile::Access::ReadOnly),
                  store::RecordFile::OpenResult::Opened);
        if (last >= 1) {
            EXPECT_EQ(store.records().isUnsettled(), GetParam() == Save::Places);
        }
        ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        const std::vector<std::string> expected = expectedContents(seed, last + 1, GetParam());
        const std::string found = contents(store, tree);
        EXPECT_TRUE(found == expected[last] || found == expected[last + 1])
            << "after " << last << " reported steps: " << found.substr(0, 300);
        EXPECT_FALSE(store.records().isUnsettled());
        EXPECT_FALSE(store.records().hasMarkedRecords());
        for (int i = 1; i < tree.count(); ++i) ASSERT_EQ(tree.value(i), i);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledWriter, ::testing::Values(Save::Places, Save::Settle),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// The work that brings a whole store to rest, killed at any moment of it: the settle at exit, the
// settle at an open after a run that did not end, and the migration of a version-1 store. Each
// leaves either the store as it was or the store at rest, with the same tree.
enum class RestWork { ExitSettle, OpenSettle, Migration };

const char* roleOf(RestWork work) {
    switch (work) {
        case RestWork::ExitSettle:
            return "settle-until-killed";
        case RestWork::OpenSettle:
            return "open-settle-until-killed";
        case RestWork::Migration:
            return "migrate-until-killed";
    }
    return "";
}

// A store of `nodes` code nodes in folders of 50 under the root.
store::NodeRecord wideNode(int index, int folder) {
    const bool isFolder = folder == 0;
    std::string name = isFolder ? "f" : "n";  // appended, as above
    name += std::to_string(index);
    return {name, isFolder ? 0 : folder, isFolder ? 0 : 1, name + std::string(200, 'x'), false, {}};
}

void writeVersion1(const std::string& path, int nodes) {
    testing::Version1Store v1(path);
    for (int index = 1, folder = 0; index <= nodes; ++index) {
        const bool isFolder = (index - 1) % 50 == 0;
        if (isFolder) folder = index;
        v1.add(wideNode(index, isFolder ? 0 : folder));
    }
    ASSERT_TRUE(v1.finish());
}

// The same store at version 2, left as a run that moved branches near its top and was killed.
void writeUnsettled(const std::string& path, int nodes) {
    ASSERT_NO_FATAL_FAILURE(writeVersion1(path, nodes));
    store::SnippetStore store(path);
    tree::NodeTree tree;
    ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
    store::RecordFile::Transaction transaction(store.records());
    tree.moveBranch(tree.child(0, tree.childCount(0) - 1), 0, 0);
    tree.moveBranch(tree.count() - 1, 1, 0);
    ASSERT_TRUE(store.SavePlaces(tree));
    ASSERT_TRUE(transaction.commit());
    store.records().close();
}

// The child: (store, report file, work) reports 0, does the work, reports 1 and waits to be
// killed.
int restUntilKilled(RestWork work, const std::vector<std::string>& arguments) {
    store::SnippetStore store(arguments.at(0));
    tree::NodeTree tree;
    const bool settleAtOpen = work != RestWork::ExitSettle;
    if (!settleAtOpen &&
        store.OpenStore(tree, store::RecordFile::Access::ReadWrite, {.settle = false}) !=
            store::RecordFile::OpenResult::Opened)
        return 1;
    std::FILE* report = platform::openFile(arguments.at(1), "ab");
    if (report == nullptr || std::fprintf(report, "0\n") < 0 || std::fflush(report) != 0) return 2;
    const bool done = settleAtOpen ? store.OpenStore(tree) == store::RecordFile::OpenResult::Opened
                                   : !store.SaveTreeStructure(tree).empty();
    if (!done || std::fprintf(report, "1\n") < 0 || std::fflush(report) != 0) return 3;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
const bool kRestRolesRegistered =
    testing::addChildRole(roleOf(RestWork::ExitSettle),
                          [](const auto& a) { return restUntilKilled(RestWork::ExitSettle, a); }) &&
    testing::addChildRole(roleOf(RestWork::OpenSettle),
                          [](const auto& a) { return restUntilKilled(RestWork::OpenSettle, a); }) &&
    testing::addChildRole(roleOf(RestWork::Migration),
                          [](const auto& a) { return restUntilKilled(RestWork::Migration, a); });

class KilledAtRest : public ::testing::TestWithParam<RestWork> {};

TEST_P(KilledAtRest, LeavesTheStoreAsItWasOrAtRestWithTheSameTree) {
    ASSERT_TRUE(kRestRolesRegistered);
    const RestWork work = GetParam();
    const int nodes = work == RestWork::Migration ? 50000 : 20000;
    testing::TempDir prepared;
    const std::string original = prepared.file("Tavrine.edb");
    if (work == RestWork::Migration) {
        ASSERT_NO_FATAL_FAILURE(writeVersion1(original, nodes));
    } else {
        ASSERT_NO_FATAL_FAILURE(writeUnsettled(original, nodes));
    }
    std::string expected;
    {
        store::SnippetStore store(original);
        tree::NodeTree tree;
        ASSERT_EQ(store.OpenStore(tree, store::RecordFile::Access::ReadOnly),
                  store::RecordFile::OpenResult::Opened);
        expected = contents(store, tree);
    }
    // Delays over about the time the work takes here, so that most kills land inside it.
    const unsigned spread = work == RestWork::ExitSettle ? 30000 : 100000;
    std::mt19937 delays(7);
    int killedMidWork = 0;
    for (unsigned round = 0; round < 6; ++round) {
        const auto delay = std::chrono::microseconds(delays() % spread);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " +
                     std::to_string(delay.count()) + " µs");
        testing::TempDir dir;
        const std::string path = dir.file("Tavrine.edb");
        std::filesystem::copy_file(platform::toPath(original), platform::toPath(path));
        const std::string reportPath = dir.file("report.txt");
        testing::ChildProcess child = testing::ChildProcess::ofRole(roleOf(work), {path, reportPath});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(testing::waitUntil([&] { return lastReportedStep(testing::readFile(reportPath)) >= 0; }))
            << "the child never started its work";
        std::this_thread::sleep_for(delay);
        child.kill();
        EXPECT_EQ(child.wait(), std::nullopt) << "the child ended before it was killed";
        if (lastReportedStep(testing::readFile(reportPath)) == 0) ++killedMidWork;

        store::SnippetStore store(path);
        tree::NodeTree tree;
        ASSERT_EQ(store.OpenStore(tree, store::RecordFile::Access::ReadOnly),
                  store::RecordFile::OpenResult::Opened);
        EXPECT_EQ(contents(store, tree), expected);
        ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        EXPECT_EQ(contents(store, tree), expected);
        EXPECT_TRUE(store.records().hasPlaces());
        EXPECT_FALSE(store.records().isUnsettled());
        for (int i = 1; i < tree.count(); ++i) ASSERT_EQ(tree.value(i), i);
    }
    // The delays are meant to fall inside the work; how many did is only printed, as it depends
    // on the machine.
    std::printf("%d of 6 rounds killed during the work\n", killedMidWork);
}

std::string restWorkName(const ::testing::TestParamInfo<RestWork>& info) {
    static const char* const names[] = {"ExitSettle", "OpenSettle", "Migration"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Works, KilledAtRest,
                         ::testing::Values(RestWork::ExitSettle, RestWork::OpenSettle,
                                           RestWork::Migration),
                         restWorkName);

}  // namespace
}  // namespace tavrine
