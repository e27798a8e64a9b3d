#pragma once

#include <QMessageBox>

#include <deque>
#include <vector>

#include "ui/TextEntryDialogs.h"

namespace tavrine::testing {

// Answers the text entry window's dialogs from scripts and records what they were asked.
class ScriptedDialogs : public ui::TextEntryDialogs {
  public:
    struct Message {
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    // File answers stay in place and serve repeated calls; left empty, they act as a cancelled
    // dialog.
    QString openAnswer;
    QStringList openManyAnswer;
    QString saveAnswer;
    // Used up from the front, one per message.
    std::deque<QMessageBox::StandardButton> answers;

    std::vector<ui::FileDialogRequest> fileDialogs;
    std::vector<Message> messages;

    QString openFile(QWidget*, const ui::FileDialogRequest& request) override {
        fileDialogs.push_back(request);
        return openAnswer;
    }
    QStringList openFiles(QWidget*, const ui::FileDialogRequest& request) override {
        fileDialogs.push_back(request);
        return openManyAnswer;
    }
    QString saveFile(QWidget*, const ui::FileDialogRequest& request) override {
        fileDialogs.push_back(request);
        return saveAnswer;
    }
    QMessageBox::StandardButton message(QWidget*, const QString& text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons) override {
        messages.push_back({text, icon, buttons});
        if (answers.empty()) return QMessageBox::NoButton;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace tavrine::testing
