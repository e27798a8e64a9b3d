#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exchange/Export.h"
#include "exchange/Import.h"
#include "store/SnippetStore.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tavrine::testing {

// One node of a test tree. `level` 1 is a child of the root; texts are GBK.
struct NodeSpec {
    int level = 1;
    int kind = 1;
    std::string name;
    std::string code;
    std::string remark;
    bool expanded = false;
    friend bool operator==(const NodeSpec&, const NodeSpec&) = default;
    friend void PrintTo(const NodeSpec& n, std::ostream* os);
};

// A test tree's node from UTF-8 texts.
NodeSpec spec(int level, int kind, const std::string& utf8Name, const std::string& utf8Code = "");

// Writes `bytes` to `path`, making its directories.
void write(const std::filesystem::path& path, const std::string& bytes);

// An open store in a directory of its own.
class StoreInDir {
  public:
    StoreInDir();
    // Appends `nodes` (pre-order) under the root and reloads the tree.
    void fill(const std::vector<NodeSpec>& nodes);
    // Every node after the root, as the store holds it, in tree order.
    std::vector<NodeSpec> nodes();
    // Closes and opens the store again, as the next start would.
    void reopen();

    // Exports item `index` into `dir`; the export must succeed.
    void exportTo(const std::filesystem::path& dir, int index = 0,
                  exchange::CodeEncoding encoding = exchange::CodeEncoding::Utf8);
    // Imports `dir` under item `parent` as tavrine-store does: one commit with the structure saved.
    exchange::ImportResult importFrom(const std::filesystem::path& dir, int parent = 0);

    TempDir dir;
    store::SnippetStore store;
    tree::NodeTree tree;
};

// The store at `path` opened by a process of its own, as a running program holds it, for as long
// as the object lives. (A lock of this process would be dropped by any test that reads the file.)
class StoreHeldElsewhere {
  public:
    explicit StoreHeldElsewhere(const std::string& path);
    ~StoreHeldElsewhere();
    StoreHeldElsewhere(const StoreHeldElsewhere&) = delete;
    StoreHeldElsewhere& operator=(const StoreHeldElsewhere&) = delete;
    // True once the other process has opened the store.
    bool held() const { return m_held; }

  private:
    TempDir m_signals;  // the files the two processes tell each other with
    ChildProcess m_holder;
    bool m_held = false;
};

// Every file below `dir` by its relative path, with its bytes; a directory as "<dir>/".
std::map<std::string, std::string> filesUnder(const std::filesystem::path& dir);

// A progress that lets every run go on.
inline bool keepGoing(int) {
    return true;
}

}  // namespace tavrine::testing
