/*
 * Runs the text entry window through the port and returns its final text, building the GBK default
 * prompt and title from UTF-8 literals on first use.
 */
#include "textentry/TextEntry.h"

#include "text/Gbk.h"

namespace tavrine::textentry {

const std::string& defaultTextEntryPrompt() {
    static const std::string text =
        text::utf8ToGbk("请输入文本，或读入文本，编辑完毕后请按下 Ctrl + 回车键返回：");
    return text;
}

const std::string& defaultTextEntryTitle() {
    static const std::string text = text::utf8ToGbk("输入：");
    return text;
}

std::optional<std::string> ShowTextEntry(TextEntryPort& textEntry, const std::string& initialText,
                                         const std::optional<std::string>& prompt,
                                         const std::optional<std::string>& title) {
    // Only a missing prompt or title takes its default; one given as an empty string stays empty.
    const TextEntryRequest request{prompt.value_or(defaultTextEntryPrompt()),
                                   title.value_or(defaultTextEntryTitle()), initialText};
    std::string result;
    if (!textEntry.runTextEntry(request, result)) return std::nullopt;
    return result;
}

}  // namespace tavrine::textentry
