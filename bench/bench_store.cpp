// Store figures on a generated store of 100,000 nodes (folders nested up to 8 deep, about 20 MB
// of code): open + load, and the structure save, each beside a bare SQLite scan of the same rows.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchStores.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "store/SnippetStore.h"
#include "text/Gbk.h"

using namespace tavrine;

namespace {

constexpr int kNodes = 100000;
constexpr int kMaxDepth = 8;

double millis(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The fastest of a few runs, each prepared by `setup` outside the clock.
double best(const std::function<void()>& setup, const std::function<void()>& work, int runs = 3) {
    double out = 1e300;
    for (int i = 0; i < runs; ++i) {
        setup();
        out = std::min(out, millis(work));
    }
    return out;
}

// The store of the figures: 100,000 records of three kinds of name.
void generate(const std::string& path) {
    const std::string names[] = {text::utf8ToGbk("子程序"), text::utf8ToGbk("窗口程序集"),
                                 text::utf8ToGbk("常量表")};
    const double mb = bench::writeRandomTree(
        path, kNodes, kMaxDepth, 1, [&](int k) { return names[k % 3] + std::to_string(k); });
    std::printf("generated %d nodes, %.1f MB of code\n", kNodes, mb);
}

// Gives every row a new record number in one transaction: what a full renumbering costs SQLite.
// With `commitMs`, the transaction is committed as the store commits (WAL, synchronous FULL) and
// the commit's own time stored there; else it is rolled back.
void bareRenumber(const std::string& path, double* commitMs = nullptr) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::vector<std::int64_t> ids;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM rows ORDER BY recno", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "UPDATE rows SET recno = ? WHERE id = ?", -1, &s, nullptr);
    for (size_t k = 0; k < ids.size(); ++k) {
        sqlite3_bind_int64(s, 1, static_cast<std::int64_t>((k + 1) % ids.size() + 1));
        sqlite3_bind_int64(s, 2, ids[k]);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    if (commitMs) {
        *commitMs = millis([&] { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); });
    } else {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void report(const char* what, double ms, double bare) {
    std::printf("%-44s %9.1f ms   bare scan %7.1f ms   ratio %5.2f\n", what, ms, bare, ms / bare);
}

// Moves the root's last child, with its branch, in front of the first one, so every other
// record is renumbered; returns the branch's size.
int moveLastBranchToTheFront(tree::NodeTree& tree) {
    struct Saved {
        std::string text;
        int picture, value, level;
        bool expanded;
    };
    int from = 1;
    const int rootEnd = tree.branchEnd(0);
    for (int i = 1; i < rootEnd; i = tree.branchEnd(i)) from = i;
    std::vector<Saved> branch;
    for (int i = from; i < tree.branchEnd(from); ++i)
        branch.push_back(
            {tree.text(i), tree.picture(i), tree.value(i), tree.level(i), tree.isExpanded(i)});
    tree::NodeTreeBatch batch(tree);
    tree.removeItem(from);
    const int at = 1;
    for (size_t k = 0; k < branch.size(); ++k) {
        const Saved& s = branch[k];
        tree.insertItem(at + static_cast<int>(k), s.level, s.text, s.picture, s.picture, s.value);
        tree.setExpanded(at + static_cast<int>(k), s.expanded);
    }
    return static_cast<int>(branch.size());
}

}  // namespace

int main() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tavrine-bench-" + std::to_string(platform::processId()));
    std::filesystem::create_directories(dir);
    const std::string path = platform::joinPath(platform::toUtf8(dir), "Tavrine.edb");
    generate(path);
    std::printf("store file %.1f MB\n",
                static_cast<double>(std::filesystem::file_size(platform::toPath(path))) / 1e6);

    const double bare = best([] {}, [&] { bench::scanRows(path); });
    store::SnippetStore store(path);
    tree::NodeTree tree;
    const double load = best([&] { store.close(); }, [&] { store.OpenStore(tree); });
    report("OpenStore + LoadTree", load, bare);

    const double firstSave = best(
        [&] {
            store.close();
            store.OpenStore(tree);
        },
        [&] { store.SaveTreeStructure(tree); });
    report("SaveTreeStructure, already in pre-order", firstSave, bare);

    int moved = 0;
    const double movedSave = best(
        [&] {
            store.close();
            store.OpenStore(tree);
            moved = moveLastBranchToTheFront(tree);
        },
        [&] { store.SaveTreeStructure(tree); });
    std::printf("(the last branch, %d items, moved in front of the other %d)\n", moved,
                tree.count() - 1 - moved);
    report("SaveTreeStructure after a structural change", movedSave, bare);
    store.close();
    const double bareRewrite = best([] {}, [&] { bareRenumber(path); });
    std::printf("%-44s %9.1f ms   (bare renumbering of every row, for scale: ratio %5.2f)\n",
                "bare SQLite renumbering", bareRewrite, movedSave / bareRewrite);
    double commit = 0;
    const double committed = best([] {}, [&] { bareRenumber(path, &commit); });
    std::printf(
        "%-44s %9.1f ms   (of which the COMMIT, with its disk sync and checkpoint, %.1f ms)\n",
        "bare SQLite renumbering, committed", committed, commit);

    store.close();
    std::filesystem::remove_all(dir);
    return 0;
}
