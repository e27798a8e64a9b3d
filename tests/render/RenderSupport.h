#pragma once

#include <string>
#include <string_view>

#include "render/CodeViewRenderer.h"
#include "text/Gbk.h"

namespace tavrine::test {

// Code written as UTF-8 lines joined with CR LF, converted to the GBK bytes the renderer reads.
inline std::string codeText(std::initializer_list<std::string_view> utf8Lines) {
    std::string joined;
    for (std::string_view line : utf8Lines) joined.append(line).append("\r\n");
    return text::utf8ToGbk(joined);
}

// The page of the display path (no credit footer, raw-text section), as UTF-8 for readable
// failures. GBK to UTF-8 is lossless for the texts the tests use, so comparing UTF-8 compares
// the bytes.
inline std::string displayPage(const std::string& gbkCode, bool declarationsOnly = false,
                               bool creditFooter = false, bool rawText = true) {
    render::CodeViewRenderer renderer;
    renderer.renderText(gbkCode, render::RenderOptions{declarationsOnly});
    return text::gbkToUtf8(renderer.assemblePage(creditFooter, rawText));
}

// The page without the raw-text section, which repeats the code and would match any fragment.
inline std::string tablesOf(const std::string& gbkCode, bool declarationsOnly = false) {
    return displayPage(gbkCode, declarationsOnly, false, false);
}

inline constexpr std::string_view kFrame =
    "border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'";
inline constexpr std::string_view kRawTextClosing = "</textarea></p></td></tr></table>";
inline constexpr std::string_view kCodeTable =
    "<table border=0 cellpadding=0 cellspacing=0 bgcolor=#FFFFFF style='font-size: 9pt;color: "
    "#000000;font-family: 宋体;'>";
inline constexpr std::string_view kBanner =
    "<table width=400 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: "
    "9pt;color: #000000;'><tr style='background-color:#E6EDE4;color: green;'><td colspan=2><font "
    "face=Webdings color=red>i</font>转换过程中遇到致命错误，请检查代码的完整性，建议直接从易语言"
    "IDE中复制代码进行转换，请不要手动编辑代码，以免产生转换错误！</td></tr></table><br />";

}  // namespace tavrine::test
