#include "ui/QtPorts.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>

#include "ui/QtText.h"

using tavrine::toGbk;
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
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
        case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok: return MessageAnswer::Ok;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        default:
            return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
    }
}

std::string QtClipboardPort::readText() {
    QString text = QGuiApplication::clipboard()->text();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    text.replace(lineBreak, QStringLiteral("\r\n"));
    return toGbk(text);
}

void QtClipboardPort::writeText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!text.empty()) clipboard->setText(toQString(text));
}

bool QtKeyStatePort::asyncKeyState(tavrine::VirtualKey key) {
    switch (key) {
        case tavrine::VirtualKey::Control:
            return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    }
    return false;
}
