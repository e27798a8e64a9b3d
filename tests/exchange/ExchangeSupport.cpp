#include "ExchangeSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include "support/FakeDesktop.h"

namespace tavrine::testing {

namespace fs = std::filesystem;

void PrintTo(const NodeSpec& n, std::ostream* os) {
    *os << "{level " << n.level << ", kind " << n.kind << ", name \"" << utf8(n.name)
        << "\", code \"" << utf8(n.code) << "\", remark \"" << utf8(n.remark) << "\""
        << (n.expanded ? ", expanded" : "") << "}";
}

StoreInDir::StoreInDir() : store(dir.file("Tavrine.edb")) {
    EXPECT_TRUE(store.CreateStore());
    EXPECT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
}

void StoreInDir::fill(const std::vector<NodeSpec>& nodes) {
    RecordFile::Transaction transaction(store.records());
    const int first = tree.count();
    std::vector<int> parents{0};  // tree indices of the path to the node being added
    for (size_t k = 0; k < nodes.size(); ++k) {
        const NodeSpec& n = nodes[k];
        parents.resize(static_cast<size_t>(n.level));
        const int recno =
            store.addNode(NodeRecord{n.name, parents.back(), n.kind, n.code, n.expanded, n.remark});
        ASSERT_NE(recno, 0) << k;
        parents.push_back(first + static_cast<int>(k));
    }
    ASSERT_TRUE(transaction.commit());
    store.LoadTree(tree);
}

std::vector<NodeSpec> StoreInDir::nodes() {
    std::vector<NodeSpec> out;
    RecordFile& r = store.records();
    for (int i = 1; i < tree.count(); ++i) {
        r.goTo(tree.value(i));
        out.push_back(NodeSpec{tree.level(i) - 1, static_cast<int>(r.readInteger(field::Icon)),
                               r.readText(field::Name), r.readText(field::Code),
                               r.readText(field::Remark), r.readLogical(field::Expanded)});
    }
    return out;
}

void StoreInDir::reopen() {
    store.close();
    ASSERT_EQ(store.OpenStore(tree), RecordFile::OpenResult::Opened);
}

void StoreInDir::exportTo(const fs::path& target, int index, CodeEncoding encoding) {
    const exchange::ExportResult result =
        exchange::exportBranch(store, tree, index, target, encoding, keepGoing);
    ASSERT_EQ(result.outcome, exchange::ExportResult::Outcome::Done) << result.failedPath;
}

exchange::ImportResult StoreInDir::importFrom(const fs::path& source, int parent) {
    std::string error;
    const std::optional<exchange::ImportPlan> plan = exchange::planImport(source, error);
    EXPECT_TRUE(plan) << error;
    if (!plan) return {};
    RecordFile::Transaction transaction(store.records());
    exchange::ImportResult result = exchange::importPlan(store, tree, parent, *plan, keepGoing);
    EXPECT_EQ(result.outcome, exchange::ImportResult::Outcome::Done);
    EXPECT_FALSE(store.SaveTreeStructure(tree).empty());
    EXPECT_TRUE(transaction.commit());
    return result;
}

StoreHeldElsewhere::StoreHeldElsewhere(const std::string& path) {
    int opened[2], release[2];
    if (pipe(opened) != 0 || pipe(release) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        close(opened[0]);
        close(release[1]);
        SnippetStore store(path);
        NodeTree tree;
        const char held = store.OpenStore(tree) == RecordFile::OpenResult::Opened ? 1 : 0;
        char ignored;
        if (write(opened[1], &held, 1) == 1) (void)!read(release[0], &ignored, 1);
        _exit(0);
    }
    close(opened[1]);
    close(release[0]);
    m_release = release[1];
    char held = 0;
    m_held = m_pid > 0 && read(opened[0], &held, 1) == 1 && held == 1;
    close(opened[0]);
}

StoreHeldElsewhere::~StoreHeldElsewhere() {
    if (m_release >= 0) close(m_release);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
}

std::map<std::string, std::string> filesUnder(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        const std::string relative = fs::relative(e.path(), dir).generic_string();
        if (e.is_directory()) {
            out[relative + "/"] = {};
        } else {
            out[relative] = readFile(e.path().string());
        }
    }
    return out;
}

}  // namespace tavrine::testing
