#include "textentry/TextEntryLayout.h"

#include <gtest/gtest.h>

#include "textentry/TextEntry.h"

namespace tavrine {
namespace {

// A 250-pixel prompt line comes from a client 260 pixels wide.
constexpr int kClientFor250 = 260;

TEST(TextEntryLayout, LongPromptLineWrapsIntoThreeDisplayLines) {
    const std::string prompt(100, 'x');
    EXPECT_EQ(textentry::promptDisplayLines(prompt, 250), 3);
    const textentry::TextEntryLayout layout = textentry::computeTextEntryLayout(kClientFor250, 300, prompt);
    EXPECT_EQ(layout.prompt, (platform::Rect{5, 4, 250, 36}));
    EXPECT_TRUE(layout.promptVisible);
    EXPECT_EQ(layout.input.top - layout.prompt.top, 43);
}

TEST(TextEntryLayout, EmptyPromptIsHiddenAndInputStartsAtSeven) {
    const textentry::TextEntryLayout layout = textentry::computeTextEntryLayout(477, 306, "");
    EXPECT_FALSE(layout.promptVisible);
    EXPECT_EQ(layout.input, (platform::Rect{5, 7, 467, 272 - 7}));
}

TEST(TextEntryLayout, DisplayLinesPerPromptLine) {
    struct Case {
        std::string prompt;
        int width;
        long long lines;
    };
    const Case cases[] = {
        {"", 250, 1},
        {std::string(42, 'a'), 250, 2},       // 252 pixels do not fit in 250
        {std::string(41, 'a'), 246, 1},       // exactly the width: one line
        {"ab\r\ncd", 250, 2},                 // each CR LF starts a line
        {"ab\r\n", 250, 2},                   // a trailing break still counts its empty line
        {"a\rb\nc", 250, 1},                  // a lone CR or LF does not split
        {std::string(50, 'a') + "\r\n" + std::string(100, 'b'), 250, 2 + 3},
        {std::string(10, 'a'), 1, 60},        // one pixel: every pixel is a line
    };
    for (const Case& c : cases)
        EXPECT_EQ(textentry::promptDisplayLines(c.prompt, c.width), c.lines) << c.prompt << " / " << c.width;
}

TEST(TextEntryLayout, DesignClientPlacesButtonsAtTheRightEnd) {
    const textentry::TextEntryLayout layout = textentry::computeTextEntryLayout(477, 306, textentry::defaultTextEntryPrompt());
    EXPECT_EQ(layout.container, (platform::Rect{5, 272, 467, 34}));
    EXPECT_EQ(layout.cancelButton, (platform::Rect{379, 5, 88, 25}));
    EXPECT_EQ(layout.acceptButton, (platform::Rect{284, 5, 90, 25}));
    EXPECT_EQ(layout.openButton, (platform::Rect{0, 5, 75, 25}));
    EXPECT_EQ(layout.saveButton, (platform::Rect{83, 5, 96, 25}));
    // The default prompt is 60 bytes, 360 pixels: one line.
    EXPECT_EQ(layout.prompt, (platform::Rect{5, 4, 467, 12}));
    EXPECT_EQ(layout.input, (platform::Rect{5, 23, 467, 272 - 23}));
}

// A client area of 10 pixels or less (a minimized window) leaves no width: every control is
// zero wide and the prompt keeps one display line per line instead of dividing by zero.
TEST(TextEntryLayout, NarrowClientsGiveZeroWidthsAndOneLinePerPromptLine) {
    const std::string prompt = std::string(100, 'x') + "\r\nsecond";
    for (int clientWidth : {-50, -1, 0, 1, 10}) {
        const textentry::TextEntryLayout layout = textentry::computeTextEntryLayout(clientWidth, 306, prompt);
        EXPECT_EQ(layout.prompt, (platform::Rect{5, 4, 0, 24})) << clientWidth;
        EXPECT_EQ(layout.input.width, 0) << clientWidth;
        EXPECT_EQ(layout.container.width, 0) << clientWidth;
        EXPECT_EQ(layout.cancelButton.left, -88) << clientWidth;
    }
    EXPECT_EQ(textentry::computeTextEntryLayout(11, 306, prompt).prompt.height, (600 + 36) * 12);
}

TEST(TextEntryLayout, ShortClientNeverGivesNegativeHeights) {
    for (int clientHeight : {-100, 0, 20, 40}) {
        const textentry::TextEntryLayout layout = textentry::computeTextEntryLayout(477, clientHeight, "prompt");
        EXPECT_EQ(layout.container.top, clientHeight - 34);
        EXPECT_GE(layout.input.height, 0);
    }
}

TEST(TextEntryLayout, HugePromptInOnePixelIsCappedNotOverflowed) {
    const std::string prompt(50'000'000, 'x');
    const textentry::TextEntryLayout layout = textentry::computeTextEntryLayout(11, 306, prompt);
    EXPECT_GT(layout.prompt.height, 1'000'000);
    EXPECT_GT(layout.input.top, layout.prompt.height);
    EXPECT_EQ(layout.input.height, 0);
}

}  // namespace
}  // namespace tavrine
