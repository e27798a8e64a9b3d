#pragma once

#include "ui/TextEntryDialogs.h"

namespace tavrine::ui {

// The desktop's own file dialogs and message boxes, run modally over their parent.
class QtTextEntryDialogs : public TextEntryDialogs {
  public:
    // Each runs its dialog to the end and returns the user's choice, as TextEntryDialogs says.
    QString openFile(QWidget* parent, const FileDialogRequest& request) override;
    QStringList openFiles(QWidget* parent, const FileDialogRequest& request) override;
    QString saveFile(QWidget* parent, const FileDialogRequest& request) override;
    QMessageBox::StandardButton message(QWidget* parent, const QString& text,
                                        QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons) override;
};

}  // namespace tavrine::ui
