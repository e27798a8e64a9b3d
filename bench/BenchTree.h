#pragma once

// The tree the command benchmarks work on (100,000 nodes unless told), written straight into a
// store, and the timing of one command.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands/CommandTable.h"
#include "state/AppState.h"

namespace tavrine::bench {

// Appends records in pre-order; `next` is the tree index (and record number) of the next one.
class TreeBuilder {
public:
    TreeBuilder(store::SnippetStore& store, size_t codeBytes) : m_store(store), m_code(codeBytes, 'x') {}

    int add(int parent, int kind) {
        // Appended rather than `"n" + std::to_string(…)`, which g++ 12 flags with a false
        // -Wrestrict at -O3.
        std::string name = "n";
        name += std::to_string(m_next);
        m_store.addNode(store::NodeRecord{std::move(name), parent, kind, m_code, false, {}});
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
    store::SnippetStore& m_store;
    std::string m_code;
    int m_next = 1;
};

// Writes Root → F1 (45 % of the nodes), G → P → {S1, X (10,000), S2}, F3 (the rest) into the open
// store, each record in its tree's pre-order; returns the index (and record number) of X.
inline int writeBranchTree(store::SnippetStore& store, size_t codeBytes, int nodes) {
    store::RecordFile::Transaction bulk(store.records());
    TreeBuilder b(store, codeBytes);
    b.addBranch(0, nodes * 45 / 100);
    const int g = b.add(0, 0);
    const int p = b.add(g, 0);
    b.add(p, 1);
    const int x = b.addBranch(p, 10000);
    b.add(p, 1);
    b.addBranch(0, nodes - b.count());
    return x;
}

// The same tree, loaded into the shell's tree.
inline int buildBranchTree(state::AppState& state, size_t codeBytes, int nodes = 100000) {
    const int x = writeBranchTree(state.library.store, codeBytes, nodes);
    state.library.store.LoadTree(state.library.tree);
    return x;
}

// The node counts given as `--nodes N…` (or `--nodes N,M`), else `fallback`.
inline std::vector<int> nodeCounts(int argc, char** argv, std::vector<int> fallback) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--nodes") continue;
        for (int k = i + 1; k < argc && argv[k][0] != '-'; ++k) {
            std::string list = argv[k];
            for (size_t at = 0; at < list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                counts.push_back(std::stoi(list.substr(at, comma - at)));
                at = comma + 1;
            }
        }
    }
    return counts.empty() ? fallback : counts;
}

// An empty directory of that name in the temporary directory, for a benchmark's store.
inline std::filesystem::path freshDirectory(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline double millisecondsOf(state::AppState& state, state::CommandId command) {
    const auto start = std::chrono::steady_clock::now();
    commands::dispatchCommand(state.commands, command);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace tavrine::bench
