// tavrine-render as a user runs it: a file in, the page on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/CodeViewRenderer.h"
#include "support/TempDir.h"
#include "text/Gbk.h"

namespace tavrine::test {
namespace {

// What tavrine-render writes to standard output for a file holding bytes.
std::string toolPage(const std::string& bytes, const std::string& options) {
    testing::TempDir dir;
    const std::string input = dir.file("code.txt");
    testing::writeFile(input, bytes);
    const std::string command = std::string(TAVRINE_RENDER_TOOL) + " " + options + " '" + input + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string page;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) page.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return page;
}

std::string rendererPage(const std::string& gbk) {
    CodeViewRenderer renderer;
    renderer.renderText(gbk, RenderOptions{});
    return renderer.assemblePage(false, true);
}

const std::string kByteOrderMark = "\xEF\xBB\xBF";

TEST(RenderTool, Utf8InputLosesItsLeadingByteOrderMark) {
    const std::string code = ".程序集 窗口程序集1\r\n.子程序 s\r\nx = 1\r\n";
    const std::string page = toolPage(kByteOrderMark + code, "--utf8");
    EXPECT_EQ(page, text::gbkToUtf8(rendererPage(text::utf8ToGbk(code))));
    EXPECT_EQ(page.find("致命错误"), std::string::npos);
    // Only the mark at the very start is dropped.
    EXPECT_EQ(toolPage(kByteOrderMark + kByteOrderMark, "--utf8"),
              text::gbkToUtf8(rendererPage(text::utf8ToGbk(kByteOrderMark))));
}

TEST(RenderTool, GbkInputIsTakenAsItIs) {
    const std::string code = kByteOrderMark + text::utf8ToGbk(".常量 c\r\n");
    EXPECT_EQ(toolPage(code, ""), rendererPage(code));
}

}  // namespace
}  // namespace tavrine::test
