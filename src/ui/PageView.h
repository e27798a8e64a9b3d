#pragma once

#include <QString>
#include <QWidget>

class QTimer;
class QWebEngineView;

// The HTML view "网页框". The browser engine is created after the window is first shown, so it
// does not slow the start; a page asked for before then is loaded as soon as it exists.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Loads the local file at `path` (again, if it is the current one).
    void showFile(const QString& path);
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
    QWebEngineView* m_view = nullptr;
    QTimer* m_renderTimer = nullptr;
    QString m_path = QStringLiteral("about:blank");
};
