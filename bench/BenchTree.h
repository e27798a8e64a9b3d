#pragma once

// The 100,000-node tree the command benchmarks work on, written straight into a store, and the
// timing of one command.
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "app/AppState.h"
#include "editing/CommandTable.h"

namespace tavrine::bench {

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

// Root → F1 (45,000), G → P → {S1, X (10,000), S2}, F3 (the rest up to 100,000 nodes), loaded into
// the tree; returns the index of X.
inline int buildBranchTree(AppState& state, size_t codeBytes) {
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
    return x;
}

// An empty directory of that name in the temporary directory, for a benchmark's store.
inline std::filesystem::path freshDirectory(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline double millisecondsOf(AppState& state, CommandId command) {
    const auto start = std::chrono::steady_clock::now();
    dispatchCommand(state, command);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace tavrine::bench
