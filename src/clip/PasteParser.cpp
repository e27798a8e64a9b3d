#include "clip/PasteParser.h"

#include <array>
#include <utility>

#include "search/PatternMatcher.h"

namespace tavrine::clip {
namespace {

// "\.(程序集|子程序|DLL命令|数据类型|常量)\s([^,\n]*)" in GBK.
constexpr std::string_view kPastePattern =
    "\\.(\xB3\xCC\xD0\xF2\xBC\xAF|\xD7\xD3\xB3\xCC\xD0\xF2|DLL\xC3\xFC\xC1\xEE|"
    "\xCA\xFD\xBE\xDD\xC0\xE0\xD0\xCD|\xB3\xA3\xC1\xBF)\\s([^,\\n]*)";

constexpr int kKindCode = 1;

// Keyword to node kind, compared byte for byte: a keyword matched with other letter case
// ("dll命令") is found by the pattern but is none of these, so it counts as code.
constexpr std::array<std::pair<std::string_view, int>, 5> kKeywordKinds = {{
    {"\xB3\xCC\xD0\xF2\xBC\xAF", kKindCode},  // 程序集
    {"\xD7\xD3\xB3\xCC\xD0\xF2", 2},          // 子程序: command
    {"DLL\xC3\xFC\xC1\xEE", 3},               // DLL命令: interface
    {"\xCA\xFD\xBE\xDD\xC0\xE0\xD0\xCD", 7},  // 数据类型: type
    {"\xB3\xA3\xC1\xBF", 6},                  // 常量: constant
}};

int kindOfKeyword(std::string_view keyword) {
    for (const auto& [text, kind] : kKeywordKinds)
        if (keyword == text) return kind;
    return kKindCode;
}

}  // namespace

std::string parsePasteText(std::string_view text, bool detectKind, int& kind) {
    search::PatternMatcher matcher;
    matcher.create(kPastePattern, true, false, false);
    if (matcher.execute(text) == 0) return std::string(kNoDeclaration);
    if (detectKind) kind = kindOfKeyword(matcher.getSubMatchText(1, 1));
    // The pattern stops at the line feed, so a line ended by CR LF would leave its carriage
    // return in the name, where it shows as garbage in the tree and the status bar.
    std::string name = matcher.getSubMatchText(1, 2);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    return name;
}

}  // namespace tavrine::clip
