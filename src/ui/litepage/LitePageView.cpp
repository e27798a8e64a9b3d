/*
 * Reads a page file, has it laid out on the worker thread and paints the result at the scrolled
 * position. showFile keeps the bytes in m_pageBytes so that a resize can lay out the same page
 * again. layOut notes the request's number in m_waitingFor, and showLaidOut takes only the page
 * with that number, handing others back to the worker to free. Selection is all or nothing:
 * m_allSelected is set by selectAll, cleared by a new page or a mouse press, and read by copy and
 * the painting.
 */
#include "ui/litepage/LitePageView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <cstring>

#include "platform/Files.h"
#include "ui/PageContextMenu.h"
#include "ui/PageFonts.h"
#include "ui/litepage/LayoutThread.h"
#include "ui/litepage/PageElements.h"

namespace tavrine::ui::litepage {
namespace {

// A row ends a line of the copied text and a cell is set off by a tab, as a browser copies a
// table.
void appendText(const litehtml::element& element, std::string& out) {
    // Text comes from the leaves, and the separators are added by the parent after each child. A
    // row with the cells "a" and "b" and nothing between them gives "a", tab, "b", tab, line
    // break, so the last cell has its tab too.
    const std::size_t children = element.get_children_count();
    if (children == 0) {
        litehtml::tstring text;
        const_cast<litehtml::element&>(element).get_text(text);
        out += text;
        return;
    }
    for (std::size_t i = 0; i < children; ++i) {
        const auto child = element.get_child(static_cast<int>(i));
        appendText(*child, out);
        const char* tag = child->get_tagName();
        if (std::strcmp(tag, "td") == 0 || std::strcmp(tag, "th") == 0) out += '\t';
        if (std::strcmp(tag, "tr") == 0 || std::strcmp(tag, "br") == 0 ||
            std::strcmp(tag, "p") == 0)
            out += '\n';
    }
}

}  // namespace

LitePageView::LitePageView(QWidget* parent)
    : QAbstractScrollArea(parent), m_renderTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("网页框"));
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    m_renderTimer->setSingleShot(true);
    connect(m_renderTimer, &QTimer::timeout, this, &LitePageView::renderDue);
    // The callback runs on the layout thread, where widgets must not be touched. The queued call
    // moves the page to the view's own thread, and Qt drops it if the view is destroyed first.
    m_layout = std::make_unique<LayoutThread>(
        [this](std::uint64_t request, std::shared_ptr<LaidOutPage> page) {
            QMetaObject::invokeMethod(
                this, [this, request, page] { showLaidOut(request, page); }, Qt::QueuedConnection);
        });
}

// Defined here because the header only forward-declares LayoutThread, and unique_ptr needs the
// complete type to delete it.
LitePageView::~LitePageView() = default;

void LitePageView::renderLater(int delayMs) {
    // Starting a running timer restarts it: calls at 0 and 100 ms with a delay of 300 emit
    // renderDue once, at 400.
    m_renderTimer->start(delayMs);
}

void LitePageView::showFile(const QString& path, bool fromTop) {
    m_path = path;
    // The wish to start at the top is kept until a page is shown. If a second call with `fromTop`
    // false replaces a layout still under way, the page that finally appears still starts at the
    // top.
    m_toTop = m_toTop || fromTop;
    std::optional<std::string> bytes = platform::readFile(path.toStdString());
    // An unreadable file is laid out as an empty page, and pageLoaded then reports false.
    m_readFailed = !bytes;
    m_pageBytes = bytes ? std::move(*bytes) : std::string();
    layOut();
}

void LitePageView::layOut() {
    m_waitingFor = m_layout->request(m_pageBytes, viewport()->width(), viewport()->height());
}

void LitePageView::showLaidOut(std::uint64_t request, std::shared_ptr<LaidOutPage> page) {
    if (request != m_waitingFor) {  // a newer page is on its way
        m_layout->retire(std::move(page));
        return;
    }
    if (m_page) m_layout->retire(std::move(m_page));
    m_page = std::move(page);
    m_shownRequest = request;
    m_allSelected = false;
    updateScrollBars();
    if (m_toTop) {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        m_toTop = false;
    }
    placeCopyBackBoxes();
    viewport()->update();
    emit pageLoaded(!m_readFailed);
}

void LitePageView::updateScrollBars() {
    const int width = m_page ? m_page->document->width() : 0;
    const int height = m_page ? m_page->document->height() : 0;
    const QSize shown = viewport()->size();
    // The range is the part that doesn't fit: a page 900 wide in a viewport of 800 scrolls from 0
    // to 100, and one of 600 not at all.
    horizontalScrollBar()->setRange(0, std::max(0, width - shown.width()));
    horizontalScrollBar()->setPageStep(shown.width());
    verticalScrollBar()->setRange(0, std::max(0, height - shown.height()));
    verticalScrollBar()->setPageStep(shown.height());
    verticalScrollBar()->setSingleStep(22);
}

