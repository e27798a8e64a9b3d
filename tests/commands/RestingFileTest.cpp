// Whatever a run did, once it has ended the store file is what a renumbering after every command
// would have left: the records in the tree's pre-order, numbered 1..n, every "上级" the parent's
// index, nothing marked, and it loads as the tree that was on screen.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "EditingFixture.h"
#include "support/ClosedFile.h"
#include "commands/ExchangeCommands.h"
#include "commands/NodeMoves.h"
#include "commands/RemarkCommands.h"

namespace tavrine::testing {
namespace {

// A tree of `nodes` items under the root, none deeper than `maxDepth`, some expanded, in notation.
std::string randomTree(std::mt19937& random, int nodes, int maxDepth) {
    // Slot 0 of both vectors stands for the root, so items 1..nodes index them directly and the
    // root starts at depth 0.
    std::vector<std::vector<int>> children(static_cast<size_t>(nodes) + 1);
    std::vector<int> depth{0};
    for (int k = 1; k <= nodes; ++k) {
        int parent = 0;
        // Only items already made are candidates, so a parent's number is lower than its child's
        // and no cycle can form. A parent at maxDepth is drawn again; with maxDepth at least 1
        // this ends, as the root at depth 0 can still be drawn.
        do parent = std::uniform_int_distribution<int>(0, k - 1)(random);
        while (depth[static_cast<size_t>(parent)] >= maxDepth);
        children[static_cast<size_t>(parent)].push_back(k);
        depth.push_back(depth[static_cast<size_t>(parent)] + 1);
    }
    std::string out;
    // A lambda cannot name itself, so it is handed itself as `self`. The recursion goes no deeper
    // than maxDepth.
    const auto write = [&](const auto& self, int item) -> void {
        const auto& mine = children[static_cast<size_t>(item)];
        for (size_t c = 0; c < mine.size(); ++c) {
            if (c) out += ",";
            // Appended: `"n" + std::to_string(…)` draws a false -Wrestrict from g++ 12 at -O3.
            out += 'n';
            out += std::to_string(mine[c]);
            // A childless item gets neither a mark nor brackets: the notation rejects "F()". The
            // expansion draw below is therefore made only for items with children.
            if (children[static_cast<size_t>(mine[c])].empty()) continue;
            if (random() % 2) out += "+";
            out += "(";
            self(self, mine[c]);
            out += ")";
        }
    };
    write(write, 0);
    return out;
}

// The import dialog answered with one directory: a folder of one snippet and a snippet beside it.
class ImportDialog : public exchange::ExchangePort {
  public:
    explicit ImportDialog(const TempDir& dir) : m_directory(dir.file("pack")) {
        std::filesystem::create_directories(dir.path() / "pack" / "G");
        writeFile(dir.file("pack/G/x.txt"), "x");
        writeFile(dir.file("pack/y.txt"), ".常量 丙, 1\r\n");
    }
    std::optional<ExportChoice> chooseExportDirectory(const std::string&) override { return {}; }
    std::optional<std::string> chooseImportDirectory() override { return m_directory; }
    std::optional<std::string> choosePageFile(const std::string&) override { return {}; }
    void beginProgress(const std::string&, int) override {}
    bool showProgress(int) override { return true; }
    void endProgress() override {}

  private:
    std::string m_directory;
};

class RestingFile : public EditingFixture, public ::testing::WithParamInterface<unsigned> {
  protected:
    void start(const std::string& notation) {
        // The port is set before the fixture starts; the import step of randomCommand reads it
        // back from state().ports.
        m_exchange = &m_import;
        EditingFixture::start(notation);
    }

    // One random command on a random node, through the program's own command paths; its name
    // goes to `log` so that a failure says how the tree came about.
    void randomCommand(std::mt19937& random, int step, std::ostringstream& log) {
        const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        // Index 0 is the root, so the draw starts at 1 and no step picks the root.
        if (tree().count() > 1) tree().setSelected(pick(1, tree().count() - 1));
        const int s = tree().selected();
        const std::string name = std::string("s").append(std::to_string(step));
        // With only the root left, pick(0, 1) * 9 gives 0 or 9: create or undo, which need no node
        // to work on. Otherwise 0 to 12 are equally likely, and 12 falls to the rename under
        // default.
        switch (tree().count() > 1 ? pick(0, 12) : pick(0, 1) * 9) {
            case 0:
                log << " create";
                // Adding 0 to 7 relies on the eight create ids having consecutive values; the
                // conversions below rely on the same.
                run(static_cast<state::CommandId>(static_cast<int>(state::CommandId::CreateNode1) + pick(0, 7)));
                break;
            case 1:
                log << " paste";
                m_desktop.clipboard = gbk(".子程序 " + name);
                run(state::CommandId::PasteAsNewNodeAuto);
                break;
            case 2:
                // The name is logged before the command runs, because afterwards index s may
                // belong to another node or to none.
                log << " delete " << utf8(tree().text(s));
                // Assigned rather than appended, so answers left unused by earlier deletions do
                // not pile up.
                m_desktop.answers = {platform::MessageAnswer::Yes};
                run(state::CommandId::DeleteNode);
                break;
            case 3:
                log << " up " << utf8(tree().text(s));
                run(state::CommandId::MoveNodeUp);
                break;
            case 4:
                log << " down " << utf8(tree().text(s));
                run(state::CommandId::MoveNodeDown);
                break;
            case 5:
                log << " left " << utf8(tree().text(s));
                run(state::CommandId::MoveNodeLeft);
                break;
            case 6:
                log << " right " << utf8(tree().text(s));
                run(state::CommandId::MoveNodeRight);
                break;
            case 7: {
                // The target may be the root, the node itself or one of its own descendants; such
                // drops are drawn too. The row runs up to and including childCount: a parent with
                // 3 children gives rows 0 to 3, where 3 is behind the last child.
                const int parent = pick(0, tree().count() - 1);
                const commands::BranchPlace place{parent, pick(0, tree().childCount(parent))};
                log << " drop " << utf8(tree().text(s)) << " into " << utf8(tree().text(parent))
                    << " at " << place.row;
                commands::MoveBranchTo(state().storeSession, s, place);
                break;
            }
            case 8:
                log << " convert " << utf8(tree().text(s));
                run(static_cast<state::CommandId>(static_cast<int>(state::CommandId::ConvertNode0) + pick(0, 7)));
                break;
            case 9:
                log << " undo";
                run(state::CommandId::Undo);
                break;
            case 10:
                log << " redo";
                run(state::CommandId::Redo);
                break;
            case 11:
                log << " import into " << utf8(tree().text(s));
                commands::ImportDirectory(state().storeSession, state().status, state().ports.exchange);
                break;
            default:
                log << " rename " << utf8(tree().text(s));
                commands::OnLabelEditEnd(state().storeSession, state().status, s, gbk(name));
                break;
        }
    }

