#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;
class QTimer;

namespace tavrine::ui::litepage {

struct LaidOutPage;
class LayoutThread;

// The HTML view "网页框" drawn from litehtml's layout with a QPainter, for builds without the
// browser engine. It offers the window what the engine's view does. Pages are laid out on a
// thread of their own, so typing never waits for them; the page shown changes when the newest
// layout is done. The copy-back box is a real read-only editor placed where the layout puts it.
class LitePageView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit LitePageView(QWidget* parent = nullptr);
    ~LitePageView() override;

    // Shows the local file at `path` (again, if it is the current one) once it is laid out: from
    // its top when `fromTop` (another node's page), else where the last one was scrolled to.
    void showFile(const QString& path, bool fromTop);
    // Nothing to create: the view draws itself. Kept so the window need not know which view it has.
    void createEngine() {}
    QString address() const { return m_path; }
    // Emits renderDue once `delayMs` milliseconds pass without another call.
    void renderLater(int delayMs);
    // Whether a page asked for is still being laid out.
    bool isLayingOut() const { return m_waitingFor != m_shownRequest; }
    // The page's text as a browser copies it: cells separated by tabs, rows by line breaks.
    QString pageText() const;

  signals:
    // Emitted when the page asked for last is shown (false: its file could not be read).
    void pageLoaded(bool ok);
    void renderDue();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void layOut();
    void showLaidOut(std::uint64_t request, std::shared_ptr<LaidOutPage> page);
    void placeCopyBackBoxes();
    void positionCopyBackBoxes();
    void updateScrollBars();
    void selectAll();
    void copy();

    QTimer* m_renderTimer = nullptr;
    QString m_path = QStringLiteral("about:blank");
    std::string m_pageBytes;
    std::shared_ptr<LaidOutPage> m_page;
    std::vector<QPlainTextEdit*> m_boxes;
    std::uint64_t m_waitingFor = 0;
    std::uint64_t m_shownRequest = 0;
    bool m_toTop = false;
    bool m_allSelected = false;
    bool m_readFailed = false;
    std::unique_ptr<LayoutThread> m_layout;  // last: stopped first, before what it reports to
};

}  // namespace tavrine::ui::litepage
