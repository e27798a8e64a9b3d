// Times the four move commands on a 100,000-node tree, moving a node with a 10,000-node branch,
// each including the store commit. Runs twice, with short and with long code in every node, to
// show whether the time depends on the amount of code stored.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchTree.h"
#include "app/Shell.h"
#include "commands/CommandTable.h"
#include "state/StructureSave.h"
#include "support/FakeDesktop.h"

namespace {

using namespace tavrine;

// Root → F1 (45,000) , G → P → {S1, X (10,000), S2}, F3 (the rest up to 100,000 nodes).
void run(size_t codeBytes) {
    const auto dir = bench::freshDirectory("tavrine-bench-moves-" + std::to_string(codeBytes));
    testing::FakeDesktop desktop;
    {
        app::Shell shell(dir.string(), desktop.ports());
        shell.OnMainWindowCreated();
        state::AppState& state = shell.state();
        const int x = bench::buildBranchTree(state, codeBytes);
        state.library.tree.setSelected(x);
        std::printf("code %zu bytes per node, %d nodes, branch of %d\n", codeBytes,
                    state.library.tree.count() - 1, state.library.tree.branchEnd(x) - x);
        const std::pair<const char*, state::CommandId> moves[] = {
            {"down", state::CommandId::MoveNodeDown},
            {"up", state::CommandId::MoveNodeUp},
            {"right", state::CommandId::MoveNodeRight},
            {"left", state::CommandId::MoveNodeLeft}};
        for (const auto& [name, command] : moves) {
            const double ms = bench::millisecondsOf(state, command);
            std::printf("  %-5s %8.2f ms  (selected %d)\n", name, ms,
                        state.library.tree.selected());
        }
        const auto start = std::chrono::steady_clock::now();
        state::saveTreeStructure(state.storeSession);
        std::printf(
            "  the settle at the exit after them %.2f ms\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.library.store.close();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

int main() {
    run(16);
    run(2048);
    std::printf("goal: under 50 ms per move, and the same with long code as with short\n");
    return 0;
}
