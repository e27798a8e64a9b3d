/*
 * Fills a store with a repeatable pseudo-random tree and, separately, sums the bytes of a `rows`
 * table through plain SQLite. The writer draws each parent from a stack of folder indices, and the
 * reader goes round the store classes with its own read-only connection.
 */
#include "BenchStores.h"

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <vector>

#include "store/SnippetStore.h"
#include "text/Gbk.h"

namespace tavrine::bench {

double writeRandomTree(const std::string& path, int nodes, int maxDepth, int codeScale,
                       const std::function<std::string(int)>& name) {
    store::SnippetStore store(path);
    tree::NodeTree tree;
    store.CreateStore();
    store.OpenStore(tree);
    std::mt19937 rng(42);
    const std::string line =
        text::utf8ToGbk(".子程序 取窗口句柄, 整数型, 公开\r\n.局部变量 i, 整数型\r\n");
    std::vector<int> ancestry = {0};  // tree indices of the last node and its ancestors
    std::size_t codeBytes = 0;
    store::RecordFile::Transaction transaction(store.records());
    for (int k = 1; k <= nodes; ++k) {
        // Keeps a random prefix of at least one entry, so the root 0 stays: with 4 entries and
        // maxDepth 8, a remainder of 1 leaves 2, and the second becomes the parent.
        ancestry.resize(1 + rng() % std::min<std::size_t>(ancestry.size(), maxDepth));
        const bool folder = rng() % 4 == 0;
        store::NodeRecord r;
        r.name = name(k);
        r.parent = ancestry.back();
        r.icon = folder ? 0 : 1 + static_cast<int>(rng() % 7);
        const std::size_t target = static_cast<std::size_t>(codeScale) * (100 + rng() % 200);
        while (r.code.size() < target) r.code += line;
        r.expanded = folder && rng() % 3 == 0;
        codeBytes += r.code.size();
        store.addNode(r);
        // Only folders are pushed, so code nodes never get children.
        if (folder) ancestry.push_back(k);
    }
    transaction.commit();
    return static_cast<double>(codeBytes) / 1e6;
}

std::size_t scanRows(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM rows", -1, &s, nullptr);
    std::size_t bytes = 0;
    // For an integer column SQLite counts the length of its text form, and for NULL 0.
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return bytes;
}

}  // namespace tavrine::bench
