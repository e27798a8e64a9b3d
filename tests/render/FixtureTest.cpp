// Whole snippets with their whole page, checked by hand once and kept. The files are UTF-8 with
// CR LF line ends (see .gitattributes); the test converts them to the GBK the renderer reads.
#include <gtest/gtest.h>

#include <string>

#include "RenderSupport.h"
#include "platform/Files.h"

namespace tavrine::test {
namespace {

std::string readFixture(const std::string& name) {
    return platform::readFile(platform::joinPath(TAVRINE_RENDER_FIXTURES, name)).value_or("");
}

class Fixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(Fixtures, PageMatchesTheKeptPage) {
    const std::string name = GetParam();
    const std::string code = readFixture(name + ".code.txt");
    const std::string expected = readFixture(name + ".page.html");
    ASSERT_FALSE(code.empty());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(displayPage(text::utf8ToGbk(code)), expected);
}

INSTANTIATE_TEST_SUITE_P(Renderer, Fixtures,
                         ::testing::Values("window_program", "data_module", "broken_paste"));

}  // namespace
}  // namespace tavrine::test
