/*
 * Turns a GBK page into a laid-out document that can be drawn. The page is first cut to a byte
 * budget, then converted to UTF-8, laid out at the given width and drawn once without a painter to
 * measure ink. Each step needs the result of the one before.
 */
#include "ui/litepage/PageLayout.h"

#include "text/Gbk.h"

namespace tavrine::ui::litepage {
namespace {

// What a browser assumes of these elements, as far as the program's pages use them; litehtml
// brings no style sheet of its own.
constexpr const char* kDefaultStyle = R"css(
html, body, div, p, center, form, h1, h2, h3 { display: block; }
head, style, script, title, meta, link { display: none; }
body { margin: 8px; }
p { margin-top: 1em; margin-bottom: 1em; }
center { text-align: center; }
b, strong, th { font-weight: bold; }
i, em { font-style: italic; }
u { text-decoration: underline; }
a { color: #0000EE; text-decoration: underline; }
table { display: table; border-spacing: 2px; border-collapse: separate; text-align: left; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
textarea { display: inline-block; width: 300px; height: 150px; }
br { display: inline-block; }  /* a line of its own, even between two tables */
)css";

// Built on first use, once even if two threads arrive together; later pages reuse the parsed style
// sheet.
litehtml::context& sharedContext() {
    static litehtml::context context = [] {
        litehtml::context made;
        made.load_master_stylesheet(kDefaultStyle);
        return made;
    }();
    return context;
}

// The closing tags end tables the cut left open. The note is GBK because it is joined to the page
// before conversion.
std::string shortenedNote() {
    return text::utf8ToGbk(
        "</td></tr></table></td></tr></table></table><p style='color:#C00000'>"
        "页面太大，这里只显示了开头部分；全部代码见下面的文本框。</p>");
}

}  // namespace

PageToLayOut pageWithinBudget(std::string_view gbkPage, std::size_t budget) {
    // Searching bytes is sound here: "<" is never the second byte of a two-byte GBK character.
    const std::size_t box = gbkPage.find("<textarea");
    // The table that holds the copy-back box, and everything after it, always stays.
    const std::size_t tail =
        box == std::string_view::npos ? gbkPage.size() : gbkPage.rfind("<table", box);
    // Without a box the whole page counts against the budget; a box with no table before it starts
    // the tail itself.
    const std::size_t tablesEnd = tail == std::string_view::npos ? box : tail;
    if (tablesEnd <= budget) return {std::string(gbkPage), false};
    const std::size_t rowEnd = gbkPage.substr(0, budget).rfind("</tr>");
    // The 5 is the length of "</tr>", which keeps the row's end tag. With no row end inside the
    // budget, everything before the tail is dropped.
    const std::size_t cut = rowEnd == std::string_view::npos ? 0 : rowEnd + 5;
    std::string page(gbkPage.substr(0, cut));
    page += shortenedNote();
    page += gbkPage.substr(tablesEnd);
    return {std::move(page), true};
}

std::unique_ptr<LaidOutPage> layOutPage(std::string_view gbkPage, int width, int height) {
    PageToLayOut page = pageWithinBudget(gbkPage);
    auto laidOut = std::make_unique<LaidOutPage>();
    laidOut->container = std::make_unique<PageContainer>(width, height);
    laidOut->layoutWidth = width;
    laidOut->shortened = page.shortened;
    const std::string utf8 = text::gbkToUtf8(page.gbk);
    laidOut->document = litehtml::document::createFromUTF8(utf8.c_str(), laidOut->container.get(),
                                                           &sharedContext());
    laidOut->document->render(width);
    // Comes after render, as ink is made of final positions.
    laidOut->container->measureInk(*laidOut->document);
    return laidOut;
}

}  // namespace tavrine::ui::litepage
