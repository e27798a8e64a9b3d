/*
 * Owns the ports and ties them to the main window while it exists. ports() hands out pointers to
 * members, so this object must outlive their holder.
 */
#include "ui/QtDesktop.h"

namespace tavrine::ui {

QtDesktop::QtDesktop() : m_textEntry(nullptr), m_exchange(nullptr) {}

state::Ports QtDesktop::ports() {
    return state::Ports{.messages = m_messages,
                        .clipboard = m_clipboard,
                        .keys = m_keys,
                        .window = m_window,
                        .textEntry = m_textEntry,
                        .exchange = &m_exchange,
                        .busy = &m_busy,
                        .clipList = &m_clipList};
}

void QtDesktop::attachWindow(QWidget& window, const MainWindowControls& controls,
                             state::AppState& state) {
    m_messages.setOwner(&window);
    m_textEntry.setOwner(&window);
    m_exchange.setOwner(&window);
    m_busy.setOwner(&window);
    m_window.attach(controls, state);
    m_clipList.attach(*controls.clipList, state.clipArea);
}

void QtDesktop::detachWindow() {
    // These two ports keep plain pointers to the controls and must let go; the message, text entry
    // and busy ports hold their owner in a QPointer, which clears itself.
    m_clipList.detach();
    m_window.detach();
}

}  // namespace tavrine::ui
