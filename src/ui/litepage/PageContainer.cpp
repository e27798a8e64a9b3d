/*
 * Answers litehtml's requests for fonts, text widths and painting with Qt. A page passes through
 * twice: during layout it gets fonts, measured words and the page's own element kinds, and
 * afterwards it is drawn, first without a painter to learn where each element paints, later with
 * one. The drawing callbacks share paintOrMeasure, which picks between these by the hdc. Fonts,
 * family choices, word widths and copy-back boxes collect in the container and stay until it is
 * destroyed, so handles given to litehtml remain valid.
 */
#include "ui/litepage/PageContainer.h"

#include <QFontDatabase>
#include <QPainter>

#include <cstring>

#include "ui/PageFonts.h"
#include "ui/litepage/PageElements.h"

namespace tavrine::ui::litepage {
namespace {

// The page's pixels are CSS pixels: 96 per inch, whatever the screen.
constexpr int kPixelsPerInch = 96;
// A run of text without a break opportunity is measured and drawn in pieces of at most this
// many bytes, so a line of megabytes neither becomes one enormous text run to shape on every
// paint nor a table as wide as the whole line: the pieces wrap like words.
constexpr std::size_t kLongestWordBytes = 64;

QColor qtColour(const litehtml::web_color& colour) {
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

// The hdc given to document::draw must be a QPainter pointer or null; nothing here can tell
// another value apart.
QPainter* painterOf(litehtml::uint_ptr hdc) {
    return reinterpret_cast<QPainter*>(hdc);
}

// The length of the UTF-8 prefix of `text` of at most `maxBytes` that ends between characters.
std::size_t wholeCharacters(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    // text[cut] is the first byte left out. While it is a continuation byte (binary 10xxxxxx) the
    // cut would split a character, so it moves back: with a limit of 64 and a three-byte character
    // at bytes 63 to 65, the cut goes from 64 to 63.
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // Only malformed UTF-8 brings the cut down to 0. Cutting at maxBytes then keeps the length
    // above zero, which split_text needs to get to the end of its word.
    return cut > 0 ? cut : maxBytes;
}

}  // namespace

PageContainer::PageContainer(int width, int height)
    : m_width(width), m_height(height), m_defaultFamily(pageFontFamily().toStdString()) {}

PageContainer::~PageContainer() = default;

void PageContainer::measureInk(litehtml::document& document) {
    // Needs the positions that render has set. The null hdc sends every draw callback into the
    // measuring branch of paintOrMeasure.
    document.draw(0, 0, 0, nullptr);
}

// Must pair with a beginInk, since back() needs an entry. The result is also united with the
// enclosing entry: an inner 50 by 20 at (0, 0) and an outer 50 by 10 at (0, 30) make the outer ink
// 50 by 40.
QRect PageContainer::endInk() {
    const QRect ink = m_ink.back();
    m_ink.pop_back();
    if (!m_ink.empty()) m_ink.back() |= ink;
    return ink;
}

// `area` has to cover all that `paint` draws, as it decides both the ink and whether painting is
// skipped. Until setPainter gives a region, m_shown is null, intersects nothing, and nothing is
// painted.
template <typename Paint>
void PageContainer::paintOrMeasure(litehtml::uint_ptr hdc, const QRect& area, Paint paint) {
    if (!hdc) {
        // What is drawn outside any beginInk belongs to no measured element and is dropped.
        if (!m_ink.empty()) m_ink.back() |= area;
    } else if (m_shown.intersects(area)) {
        paint(*painterOf(hdc));
    }
}

// The cache key is the whole face list as written, so a page's repeated lists are searched once. A
// null name counts as an empty list and gives the default family.
QString PageContainer::familyFor(const char* faceName) {
    const std::string wanted = faceName ? faceName : "";
    auto found = m_families.find(wanted);
    if (found != m_families.end()) return found->second;
    // The first face of the list the system has; the page's own face where it has none.
    QString family = QString::fromStdString(m_defaultFamily);
    for (const QString& face : QString::fromStdString(wanted).split(QLatin1Char(','))) {
        const QString name = face.trimmed().remove(QLatin1Char('"')).remove(QLatin1Char('\''));
        if (!name.isEmpty() && QFontDatabase::hasFamily(name)) {
            family = name;
            break;
        }
    }
    // The fallback is remembered as well, so a list without an installed face is not searched
    // again.
    return m_families.emplace(wanted, family).first->second;
}

litehtml::uint_ptr PageContainer::create_font(const litehtml::tchar_t* faceName, int size,
                                              int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm) {
    QFont font(familyFor(faceName));
    // Qt takes only pixel sizes above zero.
    font.setPixelSize(std::max(1, size));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(italic == litehtml::fontStyleItalic);
    font.setUnderline(decoration & litehtml::font_decoration_underline);
    font.setStrikeOut(decoration & litehtml::font_decoration_linethrough);
    font.setOverline(decoration & litehtml::font_decoration_overline);
    // The metrics are taken after weight and slant are set, or the measured widths would not fit
    // the text as drawn.
    auto entry = std::make_unique<Font>(Font{font, QFontMetrics(font), {}});
    if (fm) {
        fm->ascent = entry->metrics.ascent();
        fm->descent = entry->metrics.descent();
        fm->height = entry->metrics.lineSpacing();  // with the font's leading, as a browser's lines
        fm->x_height = entry->metrics.xHeight();
        // Spaces need drawing only when a line runs under, through or over them.
        fm->draw_spaces = decoration != 0;
    }
    // The handle is the Font's own address. Each Font has its own allocation, so growth of the
    // vector does not move it.
    m_fonts.push_back(std::move(entry));
    return reinterpret_cast<litehtml::uint_ptr>(m_fonts.back().get());
}

// Fonts live as long as the container, which the document never outlives.
void PageContainer::delete_font(litehtml::uint_ptr) {}

int PageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    auto* font = reinterpret_cast<Font*>(hFont);
    // One lookup both finds a known word and makes room for a new one; the 0 stands only until the
    // next line measures it.
    auto [entry, added] = font->widths.try_emplace(text, 0);
    if (added) entry->second = font->metrics.horizontalAdvance(QString::fromUtf8(text));
    return entry->second;
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                              litehtml::uint_ptr hFont, litehtml::web_color color,
                              const litehtml::position& pos) {
    const auto* font = reinterpret_cast<const Font*>(hFont);
    paintOrMeasure(hdc, qtRect(pos), [&](QPainter& painter) {
        painter.setFont(font->font);
        painter.setPen(qtColour(color));
        // Qt draws text from its baseline while pos.y is the top of the box: with a top of 100 and
        // an ascent of 12 the baseline is 112.
        painter.drawText(QPoint(pos.x, pos.y + font->metrics.ascent()), QString::fromUtf8(text));
    });
}

int PageContainer::pt_to_px(int pt) const {
    // Multiplied before dividing, because 96 / 72 alone would be 1 in integers: 12 points give 16
    // pixels, 10 give 13.
    return pt * kPixelsPerInch / 72;
}

int PageContainer::get_default_font_size() const {
    return kPageFontPixels;
}

const litehtml::tchar_t* PageContainer::get_default_font_name() const {
    // The pointer stays valid because m_defaultFamily is set once, in the constructor.
    return m_defaultFamily.c_str();
}

void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    paintOrMeasure(hdc, qtRect(marker.pos), [&](QPainter& painter) {
        // The painter still has the pen of the last text drawn, which would outline the marker.
        painter.setPen(Qt::NoPen);
        painter.setBrush(qtColour(marker.color));
        painter.drawEllipse(qtRect(marker.pos));
    });
}

