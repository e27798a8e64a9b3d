/*
 * Counts changed rows per table by walking each changeset with SQLite's session iterator and
 * summing into one map. A table without changes has no entry.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "store/RecordFile.h"

namespace tavrine::testing {

// What a step changed, row by row: the changes of each table in its sets.
inline std::map<std::string, int> changesPerTable(const std::vector<store::RecordFile::ChangeSet>& sets) {
    std::map<std::string, int> out;
    for (const store::RecordFile::ChangeSet& changes : sets) {
        sqlite3_changeset_iter* it = nullptr;
        EXPECT_EQ(sqlite3changeset_start(&it, static_cast<int>(changes.size()),
                                         const_cast<char*>(changes.data())),
                  SQLITE_OK);
        while (sqlite3changeset_next(it) == SQLITE_ROW) {
            const char* table = nullptr;
            int columns = 0, op = 0, indirect = 0;
            sqlite3changeset_op(it, &table, &columns, &op, &indirect);
            // A row changed in two sets counts twice. The name is copied into the map, as the
            // iterator owns the pointer.
            ++out[table];
        }
        sqlite3changeset_finalize(it);
    }
    return out;
}

}  // namespace tavrine::testing
