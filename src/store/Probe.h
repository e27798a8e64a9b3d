#pragma once

#include <chrono>
#include <string>

struct sqlite3;

// Looks at a file before it is trusted as a store, none of which can change it or what lies
// beside it: its header, its log, an unchangeable view of it, whether another connection holds
// it, and a time limit for the queries on a connection to a file not yet known to be a store.
namespace tavrine::store {

using Deadline = std::chrono::steady_clock::time_point;

// Whether the log beside a database holds anything.
bool hasLog(const std::string& path);
// Whether the file is whole as far as its header tells: an SQLite file that holds at least its
// first page and, without a log (`withLog` false) whose frames may still extend it after a
// crash, every page the header counts.
bool isWholeDatabase(const std::string& path, bool withLog);
// A URI that opens `path` as unchangeable: no lock is taken and no log or journal is read or
// written. Empty when the path has no absolute form.
std::string unchangeableUri(const std::string& path);
bool isBusy(int code);
// While set, a statement on `db` that runs for longer than a second is interrupted; the clock
// restarts with every statement and lives in `deadline`.
void limitQueryTime(sqlite3* db, Deadline* deadline);
void unlimitQueryTime(sqlite3* db);
// Settings for a connection to a file not yet known to be a store: nothing in its schema runs
// with more than plain rights, no query runs unbounded, and closing never copies a log into it.
void guardConnection(sqlite3* db, Deadline* deadline);
// Whether another connection holds the file, as a running instance holds its store.
bool heldElsewhere(const std::string& path);
// Whether a writer that was stopped left a rollback journal that the first read of any
// connection that may write would play back into the file.
bool hasHotJournal(const std::string& path);

}  // namespace tavrine::store
