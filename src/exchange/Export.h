#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/Ports.h"
#include "store/NodeTree.h"
#include "store/SnippetStore.h"

// Export of a branch into a directory of plain files with a manifest.
namespace tavrine::exchange {

// Told how many of the run's steps are done; answers false to stop the run.
using Progress = std::function<bool(int done)>;

// How often a run reports its progress, in nodes.
inline constexpr int kProgressInterval = 256;

enum class TargetState {
    Empty,          // nothing there yet, or an empty directory
    EarlierExport,  // a directory with a manifest at its top
    NotEmpty,       // a directory holding other things
    Unusable,       // no directory, or one that cannot be read
};
TargetState inspectTarget(const std::filesystem::path& dir);

// Removes what the earlier export in `dir` wrote: the files its manifest names, its directories
// once they are empty, and the manifest; anything else stays. False, with the reason (UTF-8) in
// `error`, when its manifest cannot be read or an entry not removed.
bool removeEarlierExport(const std::filesystem::path& dir, std::string& error);

// The nodes an export of tree item `index` writes: the item and its branch, or for the root (0)
// every item but the root.
int exportedNodeCount(const NodeTree& tree, int index);

struct ExportResult {
    enum class Outcome { Done, Cancelled, Failed };
    Outcome outcome = Outcome::Done;
    int nodes = 0;           // the nodes written
    std::string failedPath;  // UTF-8: what could not be written, when Failed
};

// Writes the branch of tree item `index` of the open `store` into `dir`, which is created when
// missing and should be empty: each node with children or of kind folder as a directory, each
// other node, and a folder with code, as "<name>.txt" holding its code byte for byte — UTF-8 when
// `encoding` asks for it and UTF-8 carries the code exactly, else GBK — in tree order, with the
// manifest kManifestName written last. Reads one node's code at a time. `progress` hears the
// count every kProgressInterval nodes; when it answers false, or a write fails, the files written
// so far stay and no manifest is written.
ExportResult exportBranch(SnippetStore& store, const NodeTree& tree, int index,
                          const std::filesystem::path& dir, CodeEncoding encoding,
                          const Progress& progress);

}  // namespace tavrine::exchange
