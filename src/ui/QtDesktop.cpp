#include "ui/QtDesktop.h"

namespace tavrine::ui {

QtDesktop::QtDesktop() : m_textEntry(nullptr), m_exchange(nullptr) {}

Ports QtDesktop::ports() {
    return Ports{m_messages, m_clipboard, m_keys, m_window, m_textEntry};
}

void QtDesktop::attachWindow(QWidget& window, const MainWindowControls& controls, AppState& state) {
    m_messages.setOwner(&window);
    m_textEntry.setOwner(&window);
    m_exchange.setOwner(&window);
    m_busy.setOwner(&window);
    m_window.attach(controls, state);
    state.exchange = &m_exchange;
    state.pace.setPort(&m_busy);
}

void QtDesktop::detachWindow() {
    m_window.detach();
}

}  // namespace tavrine::ui
