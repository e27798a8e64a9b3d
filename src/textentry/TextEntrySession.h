#pragma once

#include <string>

#include "platform/Key.h"
#include "textentry/TextEntry.h"
#include "textentry/TextEntryLayout.h"
#include "textentry/TextEntryWindowPort.h"

namespace tavrine::textentry {

// The life of one text entry window: the input text, the accepted flag, the result and every
// handler of the window's events. The window forwards its events here and shows what the session
// tells its port. Texts are GBK with CR LF line breaks.
class TextEntrySession {
  public:
    // A session for `request`; `port` must outlive it. Nothing is shown before OnCreated.
    TextEntrySession(const TextEntryRequest& request, TextEntryWindowPort& port);

    // Window created: the input box shows the initial text; not accepted.
    void OnCreated();
    // A key went down in the input box. Ctrl alone with A, S, O or Enter selects all, saves,
    // loads or accepts; returns whether the key was acted on (and so is consumed).
    bool OnInputKey(platform::Key key, bool ctrl, bool shift, bool alt);
    // The accept button or Ctrl+Enter: accepted, the window closes.
    void OnAccept();
    // The cancel button: the window closes at once, not accepted, without a question.
    void OnCancel();
    // The close box or Escape: true when the window may close, asking first when the text was
    // changed (No keeps the window and the edits).
    bool OnCloseBox();
    // Left click on the open button or Ctrl+O: a chosen file's text replaces the input text.
    void OnLoad();
    // Right click on the open button: each picked file's full path is added on a line of its own.
    void OnAddFileNames();
    // The save button or Ctrl+S: writes the text to a chosen file and reports how that went.
    void OnSave();
    // The user changed the input box; `text` is its whole text now.
    void OnTextEdited(const std::string& text);
    // Window will be destroyed: fixes the result text.
    void OnDestroyed();

    // Where the controls go in a client area of the given size, pixels.
    TextEntryLayout layout(int clientWidth, int clientHeight) const;

    const TextEntryRequest& request() const { return m_request; }
    // The input box's text as last shown or reported.
    const std::string& inputText() const { return m_text; }
    // True once the window was closed by accept.
    bool accepted() const { return m_accepted; }
    // After OnDestroyed: the input text when accepted (the initial text byte for byte when the
    // box was left as shown), else empty.
    const std::string& resultText() const { return m_result; }

  private:
    void replaceText(const std::string& text);

    TextEntryRequest m_request;
    TextEntryWindowPort& m_port;
    // The initial text as the input box gives it back, which edits are compared with.
    std::string m_initialShown;
    std::string m_text;
    bool m_accepted = false;
    std::string m_result;
};

}  // namespace tavrine::textentry
