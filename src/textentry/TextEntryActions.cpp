/*
 * Holds the window's file reading and writing, close check and notices as plain functions, with
 * texts kept in GBK.
 */
#include "textentry/TextEntryActions.h"

#include "platform/Files.h"
#include "text/Gbk.h"
#include "text/LoadedText.h"

namespace tavrine::textentry {
namespace {

const std::string kLineBreak = "\r\n";

}  // namespace

bool closeNeedsQuestion(const std::string& currentText, const std::string& initialText) {
    return currentText != initialText;
}

std::string appendFileNames(std::string text, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Tested anew for each path: "a" with paths b and c gives a, b and c on three lines, while
        // an empty text starts directly with b.
        if (!text.empty()) text += kLineBreak;
        text += path;
    }
    return text;
}

std::optional<std::string> readTextFile(const std::string& path) {
    const std::optional<std::string> bytes = platform::readFile(path);
    if (!bytes) return std::nullopt;
    // A UTF-8 file becomes GBK here, and writeTextFile converts nothing back, so saving it again
    // writes GBK.
    return text::decodeLoadedText(*bytes);
}

bool writeTextFile(const std::string& path, const std::string& text) {
    return platform::writeFile(path, text);
}

const std::string& saveReportText(bool written) {
    static const std::string success = text::utf8ToGbk("写出成功！");
    static const std::string failure = text::utf8ToGbk("写出失败！");
    return written ? success : failure;
}

const std::string& discardQuestionText() {
    static const std::string question = text::utf8ToGbk("您已经对文档做了修改，请问真的要放弃吗？");
    return question;
}

}  // namespace tavrine::textentry
