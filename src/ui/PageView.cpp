/*
 * Shows a local HTML file in a browser engine that is created one turn of the event loop after the
 * widget. Until then m_path alone records what was asked for, and createEngine loads it as its
 * last step; from then on showFile hands each path straight to the engine. Apart from that, a
 * single-shot timer gathers bursts of renderLater calls into one renderDue signal.
 */
#include "ui/PageView.h"

#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// The page is our own local file; nothing it names is fetched from elsewhere.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("about") &&
            scheme != QLatin1String("data")) {
            // An image at an http address, for example, is stopped here and shows as missing.
            info.block(true);
        }
    }
};

}  // namespace

PageView::PageView(QWidget* parent) : QWidget(parent), m_renderTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("网页框"));
    m_renderTimer->setSingleShot(true);
    connect(m_renderTimer, &QTimer::timeout, this, &PageView::renderDue);
    QTimer::singleShot(0, this, &PageView::createEngine);
}

// Starting a running timer restarts it: calls at 0 and 200 ms with a delay of 500 give one signal,
// at 700 ms.
void PageView::renderLater(int delayMs) { m_renderTimer->start(delayMs); }

void PageView::createEngine() {
    // The constructor's zero timer still fires when a caller has already created the engine; that
    // second call ends here.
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
    m_view->page()->profile()->setUrlRequestInterceptor(new LocalOnlyInterceptor(m_view));
    connect(m_view, &QWebEngineView::loadFinished, this, &PageView::pageLoaded);
    // No layout manages the engine's widget, so it is sized by hand here and in resizeEvent.
    m_view->setGeometry(rect());
    m_view->show();
    // The initial about:blank means that no file was asked for yet.
    if (m_path != QLatin1String("about:blank")) showFile(m_path);
}

void PageView::showFile(const QString& path) {
    m_path = path;
    if (m_view) m_view->load(QUrl::fromLocalFile(path));
}

void PageView::resizeEvent(QResizeEvent*) {
    if (m_view) m_view->setGeometry(rect());
}
