/*
 * Converts the kind terms and default node names from UTF-8 to GBK once each, on first use, and
 * returns references into those lasting tables.
 */
#include "store/NodeRecord.h"

#include <array>

#include "text/Gbk.h"

namespace tavrine::store {
namespace {

std::array<std::string, kNodeKindCount> gbkArray(
    const std::array<const char*, kNodeKindCount>& utf8) {
    std::array<std::string, kNodeKindCount> out;
    for (size_t i = 0; i < utf8.size(); ++i) out[i] = text::utf8ToGbk(utf8[i]);
    return out;
}

}  // namespace

const std::string& kindTerm(int kind) {
    static const auto terms =
        gbkArray({"父夹", "代码", "命令", "接口", "类模", "方法", "常量", "类型"});
    // A negative kind wraps to a huge index, so at() throws for it just as for 8 or more.
    return terms.at(static_cast<size_t>(kind));
}

const std::string& defaultNodeName(int kind) {
    static const auto names =
        gbkArray({"新父夹", "新代码", "新命令", "新接口", "新类模", "新方法", "新常量", "新类型"});
    return names.at(static_cast<size_t>(kind));
}

}  // namespace tavrine::store
