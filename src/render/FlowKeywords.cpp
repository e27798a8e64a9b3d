#include "render/FlowKeywords.h"

#include "text/Gbk.h"

namespace tavrine::render {

std::vector<std::string> builtInFlowKeywords() {
    // The position counts: flowKeywordAt returns a keyword's index here plus one.
    static constexpr const char* kKeywords[] = {
        ".计次循环首 ", ".计次循环尾 ", ".判断循环首 ", ".判断循环尾 ", ".变量循环首 ",
        ".变量循环尾 ", ".循环判断首 ", ".循环判断尾 ", ".如果 ",       ".否则",
        ".如果结束",    ".如果真 ",     ".如果真结束",  ".判断开始 ",   ".判断 ",
        ".默认",        ".判断结束",
    };
    std::vector<std::string> keywords;
    for (const char* keyword : kKeywords) keywords.push_back(text::utf8ToGbk(keyword));
    return keywords;
}

}  // namespace tavrine::render
