#include "ui/QtPorts.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>

#include "ui/QtMessageBoxes.h"
#include "ui/QtText.h"

namespace tavrine::ui {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

MessageAnswer QtMessagePort::showMessage(const std::string& text, MessageButtons buttons,
                                         MessageIcon icon) {
    // The box belongs to the window the user is working in (the find window, say), so the
    // focus returns there when it closes.
    QWidget* active = QApplication::activeWindow();
    QMessageBox box(active ? active : m_owner.data());
    box.setWindowTitle(QStringLiteral("信息："));
    box.setText(toQString(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(toQtIcon(icon));
    box.setStandardButtons(toQtButtons(buttons));
    return toMessageAnswer(box.exec(), buttons);
}

std::string QtClipboardPort::readText() {
    return codeFromDesktop(QGuiApplication::clipboard()->text());
}

void QtClipboardPort::writeText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // An empty text leaves the clipboard empty after the clear above, rather than holding an empty
    // string.
    if (!text.empty()) clipboard->setText(toQString(text));
}

bool QtKeyStatePort::asyncKeyState(state::VirtualKey key) {
    switch (key) {
        case state::VirtualKey::Control:
            return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    }
    return false;
}

namespace {
// The window system draws what changed, the user's input waits for the command's end.
void showNow() {
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

QtBusyPort::~QtBusyPort() {
    endProgress();
}

void QtBusyPort::showWaitCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    showNow();
}

// Not modal: a modal dialog would let every event through at each step, the user's too.
void QtBusyPort::beginProgress(const std::string& text) {
    endProgress();
    m_progress = new QProgressDialog(toQString(text), QString(), 0, 0, m_owner);
    m_progress->setObjectName(QStringLiteral("命令进度"));
    m_progress->setWindowTitle(QStringLiteral("请稍候"));
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->show();
    showNow();
}

void QtBusyPort::showProgress(std::size_t done, std::size_t total) {
    if (!m_progress) return;
    // Counted in thousandths, so a count of any size fits the bar's int range.
    const int shown = total == 0 ? 0 : static_cast<int>(std::min(done, total) * 1000 / total);
    m_progress->setMaximum(total == 0 ? 0 : 1000);
    if (m_progress->maximum() != 0 && shown == m_progress->value()) return;
    m_progress->setValue(shown);
    showNow();
}

void QtBusyPort::endProgress() {
    if (!m_progress) return;
    delete m_progress.data();
    QGuiApplication::sync();
}

}  // namespace tavrine::ui
