#pragma once

#include <QDialog>

#include <string>

#include "textentry/TextEntry.h"
#include "textentry/TextEntrySession.h"
#include "textentry/TextEntryWindowPort.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavrine::ui {

class TextEntryDialogs;

// The modal window for entering, loading and saving a long text: a prompt line, the input box
// and a container with the buttons open, save, accept and cancel. Controls carry their names as
// object names. The window forwards its events to a TextEntrySession and shows what the session
// asks for; texts cross into the core as GBK with CR LF line breaks.
class TextEntryWindow : public QDialog, private textentry::TextEntryWindowPort {
    Q_OBJECT
  public:
    // Shows `request` (prompt, caption, initial text); file dialogs and message boxes go through
    // `dialogs`, which must outlive the window.
    TextEntryWindow(const textentry::TextEntryRequest& request, TextEntryDialogs& dialogs,
                    QWidget* parent = nullptr);

    // True once the window has closed by accept.
    bool wasAccepted() const { return m_session.accepted(); }
    // After closing: the input box's text when accepted (exactly the initial text when the box
    // was left untouched), else empty. GBK.
    const std::string& resultText() const { return m_session.resultText(); }
    // The input box's text now, GBK with CR LF line breaks.
    std::string inputText() const;

    // The close box and Escape: the session decides whether the window may close.
    void reject() override;
    // Every way of closing passes here: the session fixes the outcome.
    void done(int result) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    QPushButton* addButton(QWidget* container, const char* name, const QString& caption);
    void applyLayout();

    std::optional<std::string> chooseFileToOpen(const textentry::FileDialogSpec& spec) override;
    std::vector<std::string> chooseFileNames(const textentry::FileDialogSpec& spec) override;
    std::optional<std::string> chooseFileToSave(const textentry::FileDialogSpec& spec) override;
    platform::MessageAnswer showMessage(const std::string& text, platform::MessageButtons buttons,
                                        platform::MessageIcon icon) override;
    std::string showInputText(const std::string& text) override;
    void selectAllInput() override;
    void closeWindow() override;

    TextEntryDialogs& m_dialogs;
    textentry::TextEntrySession m_session;

    QLabel* m_prompt = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QWidget* m_container = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_acceptButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace tavrine::ui
