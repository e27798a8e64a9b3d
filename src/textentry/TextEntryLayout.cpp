/*
 * Computes the control rectangles from the client size and the prompt. The prompt's bytes give its
 * display lines, these give its height, and the input box takes what is left between prompt and
 * button container. Nothing is stored, so each size change computes everything anew.
 */
#include "textentry/TextEntryLayout.h"

#include <algorithm>
#include <string_view>

namespace tavrine::textentry {
namespace {

// Far above any real window, far below the int range, so later sums stay exact.
constexpr long long kMaxPromptHeight = 1 << 24;

long long displayLinesOf(long long bytes, long long width) {
    const long long pixels = bytes * TextEntryDesign::kByteWidth;
    if (width <= 0 || pixels <= width) return 1;
    // Rounds up: at width 474, 79 bytes are 474 pixels and fit one line, while 80 bytes are 480
    // pixels and need two.
    return (pixels + width - 1) / width;
}

}  // namespace

long long promptDisplayLines(const std::string& promptGbk, int availableWidth) {
    const std::string_view prompt = promptGbk;
    long long lines = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = prompt.find("\r\n", start);
        const size_t length = (end == std::string_view::npos ? prompt.size() : end) - start;
        lines += displayLinesOf(static_cast<long long>(length), availableWidth);
        // The piece after the last CR LF is counted before returning, so an empty prompt, or an
        // empty last line, still counts as one line.
        if (end == std::string_view::npos) return lines;
        start = end + 2;
    }
}

int promptHeight(const std::string& promptGbk, int availableWidth) {
    const long long lines = promptDisplayLines(promptGbk, availableWidth);
    // Capped before multiplying, so the product fits an int.
    const long long cappedLines = std::min(lines, kMaxPromptHeight / TextEntryDesign::kLineHeight);
    return static_cast<int>(cappedLines * TextEntryDesign::kLineHeight);
}

TextEntryLayout computeTextEntryLayout(int clientWidth, int clientHeight,
                                       const std::string& promptGbk) {
    using D = TextEntryDesign;
    const int width = std::max(0, clientWidth - 2 * D::kMargin);
    TextEntryLayout layout;
    layout.promptVisible = !promptGbk.empty();
    const int promptLineHeight = promptHeight(promptGbk, width);
    layout.prompt = {D::kMargin, D::kPromptTop, width, promptLineHeight};
    layout.container = {D::kMargin, clientHeight - D::kContainerHeight, width, D::kContainerHeight};
    // An empty prompt still has a height of 12, so visibility decides here: the input starts at 7
    // without a prompt and at 23 below a one-line prompt.
    const int below = layout.promptVisible ? D::kPromptTop + promptLineHeight : 0;
    const int inputTop = below + D::kInputGap;
    layout.input = {D::kMargin, inputTop, width, std::max(0, layout.container.top - inputTop)};
    layout.openButton = D::kOpenButton;
    layout.saveButton = D::kSaveButton;
    // Placed from the right edge, so the accept button needs this left first.
    layout.cancelButton = {width - D::kCancelWidth, D::kButtonTop, D::kCancelWidth,
                           D::kButtonHeight};
    layout.acceptButton = {layout.cancelButton.left - D::kButtonGap - D::kAcceptWidth,
                           D::kButtonTop, D::kAcceptWidth, D::kButtonHeight};
    return layout;
}

}  // namespace tavrine::textentry
