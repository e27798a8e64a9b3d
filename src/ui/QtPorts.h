#pragma once

#include <QPointer>
#include <QWidget>

#include "state/Ports.h"

class QProgressDialog;

namespace tavrine::ui {

// Message boxes under "信息：", owned by the main window while it exists.
class QtMessagePort : public platform::MessagePort {
  public:
    void setOwner(QWidget* owner) { m_owner = owner; }
    platform::MessageAnswer showMessage(const std::string& text, platform::MessageButtons buttons,
                                        platform::MessageIcon icon) override;

  private:
    QPointer<QWidget> m_owner;
};

// The system clipboard. Incoming line breaks become CR LF, the line break of the code format.
class QtClipboardPort : public state::ClipboardPort {
  public:
    std::string readText() override;
    void writeText(const std::string& text) override;
};

// The keyboard's modifier state, as asked of the window system.
class QtKeyStatePort : public state::KeyStatePort {
  public:
    bool asyncKeyState(state::VirtualKey key) override;
};

// The wait cursor over the whole program and a progress dialog owned by the main window while it
// exists. The window system hears of each change at once: the command holds the thread, so no
// event loop would pass it on.
class QtBusyPort : public state::BusyPort {
  public:
    ~QtBusyPort() override;
    void setOwner(QWidget* owner) { m_owner = owner; }
    void showWaitCursor(bool on) override;
    void beginProgress(const std::string& text) override;
    void showProgress(std::size_t done, std::size_t total) override;
    void endProgress() override;

  private:
    QPointer<QWidget> m_owner;
    QPointer<QProgressDialog> m_progress;  // the window may delete it with its other children
};

}  // namespace tavrine::ui
