#include "textentry/TextEntryActions.h"

#include "platform/Files.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
const std::string kLineBreak = "\r\n";

}  // namespace

bool closeNeedsQuestion(const std::string& currentText, const std::string& initialText) {
    return currentText != initialText;
}

std::string appendFileNames(std::string text, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (!text.empty()) text += kLineBreak;
        text += path;
    }
    return text;
}

std::string decodeLoadedText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string_view body = bytes;
    if (body.starts_with(kUtf8Bom)) body.remove_prefix(kUtf8Bom.size());
    // A GBK file is hardly ever valid UTF-8, while a UTF-8 file read as GBK is garbage: try
    // UTF-8 first so that files from either world show their text.
    if (text::isValidUtf8(body)) return text::utf8ToGbk(body);
    return std::string(bytes);
}

std::optional<std::string> readTextFile(const std::string& path) {
    const std::optional<std::string> bytes = platform::readFile(path);
    if (!bytes) return std::nullopt;
    return decodeLoadedText(*bytes);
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

}  // namespace tavrine
