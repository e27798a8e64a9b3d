/*
 * Renders GBK code through the code view renderer and wraps the result in a complete HTML
 * document. Title and page are converted to UTF-8 only while the document is put together; the
 * title alone is escaped, because the page is already markup.
 */
#include "exchange/StandalonePage.h"

#include "render/CodeViewRenderer.h"
#include "text/Gbk.h"

namespace tavrine::exchange {
namespace {

std::string escapedHtml(const std::string& utf8) {
    std::string out;
    // Going byte by byte is enough: in UTF-8 every byte of a multi-byte character is 0x80 or
    // above, so none matches a case. `a<b` becomes `a&lt;b`.
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string standalonePage(const std::string& gbkTitle, const std::string& gbkCode) {
    render::CodeViewRenderer renderer;
    renderer.renderText(gbkCode, render::RenderOptions{});
    // The credit footer would be the page's only link to the outside.
    const std::string page = renderer.assemblePage(false, true);
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escapedHtml(text::gbkToUtf8(gbkTitle)) + "</title>\n</head>\n<body>\n" +
           text::gbkToUtf8(page) + "\n</body>\n</html>\n";
}

}  // namespace tavrine::exchange
