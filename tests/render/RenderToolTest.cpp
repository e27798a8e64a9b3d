// tavrine-render as a user runs it: a file in, the page on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "render/CodeViewRenderer.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "text/Gbk.h"

namespace tavrine::test {
namespace {

// What tavrine-render writes to standard output for a file holding bytes. The file's name has
// Chinese characters, which the tool must take from its command line as they are.
std::string toolPage(const std::string& bytes, std::vector<std::string> options) {
    testing::TempDir dir;
    const std::string input = dir.file("代码 code.txt"), output = dir.file("page.html");
    testing::writeFile(input, bytes);
    options.push_back(input);
    testing::ChildProcess tool(TAVRINE_RENDER_TOOL, options, output);
    EXPECT_TRUE(tool.started());
    EXPECT_EQ(tool.wait(), 0) << input;
    return testing::readFile(output);
}

std::string rendererPage(const std::string& gbk) {
    render::CodeViewRenderer renderer;
    renderer.renderText(gbk, render::RenderOptions{});
    return renderer.assemblePage(false, true);
}

const std::string kByteOrderMark = "\xEF\xBB\xBF";

TEST(RenderTool, Utf8InputLosesItsLeadingByteOrderMark) {
    const std::string code = ".程序集 窗口程序集1\r\n.子程序 s\r\nx = 1\r\n";
    const std::string page = toolPage(kByteOrderMark + code, {"--utf8"});
    EXPECT_EQ(page, text::gbkToUtf8(rendererPage(text::utf8ToGbk(code))));
    EXPECT_EQ(page.find("致命错误"), std::string::npos);
    // Only the mark at the very start is dropped.
    EXPECT_EQ(toolPage(kByteOrderMark + kByteOrderMark, {"--utf8"}),
              text::gbkToUtf8(rendererPage(text::utf8ToGbk(kByteOrderMark))));
}

TEST(RenderTool, GbkInputIsTakenAsItIs) {
    const std::string code = kByteOrderMark + text::utf8ToGbk(".常量 c\r\n");
    EXPECT_EQ(toolPage(code, {}), rendererPage(code));
}

// The kept pages of the fixtures, from the tool as a user runs it, in both of its encodings:
// every line end and byte as the renderer writes them, also where the C runtime would
// translate line ends.
class ToolFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolFixtures, PageIsTheKeptPageByteForByte) {
    const std::string name = GetParam();
    const auto fixture = [&](const char* suffix) {
        return platform::readFile(platform::joinPath(TAVRINE_RENDER_FIXTURES, name + suffix))
            .value_or("");
    };
    const std::string code = fixture(".code.txt"), page = fixture(".page.html");
    ASSERT_FALSE(code.empty());
    ASSERT_FALSE(page.empty());
    EXPECT_TRUE(toolPage(code, {"--utf8"}) == page);
    EXPECT_TRUE(toolPage(text::utf8ToGbk(code), {}) == text::utf8ToGbk(page));
}

INSTANTIATE_TEST_SUITE_P(RenderTool, ToolFixtures,
                         ::testing::Values("window_program", "data_module", "broken_paste"));

}  // namespace
}  // namespace tavrine::test
