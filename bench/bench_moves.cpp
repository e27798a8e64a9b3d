// Times the four move commands on a 100,000-node tree, moving a node with a 10,000-node branch,
// each including the store commit. Runs twice, with short and with long code in every node, to
// show whether the time depends on the amount of code stored.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "app/Shell.h"
#include "editing/CommandTable.h"
#include "support/FakeDesktop.h"
#include "text/Gbk.h"

namespace {

using namespace tavrine;


// Appends records in pre-order; `next` is the tree index (and record number) of the next one.
class TreeBuilder {
  public:
    TreeBuilder(SnippetStore& store, size_t codeBytes) : m_store(store), m_code(codeBytes, 'x') {}

    int add(int parent, int kind) {
        // Appended rather than `"n" + std::to_string(…)`, which g++ 12 flags with a false
        // -Wrestrict at -O3.
        std::string name = "n";
        name += std::to_string(m_next);
        m_store.addNode(NodeRecord{std::move(name), parent, kind, m_code, false, {}});
        return m_next++;
    }
    // A folder with `size` items in its branch, itself included, in groups of 100 code nodes.
    int addBranch(int parent, int size) {
        const int top = add(parent, 0);
        for (int left = size - 1; left > 0;) {
            const int group = add(top, 0);
            --left;
            for (int k = 0; k < 100 && left > 0; ++k, --left) add(group, 1);
        }
        return top;
    }
    int count() const { return m_next - 1; }

  private:
    SnippetStore& m_store;
    std::string m_code;
    int m_next = 1;
};

double millisecondsOf(AppState& state, CommandId command) {
    const auto start = std::chrono::steady_clock::now();
    dispatchCommand(state, command);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Root → F1 (45,000) , G → P → {S1, X (10,000), S2}, F3 (the rest up to 100,000 nodes).
void run(size_t codeBytes) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tavrine-bench-moves-" + std::to_string(codeBytes));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    testing::FakeDesktop desktop;
    {
        Shell shell(dir.string(), desktop.ports());
        shell.OnMainWindowCreated();
        AppState& state = shell.state();
        int x = 0;
        {
            RecordFile::Transaction bulk(state.store.records());
            TreeBuilder b(state.store, codeBytes);
            b.addBranch(0, 45000);
            const int g = b.add(0, 0);
            const int p = b.add(g, 0);
            b.add(p, 1);
            x = b.addBranch(p, 10000);
            b.add(p, 1);
            b.addBranch(0, 100000 - b.count());
        }
        state.store.LoadTree(state.tree);
        state.tree.setSelected(x);
        std::printf("code %zu bytes per node, %d nodes, branch of %d\n", codeBytes,
                    state.tree.count() - 1, state.tree.branchEnd(x) - x);
        const std::pair<const char*, CommandId> moves[] = {{"down", CommandId::MoveNodeDown},
                                                           {"up", CommandId::MoveNodeUp},
                                                           {"right", CommandId::MoveNodeRight},
                                                           {"left", CommandId::MoveNodeLeft}};
        for (const auto& [name, command] : moves) {
            const double ms = millisecondsOf(state, command);
            std::printf("  %-5s %8.2f ms  (selected %d)\n", name, ms, state.tree.selected());
        }
        const auto start = std::chrono::steady_clock::now();
        saveTreeStructure(state);
        std::printf(
            "  save of an unchanged tree %.2f ms\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.store.close();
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