    // The file as a renumbering after every command would have left it for the tree on screen:
    // the rows (id, number, mark) and the records view, row by row.
    struct Resting {
        std::vector<std::string> rows;
        std::vector<std::string> records;
    };
    Resting restingFileOfTree() {
        Resting out;
        // The item's value is the record number it has now, while its index is the number it must
        // have at rest. An item at index 5 whose value is 12 is read from record 12 but expected
        // as number 5, under the id record 12 already has.
        for (int i = 1; i < tree().count(); ++i) {
            const int recno = tree().value(i);
            const std::optional<store::NodeRecord> node = state().library.store.readNode(recno);
            EXPECT_TRUE(node) << recno;
            // The expectation above only records the failure, so an unreadable record must be
            // skipped before it is dereferenced.
            if (!node) continue;
            const std::string number = std::to_string(i);
            out.rows.push_back(std::to_string(state().library.store.records().idOf(recno)) + "|" +
                               number + "|0");
            out.records.push_back(number + "|" + utf8(node->name) + "|" +
                                  std::to_string(tree().parent(i)) + "|" +
                                  std::to_string(node->icon) + "|" + utf8(node->code) + "|" +
                                  (node->expanded ? "1" : "0") + "|" + utf8(node->remark) + "|0");
        }
        return out;
    }

    void run(state::CommandId command) { state().commands.dispatch(command); }

    // Members are built in declaration order: the directory must come before the dialog, whose
    // constructor writes files into it.
    TempDir m_files;
    ImportDialog m_import{m_files};
};

TEST_P(RestingFile, AfterTheExitEqualsTheTreeRenumbered) {
    std::mt19937 random(GetParam());
    // The tree's size, its shape and the 200 commands all draw from the one generator, so a seed
    // names a whole run.
    const int nodes = std::uniform_int_distribution<int>(300, 2000)(random);
    start(randomTree(random, nodes, 8));
    std::ostringstream log;
    for (int step = 0; step < 200; ++step) randomCommand(random, step, log);
    // Set up after the loop, when the log is complete; it is attached to the failures of the
    // checks that follow.
    SCOPED_TRACE("seed " + std::to_string(GetParam()) + ":" + log.str());

    // Both pictures are taken while the store is still open and before shut-down gives the records
    // new numbers.
    const std::string shown = TreeNotation::print(tree());
    const Resting expected = restingFileOfTree();
    m_shell->OnMainWindowDestroying();
    const std::string path = m_dir.file("Tavrine.edb");
    EXPECT_EQ(queryRowsClosed(path, "SELECT id, recno, deleted FROM rows ORDER BY recno"), expected.rows);
    // No ORDER BY here: the view itself must deliver the records in tree order.
    EXPECT_EQ(queryRowsClosed(path, "SELECT * FROM records"), expected.records);
    // Equal id lists mean that no memo outlives its row and no row lacks its memo.
    EXPECT_EQ(queryRowsClosed(path, "SELECT id FROM memos ORDER BY id"),
              queryRowsClosed(path, "SELECT id FROM rows ORDER BY id"));
    EXPECT_EQ(queryRowsClosed(path, "SELECT key, value FROM meta WHERE key IN ('format', 'version') ORDER BY key"),
              (std::vector<std::string>{"format|tavrine-store", "version|2"}));

    // Opened read-only, so the load has to manage with the file as shut-down left it.
    store::SnippetStore reloaded(path);
    tree::NodeTree loaded;
    ASSERT_EQ(reloaded.OpenStore(loaded, store::RecordFile::Access::ReadOnly),
              store::RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(loaded), shown);
}

// The end of the range is not included: the seeds are 1 to 8.
INSTANTIATE_TEST_SUITE_P(Seeds, RestingFile, ::testing::Range(1u, 9u));

}  // namespace
}  // namespace tavrine::testing
