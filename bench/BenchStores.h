#pragma once

// Stores the storage benchmarks work on, and the bare SQLite reading their figures are held
// against.
#include <cstddef>
#include <functional>
#include <string>

namespace tavrine::bench {

// Creates a store at `path` holding `nodes` records in pre-order: each node's parent lies on the
// path of the node before it, at most `maxDepth` deep; a quarter are folders (a third of them
// expanded), the rest of random kinds, each with about 210 × `codeScale` bytes of code and the
// name `name(k)` for record k. Returns the megabytes of code.
double writeRandomTree(const std::string& path, int nodes, int maxDepth, int codeScale,
                       const std::function<std::string(int)>& name);

// Reads every column of every row of the small fields, as the record file's own load does; the
// bytes read.
std::size_t scanRows(const std::string& path);

}  // namespace tavrine::bench
