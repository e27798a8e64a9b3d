// Writes a store for the start-up benchmark through the program's own store code, in the tree's
// pre-order as the program leaves a store at exit:
//   make_store DIR NODES [LINES] [--shape branch|folders] [--code-bytes random800|N]
// `branch` (the default) is the command benchmarks' tree (a 10,000-node branch before 60 % of the
// tree, group folders of 100); `folders` is folders of 100 items under the root. `random800` (the
// default) gives each code node 200 to 2,047 bytes of code, 816 on average; a number gives each
// that many. LINES, when given and above 0, adds a first code node of that many lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchTree.h"
#include "store/SnippetStore.h"
#include "text/Gbk.h"

namespace {

using namespace tavrine;

std::string longCode(int lines) {
    std::string code = text::utf8ToGbk(".版本 2\r\n\r\n.子程序 长子程序, 整数型\r\n.局部变量 计数, 整数型\r\n\r\n");
    const std::string line = text::utf8ToGbk("计数 ＝ 计数 ＋ 1  ' 一行代码\r\n");
    for (int i = 0; i < lines; ++i) code += line;
    return code;
}

struct Options {
    std::string directory;
    int nodes = 0;
    int lines = 0;
    bool folders = false;
    bench::CodeSizes sizes = bench::randomCodeSizes();
};

bool parse(int argc, char** argv, Options& o) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--shape" && hasValue) {
            const std::string shape = argv[++i];
            if (shape != "branch" && shape != "folders") return false;
            o.folders = shape == "folders";
        } else if (arg == "--code-bytes" && hasValue) {
            auto sizes = bench::codeSizesNamed(argv[++i]);
            if (!sizes) return false;
            o.sizes = std::move(*sizes);
        } else if (positional == 0) {
            o.directory = arg;
            ++positional;
        } else if (positional < 3) {
            (positional++ == 1 ? o.nodes : o.lines) = std::atoi(arg.c_str());
        } else {
            return false;
        }
    }
    return positional >= 2 && o.nodes >= 0 && o.lines >= 0;
}

bool write(const Options& o, store::SnippetStore& store) {
    store::RecordFile::Transaction transaction(store.records());
    bench::TreeBuilder b(store, o.sizes);
    if (o.lines > 0) b.add(0, 2, "long", longCode(o.lines));
    if (o.folders)
        bench::writeFolders(b, o.nodes);
    else if (o.nodes > 0)
        bench::writeBranchTree(b, o.nodes);
    return transaction.commit();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: make_store DIR NODES [LINES] [--shape branch|folders] "
                     "[--code-bytes random800|N]\n");
        return 2;
    }
    store::SnippetStore store(o.directory + "/Tavrine.edb");
    tree::NodeTree tree;
    if (!store.CreateStore() || store.OpenStore(tree) != store::RecordFile::OpenResult::Opened) {
        std::fprintf(stderr, "make_store: cannot create %s\n", store.path().c_str());
        return 1;
    }
    const bool written = write(o, store);
    store.close();
    // Opened once more and closed, as the program would: whatever an open brings up to date is
    // done now, so the benchmark's first start finds the file as a clean exit leaves it.
    const bool reopened = store.OpenStore(tree) == store::RecordFile::OpenResult::Opened;
    store.close();
    return written && reopened ? 0 : 1;
}
