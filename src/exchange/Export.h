#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "exchange/ExchangePort.h"
#include "store/SnippetStore.h"
#include "tree/NodeTree.h"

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

struct EarlierExportRemoval {
    std::string error;              // UTF-8; empty when the earlier export is gone
    std::vector<std::string> kept;  // UTF-8: what its manifest names that was left alone
};

// Removes what the earlier export in `dir` wrote: the code files its manifest names, its
// directories once they are empty, and the manifest; anything else stays. Only what lies inside
// `dir`, reached without a link at any step, is removed: a code file only when it is a regular
// file, a directory only when it is one; the rest is listed in `kept`. A link is never followed.
// `error` says why, when the manifest cannot be read or is no regular file, or an entry could
// not be removed.
EarlierExportRemoval removeEarlierExport(const std::filesystem::path& dir);

// The nodes an export of tree item `index` writes: the item and its branch, or for the root (0)
// every item but the root.
int exportedNodeCount(const tree::NodeTree& tree, int index);

struct ExportResult {
    enum class Outcome { Done, Cancelled, Failed, Unreadable };
    Outcome outcome = Outcome::Done;
    int nodes = 0;           // the nodes written
    std::string failedPath;  // UTF-8: what could not be written, when Failed
    std::string failedNode;  // GBK: the name of the node whose record could not be read
};

// Writes the branch of tree item `index` of the open `store` into `dir`, which is created when
// missing and should be empty: each node with children or of kind folder as a directory, each
// other node, and a folder with code, as "<name>.txt" holding its code byte for byte — UTF-8 when
// `encoding` asks for it and UTF-8 carries the code exactly, else GBK — in tree order, with the
// manifest kManifestName written last. The item's own directory is `dir` itself. Reads one node's
// code at a time. `progress` hears the count every kProgressInterval nodes; when it answers false,
// a write fails or a record cannot be read, the files written so far stay and no manifest is
// written.
ExportResult exportBranch(store::SnippetStore& store, const tree::NodeTree& tree, int index,
                          const std::filesystem::path& dir, CodeEncoding encoding,
                          const Progress& progress);

}  // namespace tavrine::exchange
