#pragma once

#include <string>

#include "platform/Desktop.h"

namespace tavrine::textentry {

// The text entry window as designed: the window's size and its controls' fixed sizes, pixels.
struct TextEntryDesign {
    static constexpr int kWindowWidth = 484;
    static constexpr int kWindowHeight = 342;
    static constexpr int kMargin = 5;
    static constexpr int kPromptTop = 4;
    static constexpr int kInputGap = 7;
    static constexpr int kContainerHeight = 34;
    static constexpr int kButtonTop = 5;
    static constexpr int kButtonHeight = 25;
    static constexpr int kButtonGap = 5;
    static constexpr platform::Rect kOpenButton{0, kButtonTop, 75, kButtonHeight};
    static constexpr platform::Rect kSaveButton{83, kButtonTop, 96, kButtonHeight};
    static constexpr int kAcceptWidth = 90;
    static constexpr int kCancelWidth = 88;
    // The prompt estimate: each byte is 6 pixels wide, each display line 12 pixels high.
    static constexpr int kByteWidth = 6;
    static constexpr int kLineHeight = 12;
};

// Where the controls of the text entry window go. Prompt, input and container are in client
// coordinates; the four buttons are relative to the container. No width or height is negative.
struct TextEntryLayout {
    platform::Rect prompt, input, container;
    platform::Rect openButton, saveButton, acceptButton, cancelButton;
    bool promptVisible = false;
    friend bool operator==(const TextEntryLayout&, const TextEntryLayout&) = default;
};

// The number of display lines the prompt (GBK, lines split at CR LF) needs in a prompt line
// `availableWidth` pixels wide. With no width to wrap into (0 or less) each line counts once.
long long promptDisplayLines(const std::string& promptGbk, int availableWidth);

// The prompt line's height for `availableWidth`: 12 pixels per display line, capped so that the
// layout arithmetic cannot overflow.
int promptHeight(const std::string& promptGbk, int availableWidth);

// The whole size-changed layout of the window for a client area of the given size. Never loops
// over the width and never divides by zero; a client 10 pixels wide or less gives zero widths.
TextEntryLayout computeTextEntryLayout(int clientWidth, int clientHeight,
                                       const std::string& promptGbk);

}  // namespace tavrine::textentry
