#pragma once

#include <optional>
#include <string>

namespace tavrine::textentry {

// The parameters of one use of the text entry window.
struct TextEntryRequest {
    std::string prompt;
    std::string title;
    std::string initialText;
};

// The modal text entry window. Returns true when the user accepted, with the final text in
// `result`; false (result empty) otherwise.
class TextEntryPort {
  public:
    virtual ~TextEntryPort() = default;
    virtual bool runTextEntry(const TextEntryRequest& request, std::string& result) = 0;
};

// The default prompt and title, GBK.
const std::string& defaultTextEntryPrompt();
const std::string& defaultTextEntryTitle();

// Opens the modal text entry window with `initialText`; a missing prompt or title takes its
// default. Returns the final text when the user accepted, nothing otherwise.
std::optional<std::string> ShowTextEntry(TextEntryPort& textEntry, const std::string& initialText,
                                         const std::optional<std::string>& prompt = std::nullopt,
                                         const std::optional<std::string>& title = std::nullopt);

}  // namespace tavrine::textentry
