#include "ui/NodeTreeView.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <span>

#include "support/TreeNotation.h"
#include "ui/NodeTreeModel.h"

namespace {

using tavrine::tree::NodeTree;
using tavrine::testing::TreeNotation;

// A chain far deeper than the toolkit can lay out with every level open: each item the only
// child of the one before, item i at level i + 1.
constexpr int kChainLength = 100'000;
constexpr int kDeepestOpen =
    tavrine::ui::NodeTreeView::kDeepestOpenLevel - 1;  // the index of that level

class DeepChain : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.addItem(-1, "root", 0, 0, 0);
        for (int i = 1; i < kChainLength; ++i) {
            // Appended rather than `"n" + std::to_string(…)`, which g++ 12 flags with a false
            // -Wrestrict at -O3.
            std::string name = "n";
            name += std::to_string(i);
            m_tree.addItem(i - 1, name, 0, 0, i);
        }
        m_view = std::make_unique<tavrine::ui::NodeTreeView>(m_tree, m_pictures, nullptr);
        m_view->resize(300, 400);
        m_view->show();
    }

    QModelIndex item(int index) { return m_view->nodeModel().indexOf(index); }
    // Laid out on screen: the toolkit gives no rectangle to an item under a closed one (the row
    // of a deep item is narrower than its indentation, but has its height).
    bool laidOut(int index) { return m_view->visualRect(item(index)).height() > 0; }

    NodeTree m_tree;
    std::vector<QIcon> m_pictures;
    std::unique_ptr<tavrine::ui::NodeTreeView> m_view;
};

TEST_F(DeepChain, SelectingTheEndOpensNoMoreLevelsThanTheViewLaysOut) {
    m_tree.setSelected(kChainLength - 1);
    EXPECT_TRUE(m_tree.isExpanded(kChainLength - 2));  // the core keeps every level open
    EXPECT_TRUE(m_view->isExpanded(item(kDeepestOpen)));
    EXPECT_FALSE(m_view->isExpanded(item(kDeepestOpen + 1)));
    EXPECT_FALSE(item(kChainLength - 1).isValid());  // below the deepest item on screen
    // No item on screen looks selected, and the deepest one, which stands for the selection, has
    // been scrolled to.
    EXPECT_FALSE(m_view->currentIndex().isValid());
    ASSERT_TRUE(laidOut(kDeepestOpen + 1));
    EXPECT_FALSE(laidOut(kDeepestOpen + 2));
    const QRect shown = m_view->visualRect(item(kDeepestOpen + 1));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), m_view->viewport()->height());
    EXPECT_GT(m_view->verticalScrollBar()->value(), 0);
}

TEST_F(DeepChain, TheToolkitCannotOpenAnItemBelowTheDeepestOpenLevel) {
    m_tree.setSelected(kDeepestOpen + 1);
    QSignalSpy expanded(m_view.get(), &tavrine::ui::NodeTreeView::expandedByUser);
    m_view->expand(item(kDeepestOpen + 1));  // as a double click or the open-all key would
    EXPECT_FALSE(m_view->isExpanded(item(kDeepestOpen + 1)));
    EXPECT_EQ(expanded.count(), 0);
    EXPECT_TRUE(item(kDeepestOpen + 1).flags().testFlag(Qt::ItemNeverHasChildren));
    EXPECT_FALSE(item(kDeepestOpen).flags().testFlag(Qt::ItemNeverHasChildren));
    // Above that level the user opens and closes items as always.
    m_view->collapse(item(kDeepestOpen));
    m_view->expand(item(kDeepestOpen));
    EXPECT_EQ(expanded.count(), 1);
}

TEST_F(DeepChain, AResetAndTheViewsEndDropTheWholeChain) {
    m_tree.setSelected(kChainLength - 1);
    {
        tavrine::tree::NodeTreeBatch reload(m_tree);
        m_tree.removeItem(kChainLength - 1);
        m_tree.addItem(kChainLength - 2, "again", 0, 0, kChainLength);
    }
    EXPECT_TRUE(m_view->isExpanded(item(kDeepestOpen)));
    EXPECT_FALSE(m_view->currentIndex().isValid());
    m_view.reset();
}

