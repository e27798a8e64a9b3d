/*
 * Shows local HTML files in a browser engine that is built on the first pass of the event loop, or
 * sooner if createEngine is called directly. showFile records the path and visit number whether or
 * not the engine exists; createEngine then loads the recorded path. Requests the engine makes pass
 * through an interceptor that blocks schemes other than file, about and data. Rendering itself is
 * left to whoever receives renderDue.
 */
#include "ui/PageView.h"

#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "ui/PageContextMenu.h"
#include "ui/PageFonts.h"

namespace tavrine::ui {

namespace {

// The page is our own local file; nothing it names is fetched from elsewhere.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("about") &&
            scheme != QLatin1String("data")) {
            info.block(true);
        }
    }
};

}  // namespace

PageView::PageView(QWidget* parent) : QWidget(parent), m_renderTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("网页框"));
    m_renderTimer->setSingleShot(true);
    connect(m_renderTimer, &QTimer::timeout, this, &PageView::renderDue);
    // A zero timer fires once control is back in the event loop; if createEngine has run by then,
    // its guard makes this call do nothing.
    QTimer::singleShot(0, this, &PageView::createEngine);
}

void PageView::renderLater(int delayMs) {
    // Starting a running timer drops the time already waited: calls at 0 and 200 ms with a delay
    // of 300 give one renderDue, at about 500 ms.
    m_renderTimer->start(delayMs);
}

void PageView::createEngine() {
    if (m_view) return;
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("网页框引擎"));
    QWebEngineSettings* settings = m_view->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // The page declares no character set: it is GBK, as every text of the system.
    settings->setDefaultTextEncoding(QStringLiteral("GBK"));
    setPageFonts();
    // The profile does not take ownership of the interceptor, so the view is made its parent.
    m_view->page()->profile()->setUrlRequestInterceptor(new LocalOnlyInterceptor(m_view));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &PageView::showContextMenu);
    connect(m_view, &QWebEngineView::loadFinished, this, &PageView::pageLoaded);
    m_view->setGeometry(rect());
    m_view->show();
    // Counts as another visit: a file first asked for before the engine existed loads with v=2,
    // not v=1.
    if (m_path != QLatin1String("about:blank")) showFile(m_path, true);
}

void PageView::setPageFonts() {
    QWebEngineSettings* settings = m_view->settings();
    const QString family = pageFontFamily();
    for (const auto face : {QWebEngineSettings::StandardFont, QWebEngineSettings::FixedFont,
                            QWebEngineSettings::SerifFont, QWebEngineSettings::SansSerifFont,
                            QWebEngineSettings::CursiveFont, QWebEngineSettings::FantasyFont})
        settings->setFontFamily(face, family);
    settings->setFontSize(QWebEngineSettings::DefaultFontSize, kPageFontPixels);
    settings->setFontSize(QWebEngineSettings::DefaultFixedFontSize, kPageFontPixels);
}

void PageView::showContextMenu(const QPoint& position) {
    QWebEnginePage* page = m_view->page();
    popUpPageMenu(m_view, m_view->mapToGlobal(position),
                  {m_view->hasSelection(), [page] { page->triggerAction(QWebEnginePage::Copy); },
                   [page] { page->triggerAction(QWebEnginePage::SelectAll); }});
}

void PageView::showFile(const QString& path, bool fromTop) {
    m_path = path;
    // With m_visit at 3, another node's page loads as v=4, and a reload after an edit keeps v=4
    // and so its scroll position.
    if (fromTop) ++m_visit;
    if (!m_view) return;
    QUrl address = QUrl::fromLocalFile(path);
    address.setQuery(QUrlQuery{{QStringLiteral("v"), QString::number(m_visit)}});
    m_view->load(address);
}

void PageView::resizeEvent(QResizeEvent*) {
    // No layout manages the engine's widget, so its size is set by hand here and once at creation.
    if (m_view) m_view->setGeometry(rect());
}

}  // namespace tavrine::ui
