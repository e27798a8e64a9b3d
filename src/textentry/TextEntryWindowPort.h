#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace tavrine::textentry {

// One entry of a file dialog's filter: the label the user sees and the pattern it selects, GBK.
struct FileFilter {
    std::string label;
    std::string pattern;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// What a file dialog shows: its title, its filters in order and the suffix added to a name typed
// without one (empty: none). GBK.
struct FileDialogSpec {
    std::string title;
    std::vector<FileFilter> filters;
    std::string defaultSuffix;
    friend bool operator==(const FileDialogSpec&, const FileDialogSpec&) = default;
};

// What the text entry window needs from the desktop: its file dialogs, message boxes under
// "信息：" (as MessagePort), its input box and closing itself. The Qt window implements it; tests
// script it.
class TextEntryWindowPort : public platform::MessagePort {
  public:
    // One existing file to read, its path as UTF-8; nothing when cancelled.
    virtual std::optional<std::string> chooseFileToOpen(const FileDialogSpec& spec) = 0;
    // Several existing files in the dialog's order, their full paths as GBK texts; empty when
    // cancelled.
    virtual std::vector<std::string> chooseFileNames(const FileDialogSpec& spec) = 0;
    // The file to write, its path as UTF-8; nothing when cancelled.
    virtual std::optional<std::string> chooseFileToSave(const FileDialogSpec& spec) = 0;

    // Puts `text` (GBK) into the input box without raising an edit event; returns the text as the
    // box now gives it back (the box may store line breaks its own way).
    virtual std::string showInputText(const std::string& text) = 0;
    // Selects the whole text of the input box.
    virtual void selectAllInput() = 0;
    // Closes the window; its will-be-destroyed event follows.
    virtual void closeWindow() = 0;
};

}  // namespace tavrine::textentry
