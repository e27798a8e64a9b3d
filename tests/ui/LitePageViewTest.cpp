#include "ui/litepage/LitePageView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "render/CodeViewRenderer.h"
#include "support/TempDir.h"
#include "text/Gbk.h"
#include "ui/PageFonts.h"
#include "ui/litepage/PageElements.h"
#include "ui/litepage/PageLayout.h"

namespace {

using tavrine::text::utf8ToGbk;
using tavrine::ui::litepage::LitePageView;

// The page the renderer makes of `utf8Code`, as the program writes it: GBK bytes.
std::string pageOf(const std::string& utf8Code) {
    tavrine::render::CodeViewRenderer renderer;
    renderer.renderText(utf8ToGbk(utf8Code), tavrine::render::RenderOptions{});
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
    m_view.showFile(QString::fromStdString(m_dir.file("old.html")), false);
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

// Home and End, with Ctrl or without, go to the page's top and end.
TEST_F(LitePage, HomeAndEndGoToTheTopAndTheEnd) {
    ASSERT_TRUE(show(pageOf(codeOfLines(200))));
    QScrollBar* bar = m_view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2000);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } cases[] = {
        {Qt::Key_Home, Qt::NoModifier, bar->minimum()},
        {Qt::Key_End, Qt::NoModifier, bar->maximum()},
        {Qt::Key_Home, Qt::ControlModifier, bar->minimum()},
        {Qt::Key_End, Qt::ControlModifier, bar->maximum()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        bar->setValue(1000);
        QTest::keyClick(&m_view, c.key, c.modifiers);
        EXPECT_EQ(bar->value(), c.expected);
    }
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
    m_view.showFile(QString::fromStdString(m_dir.file("missing.html")), false);
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_FALSE(loaded.first().first().toBool());
}

// `page` drawn as the view paints it when `shown` (in page coordinates) is on screen.
QImage drawnPart(const tavrine::ui::litepage::LaidOutPage& page, const QRect& shown) {
    QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-shown.topLeft());
    const litehtml::position clip(shown.x(), shown.y(), shown.width(), shown.height());
    page.container->setPainter(&painter, shown);
    page.document->draw(reinterpret_cast<litehtml::uint_ptr>(&painter), 0, 0, &clip);
    page.container->setPainter(nullptr, QRect());
    return image;
}

// A paint draws only the tables and cells whose ink meets the part shown, yet shows all of it: a
// cell whose block of fixed height lets its text run on below the cell (the cell's box above the
// part shown, its text in it), a table inside a cell, the last rows.
TEST(PageLayout, APartOfThePageLooksAsInTheWholePage) {
    std::string words;
    for (int i = 0; i < 200; ++i) words += "word" + std::to_string(i) + " ";
    std::string rows;
    for (int i = 0; i < 40; ++i) rows += "<tr><td height=22>row " + std::to_string(i) + "</td></tr>";
    const std::string html =
        "<table width=300 cellpadding=0 cellspacing=0 bgcolor=#EEEEEE><tr><td><div "
        "style='height:22px'>" +
        words + "</div></td></tr>" + rows +
        "<tr><td><table border=1 bgcolor=#FFCCCC><tr><td>inner</td></tr></table></td></tr>"
        "</table>";
    const auto page = tavrine::ui::litepage::layOutPage(html, 400, 100);
    const QRect whole(0, 0, page->document->width(), page->document->height());
    const QImage reference = drawnPart(*page, whole);
    for (const int top : {0, 60, 400, whole.height() - 100}) {
        const QRect shown(0, top, 400, 100);
        EXPECT_EQ(drawnPart(*page, shown), reference.copy(shown)) << "from y " << top;
    }
}

// What litehtml does not take from the attributes, the cells take: the table's cellpadding and
// their own height.
TEST(PageLayout, CellsTakeCellpaddingAndHeight) {
    const auto page = tavrine::ui::litepage::layOutPage(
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

// A cell's height, whether an attribute or a style gives it, is the least it takes: a line that
// wraps makes its row taller, and the next row starts below it instead of under its text.
TEST(PageLayout, AWrappedLineMakesItsRowTaller) {
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
    struct Case {
        const char* style;
        const char* cell;
    };
    const Case cases[] = {
        {"", "<td height=22>"},
        {"", "<td style='height: 22px'>"},
        {"<style>td { height: 22px }</style>", "<td>"},
    };
    for (const Case& c : cases) {
        const std::string html = std::string(c.style) +
                                 "<table width=300 cellpadding=0 cellspacing=0><tr>" + c.cell +
                                 words + "</td></tr><tr>" + c.cell + "next</td></tr></table>";
        const auto page = tavrine::ui::litepage::layOutPage(html, 400, 300);
        const auto cells = page->document->root()->select_all("td");
        ASSERT_EQ(cells.size(), 2u) << c.cell;
        const QRect wrapped = tavrine::ui::litepage::qtRect(cells[0]->get_placement());
        const QRect next = tavrine::ui::litepage::qtRect(cells[1]->get_placement());
        EXPECT_GT(wrapped.height(), 3 * 22) << c.style << c.cell;
        EXPECT_GT(next.top(), wrapped.bottom()) << c.style << c.cell;
        EXPECT_EQ(next.height(), 22) << c.style << c.cell;  // a short line keeps the least height
    }
}

// Lines are as tall as a browser makes them: a line of text takes the font's line spacing, its
// leading included, and a line break between two tables leaves a line free between them.
TEST(PageLayout, LinesAndLineBreaksAreAsTallAsInABrowser) {
    QFont font(tavrine::ui::pageFontFamily());
    font.setPixelSize(tavrine::ui::kPageFontPixels);
    const int line = QFontMetrics(font).lineSpacing();
    const auto page = tavrine::ui::litepage::layOutPage(
        "<table cellpadding=0 cellspacing=0><tr><td>x</td></tr></table><br />"
        "<table cellpadding=0 cellspacing=0><tr><td>y</td></tr></table>",
        800, 400);
    const auto cells = page->document->root()->select_all("td");
    ASSERT_EQ(cells.size(), 2u);
    const QRect first = tavrine::ui::litepage::qtRect(cells[0]->get_placement());
    const QRect second = tavrine::ui::litepage::qtRect(cells[1]->get_placement());
    EXPECT_EQ(first.height(), line);
    EXPECT_EQ(second.top() - first.bottom() - 1, line);  // the break's own line
}

// A line of megabytes without a space wraps in pieces instead of making one text run as wide as
// the whole line.
TEST(PageLayout, AHugeLineWrapsInsteadOfWidening) {
    const std::string line(1 << 20, 'x');
    const auto page = tavrine::ui::litepage::layOutPage(
        "<table><tr><td>" + line + "</td></tr></table>", 800, 400);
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
        const tavrine::ui::litepage::PageToLayOut laidOut =
            tavrine::ui::litepage::pageWithinBudget(c.page, c.budget);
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
