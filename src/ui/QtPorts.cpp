/*
 * Carries out the core's requests for message boxes, clipboard text and key state through Qt,
 * converting between the core's GBK bytes and QString on the way. showMessage blocks in a nested
 * event loop until the box is closed.
 */
#include "ui/QtPorts.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

#include "ui/QtMessageBoxes.h"
#include "ui/QtText.h"

using tavrine::codeFromDesktop;
using tavrine::toQString;

using tavrine::MessageAnswer;
using tavrine::MessageButtons;
using tavrine::MessageIcon;

MessageAnswer QtMessagePort::showMessage(const std::string& text, MessageButtons buttons,
                                         MessageIcon icon) {
    // The box belongs to the window the user is working in (the find window, say), so the
    // focus returns there when it closes.
    QWidget* active = QApplication::activeWindow();
    QMessageBox box(active ? active : m_owner);
    box.setWindowTitle(QStringLiteral("信息："));
    box.setText(toQString(text));
    // Without this Qt guesses the format, and a text that looks like HTML would be rendered as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(tavrine::toQtIcon(icon));
    box.setStandardButtons(tavrine::toQtButtons(buttons));
    return tavrine::toMessageAnswer(box.exec(), buttons);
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

bool QtKeyStatePort::asyncKeyState(tavrine::VirtualKey key) {
    switch (key) {
        case tavrine::VirtualKey::Control:
            // The query reads the keys as they are now; keyboardModifiers() would give their state
            // at the last event received.
            return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    }
    return false;
}
