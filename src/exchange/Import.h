#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exchange/Export.h"
#include "store/SnippetStore.h"
#include "tree/NodeTree.h"

// Import of a directory of plain files: one written by an export comes back exactly as its
// manifest says; any other directory is read as folders of text files.
namespace tavrine::exchange {

// One node an import makes, in pre-order.
struct PlannedNode {
    // How the node's file is read: in the encoding its manifest names, or as any text file —
    // UTF-8 with or without byte-order mark, else GBK, as the text entry window reads one.
    enum class Reading { Utf8, Gbk, AnyText };

    int level = 1;  // 1 at the top of the import
    int kind = -1;  // a store::NodeKind; −1: detected from the code, as a paste as new node does
    std::string name;  // GBK; with kind −1, the name when the code declares none
    std::string remark;
    bool expanded = false;
    std::filesystem::path file;  // the file holding the code; empty: the node has none
    Reading reading = Reading::AnyText;
    bool throughLink = false;  // a link lies on the way to `file`, which is then not read
};

enum class SkipReason { Unreadable, Binary, TooLarge, Link };
// Why a file was skipped, as a few words of Chinese (UTF-8).
const char* skipReasonText(SkipReason reason);

struct SkippedFile {
    std::string path;  // UTF-8
    SkipReason reason;
};

struct ImportPlan {
    std::vector<PlannedNode> nodes;
    bool fromManifest = false;
    int otherFiles = 0;                // files that are no text files, left out
    std::vector<SkippedFile> skipped;  // links, and directories that could not be read
};

// The files an import of a directory reads as snippets: "*.txt", "*.e.txt" (in any letter case).
bool isCodeFileName(std::string_view utf8Name);

// The plan for importing `dir`. With a manifest at its top, the manifest's nodes in its order,
// and after the children of each of its directories whatever else that directory holds, read as
// below. Without one, each directory below `dir` becomes a folder and each code file a snippet,
// sorted by name. Names beginning with a dot (".git") are left out. A link, to a file or a
// directory, is never followed: it is skipped and listed, and so is every path of the manifest
// that passes through one; a manifest that is a link is no manifest. Nothing, with the reason
// (UTF-8) in `error`, when `dir` is no readable directory or its manifest is damaged.
std::optional<ImportPlan> planImport(const std::filesystem::path& dir, std::string& error);

struct ImportResult {
    enum class Outcome { Done, Cancelled, StoreRefused };
    Outcome outcome = Outcome::Done;
    int nodes = 0;         // the nodes added
    int firstIndex = -1;   // the tree index of the first of them
    int skippedFiles = 0;  // files left out: other files, bad files and the files below them
    std::vector<SkippedFile> badFiles;
};

// Adds the plan's nodes to the open store and to `tree`, after the last child of item `parent`
// (−1: at the top level), reading one file at a time: a record each, appended to the store, whose
// order and "上级" the caller then sets by saving the tree structure before committing. A file
// that cannot be read, holds a zero byte (when read as any text file) or is larger than
// kMaxImportFileBytes is left out with its node's branch. A file whose line breaks are all LF
// gets CR LF, the line break of the code. `progress` hears the count every kProgressInterval
// nodes; when it answers false the result is Cancelled and the tree unchanged, and the caller
// takes back the records added so far, as after StoreRefused.
ImportResult importPlan(store::SnippetStore& store, tree::NodeTree& tree, int parent,
                        const ImportPlan& plan, const Progress& progress);

}  // namespace tavrine::exchange
