#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

#include "platform/EndRequests.h"

class QWidget;

namespace tavrine::ui {

// Ends the program through the main window's close path, as its close box does (the text page
// written back, an open name edit finished, the settings written, the page file removed), when
// the program is asked to end from outside by a signal or console event. (The end of the desktop
// session reaches the same path through the window itself.)
class OrderlyEnd : public QObject {
    Q_OBJECT
  public:
    explicit OrderlyEnd(QWidget& mainWindow);
    ~OrderlyEnd() override;

    // The program has shut down; a console handler that waits for it may let the process go.
    void finished();

  private:
    void closeWhenNothingRuns();

    QPointer<QWidget> m_window;
    std::unique_ptr<platform::EndRequestListener> m_listener;
    bool m_closeWaiting = false;
    QList<QPointer<QWidget>> m_closedOnce;
};

}  // namespace tavrine::ui
