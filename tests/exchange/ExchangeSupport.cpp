/*
 * Helpers for the exchange tests: node descriptions that can be compared and printed, a store in a
 * temporary directory, a second process that holds a store open, and a listing of the files under
 * a directory. A test fills the store, exports or imports through it and reads the nodes back as
 * specs. Names and code are kept in GBK and converted to UTF-8 for printing. The holder process
 * and its parent talk through an answer file and a release file.
 */
#include "ExchangeSupport.h"

#include "platform/Files.h"
#include "support/FakeDesktop.h"

namespace tavrine::testing {

namespace fs = std::filesystem;

void PrintTo(const NodeSpec& n, std::ostream* os) {
    *os << "{level " << n.level << ", kind " << n.kind << ", name \"" << utf8(n.name)
        << "\", code \"" << utf8(n.code) << "\", remark \"" << utf8(n.remark) << "\""
        << (n.expanded ? ", expanded" : "") << "}";
}

NodeSpec spec(int level, int kind, const std::string& utf8Name, const std::string& utf8Code) {
    return NodeSpec{level, kind, gbk(utf8Name), gbk(utf8Code), {}, false};
}

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    writeFile(platform::toUtf8(path), bytes);
}

StoreInDir::StoreInDir() : store(dir.file("Tavrine.edb")) {
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    EXPECT_TRUE(store.CreateStore());
    EXPECT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
}

void StoreInDir::fill(const std::vector<NodeSpec>& nodes) {
    store::RecordFile::Transaction transaction(store.records());
    // The tree is not reloaded until the end, so the index each node will get is worked out as
    // first + k.
    const int first = tree.count();
    std::vector<int> parents{0};  // tree indices of the path to the node being added
    for (size_t k = 0; k < nodes.size(); ++k) {
        const NodeSpec& n = nodes[k];
        // Cuts the path back to the node's parent. With first 1 and levels 1, 2, 1 the parents are
        // 0, 1 and 0. A level must be at least 1, or back() has no entry, and at most one deeper
        // than the node before.
        parents.resize(static_cast<size_t>(n.level));
        const int recno =
            store.addNode(store::NodeRecord{n.name, parents.back(), n.kind, n.code, n.expanded, n.remark});
        ASSERT_NE(recno, 0) << k;
        parents.push_back(first + static_cast<int>(k));
    }
    ASSERT_TRUE(transaction.commit());
    store.LoadTree(tree);
}

std::vector<NodeSpec> StoreInDir::nodes() {
    std::vector<NodeSpec> out;
    // Starts at 1 because the root has no record. An unreadable record becomes an empty spec, so
    // it shows up in a comparison instead of vanishing.
    for (int i = 1; i < tree.count(); ++i) {
        const store::NodeRecord node = store.readNode(tree.value(i)).value_or(store::NodeRecord{});
        out.push_back(NodeSpec{tree.level(i) - 1, node.icon, node.name, node.code, node.remark,
                               node.expanded});
    }
    return out;
}

void StoreInDir::reopen() {
    store.close();
    ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
}

void StoreInDir::exportTo(const fs::path& target, int index, exchange::CodeEncoding encoding) {
    const exchange::ExportResult result =
        exchange::exportBranch(store, tree, index, target, encoding, keepGoing);
    ASSERT_EQ(result.outcome, exchange::ExportResult::Outcome::Done) << result.failedPath;
}

exchange::ImportResult StoreInDir::importFrom(const fs::path& source, int parent) {
    std::string error;
    const std::optional<exchange::ImportPlan> plan = exchange::planImport(source, error);
    EXPECT_TRUE(plan) << error;
    if (!plan) return {};
    // Covers both the new nodes and the tree structure saved after them, so they are committed
    // together.
    store::RecordFile::Transaction transaction(store.records());
    exchange::ImportResult result = exchange::importPlan(store, tree, parent, *plan, keepGoing);
    EXPECT_EQ(result.outcome, exchange::ImportResult::Outcome::Done);
    EXPECT_FALSE(store.SaveTreeStructure(tree).empty());
    EXPECT_TRUE(transaction.commit());
    return result;
}

namespace {

// The child: opens the store (arguments: store, answer file, release file), answers whether it
// holds it, and keeps it until the release file appears.
int holdStore(const std::vector<std::string>& arguments) {
    store::SnippetStore store(arguments.at(0));
    tree::NodeTree tree;
    const bool held = store.OpenStore(tree) == store::RecordFile::OpenResult::Opened;
    // Written beside and renamed into place, so the answer is whole once the parent sees it.
    const std::string partial = arguments.at(1) + ".part";
    if (!platform::writeFile(partial, held ? "held" : "refused") ||
        !platform::replaceFile(partial, arguments.at(1)))
        return 1;
    // The store is a local, so waiting here is what keeps it open. Exit code 1 means the answer
    // could not be written or the wait ended without a release.
    return waitUntil([&] { return platform::fileExists(arguments.at(2)); }) ? 0 : 1;
}
const bool kHolderRegistered = addChildRole("hold-store-elsewhere", holdStore);

}  // namespace

StoreHeldElsewhere::StoreHeldElsewhere(const std::string& path)
    : m_holder(ChildProcess::ofRole(
          "hold-store-elsewhere", {path, m_signals.file("answer"), m_signals.file("release")})) {
    // The answer is read only once it exists; a child that was refused the store leaves m_held
    // false.
    const std::string answer = m_signals.file("answer");
    m_held = kHolderRegistered && m_holder.started() &&
             waitUntil([&] { return platform::fileExists(answer); }) &&
             platform::readFile(answer) == "held";
}

StoreHeldElsewhere::~StoreHeldElsewhere() {
    // The release has to come before the wait, since the child stays until it sees that file.
    platform::writeFile(m_signals.file("release"), "go");
    m_holder.wait();
}

std::map<std::string, std::string> filesUnder(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        const std::u8string generic = fs::relative(e.path(), dir).generic_u8string();
        const std::string relative(generic.begin(), generic.end());
        if (e.is_directory()) {
            // Directories are entries too, with a trailing slash and no content, so they count
            // towards the size of the map.
            out[relative + "/"] = {};
        } else {
            out[relative] = readFile(platform::toUtf8(e.path()));
        }
    }
    return out;
}

}  // namespace tavrine::testing
