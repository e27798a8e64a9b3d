#pragma once

#include <string>
#include <vector>

// Plain SQLite on a store that no record file holds open: what another tool would read or write.
namespace tavrine::testing {

// Every row `query` gives, its columns' texts joined by '|' (nothing on failure).
std::vector<std::string> queryRowsClosed(const std::string& path, const std::string& query);
// The first value of the first row of `query`, as text ("" for none or on failure).
std::string queryClosed(const std::string& path, const std::string& query);
// Runs `sql`; false when the file cannot be opened or a statement fails.
bool execClosed(const std::string& path, const std::string& sql);

}  // namespace tavrine::testing
