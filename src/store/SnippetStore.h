#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/NodeRecord.h"
#include "store/RecordFile.h"
#include "tree/NodeTree.h"

namespace tavrine::store {

// The snippet store at StorePath and its mirror in the NodeTree.
class SnippetStore {
public:
    explicit SnippetStore(std::string path) : m_path(std::move(path)) {}

    // The store's file path, and whether OpenStore has succeeded and it is not closed since.
    const std::string& path() const { return m_path; }
    bool isOpen() const { return m_records.isOpen(); }
    // The open record file; every node command goes to its record here first.
    RecordFile& records() { return m_records; }
    const RecordFile& records() const { return m_records; }

    // Creates an empty store with the six NodeRecord fields; false when it could not be created
    // (also when any file already exists at the path), `reason` then getting why.
    bool CreateStore(std::string* reason = nullptr);
    // Opens the store, purges the records marked deleted and rebuilds `tree` from it. A file
    // without the six NodeRecord fields is NotAStore. Anything but Opened leaves the file
    // untouched, the store closed and `tree` as it was. Opened ReadOnly, the file is never
    // changed: nothing is purged, and the tree leaves out the records marked deleted.
    RecordFile::OpenResult OpenStore(tree::NodeTree& tree,
                                     RecordFile::Access access = RecordFile::Access::ReadWrite);
    // Every field of record `recno`; nothing when there is no such record or it cannot be read.
    [[nodiscard]] std::optional<NodeRecord> readNode(int recno) const;
    // Rebuilds the whole tree from the records: the root "易语言代码", then one item per record in
    // record order under the item whose tree index is its "上级" (records marked deleted are no
    // nodes); expands the root and every item whose "展开" is true. Returns true.
    bool LoadTree(tree::NodeTree& tree);
    // Stores the tree's structure in one commit: records are renumbered into the tree's pre-order
    // (item i holds record i afterwards, records marked deleted follow) and every "上级" is set to
    // its item's parent index, so the next LoadTree rebuilds exactly this tree. Updates the tree's
    // item values and returns the old → new record numbers (index 0 maps 0 to 0); empty when no
    // store is open or the commit failed (then nothing changed).
    std::vector<int> SaveTreeStructure(tree::NodeTree& tree);
    // Stores the places (RecordFile::Place) of the items that the tree reports as inserted or
    // moved since the last call, and marks the store unsettled; record numbers do not change.
    // False when no store is open or the file refused them (then nothing changed).
    bool SavePlaces(tree::NodeTree& tree);
    // Appends a record and returns its number, 0 on failure.
    int addNode(const NodeRecord& record);
    // Compacts the open store when its free pages are worth it (isMostlyFree); false when that
    // was tried and failed, the file then being as it was.
    bool compactIfMostlyFree();
    // Closes the store file; every later record operation fails until the next OpenStore.
    void close() { m_records.close(); }

    // Whether the file at `path` is a snippet store by its schema and field list, looked at
    // read-only; its records are not read.
    static bool isStoreFile(const std::string& path);

private:
    std::string m_path;
    RecordFile m_records;
};

// Whether free pages take more than a quarter of a store and more than 8 MiB, which a store that
// grew with an import and shrank with its undo keeps for ever, in every snapshot too.
bool isMostlyFree(const RecordFile::Space& space);

// The root item's text, "易语言代码".
const std::string& rootItemText();

}  // namespace tavrine::store
