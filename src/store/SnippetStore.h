#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/NodeRecord.h"
#include "store/PlaceOrder.h"
#include "store/RecordFile.h"
#include "store/Seal.h"
#include "tree/NodeTree.h"

namespace tavrine::store {

// What SnippetStore::OpenStore does beyond loading. `settle` false (a test seam) leaves an
// unsettled store as the last run left it.
struct OpenOptions {
    bool settle = true;
};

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
    // Opens the store and rebuilds `tree` from it: a store at rest is purged of the records
    // marked deleted and loaded by record order, an unsettled one (its last run did not end)
    // is loaded from its places and then settled (SaveTreeStructure). A store of schema version
    // 1 gets its places from that load, in one commit (NotWritable, the file as it was, when
    // that fails). A file without the six NodeRecord fields is NotAStore, and so is one whose
    // tree the records do not make or whose version this program does not know. Anything but
    // Opened leaves the store closed, `tree` as it was and the file untouched. Opened ReadOnly,
    // the file is never changed: nothing is purged, migrated or settled, and the tree leaves out
    // the records marked deleted.
    RecordFile::OpenResult OpenStore(tree::NodeTree& tree,
                                     RecordFile::Access access = RecordFile::Access::ReadWrite,
                                     OpenOptions options = {});
    // Every field of record `recno`; nothing when there is no such record or it cannot be read.
    [[nodiscard]] std::optional<NodeRecord> readNode(int recno) const;
    // Rebuilds the whole tree from the records: the root "易语言代码", then one item per record
    // (records marked deleted are no nodes); expands the root and every item whose "展开" is
    // true. A store at rest is read in record order, each record under the item whose tree index
    // is its "上级"; an unsettled one from its places. The tree then reports no place changes.
    // False, the tree left as it was and the failure logged, when the places make no tree.
    bool LoadTree(tree::NodeTree& tree);
    // Settles the store in one commit (joining the open transaction): the pending places first
    // (SavePlaces), then, when the store is unsettled, holds records marked deleted or the tree
    // changed, the records are renumbered into the tree's pre-order (item i holds record i
    // afterwards), every "上级" is set to its item's parent index, the marked records are purged
    // and the mark is cleared, so that the file is at rest and the next LoadTree rebuilds
    // exactly this tree. Updates the tree's item values and returns the old → new record
    // numbers (index 0 maps 0 to 0, a purged record to 0); empty when no store is open or the
    // commit failed (then nothing changed).
    std::vector<int> SaveTreeStructure(tree::NodeTree& tree);
    // Stores the places (RecordFile::Place) of the items that the tree reports as inserted or
    // moved since the last call, each keyed between its unchanged neighbours (a few of them
    // respaced when there is no room), and marks the store unsettled when the structure changed;
    // record numbers do not change. Joins the open transaction. False when no store is open or
    // the file refused them (then nothing changed).
    bool SavePlaces(tree::NodeTree& tree);
    // Appends a record and returns its number, 0 on failure.
    int addNode(const NodeRecord& record);
    // Compacts the open store when its free pages are worth it (isMostlyFree); false when that
    // was tried and failed, the file then being as it was.
    bool compactIfMostlyFree();
    // Closes the store file; every later record operation fails until the next OpenStore. A store
    // opened for writing that is settled and leaves no log behind is sealed (store/Seal.h), so
    // that the next open need not check the whole file again.
    void close();

    // Whether the file at `path` is a snippet store by its schema and field list, looked at
    // read-only; its records are not read.
    static bool isStoreFile(const std::string& path);

  private:
    void loadInRecordOrder(tree::NodeTree& tree);
    void loadFromPlaces(tree::NodeTree& tree, const std::vector<PlacedNode>& order);
    bool migrate();
    // Gives the children of every parent whose records' places do not describe the loaded tree
    // (a program that knows no places changed it) fresh places, in one commit.
    bool repairPlaces(const tree::NodeTree& tree);
    // The place of item `index`'s record; no place (key 0) for an item that holds no record, so
    // that a save of it fails on the record rather than reads past the mirror.
    RecordFile::Place placeOfItem(const tree::NodeTree& tree, int index) const {
        return m_records.placeOf(tree.value(index)).value_or(RecordFile::Place{});
    }
    bool placeRun(const tree::NodeTree& tree, int index, const std::unordered_set<int>& changed,
                  std::unordered_set<int>& placed);
    bool isInPlace(const tree::NodeTree& tree, int parent, std::int64_t parentId, int begin,
                   int end, std::optional<std::int64_t> lo, std::optional<std::int64_t> hi) const;

    std::string m_path;
    RecordFile m_records;
    bool m_sealable = false;  // opened for writing
    SealFacts m_sealFacts;    // what its seal will say
};

// Whether free pages take more than a quarter of a store and more than 8 MiB, which a store that
// grew with an import and shrank with its undo keeps for ever, in every snapshot too.
bool isMostlyFree(const RecordFile::Space& space);

// The root item's text, "易语言代码".
const std::string& rootItemText();

}  // namespace tavrine::store
