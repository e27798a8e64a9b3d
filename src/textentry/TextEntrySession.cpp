/*
 * Turns the events of a text entry window into changes of one held text and, at the end, into a
 * result. Text put in by the program goes through the port and is kept as the box gives it back,
 * and the user's edits arrive as whole texts, so the held text follows the box's own form. The
 * form first shown is the baseline for the question on closing and for the result. OnCreated has
 * to come first, as it sets that baseline, and OnDestroyed last, as the result is fixed there.
 */
#include "textentry/TextEntrySession.h"

#include "text/Gbk.h"
#include "textentry/TextEntryActions.h"

namespace tavrine::textentry {
namespace {

// The window's one file dialog serves loading and saving; only its title differs.
FileDialogSpec textFileDialog(const char* titleUtf8) {
    return {
        text::utf8ToGbk(titleUtf8),
        {{text::utf8ToGbk("Win文本(*.txt)"), "*.txt"}, {text::utf8ToGbk("所有文档(*.*)"), "*.*"}},
        "txt"};
}

const FileDialogSpec& loadDialog() {
    static const FileDialogSpec spec = textFileDialog("读入文本：");
    return spec;
}

const FileDialogSpec& saveDialog() {
    static const FileDialogSpec spec = textFileDialog("另存编辑框中的文本数据到文件：");
    return spec;
}

const FileDialogSpec& fileNamesDialog() {
    static const FileDialogSpec spec{
        text::utf8ToGbk("请选择文件名（允许多个连选）："),
        {{text::utf8ToGbk("全部文件"), "*.*"}, {text::utf8ToGbk("TXT文件"), "*.txt"}},
        ""};
    return spec;
}

}  // namespace

TextEntrySession::TextEntrySession(const TextEntryRequest& request, TextEntryWindowPort& port)
    : m_request(request), m_port(port) {}

void TextEntrySession::OnCreated() {
    m_accepted = false;
    replaceText(m_request.initialText);
    // Taken from the box's answer rather than from the request: if the box changes line breaks,
    // comparing with the request would make an untouched text look edited.
    m_initialShown = m_text;
}

// The input box would select all by itself and would add a line break to an accepted text on
// Ctrl+Enter, so these keys end here.
bool TextEntrySession::OnInputKey(platform::Key key, bool ctrl, bool shift, bool alt) {
    if (!ctrl || shift || alt) return false;
    switch (key) {
        case platform::Key::A:
            m_port.selectAllInput();
            return true;
        case platform::Key::S:
            OnSave();
            return true;
        case platform::Key::O:
            OnLoad();
            return true;
        case platform::Key::Enter:
            OnAccept();
            return true;
        default:
            return false;
    }
}

void TextEntrySession::OnAccept() {
    m_accepted = true;
    m_port.closeWindow();
}

void TextEntrySession::OnCancel() {
    m_port.closeWindow();
}

bool TextEntrySession::OnCloseBox() {
    // The question is asked only when the first test fails, and any answer but Yes keeps the
    // window open.
    return !closeNeedsQuestion(m_text, m_initialShown) ||
           m_port.showMessage(discardQuestionText(), platform::MessageButtons::YesNo,
                              platform::MessageIcon::Question) == platform::MessageAnswer::Yes;
}

// A file that cannot be read leaves the text as it is rather than wiping the user's edits.
void TextEntrySession::OnLoad() {
    const std::optional<std::string> path = m_port.chooseFileToOpen(loadDialog());
    if (!path) return;
    // The baseline stays as it was, so a loaded text counts as a change when the window closes.
    if (const std::optional<std::string> text = readTextFile(*path)) replaceText(*text);
}

void TextEntrySession::OnAddFileNames() {
    const std::vector<std::string> paths = m_port.chooseFileNames(fileNamesDialog());
    if (!paths.empty()) replaceText(appendFileNames(m_text, paths));
}

void TextEntrySession::OnSave() {
    const std::optional<std::string> path = m_port.chooseFileToSave(saveDialog());
    if (!path) return;
    // Success and failure are both reported here. Saving leaves m_initialShown alone, so closing
    // still compares with the text first shown, not with the saved one.
    m_port.showMessage(saveReportText(writeTextFile(*path, m_text)), platform::MessageButtons::Ok,
                       platform::MessageIcon::Information);
}

void TextEntrySession::OnTextEdited(const std::string& text) {
    m_text = text;
}

void TextEntrySession::OnDestroyed() {
    // An accepted text equal to the baseline yields the request's own bytes. If "a\nb" came back
    // from the box as "a\r\nb" and was left so, the result is "a\nb" again.
    if (!m_accepted)
        m_result.clear();
    else
        m_result = m_text == m_initialShown ? m_request.initialText : m_text;
}

TextEntryLayout TextEntrySession::layout(int clientWidth, int clientHeight) const {
    return computeTextEntryLayout(clientWidth, clientHeight, m_request.prompt);
}

void TextEntrySession::replaceText(const std::string& text) {
    // The port raises no edit event for this text, so without the assignment m_text would keep the
    // old one.
    m_text = m_port.showInputText(text);
}

}  // namespace tavrine::textentry
