// Times undo and redo of a 10,000-node branch deletion and of a move of that branch in a
// 100,000-node tree, each with its commit and the tree rebuilt, beside the command itself.
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchTree.h"
#include "app/Shell.h"
#include "support/FakeDesktop.h"

namespace {

using namespace tavrine;

// Runs one command, its undo and its redo in turn, so each figure starts from the state the step
// before it left. The ratios are taken against the command itself: a command of 50 ms with an undo
// of 25 ms prints 0.50 x.
void time(state::AppState& state, const char* what, state::CommandId command,
          state::CommandId undo = state::CommandId::Undo,
          state::CommandId redo = state::CommandId::Redo) {
    const double done = bench::millisecondsOf(state, command);
    const double undone = bench::millisecondsOf(state, undo);
    const double redone = bench::millisecondsOf(state, redo);
    std::printf("  %-26s command %7.2f ms   undo %7.2f ms (%.2f x)   redo %7.2f ms (%.2f x)\n", what,
                done, undone, undone / done, redone, redone / done);
    // Untimed in the output: it takes the redone command back, so the next call in main finds the
    // branch in its old place.
    bench::millisecondsOf(state, undo);
}

}  // namespace

int main() {
    const auto dir = bench::freshDirectory("tavrine-bench-undo");
    testing::FakeDesktop desktop;
    {
        // The shell works through the ports of `desktop`, which is declared outside this block and
        // so outlives it.
        app::Shell shell(dir.string(), desktop.ports());
        shell.OnMainWindowCreated();
        state::AppState& state = shell.state();
        const int x = bench::buildBranchTree(state, 200);
        state.library.tree.setSelected(x);
        // The root, item 0, is left out of the node count. branchEnd gives the index just past the
        // branch, so the difference counts x itself too.
        std::printf("%d nodes, branch of %d\n", state.library.tree.count() - 1,
                    state.library.tree.branchEnd(x) - x);
        desktop.answers.assign(8, platform::MessageAnswer::Yes);
        time(state, "delete the branch", state::CommandId::DeleteNode);
        time(state, "move the branch down", state::CommandId::MoveNodeDown);
        time(state, "move the branch left", state::CommandId::MoveNodeLeft);
        // Closed before the directory that holds it is removed below.
        state.library.store.close();
    }
    std::filesystem::remove_all(dir);
    std::printf("goal: undo and redo under 100 ms each\n");
    return 0;
}
