#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "textentry/TextEntryWindowPort.h"

namespace tavrine::testing {

// A scripted text entry window: dialogs answer from the fields below, every call is recorded by
// name in `calls`. Texts are GBK.
class FakeTextEntryWindow : public textentry::TextEntryWindowPort {
public:
    struct Message {
        std::string text;
        platform::MessageButtons buttons;
        platform::MessageIcon icon;
    };

    // Answers of the file dialogs; nothing or empty: the user cancels.
    std::optional<std::string> openAnswer, saveAnswer;
    std::vector<std::string> fileNamesAnswer;
    // Message boxes: answered in order, then with No.
    std::deque<platform::MessageAnswer> answers;
    // Like a box that keeps line breaks as CR LF, a lone LF comes back as CR LF.
    bool lineFeedsBecomeCrLf = false;

    std::vector<std::string> calls;
    std::vector<textentry::FileDialogSpec> fileDialogs;
    std::vector<Message> messages;
    std::vector<std::string> shownTexts;

    std::optional<std::string> chooseFileToOpen(const textentry::FileDialogSpec& spec) override {
        record("chooseFileToOpen", spec);
        return openAnswer;
    }
    std::vector<std::string> chooseFileNames(const textentry::FileDialogSpec& spec) override {
        record("chooseFileNames", spec);
        return fileNamesAnswer;
    }
    std::optional<std::string> chooseFileToSave(const textentry::FileDialogSpec& spec) override {
        record("chooseFileToSave", spec);
        return saveAnswer;
    }
    platform::MessageAnswer showMessage(const std::string& text, platform::MessageButtons buttons,
                              platform::MessageIcon icon) override {
        calls.push_back("showMessage");
        messages.push_back({text, buttons, icon});
        if (answers.empty())
            return buttons == platform::MessageButtons::Ok ? platform::MessageAnswer::Ok : platform::MessageAnswer::No;
        const platform::MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::string showInputText(const std::string& text) override {
        calls.push_back("showInputText");
        shownTexts.push_back(text);
        return lineFeedsBecomeCrLf ? crLfLines(text) : text;
    }
    void selectAllInput() override { calls.push_back("selectAllInput"); }
    void closeWindow() override { calls.push_back("closeWindow"); }

private:
    void record(const char* call, const textentry::FileDialogSpec& spec) {
        calls.push_back(call);
        fileDialogs.push_back(spec);
    }
    static std::string crLfLines(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
            out += text[i];
        }
        return out;
    }
};

}  // namespace tavrine::testing