// A branch that comes up from below the deepest open level is shown as it lies now: the lower part
// of the chain, and its last item alone, moved to the top level.
TEST_F(DeepChain, ABranchMovedUpFromBelowTheDeepestOpenLevelIsShown) {
    tavrine::ui::NodeTreeModel& model = m_view->nodeModel();
    const int top = kDeepestOpen - 10;
    ASSERT_FALSE(item(top + 900).isValid());
    const int moved = m_tree.moveBranch(top, -1, 1);
    ASSERT_TRUE(item(moved + 900).isValid());
    EXPECT_EQ(model.treeIndexOf(item(moved + 900)), moved + 900);
    EXPECT_EQ(model.rowCount(item(moved + 900)), 1);
    EXPECT_EQ(model.rowCount(), 2);
    const int last = m_tree.moveBranch(m_tree.count() - 1, -1, 2);
    EXPECT_EQ(model.treeIndexOf(item(last)), last);
    EXPECT_EQ(model.rowCount(), 3);
}

// A tree of 40 folders of 20 snippets each, every folder open: far taller than the view.
class Following : public ::testing::Test {
protected:
    void SetUp() override {
        std::string notation = "@+(";
        for (int f = 0; f < 40; ++f) {
            notation += (f ? ",F" : "F") + std::to_string(f) + "+(";
            for (int k = 0; k < 20; ++k) notation += (k ? ",s" : "s") + std::to_string(f) + "_" + std::to_string(k);
            notation += ")";
        }
        ASSERT_TRUE(TreeNotation::buildTree(m_tree, notation + ")"));
        m_view = std::make_unique<tavrine::ui::NodeTreeView>(m_tree, m_pictures, nullptr);
        m_view->resize(300, 400);
        m_view->show();
        QCoreApplication::processEvents();
    }
    int indexNamed(const std::string& name) {
        for (int i = 0; i < m_tree.count(); ++i)
            if (m_tree.text(i) == name) return i;
        return -1;
    }
    QModelIndex item(const std::string& name) { return m_view->nodeModel().indexOf(indexNamed(name)); }

    NodeTree m_tree;
    std::vector<QIcon> m_pictures;
    std::unique_ptr<tavrine::ui::NodeTreeView> m_view;
};

// Items come, go and move below and above what is on screen: the view keeps its scroll position,
// its open and closed branches and the name being typed.
TEST_F(Following, ChangesElsewhereKeepTheScrollPositionTheOpenBranchesAndTheEditor) {
    m_view->scrollTo(item("s20_0"), QAbstractItemView::PositionAtTop);
    m_view->collapse(item("F22"));
    m_tree.setExpanded(indexNamed("F22"), false);
    m_tree.setSelected(indexNamed("s21_3"));
    m_view->beginLabelEdit(indexNamed("s21_3"));
    auto* editor = qobject_cast<QLineEdit*>(m_view->indexWidget(item("s21_3")));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    QCoreApplication::processEvents();
    const int top = m_view->verticalScrollBar()->value();
    const QPersistentModelIndex topItem = m_view->indexAt(QPoint(5, 2));

    m_tree.addItem(indexNamed("F30"), "below", 1, 1, 900);
    m_tree.removeItem(indexNamed("F35"));
    m_tree.moveBranch(indexNamed("F38"), indexNamed("F36"), 0);
    // Above the screen, with as many rows above it as before.
    m_tree.moveBranch(indexNamed("s3_4"), indexNamed("F2"), 0);
    m_tree.moveBranch(indexNamed("F1"), 0, 6);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view->verticalScrollBar()->value(), top);
    EXPECT_EQ(m_view->indexAt(QPoint(5, 2)), topItem);
    m_tree.addItem(indexNamed("F5"), "above", 1, 1, 901);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view->verticalScrollBar()->value(), top);

    EXPECT_FALSE(m_view->isExpanded(item("F22")));
    EXPECT_TRUE(m_view->isExpanded(item("F21")));
    EXPECT_TRUE(m_view->isExpanded(item("F36")));
    EXPECT_TRUE(m_view->isExpanded(item("F38")));
    EXPECT_EQ(m_view->indexWidget(item("s21_3")), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("typed"));
    QSignalSpy ended(m_view.get(), &tavrine::ui::NodeTreeView::labelEditEnded);
    m_view->finishLabelEdit();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended[0][0].toInt(), indexNamed("s21_3"));
    EXPECT_EQ(ended[0][1].toString(), QStringLiteral("typed"));
    EXPECT_EQ(m_view->currentIndex(), item("s21_3"));
}

