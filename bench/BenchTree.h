#pragma once

// The tree the command benchmarks work on (100,000 nodes unless told), written straight into a
// store, and the timing of one command.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/CommandTable.h"
#include "state/AppState.h"
#include "text/Gbk.h"

namespace tavrine::bench {

// How many bytes of code the next node gets; called once per code node, in pre-order.
using CodeSizes = std::function<std::size_t()>;

inline CodeSizes fixedCodeSize(std::size_t bytes) {
    return [bytes] { return bytes; };
}

// 200 + ⌊1848·u²⌋ bytes with u uniform in [0, 1) from a fixed seed: 200 to 2,047 bytes, 816 on
// average, most snippets short and a few long, as real ones are.
inline CodeSizes randomCodeSizes() {
    auto rng = std::make_shared<std::mt19937>(42);
    return [rng] {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(*rng);
        return 200 + static_cast<std::size_t>(std::floor(1848.0 * u * u));
    };
}

// "random800" or a number of bytes; nothing for anything else.
inline std::optional<CodeSizes> codeSizesNamed(const std::string& name) {
    if (name == "random800") return randomCodeSizes();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return fixedCodeSize(std::stoul(name));
}

// Code of any length made of real declaration lines, repeated: the colouring, the page and the
// memo pages see what they would see in a user's store.
class CodeText {
  public:
    CodeText() {
        const std::string head = text::utf8ToGbk(".版本 2\r\n\r\n");
        const std::string body = text::utf8ToGbk(
            ".子程序 取窗口句柄, 整数型, 公开\r\n.参数 窗口标题, 文本型\r\n"
            ".局部变量 i, 整数型\r\n\r\n返回 (i ＋ 1)  ' 找到的第一个窗口\r\n\r\n");
        m_text = head;
        while (m_text.size() < kLongest) m_text += body;
        m_charStart.assign(m_text.size() + 1, true);
        for (std::size_t k = 0; k < m_text.size(); ++k)
            if (static_cast<unsigned char>(m_text[k]) >= 0x81) m_charStart[++k] = false;
    }
    // Exactly `bytes` bytes (up to kLongest), never ending inside a double-byte character.
    std::string of(std::size_t bytes) const {
        bytes = std::min(bytes, kLongest);
        std::string code = m_text.substr(0, bytes);
        if (!m_charStart[bytes]) code.back() = ' ';
        return code;
    }
    static constexpr std::size_t kLongest = 1 << 16;

  private:
    std::string m_text;
    std::vector<bool> m_charStart;  // whether a character starts at each offset
};

// Appends records in pre-order; `next` is the tree index (and record number) of the next one.
// Folders hold no code; every other node gets the next of `sizes`.
class TreeBuilder {
  public:
    TreeBuilder(store::SnippetStore& store, CodeSizes sizes)
        : m_store(store), m_sizes(std::move(sizes)) {}

    int add(int parent, int kind) {
        // Appended rather than `"n" + std::to_string(…)`, which g++ 12 flags with a false
        // -Wrestrict at -O3.
        std::string name = "n";
        name += std::to_string(m_next);
        return add(parent, kind, std::move(name), kind == 0 ? std::string() : m_code.of(m_sizes()));
    }
    int add(int parent, int kind, std::string name, std::string code) {
        m_store.addNode(store::NodeRecord{std::move(name), parent, kind, std::move(code), false, {}});
        return m_next++;
    }
    // A folder with `size` items in its branch, itself included, in groups of 100 code nodes.
    int addBranch(int parent, int size) {
        const int top = add(parent, 0);
        for (int left = size - 1; left > 0;) {
            const int group = add(top, 0);
            --left;
            for (int k = 0; k < 100 && left > 0; ++k, --left) add(group, 1 + k % 7);
        }
        return top;
    }
    int count() const { return m_next - 1; }

  private:
    store::SnippetStore& m_store;
    CodeSizes m_sizes;
    CodeText m_code;
    int m_next = 1;
};

// The size of the branch the branch benchmarks delete and move.
constexpr int kBranchNodes = 10000;

// Writes Root → F1 (45 % of the nodes), G → P → {S1, X (10,000), S2}, F3 (the rest), each record
// in its tree's pre-order; returns the index (and record number) of X, whose name is "n" and it.
inline int writeBranchTree(TreeBuilder& b, int nodes) {
    b.addBranch(0, nodes * 45 / 100);
    const int g = b.add(0, 0);
    const int p = b.add(g, 0);
    b.add(p, 1);
    const int x = b.addBranch(p, kBranchNodes);
    b.add(p, 1);
    b.addBranch(0, nodes - b.count());
    return x;
}

// Folders of 100 items under the root, each item of a kind 1 to 7.
inline void writeFolders(TreeBuilder& b, int nodes) {
    while (b.count() < nodes) {
        const int folder = b.add(0, 0);
        for (int k = 0; k < 99 && b.count() < nodes; ++k) b.add(folder, 1 + k % 7);
    }
}

inline int writeBranchTree(store::SnippetStore& store, CodeSizes sizes, int nodes) {
    store::RecordFile::Transaction bulk(store.records());
    TreeBuilder b(store, std::move(sizes));
    const int x = writeBranchTree(b, nodes);
    bulk.commit();
    return x;
}

inline int writeBranchTree(store::SnippetStore& store, size_t codeBytes, int nodes) {
    return writeBranchTree(store, fixedCodeSize(codeBytes), nodes);
}

// A store at `path` with the branch tree of `nodes` nodes, opened once more after the writing and
// closed, as the program leaves it at exit; the index (and record number) of X, 0 on failure.
inline int writeBranchStore(const std::string& path, CodeSizes sizes, int nodes) {
    store::SnippetStore store(path);
    tree::NodeTree tree;
    if (!store.CreateStore() || store.OpenStore(tree) != store::RecordFile::OpenResult::Opened) return 0;
    const int x = writeBranchTree(store, std::move(sizes), nodes);
    store.close();
    const bool reopened = store.OpenStore(tree) == store::RecordFile::OpenResult::Opened;
    store.close();
    return reopened ? x : 0;
}

// The same tree in the shell's tree, the store opened again after the writing as the program
// finds it at a start: the records with their places.
inline int buildBranchTree(state::AppState& state, size_t codeBytes, int nodes = 100000) {
    const int x = writeBranchTree(state.library.store, codeBytes, nodes);
    state.library.store.close();
    const bool reopened =
        state.library.store.OpenStore(state.library.tree) == store::RecordFile::OpenResult::Opened;
    return reopened ? x : 0;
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
