#pragma once

#include "ui/litepage/Litehtml.h"
#include "ui/litepage/PageContainer.h"

#include <optional>
#include <string>

namespace tavrine::ui::litepage {

// litehtml visits every element of the page on each paint, which on a long page takes longer
// than a keystroke may wait. An element of this kind whose ink (learnt once after layout, by
// PageContainer::measureInk) lies outside what is painted is passed over with all it holds. Its
// ink, not its box: what it holds may paint beyond it (a block of fixed height, say).
template <typename Element>
class Inked : public Element {
  public:
    using Element::Element;
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
        drawOrMeasure(hdc, clip, [&] { Element::draw(hdc, x, y, clip); });
    }
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                       litehtml::draw_flag flag, int zindex) override {
        drawOrMeasure(hdc, clip, [&] { Element::draw_children(hdc, x, y, clip, flag, zindex); });
    }

  private:
    template <typename Draw>
    void drawOrMeasure(litehtml::uint_ptr hdc, const litehtml::position* clip, Draw draw) {
        if (!hdc) {  // measuring: what this call paints counts for the element
            auto& container = static_cast<PageContainer&>(*this->get_document()->container());
            container.beginInk();
            draw();
            m_ink = m_ink.value_or(QRect()) | container.endInk();
        } else if (!m_ink || !clip || m_ink->intersects(qtRect(*clip))) {
            draw();
        }
    }

    std::optional<QRect> m_ink;  // none until measured: drawn whatever is painted
};

// A table cell that also takes the attributes a browser reads but litehtml does not: the
// table's `cellpadding` as its padding and its own `height`. Its height, from the attribute or
// a style, is the least it takes, as in a browser: a code line that wraps makes its row taller
// instead of running over the rows below.
class PageCell final : public Inked<litehtml::el_td> {
  public:
    using Inked::Inked;
    void parse_attributes() override;
    void parse_styles(bool is_reparse) override;
};

// Whole tables out of sight are passed over too, not only their cells one by one.
using PageTable = Inked<litehtml::el_table>;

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

}  // namespace tavrine::ui::litepage
