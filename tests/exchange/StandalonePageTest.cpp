/*
 * Feeds one GBK program text, with script, image, link and frame tags in its names, remark and
 * string, to standalonePage and checks the UTF-8 page that comes back. The first test renders the
 * same text itself and looks for that result inside the page. The second scans each tag in the
 * page, so the hostile ones may appear as escaped text but not as markup.
 */
#include "exchange/StandalonePage.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "render/CodeViewRenderer.h"
#include "support/FakeDesktop.h"
#include "text/Gbk.h"

namespace tavrine::exchange {
namespace {

using testing::gbk;

// Code that tries to reach outside the page from every place the renderer copies text to.
const std::string kHostileCode =
    gbk(".版本 2\r\n.支持库 spec\r\n.程序集 <script src=\"http://x/a.js\"></script>\r\n"
        ".子程序 <img src=\"http://x/b.png\">, 整数型, , <link href=\"http://x/c.css\">\r\n"
        ".参数 <iframe src=\"http://x\">, 文本型\r\n"
        "' </textarea><script src=\"http://x/d.js\"></script>\r\n"
        "信息框 (\"<a href='http://x'>\", 0, )\r\n");

TEST(StandalonePage, DeclaresItsCharacterSetAndHoldsTheRenderedPageAsUtf8) {
    const std::string page = standalonePage(gbk("名称 <&>"), kHostileCode);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_NE(page.find("<title>名称 &lt;&amp;&gt;</title>"), std::string::npos);
    render::CodeViewRenderer renderer;
    renderer.renderText(kHostileCode, render::RenderOptions{});
    EXPECT_NE(page.find(text::gbkToUtf8(renderer.assemblePage(false, true))), std::string::npos);
}

TEST(StandalonePage, RefersToNothingOutsideItself) {
    const std::string page = standalonePage("x", kHostileCode);
    static const std::set<std::string> plainTags = {"html",  "head",     "meta", "title",   "body",
                                                    "table", "tr",       "td",   "font",    "br",
                                                    "p",     "textarea", "b",    "!doctype"};
    // Group 1 is the tag name and group 2 all up to the next ">". Escaped text such as
    // "&lt;script" holds no "<" and so never matches, while "<!DOCTYPE html>" gives "!DOCTYPE" and
    // " html".
    const std::regex tag("<\\s*/?\\s*([!A-Za-z]+)([^>]*)>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), tag);
         it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(plainTags.contains(name)) << it->str();
        const std::string attributes = (*it)[2];
        EXPECT_EQ(attributes.find("src"), std::string::npos) << it->str();
        EXPECT_EQ(attributes.find("href"), std::string::npos) << it->str();
        EXPECT_EQ(attributes.find("url("), std::string::npos) << it->str();
    }
}

}  // namespace
}  // namespace tavrine::exchange
