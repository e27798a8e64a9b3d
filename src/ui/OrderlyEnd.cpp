#include "ui/OrderlyEnd.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace tavrine::ui {

namespace {
// How often a close that waits for an open dialog or menu looks again.
constexpr int kRetryMs = 50;
}  // namespace

OrderlyEnd::OrderlyEnd(QWidget& mainWindow) : m_window(&mainWindow) {
    // The listener calls from a thread of its own; the close runs on the window's.
    m_listener = std::make_unique<platform::EndRequestListener>([this] {
        QMetaObject::invokeMethod(this, &OrderlyEnd::closeWhenNothingRuns, Qt::QueuedConnection);
    });
}

OrderlyEnd::~OrderlyEnd() {
    m_listener.reset();  // no request comes in while this object goes
}

void OrderlyEnd::finished() {
    m_listener->shutDownFinished();
}

// A dialog or menu open over the window runs an event loop of its own inside a command, which
// must not find the store closed when it returns: each is closed once, as its title bar's close
// would (a question answered No or Cancel, a progress cancelled), and the window closes when the
// command has ended. A dialog that stays (the remark editor asking whether to drop an edit) is
// left to the user, so that nothing typed there is thrown away unasked.
void OrderlyEnd::closeWhenNothingRuns() {
    if (!m_window || m_closeWaiting) return;
    QWidget* top = QApplication::activePopupWidget();
    if (!top) top = QApplication::activeModalWidget();
    if (!top && QThread::currentThread()->loopLevel() <= 1) {
        m_window->close();
        return;
    }
    if (top && !m_closedOnce.contains(top)) {
        m_closedOnce.append(top);
        top->close();
    }
    m_closeWaiting = true;
    QTimer::singleShot(kRetryMs, this, [this] {
        m_closeWaiting = false;
        closeWhenNothingRuns();
    });
}

}  // namespace tavrine::ui