void LitePageView::placeCopyBackBoxes() {
    const std::size_t count = m_page ? m_page->container->copyBackBoxes().size() : 0;
    // Editors are reused from page to page: surplus ones are deleted from the end, and missing
    // ones are created below.
    while (m_boxes.size() > count) {
        delete m_boxes.back();
        m_boxes.pop_back();
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i == m_boxes.size()) {
            auto* box = new QPlainTextEdit(viewport());
            box->setObjectName(QStringLiteral("网页框文本框"));
            box->setReadOnly(true);
            box->setLineWrapMode(QPlainTextEdit::NoWrap);
            QFont font(pageFontFamily());
            font.setPixelSize(kPageFontPixels);
            box->setFont(font);
            m_boxes.push_back(box);
        }
        const QString text = QString::fromUtf8(m_page->container->copyBackBoxes()[i]->text());
        // setPlainText resets the cursor, the selection and the scroll position, so a box whose
        // text is unchanged is left alone.
        if (m_boxes[i]->toPlainText() != text) m_boxes[i]->setPlainText(text);
        m_boxes[i]->show();
    }
    positionCopyBackBoxes();
}

void LitePageView::positionCopyBackBoxes() {
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const litehtml::position place = m_page->container->copyBackBoxes()[i]->get_placement();
        // Layout places are page coordinates: a box at y 500 with the page scrolled by 120 sits at
        // 380 in the viewport.
        m_boxes[i]->setGeometry(
            QRect(place.x, place.y, place.width, place.height).translated(-scrolled));
    }
}

void LitePageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    if (!m_page) return;
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The exposed area is moved into page coordinates, and the painter the opposite way: scrolled
    // by 100, viewport rows 0 to 50 show page rows 100 to 150.
    const QRect shown = event->rect().translated(scrolled);
    painter.translate(-scrolled);
    const litehtml::position clip(shown.x(), shown.y(), shown.width(), shown.height());
    m_page->container->setPainter(&painter, shown);
    m_page->document->draw(reinterpret_cast<litehtml::uint_ptr>(&painter), 0, 0, &clip);
    // The painter lives only for this call, so the container must not keep a pointer to it.
    m_page->container->setPainter(nullptr, QRect());
    if (m_allSelected) {
        QColor tint = palette().color(QPalette::Highlight);
        // At 80 of 255 the highlight is translucent, so the page stays readable beneath it.
        tint.setAlpha(80);
        painter.fillRect(QRect(0, 0, m_page->document->width(), m_page->document->height()), tint);
    }
}

void LitePageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // A new width changes the line breaks and needs a new layout; until it arrives the old page
    // stays on show. A change of height alone just adjusts the scroll ranges.
    if (m_page && m_page->layoutWidth != viewport()->width()) layOut();
}

// The boxes are set where the layout puts them whether or not scrolling the viewport moved its
// children along (it does only while shown).
void LitePageView::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy);
    positionCopyBackBoxes();
}

void LitePageView::contextMenuEvent(QContextMenuEvent* event) {
    popUpPageMenu(this, event->globalPos(),
                  {m_allSelected, [this] { copy(); }, [this] { selectAll(); }});
}

// Home and End go to the top and the end of the page, with Ctrl or without, as in a browser.
void LitePageView::keyPressEvent(QKeyEvent* event) {
    // Ctrl is masked out before the test, so Ctrl+Home counts like Home, while Shift+Home goes on
    // to the base class.
    const bool plainOrCtrl = (event->modifiers() & ~Qt::ControlModifier) == Qt::NoModifier;
    if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (plainOrCtrl && event->key() == Qt::Key_Home)
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    else if (plainOrCtrl && event->key() == Qt::Key_End)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void LitePageView::mousePressEvent(QMouseEvent* event) {
    if (m_allSelected) {
        m_allSelected = false;
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void LitePageView::selectAll() {
    // With no page shown there is nothing to select, and copy then leaves the clipboard as it was.
    m_allSelected = m_page != nullptr;
    viewport()->update();
}

void LitePageView::copy() {
    if (m_allSelected) QApplication::clipboard()->setText(pageText());
}

QString LitePageView::pageText() const {
    std::string text;
    if (m_page && m_page->document->root()) appendText(*m_page->document->root(), text);
    return QString::fromUtf8(text);
}

}  // namespace tavrine::ui::litepage
