#pragma once

#include <QString>
#include <QWidget>

class QTimer;
class QWebEngineView;

namespace tavrine::ui {

// The HTML view "网页框". The browser engine is created after the window is first shown, so it
// does not slow the start; a page asked for before then is loaded as soon as it exists.
class PageView : public QWidget {
    Q_OBJECT
  public:
    explicit PageView(QWidget* parent = nullptr);

    // Loads the local file at `path` (again, if it is the current one): from its top when
    // `fromTop` (another node's page), else where the last one was scrolled to (the same node's
    // page after an edit).
    void showFile(const QString& path, bool fromTop);
    // Creates the browser engine now (normally done once the event loop runs).
    void createEngine();
    QWebEngineView* engine() const { return m_view; }
    QString address() const { return m_path; }
    // Emits renderDue once `delayMs` milliseconds pass without another call.
    void renderLater(int delayMs);

  signals:
    void pageLoaded(bool ok);
    void renderDue();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setPageFonts();
    void showContextMenu(const QPoint& position);

    QWebEngineView* m_view = nullptr;
    QTimer* m_renderTimer = nullptr;
    QString m_path = QStringLiteral("about:blank");
    // Counts the pages loaded from their top; the address carries it, since the engine keeps the
    // scroll position of a page loaded again under the same address.
    quint64 m_visit = 0;
};

}  // namespace tavrine::ui