// The page is the program's own and names no pictures; nothing is ever fetched.
void PageContainer::load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) {}

void PageContainer::get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*,
                                   litehtml::size& sz) {
    sz.width = 0;
    sz.height = 0;
}

void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    // Returning before paintOrMeasure also keeps transparent boxes out of the ink, so they do not
    // make a cell seem to paint more than it does.
    if (bg.color.alpha == 0) return;
    paintOrMeasure(hdc, qtRect(bg.clip_box), [&](QPainter& painter) {
        painter.fillRect(qtRect(bg.clip_box), qtColour(bg.color));
    });
}

void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool) {
    const QRect box = qtRect(draw_pos);
    // The whole box counts as ink, not just the strips along its edges.
    paintOrMeasure(hdc, box, [&](QPainter& painter) {
        // Styles above hidden are the visible ones; each is filled as a solid strip, dotted and
        // dashed too.
        const auto side = [&](const litehtml::border& border, const QRect& strip) {
            if (border.width > 0 && border.style > litehtml::border_style_hidden)
                painter.fillRect(strip, qtColour(border.color));
        };
        side(borders.left, QRect(box.left(), box.top(), borders.left.width, box.height()));
        // QRect::right() is the last pixel inside, hence the + 1: a box at 10 of width 100 has
        // right() 109, and a border of 2 starts at 108.
        side(borders.right, QRect(box.right() + 1 - borders.right.width, box.top(),
                                  borders.right.width, box.height()));
        // Top and bottom come after the sides, so their colours take the corners.
        side(borders.top, QRect(box.left(), box.top(), box.width(), borders.top.width));
        side(borders.bottom, QRect(box.left(), box.bottom() + 1 - borders.bottom.width, box.width(),
                                   borders.bottom.width));
    });
}

