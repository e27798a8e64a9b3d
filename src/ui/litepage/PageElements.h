#pragma once

#include "ui/litepage/Litehtml.h"

#include <string>

namespace litepage {

// A table cell that also takes the attributes a browser reads but litehtml does not: the
// table's `cellpadding` as its padding and its own `height`.
class PageCell final : public litehtml::el_td {
public:
    using litehtml::el_td::el_td;
    void parse_attributes() override;
};

// The copy-back `<textarea>`: laid out as a replaced box of the size its style gives, its text
// kept as it is (never split into words for layout); the view places a real read-only editor
// over the box.
class CopyBackBox final : public litehtml::el_image {
public:
    using litehtml::el_image::el_image;
    bool appendChild(const litehtml::element::ptr& el) override;
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
    // The box's text as UTF-8.
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace litepage
