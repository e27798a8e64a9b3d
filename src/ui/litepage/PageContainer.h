#pragma once

#include "ui/litepage/Litehtml.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

namespace tavrine::ui::litepage {

class CopyBackBox;

inline QRect qtRect(const litehtml::position& position) {
    return QRect(position.x, position.y, position.width, position.height);
}

// What litehtml asks of its host, answered with Qt: fonts and text widths while a page is laid
// out (on the layout thread), painting with a QPainter when it is drawn (on the window's
// thread). One container serves one document and is only ever used by one thread at a time: the
// layout thread hands both over together once the layout is done.
// Drawn without a painter (a null hdc), it paints nothing and only collects where the paint
// would go: that is how the cells learn their ink once after layout (measureInk).
class PageContainer final : public litehtml::document_container {
  public:
    PageContainer(int width, int height);
    ~PageContainer();
    PageContainer(const PageContainer&) = delete;
    PageContainer& operator=(const PageContainer&) = delete;

    // The painter that draw_* calls paint with, and the part of the page it paints (litehtml
    // hands over every element, seen or not); set around document::draw.
    void setPainter(QPainter* painter, const QRect& shown) {
        m_painter = painter;
        m_shown = shown;
    }
    // Draws `document` once without a painter, so that each of its cells knows the part of the
    // page it paints (see PageCell). Done on the layout thread, after the layout.
    void measureInk(litehtml::document& document);
    // Around what one element draws while the ink is measured: endInk gives the part of the page
    // painted since the matching beginInk, which also counts for any element enclosing it.
    void beginInk() { m_ink.emplace_back(); }
    QRect endInk();
    // The copy-back boxes of the document, in document order.
    const std::vector<std::shared_ptr<CopyBackBox>>& copyBackBoxes() const { return m_boxes; }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc,
              const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                  bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

  private:
    struct Font {
        QFont font;
        QFontMetrics metrics;
        std::unordered_map<std::string, int> widths;  // words repeat: keywords, spaces, names
    };

    QString familyFor(const char* faceName);
    // Paints `area` with `paint` when drawn with a painter, else counts it as ink.
    template <typename Paint>
    void paintOrMeasure(litehtml::uint_ptr hdc, const QRect& area, Paint paint);

    int m_width;
    int m_height;
    std::string m_defaultFamily;
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::unordered_map<std::string, QString> m_families;
    std::vector<std::shared_ptr<CopyBackBox>> m_boxes;
    QPainter* m_painter = nullptr;
    QRect m_shown;
    std::vector<QRect> m_ink;  // innermost last, while the ink is measured
};

}  // namespace tavrine::ui::litepage