// The window's title and the address are the shell's; links are not followed from the page.
void PageContainer::set_caption(const litehtml::tchar_t*) {}
void PageContainer::set_base_url(const litehtml::tchar_t*) {}
void PageContainer::link(const std::shared_ptr<litehtml::document>&,
                         const litehtml::element::ptr&) {}
void PageContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {}
void PageContainer::set_cursor(const litehtml::tchar_t*) {}
void PageContainer::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) {}

void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // Goes through QString so that case changes by character, not by UTF-8 byte. Other transforms
    // leave the text as it is.
    const QString original = QString::fromUtf8(text.c_str());
    if (tt == litehtml::text_transform_uppercase) text = original.toUpper().toStdString();
    if (tt == litehtml::text_transform_lowercase) text = original.toLower().toStdString();
}

void PageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool,
                             bool) {
    // This callback gets no hdc, so m_painter decides. It must stay the same until the matching
    // del_clip, or save and restore lose their pairing. With no painter set, as while layOutPage
    // measures, the ink is not narrowed by clips.
    if (!m_painter) return;
    m_painter->save();
    // Intersecting keeps a nested clip inside the one around it.
    m_painter->setClipRect(qtRect(pos), Qt::IntersectClip);
}

void PageContainer::del_clip() {
    if (m_painter) m_painter->restore();
}

void PageContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, m_width, m_height);
}

std::shared_ptr<litehtml::element> PageContainer::create_element(
    const litehtml::tchar_t* tag_name, const litehtml::string_map&,
    const std::shared_ptr<litehtml::document>& doc) {
    if (std::strcmp(tag_name, "td") == 0 || std::strcmp(tag_name, "th") == 0)
        return std::make_shared<PageCell>(doc);
    if (std::strcmp(tag_name, "table") == 0) return std::make_shared<PageTable>(doc);
    // The container keeps a share of each box for copyBackBoxes, in the order litehtml creates
    // them.
    if (std::strcmp(tag_name, "textarea") == 0)
        return m_boxes.emplace_back(std::make_shared<CopyBackBox>(doc));
    // Null leaves the element to litehtml's own classes.
    return nullptr;
}

void PageContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_width;
    media.height = media.device_height = m_height;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = kPixelsPerInch;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    // A fixed answer, whatever the desktop's locale.
    language = "zh";
    culture = "zh-CN";
}

// litehtml's own splitter finds the words and spaces; only its word callback is wrapped, to cut
// long words. A word of 150 ASCII bytes arrives as pieces of 64, 64 and 22.
void PageContainer::split_text(const char* text,
                               const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
    const auto inPieces = [&on_word](const litehtml::tchar_t* word) {
        std::string_view rest = word;
        if (rest.size() <= kLongestWordBytes) return on_word(word);
        while (!rest.empty()) {
            const std::size_t length = wholeCharacters(rest, kLongestWordBytes);
            // A piece of the view has no terminating null, so it is copied. The copy is gone once
            // on_word returns.
            on_word(std::string(rest.substr(0, length)).c_str());
            rest.remove_prefix(length);
        }
    };
    // The qualified name is needed: a plain call would come back to this override without end.
    litehtml::document_container::split_text(text, inPieces, on_space);
}

}  // namespace tavrine::ui::litepage
