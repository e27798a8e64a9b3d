#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/litepage/PageContainer.h"

namespace tavrine::ui::litepage {

// A page laid out for one width, ready to be drawn. The container outlives its document.
struct LaidOutPage {
    std::unique_ptr<PageContainer> container;
    litehtml::document::ptr document;
    int layoutWidth = 0;
    bool shortened = false;  // only the start of the page's tables was laid out
};

// The most page bytes before the copy-back box that are laid out; a longer page keeps its
// tables up to a row end within this size, a note that says so, and its copy-back box whole.
inline constexpr std::size_t kLaidOutBytes = 2'000'000;

// The page as laid out: `gbkPage` unchanged when it fits in `budget` bytes before its copy-back
// box, else cut at the end of a table row, followed by the note and the table that holds the
// copy-back box. `shortened` tells which.
struct PageToLayOut {
    std::string gbk;
    bool shortened = false;
};
PageToLayOut pageWithinBudget(std::string_view gbkPage, std::size_t budget = kLaidOutBytes);

// Lays out the page (GBK bytes without a declared character set) for a view of `width` by
// `height` pixels. Runs on any thread; uses no widget.
std::unique_ptr<LaidOutPage> layOutPage(std::string_view gbkPage, int width, int height);

}  // namespace tavrine::ui::litepage
