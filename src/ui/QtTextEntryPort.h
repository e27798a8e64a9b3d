#pragma once

#include <QPointer>
#include <QWidget>

#include "state/Ports.h"
#include "ui/QtTextEntryDialogs.h"

namespace tavrine::ui {

// The text entry port on the desktop: runs a TextEntryWindow modally, owned by the owner window
// while that exists and without owner otherwise.
class QtTextEntryPort : public textentry::TextEntryPort {
  public:
    // Windows owned by `owner` (nullptr: none), with the desktop's own dialogs.
    explicit QtTextEntryPort(QWidget* owner);
    // As above, with the file dialogs and message boxes of `dialogs`, which must outlive the port.
    QtTextEntryPort(QWidget* owner, TextEntryDialogs& dialogs);
    void setOwner(QWidget* owner) { m_owner = owner; }

    // Runs the window for `request` to its end; true when accepted, `result` the final text.
    bool runTextEntry(const textentry::TextEntryRequest& request, std::string& result) override;

  private:
    QPointer<QWidget> m_owner;
    QtTextEntryDialogs m_desktopDialogs;
    TextEntryDialogs& m_dialogs;
};

}  // namespace tavrine::ui
