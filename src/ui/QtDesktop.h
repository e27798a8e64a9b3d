#pragma once

#include <QWidget>

#include "state/AppState.h"
#include "state/Ports.h"
#include "ui/ExchangeDialogs.h"
#include "ui/QtClipListPort.h"
#include "ui/QtMainWindowPort.h"
#include "ui/QtPorts.h"
#include "ui/QtTextEntryPort.h"

namespace tavrine::ui {

// The Qt side of every port the core asks for. It is made before the shell, which holds its
// ports, and goes after it; the main window, while it exists, owns the dialogs and lends the
// window port its controls.
class QtDesktop {
  public:
    QtDesktop();

    // The ports the shell takes when it is made.
    state::Ports ports();
    QtMainWindowPort& window() { return m_window; }
    QtClipListPort& clipList() { return m_clipList; }

    // From now on `window` owns the dialogs and the progress bars, and the window port and the
    // clip list port reach `controls`, which must stay until detachWindow.
    void attachWindow(QWidget& window, const MainWindowControls& controls, state::AppState& state);
    // The window's controls are about to go; no port reaches them any more.
    void detachWindow();

  private:
    QtMessagePort m_messages;
    QtClipboardPort m_clipboard;
    QtKeyStatePort m_keys;
    QtMainWindowPort m_window;
    QtTextEntryPort m_textEntry;
    QtExchangePort m_exchange;
    QtBusyPort m_busy;
    QtClipListPort m_clipList;
};

}  // namespace tavrine::ui
