#pragma once

#include <QDialog>

#include <string>

#include "textentry/TextEntry.h"

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavrine {

class TextEntryDialogs;

// The modal window for entering, loading and saving a long text: a prompt line, the input box
// and a container with the buttons open, save, accept and cancel. Controls carry their names as
// object names. Texts cross into the core as GBK with CR LF line breaks.
class TextEntryWindow : public QDialog {
    Q_OBJECT
public:
    // Shows `request` (prompt, caption, initial text); file dialogs and message boxes go through
    // `dialogs`, which must outlive the window.
    TextEntryWindow(const TextEntryRequest& request, TextEntryDialogs& dialogs,
                    QWidget* parent = nullptr);

    // True once the window has closed by accept.
    bool wasAccepted() const { return m_accepted; }
    // After closing: the input box's text when accepted (exactly the initial text when the box
    // was left untouched), else empty. GBK.
    const std::string& resultText() const { return m_result; }
    // The input box's text now, GBK with CR LF line breaks.
    std::string inputText() const;

    // The close box and Escape: asks before discarding a changed text; No keeps the window.
    void reject() override;
    // Closes with `result` and fixes the outcome.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QPushButton* addButton(QWidget* container, const char* name, const QString& caption);
    void applyLayout();
    bool handleInputKey(const QKeyEvent& key);
    void setInputText(const std::string& gbk);
    void load();
    void addFileNames();
    void save();

    TextEntryDialogs& m_dialogs;
    std::string m_promptText;
    std::string m_initialText;
    // The initial text as the input box gives it back (line breaks normalised).
    std::string m_initialShown;
    bool m_accepted = false;
    std::string m_result;

    QLabel* m_prompt = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QWidget* m_container = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_acceptButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace tavrine
