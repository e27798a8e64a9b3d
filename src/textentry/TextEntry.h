#pragma once

#include <optional>
#include <string>

namespace tavrine {

struct AppState;

// The parameters of one use of the text entry window.
struct TextEntryRequest {
    std::string prompt;
    std::string title;
    std::string initialText;
};

// The default prompt and title, GBK.
const std::string& defaultTextEntryPrompt();
const std::string& defaultTextEntryTitle();

// Opens the modal text entry window with `initialText`; a missing prompt or title takes its
// default. Returns whether the user accepted; the final text (empty when not accepted) is in
// state.textEntryResult.
bool ShowTextEntry(AppState& state, const std::string& initialText,
                   const std::optional<std::string>& prompt = std::nullopt,
                   const std::optional<std::string>& title = std::nullopt);

}  // namespace tavrine
