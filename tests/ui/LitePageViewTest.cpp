#include "ui/litepage/LitePageView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "render/CodeViewRenderer.h"
#include "support/TempDir.h"
#include "text/Gbk.h"
#include "ui/litepage/PageElements.h"
#include "ui/litepage/PageLayout.h"

namespace {

using litepage::LitePageView;
using tavrine::text::utf8ToGbk;

// The page the renderer makes of `utf8Code`, as the program writes it: GBK bytes.
std::string pageOf(const std::string& utf8Code) {
    tavrine::CodeViewRenderer renderer;
    renderer.renderText(utf8ToGbk(utf8Code), tavrine::RenderOptions{});
    return renderer.assemblePage(false, true);
}

// `lines` lines of code in one method, each naming its number.
std::string codeOfLines(int lines) {
    std::string code = ".版本 2\r\n\r\n.子程序 大方法\r\n";
    for (int i = 0; i < lines; ++i) code += "信息框 (\"第" + std::to_string(i) + "行\", 0, )\r\n";
    return code;
}

constexpr const char* kSmallCode =
    ".版本 2\r\n.支持库 krnln\r\n\r\n.子程序 求和, 整数型, 公开, 计算\r\n.参数 n, 整数型\r\n"
    "返回 (n ＋ 1)  ' 加一\r\n信息框 (“欢迎”, 0, )\r\n";

class LitePage : public ::testing::Test {
protected:
    void SetUp() override { m_view.resize(800, 400); }

    // Writes `gbkPage` as the page file and shows it; true once it is on screen.
    bool show(const std::string& gbkPage, bool fromTop = false) {
        tavrine::testing::writeFile(m_dir.file("$ide.Html"), gbkPage);
        QSignalSpy loaded(&m_view, &LitePageView::pageLoaded);
        m_view.showFile(QString::fromStdString(m_dir.file("$ide.Html")), fromTop);
        return loaded.wait(20000) && !m_view.isLayingOut();
    }
    QPlainTextEdit* copyBackBox() {
        return m_view.findChild<QPlainTextEdit*>(QStringLiteral("网页框文本框"));
    }

    tavrine::testing::TempDir m_dir;
    LitePageView m_view;
};

// The copy-back box is a real read-only editor where the layout puts the textarea, holding the
// raw text with the page's entities decoded, so it copies back exactly.
TEST_F(LitePage, TheCopyBackBoxIsAReadOnlyEditorWithTheRawText) {
    ASSERT_TRUE(show(pageOf(kSmallCode)));
    QPlainTextEdit* box = copyBackBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(box->toPlainText().contains(QStringLiteral("信息框 (“欢迎”, 0, )")))
        << box->toPlainText().toStdString();
    EXPECT_TRUE(box->toPlainText().contains(QStringLiteral(".子程序 求和, 整数型, 公开, 计算")));
    EXPECT_EQ(box->size(), QSize(500, 200));  // the textarea's own style
    EXPECT_GT(box->y(), 0);                   // below the tables, not at the page's corner
    box->selectAll();
    box->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), box->toPlainText());
}

// GBK without a declared character set is read through the core's converter: the tables' Chinese
// headings and the support-library list come out as written.
TEST_F(LitePage, ThePageIsReadAsGbk) {
    ASSERT_TRUE(show(pageOf(kSmallCode)));
    const QString text = m_view.pageText();
    for (const char* expected : {"子程序名", "返回值类型", "本程序使用的支持库列表", "系统核心支持库"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// A newer page replaces one still being laid out: only the newest is shown.
TEST_F(LitePage, TheNewestPageWins) {
    const std::string large = pageOf(codeOfLines(3000));
    tavrine::testing::writeFile(m_dir.file("old.html"), large);
    m_view.showFile(QString::fromStdString(m_dir.file("old.html")));
    EXPECT_TRUE(m_view.isLayingOut());  // showFile hands the layout off and returns
    ASSERT_TRUE(show(pageOf(".版本 2\r\n\r\n.子程序 新方法\r\n")));
    EXPECT_TRUE(m_view.pageText().contains(QStringLiteral("新方法")));
    EXPECT_FALSE(m_view.pageText().contains(QStringLiteral("大方法")));
}

// The copy-back box moves with the page when it scrolls, staying over its place in the layout.
TEST_F(LitePage, TheCopyBackBoxScrollsWithThePage) {
    m_view.show();  // a shown viewport moves its children itself when it scrolls
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    ASSERT_TRUE(show(pageOf(codeOfLines(50))));
    QPlainTextEdit* box = copyBackBox();
    ASSERT_NE(box, nullptr);
    const int top = box->y();
    m_view.verticalScrollBar()->setValue(300);
    EXPECT_EQ(box->y(), top - 300);
}

// Another node's page starts at its top; the same node's page after an edit stays where it was.
TEST_F(LitePage, ANewNodesPageStartsAtTheTopAnEditKeepsThePlace) {
    const std::string page = pageOf(codeOfLines(200));
    ASSERT_TRUE(show(page));
    m_view.verticalScrollBar()->setValue(1000);
    ASSERT_TRUE(show(page, false));
    EXPECT_EQ(m_view.verticalScrollBar()->value(), 1000);
    ASSERT_TRUE(show(page, true));
    EXPECT_EQ(m_view.verticalScrollBar()->value(), 0);
}

// The page's menu is the program's: copy (with a selection only) and select all, which copies
// the page's text.
TEST_F(LitePage, ItsContextMenuOffersOnlyCopyAndSelectAll) {
    ASSERT_TRUE(show(pageOf(kSmallCode)));
    const auto openMenu = [this] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
        QApplication::sendEvent(m_view.viewport(), &event);
        QMenu* menu = m_view.findChild<QMenu*>(QStringLiteral("网页框菜单"));
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<QMenu>(menu);
    };
    std::unique_ptr<QMenu> menu = openMenu();
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("复制"), QStringLiteral("全选")}));
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    menu->actions().last()->trigger();
    menu.reset();
    menu = openMenu();
    ASSERT_TRUE(menu->actions().first()->isEnabled());
    menu->actions().first()->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("子程序名")));
}

