#include "ui/NodeTreeView.h"

#include <QIcon>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tavrine::NodeTree;

// A chain far deeper than the toolkit can lay out with every level open: each item the only
// child of the one before, item i at level i + 1.
constexpr int kChainLength = 100'000;
constexpr int kDeepestOpen = NodeTreeView::kDeepestOpenLevel - 1;  // the index of that level

class DeepChain : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.addItem(-1, "root", 0, 0, 0);
        for (int i = 1; i < kChainLength; ++i) m_tree.addItem(i - 1, "n" + std::to_string(i), 0, 0, i);
        m_view = std::make_unique<NodeTreeView>(m_tree, m_pictures, nullptr);
        m_view->treeStructureChanged();
        m_view->resize(300, 400);
        m_view->show();
    }

    QTreeWidgetItem* item(int index) { return m_view->itemAt(index); }
    // Laid out on screen: the toolkit gives no rectangle to an item under a closed one.
    bool laidOut(int index) { return !m_view->visualItemRect(item(index)).isEmpty(); }

    NodeTree m_tree;
    std::vector<QIcon> m_pictures;
    std::unique_ptr<NodeTreeView> m_view;
};

TEST_F(DeepChain, SelectingTheEndOpensNoMoreLevelsThanTheViewLaysOut) {
    m_tree.setSelected(kChainLength - 1);
    EXPECT_EQ(m_view->currentItem(), item(kChainLength - 1));
    EXPECT_TRUE(m_tree.isExpanded(kChainLength - 2));  // the core keeps every level open
    EXPECT_TRUE(item(kDeepestOpen)->isExpanded());
    EXPECT_FALSE(item(kDeepestOpen + 1)->isExpanded());
    EXPECT_FALSE(item(kChainLength - 2)->isExpanded());
    // The deepest item on screen stands for the selection: the view has scrolled to it.
    ASSERT_TRUE(laidOut(kDeepestOpen + 1));
    EXPECT_FALSE(laidOut(kDeepestOpen + 2));
    const QRect shown = m_view->visualItemRect(item(kDeepestOpen + 1));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), m_view->viewport()->height());
    EXPECT_GT(m_view->verticalScrollBar()->value(), 0);
}

TEST_F(DeepChain, TheToolkitCannotOpenAnItemBelowTheDeepestOpenLevel) {
    m_tree.setSelected(kDeepestOpen + 1);
    QSignalSpy expanded(m_view.get(), &NodeTreeView::expandedByUser);
    item(kDeepestOpen + 1)->setExpanded(true);  // as a double click or the open-all key would
    EXPECT_FALSE(item(kDeepestOpen + 1)->isExpanded());
    EXPECT_EQ(expanded.count(), 0);
    EXPECT_EQ(item(kDeepestOpen + 1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_NE(item(kDeepestOpen)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // Above that level the user opens and closes items as always.
    item(kDeepestOpen)->setExpanded(false);
    item(kDeepestOpen)->setExpanded(true);
    EXPECT_EQ(expanded.count(), 1);
}

TEST_F(DeepChain, ARebuildAndTheViewsEndDropTheWholeChain) {
    m_tree.setSelected(kChainLength - 1);
    m_view->treeStructureChanged();
    EXPECT_EQ(m_view->currentItem(), item(kChainLength - 1));
    m_view.reset();
}

}  // namespace