// A change of the core that moves or removes the current row is no click of the user.
TEST_F(Following, TheCoresChangesAreNotReportedAsTheUsers) {
    m_tree.setSelected(indexNamed("s4_2"));
    QSignalSpy selected(m_view.get(), &tavrine::ui::NodeTreeView::selectionChangedByUser);
    QSignalSpy opened(m_view.get(), &tavrine::ui::NodeTreeView::expandedByUser);
    QSignalSpy closed(m_view.get(), &tavrine::ui::NodeTreeView::collapsedByUser);
    m_tree.moveBranch(indexNamed("F4"), 0, 0);
    m_tree.setExpanded(indexNamed("F7"), false);
    m_tree.setExpanded(indexNamed("F7"), true);
    m_tree.removeItem(indexNamed("F4"));  // the selection goes with it
    EXPECT_EQ(m_view->currentIndex(), m_view->nodeModel().indexOf(m_tree.selected()));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(closed.count(), 0);
    m_view->setCurrentIndex(item("s9_9"));  // as a click does
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), indexNamed("s9_9"));
}

// The toolkit's own checks of a model, on every signal, through random changes of the core.
TEST(NodeTreeModel, PassesTheToolkitsModelChecksThroughRandomChanges) {
    NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@+(F+(a,b(b1,b2)),G(c),H)"));
    std::vector<QIcon> pictures;
    tavrine::ui::NodeTreeModel model(tree, pictures, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::mt19937 rng(5);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 300; ++step) {
        const int n = tree.count();
        switch (pick(5)) {
            case 0: tree.addItem(pick(n + 1) - 1, "n", 1, 1, step); break;
            case 1: tree.setText(pick(n), "renamed"); break;
            case 2:
                if (n > 3) tree.removeItem(1 + pick(n - 1));
                break;
            case 3: {
                tavrine::tree::NodeTreeBatch reload(tree);
                tree.addItem(0, "reloaded", 1, 1, step);
                break;
            }
            default: {
                const int parent = pick(n + 1) - 1;
                tree.moveBranch(pick(n), parent, pick(tree.childCount(parent) + 1));
            }
        }
        ASSERT_EQ(model.rowCount(), tree.childCount(-1));
    }
}

// The view over the model, through every kind of change the core makes (branches added as an
// undo adds them, children removed, appends, moves, selections and expand states): the toolkit's
// checks hold on every signal, and each item's model index leads back to it, its parent and the
// current row of the view.
TEST(NodeTreeView, FollowsRandomChangesUnderTheToolkitsModelChecks) {
    NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@+(F+(a,b(b1,b2)),G(c),H)"));
    std::vector<QIcon> pictures;
    tavrine::ui::NodeTreeView view(tree, pictures, nullptr);
    view.resize(300, 400);
    view.show();
    tavrine::ui::NodeTreeModel& model = view.nodeModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.setExpandHandler([&](std::span<const int> items) {
        for (int index : items) tree.setExpanded(index, true);
    });
    std::mt19937 rng(17);
    const auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 400; ++step) {
        const int n = tree.count();
        switch (pick(8)) {
            case 0: tree.addItem(pick(n + 1) - 1, "n", 1, 1, 1000 + step); break;
            case 1: {
                const int parent = pick(n);
                const std::vector<tavrine::tree::ItemSnapshot> branch = {
                    {"x", 0, 0, 2000 + step, 1, pick(2) == 0}, {"y", 1, 1, 3000 + step, 2, false}, {"z", 1, 1, 4000 + step, 1, false}};
                tree.insertItems(tree.branchEnd(parent), tree.level(parent) + 1, branch);
                break;
            }
            case 2:
                if (n > 6) tree.removeItem(1 + pick(n - 1));
                break;
            case 3:
                if (n > 12) tree.removeDescendants(pick(n));
                break;
            case 4: tree.appendItem(1 + pick(tree.level(n - 1) + 1), "a", 1, 1, 5000 + step, pick(2) == 0); break;
            case 5: tree.setSelected(pick(n)); break;
            case 6: tree.setExpanded(pick(n), pick(2) == 0); break;
            default: {
                const int parent = pick(n + 1) - 1;
                tree.moveBranch(pick(n), parent, pick(tree.childCount(parent) + 1));
            }
        }
        QCoreApplication::processEvents();
        for (int i = 0; i < tree.count(); ++i) {
            const QModelIndex item = model.indexOf(i);
            ASSERT_EQ(model.treeIndexOf(item), i) << "step " << step << ": " << TreeNotation::print(tree);
            ASSERT_EQ(model.parent(item), model.indexOf(tree.parent(i))) << "step " << step;
            ASSERT_EQ(model.rowCount(item), tree.childCount(i)) << "step " << step;
        }
        ASSERT_EQ(view.currentIndex(), model.indexOf(tree.selected())) << "step " << step;
    }
}

}  // namespace