TEST_F(LitePage, AFileThatCannotBeReadIsReported) {
    QSignalSpy loaded(&m_view, &LitePageView::pageLoaded);
    m_view.showFile(QString::fromStdString(m_dir.file("missing.html")));
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_FALSE(loaded.first().first().toBool());
}

// What litehtml does not take from the attributes, the cells take: the table's cellpadding and
// their own height.
TEST(PageLayout, CellsTakeCellpaddingAndHeight) {
    const auto page = litepage::layOutPage(
        "<table cellpadding=4 cellspacing=0><tr><td height=22>x</td><td>y</td></tr></table>", 800,
        400);
    const auto cells = page->document->root()->select_all("td");
    ASSERT_EQ(cells.size(), 2u);
    for (const auto& cell : cells) {
        EXPECT_EQ(cell->padding_left(), 4);
        EXPECT_EQ(cell->padding_top(), 4);
        EXPECT_EQ(cell->get_placement().height, 22);  // the content box, as CSS height is
    }
}

// A line of megabytes without a space wraps in pieces instead of making one text run as wide as
// the whole line.
TEST(PageLayout, AHugeLineWrapsInsteadOfWidening) {
    const std::string line(1 << 20, 'x');
    const auto page = litepage::layOutPage("<table><tr><td>" + line + "</td></tr></table>", 800, 400);
    EXPECT_LE(page->document->width(), 800 + 100);
    EXPECT_GT(page->document->height(), 1000);
}

// Beyond the budget the tables are cut at a row's end, a note says so, and the copy-back box
// stays whole; a page within it is laid out as it is.
TEST(PageLayout, APageBeyondTheBudgetKeepsItsStartANoteAndTheCopyBackBox) {
    const std::string rows = "<table><tr><td>1</td></tr><tr><td>2</td></tr><tr><td>3</td></tr>";
    const std::string box = "<table><tr><td><textarea>raw</textarea></td></tr></table>";
    const std::string note = utf8ToGbk("页面太大");
    struct Case {
        std::string page;
        std::size_t budget;
        bool shortened;
        std::string kept;
        std::string dropped;
    };
    const Case cases[] = {
        {rows + "</table>" + box, 1000, false, "<td>3</td>", ""},
        {rows + "</table>" + box, 40, true, "<td>1</td></tr>", "<td>2</td>"},
        {rows + "</table>", 40, true, "<td>1</td></tr>", "<td>3</td>"},
    };
    for (const Case& c : cases) {
        const litepage::PageToLayOut laidOut = litepage::pageWithinBudget(c.page, c.budget);
        EXPECT_EQ(laidOut.shortened, c.shortened) << c.page;
        EXPECT_NE(laidOut.gbk.find(c.kept), std::string::npos) << laidOut.gbk;
        if (!c.dropped.empty()) {
            EXPECT_EQ(laidOut.gbk.find(c.dropped), std::string::npos) << laidOut.gbk;
        }
        EXPECT_EQ(laidOut.gbk.find(note) != std::string::npos, c.shortened) << laidOut.gbk;
        if (c.page.find(box) != std::string::npos) {
            EXPECT_NE(laidOut.gbk.find(box), std::string::npos) << laidOut.gbk;
        }
    }
}

}  // namespace
