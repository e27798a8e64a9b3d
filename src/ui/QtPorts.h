#pragma once

#include <QWidget>

#include "app/Ports.h"

// Message boxes under "信息：", owned by the main window.
class QtMessagePort : public tavrine::MessagePort {
public:
    explicit QtMessagePort(QWidget* owner) : m_owner(owner) {}
    tavrine::MessageAnswer showMessage(const std::string& text, tavrine::MessageButtons buttons,
                                       tavrine::MessageIcon icon) override;

private:
    QWidget* m_owner;
};

// The system clipboard. Incoming line breaks become CR LF, the line break of the code format.
class QtClipboardPort : public tavrine::ClipboardPort {
public:
    std::string readText() override;
    void writeText(const std::string& text) override;
};

// The keyboard's modifier state, as asked of the window system.
class QtKeyStatePort : public tavrine::KeyStatePort {
public:
    bool asyncKeyState(tavrine::VirtualKey key) override;
};
