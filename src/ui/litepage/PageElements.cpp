/*
 * Fits table cells and the copy-back textarea to what the pages need. A cell first turns its HTML
 * attributes into style properties, then makes its resolved height a minimum.
 */
#include "ui/litepage/PageElements.h"

#include <cctype>
#include <cstring>

namespace tavrine::ui::litepage {
namespace {

// An HTML length attribute ("22", "4", "50%") as a CSS length.
std::string cssLength(const char* attribute) {
    std::string length = attribute;
    // "22" becomes "22px"; "50%" does not end in a digit and stays.
    if (!length.empty() && std::isdigit(static_cast<unsigned char>(length.back()))) length += "px";
    return length;
}

// The nearest table counts, so a nested table's cells take its own cellpadding.
const litehtml::element* enclosingTable(const litehtml::element& cell) {
    for (auto up = cell.parent(); up; up = up->parent())
        if (std::strcmp(up->get_tagName(), "table") == 0) return up.get();
    return nullptr;
}

}  // namespace

void PageCell::parse_attributes() {
    if (const char* height = get_attr("height"))
        m_style.add_property("height", cssLength(height).c_str(), nullptr, false, this);
    if (const litehtml::element* table = enclosingTable(*this))
        if (const char* padding = table->get_attr("cellpadding"))
            m_style.add_property("padding", cssLength(padding).c_str(), nullptr, false, this);
    // Last, so the cell's own style attribute still wins over what the attributes give.
    litehtml::el_td::parse_attributes();
}

void PageCell::parse_styles(bool is_reparse) {
    Inked::parse_styles(is_reparse);
    if (m_css_height.is_predefined()) return;  // "auto": the content decides
    // A height of 40px becomes a minimum of 40px with the height itself back to "auto".
    m_css_min_height = m_css_height;
    m_css_height.predef(0);
}

bool CopyBackBox::appendChild(const litehtml::element::ptr& el) {
    litehtml::tstring part;
    el->get_text(part);
    // The child is not passed to the base class; only its text is kept, piece after piece.
    m_text += part;
    return true;
}

void CopyBackBox::draw(litehtml::uint_ptr, int, int, const litehtml::position*) {}

}  // namespace tavrine::ui::litepage
