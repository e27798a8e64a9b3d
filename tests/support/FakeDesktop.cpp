/*
 * Implements the parts of the scripted desktop that do more than store one value: message answers,
 * shown code and pages, and the status bar, each logged by name in one call list.
 */
#include "support/FakeDesktop.h"

#include "text/Gbk.h"

namespace tavrine::testing {

platform::MessageAnswer FakeDesktop::showMessage(const std::string& text, platform::MessageButtons buttons,
                                       platform::MessageIcon icon) {
    messages.push_back({text, buttons, icon});
    calls.push_back("showMessage");
    // Runs before the queue is read, so the callback can still add the answer to this very box.
    if (whileAsked) whileAsked();
    if (!answers.empty()) {
        const platform::MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    switch (buttons) {
        case platform::MessageButtons::Ok:
        case platform::MessageButtons::OkCancel: return platform::MessageAnswer::Ok;
        default: return platform::MessageAnswer::Yes;
    }
}

void FakeDesktop::showCodeText(const std::string& text) {
    codeText = text;
    calls.push_back("showCodeText");
}

void FakeDesktop::showPage(const std::string& path, PagePlace place) {
    pageAddress = path;
    pagePlaces.push_back(place);
    ++pageLoads;
    calls.push_back("showPage");
}

void FakeDesktop::showStatusPart(int part, int picture, const std::string& text) {
    calls.push_back("showStatusPart");
    auto& p = status[static_cast<size_t>(part)];
    // A negative picture keeps the one already shown, while the text is replaced regardless.
    if (picture >= 0) p.picture = picture;
    p.text = text;
    if (part == 2) statusLine.push_back(text);
}

std::string gbk(const std::string& utf8Text) { return text::utf8ToGbk(utf8Text); }
std::string utf8(const std::string& gbkText) { return text::gbkToUtf8(gbkText); }

}  // namespace tavrine::testing
