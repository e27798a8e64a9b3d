#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace tavrine::ui {

// What a file dialog of the text entry window shows: its title, its name filters (for example
// "Win文本(*.txt)") and the suffix added to a name typed without one (empty: none).
struct FileDialogRequest {
    QString title;
    QStringList filters;
    QString defaultSuffix;
};

// The file dialogs and message boxes of the text entry window, so that tests can answer them.
class TextEntryDialogs {
  public:
    virtual ~TextEntryDialogs() = default;

    // One existing file to read; empty when the user cancels.
    virtual QString openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // Several existing files in the dialog's order; empty when the user cancels.
    virtual QStringList openFiles(QWidget* parent, const FileDialogRequest& request) = 0;
    // The file to write; empty when the user cancels.
    virtual QString saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // A message box titled "信息：" with `icon` and `buttons`; returns the button chosen.
    virtual QMessageBox::StandardButton message(QWidget* parent, const QString& text,
                                                QMessageBox::Icon icon,
                                                QMessageBox::StandardButtons buttons) = 0;
};

}  // namespace tavrine::ui
