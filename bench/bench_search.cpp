// Find-next over a large store: 100,000 nodes holding 20 MB of code, searched from the root for
// a text that only the last node holds, by names, code and both, in each of the three modes.
// Then a pattern that backtracks at every start over 2,000 nodes of 3 KB: one search has one
// time budget, so it stops after about 2 s instead of walking every node.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "commands/FindCommands.h"
#include "state/StructureSave.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

namespace {

using namespace tavrine;
using tavrine::state::AppState;
using tavrine::testing::gbk;

constexpr int kFolders = 1000;
constexpr int kPerFolder = 99;  // with the folders: 100,000 nodes
// Shared evenly among 100,000 nodes, this allows 20,971,520 / 100,000 = 209 bytes each.
constexpr size_t kCodeBytes = 20u << 20;

// Repeats a four-line subroutine as often as it fits whole, so the result never exceeds `bytes`
// and is empty if one copy is too long. Serial 98 makes a copy of 97 GBK bytes, so 209 bytes hold
// two, or 194 bytes.
std::string codeOfBytes(size_t bytes, int serial) {
    const std::string line = gbk(".子程序 取和" + std::to_string(serial) +
                                 ", 整数型, 公开, 计算两数之和\r\n.参数 甲, 整数型\r\n"
                                 ".参数 乙, 整数型\r\n返回 (甲 ＋ 乙)\r\n");
    std::string code;
    while (code.size() + line.size() <= bytes) code += line;
    return code;
}

void buildStore(state::AppState& state) {
    const size_t perNode = kCodeBytes / (kFolders * (kPerFolder + 1));
    tavrine::store::RecordFile::Transaction transaction(state.library.store.records());
    tavrine::tree::NodeTreeBatch batch(state.library.tree);
    for (int f = 0; f < kFolders; ++f) {
        const std::string folderName = gbk("文件夹") + std::to_string(f);
        const int recno =
            state.library.store.addNode({folderName, 0, 0, codeOfBytes(perNode, f), false, {}});
        const int folder = state.library.tree.addItem(0, folderName, 0, 0, recno);
        for (int k = 0; k < kPerFolder; ++k) {
            const bool last = f == kFolders - 1 && k == kPerFolder - 1;
            std::string name = gbk("片段") + std::to_string(k);
            std::string code = codeOfBytes(perNode, k);
            if (last) {
                name += gbk("目标Qz");
                code.insert(code.size() / 2, gbk("唯一标记Wq"));
            }
            const int child = state.library.store.addNode({name, folder, 2, code, false, {}});
            state.library.tree.addItem(folder, name, 2, 2, child);
        }
    }
}

// Target 0 searches names, 1 code and 2 both; mode 0 is plain text, 1 wildcards and 2 a regular
// expression.
struct Case {
    const char* label;
    int target, mode;
    std::string content;
    bool multiLine = false;
};

double searchMilliseconds(state::AppState& state, const Case& c) {
    state.find.settings = {};
    state.find.settings.target = c.target;
    state.find.settings.mode = c.mode;
    state.find.settings.content = c.content;
    state.find.settings.multiLineMatch = c.multiLine;
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        state.library.tree.setSelected(0);
        const auto start = std::chrono::steady_clock::now();
        tavrine::commands::findNext(state.storeSession, state.status, state.find);
        const auto end = std::chrono::steady_clock::now();
        if (state.library.tree.selected() != state.library.tree.count() - 1) {
            std::printf("%-34s did not find the last node (selected %d)\n", c.label,
                        state.library.tree.selected());
            return -1;
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

// "(a|aa)*$" over 2,000 nodes whose code is 3 KB of lines of a's: at every start the pattern
// tries each way of splitting a run of a's before it fails, until the engine's match limit.
void searchBacktracking() {
    tavrine::testing::TempDir dir;
    tavrine::testing::FakeDesktop desktop;
    tavrine::app::Shell shell(dir.path().string(), desktop.ports());
    shell.OnMainWindowCreated();
    state::AppState& state = shell.state();
    const std::string line = std::string(98, 'a') + "\r\n";
    std::string code;
    while (code.size() + line.size() <= 3000) code += line;
    {
        tavrine::store::RecordFile::Transaction transaction(state.library.store.records());
        tavrine::tree::NodeTreeBatch batch(state.library.tree);
        for (int k = 0; k < 2000; ++k) {
            const std::string name = gbk("片段") + std::to_string(k);
            state.library.tree.addItem(0, name, 2, 2,
                                       state.library.store.addNode({name, 0, 2, code, false, {}}));
        }
    }
    tavrine::state::saveTreeStructure(state.storeSession);
    state.find.settings = {};
    state.find.settings.target = 1;
    state.find.settings.mode = 2;
    state.find.settings.content = "(a|aa)*$";
    state.library.tree.setSelected(0);
    const auto start = std::chrono::steady_clock::now();
    tavrine::commands::findNext(state.storeSession, state.status, state.find);
    const auto end = std::chrono::steady_clock::now();
    const bool nothingFound = !desktop.messages.empty();
    std::printf("\n%-36s %10.1f ms, %s\n", "(a|aa)*$ over 2,000 nodes of 3 KB",
                std::chrono::duration<double, std::milli>(end - start).count(),
                nothingFound ? "walked every node" : "stopped");
    shell.OnMainWindowDestroying();
}

}  // namespace

int main() {
    tavrine::testing::TempDir dir;
    tavrine::testing::FakeDesktop desktop;
    tavrine::app::Shell shell(dir.path().string(), desktop.ports());
    shell.OnMainWindowCreated();
    state::AppState& state = shell.state();
    buildStore(state);
    tavrine::state::saveTreeStructure(state.storeSession);

    size_t codeBytes = 0, nameBytes = 0;
    for (int i = 1; i < state.library.tree.count(); ++i) {
        codeBytes += state.library.store.records().textAt(i, tavrine::store::field::Code).value_or("").size();
        nameBytes += state.library.tree.text(i).size();
    }
    std::printf("store: %d nodes, %.1f MB of code, %.2f MB of names\n",
                state.library.tree.count() - 1, static_cast<double>(codeBytes) / 1e6,
                static_cast<double>(nameBytes) / 1e6);

    const std::vector<Case> cases = {
        {"names, plain", 0, 0, gbk("目标qz")},
        {"names, wildcard", 0, 1, gbk("片段*目标?z")},
        {"names, regular expression", 0, 2, gbk("目标[Q]z$")},
        {"code, plain", 1, 0, gbk("唯一标记wq")},
        {"code, wildcard", 1, 1, gbk("唯一*记Wq")},
        {"code, regular expression", 1, 2, gbk("唯一标记W[qQ]")},
        {"code, multi-line regular expression", 1, 2, gbk("唯一标记Wq.*$"), true},
        {"names and code, plain", 2, 0, gbk("目标Qz.子程序")},
        {"names and code, wildcard", 2, 1, gbk("目标Qz.子*取和98,")},
        {"names and code, regular expression", 2, 2, gbk("目标Qz\\.子程序 取和\\d+,")},
    };
    // Budgets: plain text through all code in 100 ms, a pattern in 500 ms.
    std::printf("%-36s %10s %10s %12s\n", "find-next from the root", "ms", "MB/s", "of budget");
    for (const Case& c : cases) {
        const double ms = searchMilliseconds(state, c);
        const size_t bytes = (c.target != 1 ? nameBytes : 0) + (c.target != 0 ? codeBytes : 0);
        const double mbPerS = static_cast<double>(bytes) / 1e6 / (ms / 1e3);
        const double budget = c.mode == 0 ? 100.0 : 500.0;
        if (ms >= 0) std::printf("%-36s %10.1f %10.1f %11.0f%%\n", c.label, ms, mbPerS, 100.0 * ms / budget);
    }
    shell.OnMainWindowDestroying();
    searchBacktracking();
    return 0;
}
