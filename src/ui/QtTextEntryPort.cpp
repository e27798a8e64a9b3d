/*
 * Answers each text entry request with a new modal window, blocking the caller until it closes.
 */
#include "ui/QtTextEntryPort.h"

#include "ui/TextEntryWindow.h"

namespace tavrine::ui {

// m_dialogs refers to this port's own member, which is declared before it.
QtTextEntryPort::QtTextEntryPort(QWidget* owner) : m_owner(owner), m_dialogs(m_desktopDialogs) {}

QtTextEntryPort::QtTextEntryPort(QWidget* owner, TextEntryDialogs& dialogs)
    : m_owner(owner), m_dialogs(dialogs) {}

bool QtTextEntryPort::runTextEntry(const textentry::TextEntryRequest& request,
                                   std::string& result) {
    TextEntryWindow window(request, m_dialogs, m_owner.data());
    window.exec();
    // Written even when the window was not accepted.
    result = window.resultText();
    return window.wasAccepted();
}

}  // namespace tavrine::ui
