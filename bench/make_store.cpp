// Writes a store of a given number of nodes for the start-up benchmark, through the program's own
// store code: folders of 100 items under the root, each item with a few lines of code, in the
// tree's pre-order as the program keeps them. Optionally a first code node of N lines.
//   make_store DIR NODES [LINES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/SnippetStore.h"
#include "text/Gbk.h"

namespace {

using namespace tavrine;

std::string sampleCode(int n) {
    return text::utf8ToGbk(".版本 2\r\n\r\n.子程序 子程序" + std::to_string(n) +
                           ", 整数型\r\n.参数 值, 整数型\r\n\r\n返回 (值 ＋ " + std::to_string(n) +
                           ")\r\n");
}

std::string longCode(int lines) {
    std::string code = text::utf8ToGbk(".版本 2\r\n\r\n.子程序 长子程序, 整数型\r\n.局部变量 计数, 整数型\r\n\r\n");
    const std::string line = text::utf8ToGbk("计数 ＝ 计数 ＋ 1  ' 一行代码\r\n");
    for (int i = 0; i < lines; ++i) code += line;
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_store DIR NODES [LINES]\n");
        return 2;
    }
    const int nodes = std::atoi(argv[2]);
    const int lines = argc > 3 ? std::atoi(argv[3]) : 0;
    store::SnippetStore store(std::string(argv[1]) + "/Tavrine.edb");
    tree::NodeTree tree;
    if (!store.CreateStore() || store.OpenStore(tree) != store::RecordFile::OpenResult::Opened) {
        std::fprintf(stderr, "make_store: cannot create %s\n", store.path().c_str());
        return 1;
    }
    store::RecordFile::Transaction transaction(store.records());
    int next = 1;  // tree index, and record number, of the next node
    if (lines > 0) {
        store.addNode(store::NodeRecord{"long", 0, 2, longCode(lines), false, {}});
        ++next;
    }
    while (next <= nodes) {
        const int folder = next++;
        store.addNode(store::NodeRecord{"folder" + std::to_string(folder), 0, 0, {}, false, {}});
        for (int k = 0; k < 99 && next <= nodes; ++k, ++next)
            store.addNode(store::NodeRecord{"item" + std::to_string(next), folder, 1 + k % 7, sampleCode(next), false, {}});
    }
    const bool committed = transaction.commit();
    store.close();
    return committed ? 0 : 1;
}
