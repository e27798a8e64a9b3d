#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/NodeRecord.h"

struct sqlite3;

namespace tavrine::testing {

// Writes a snippet store of schema version 1, as the program wrote them before the records had
// places: its schema frozen here, so that migration tests and benchmarks always start from what
// earlier programs left. Records are numbered 1, 2, … in the order they are added and go into
// the file in one commit.
class Version1Store {
public:
    // Starts a new store at `path`; nothing may exist there yet.
    explicit Version1Store(const std::string& path);
    ~Version1Store();
    Version1Store(const Version1Store&) = delete;
    Version1Store& operator=(const Version1Store&) = delete;

    // Appends a record (GBK texts), marked deleted when `deleted`.
    void add(const store::NodeRecord& record, bool deleted = false);
    // Commits the records and closes the file; false when anything failed since the start.
    bool finish();

    // A store of version 1 holding the tree of a TreeNotation text, its records in pre-order;
    // false when the text is malformed or the file could not be written.
    static bool write(const std::string& path, const std::string& notation);

private:
    bool exec(const std::string& sql);

    sqlite3* m_db = nullptr;
    int m_count = 0;
    bool m_ok = false;
};

}  // namespace tavrine::testing
