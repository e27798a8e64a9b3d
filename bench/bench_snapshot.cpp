// Times a snapshot of a 100,000-node store: the whole job, and the longest single step, which is
// how long the window's event loop can be held up while it runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "BenchTree.h"
#include "app/Shell.h"
#include "store/Snapshots.h"
#include "support/FakeDesktop.h"

int main() {
    using namespace tavrine;
    using Clock = std::chrono::steady_clock;
    const auto dir = bench::freshDirectory("tavrine-bench-snapshot");
    testing::FakeDesktop desktop;
    {
        app::Shell shell(dir.string(), desktop.ports());
        shell.OnMainWindowCreated();
        state::AppState& state = shell.state();
        bench::buildBranchTree(state, 200);
        const auto storeBytes = std::filesystem::file_size(state.library.StorePath) +
                                std::filesystem::file_size(state.library.StorePath + "-wal");
        double longest = 0;
        int steps = 0;
        const auto start = Clock::now();
        store::SnapshotJob job(state.library.store.records(), store::snapshotDirectory(state.library.StorePath),
                        std::time(nullptr));
        for (bool more = true; more; ++steps) {
            const auto before = Clock::now();
            more = job.step(std::chrono::milliseconds(4));
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        }
        const double total =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf(
            "%d nodes, store and journal %.1f MB: snapshot %s in %.0f ms, %d steps, longest step "
            "%.2f ms\n",
            state.library.tree.count() - 1, static_cast<double>(storeBytes) / 1e6,
            job.outcome() == store::SnapshotJob::Outcome::Taken ? "taken" : "NOT taken", total, steps,
            longest);
        state.library.store.close();
    }
    std::filesystem::remove_all(dir);
    std::printf("goal: the longest step under 50 ms\n");
    return 0;
}
