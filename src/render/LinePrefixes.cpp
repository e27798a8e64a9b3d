#include "render/LinePrefixes.h"

#include "text/Gbk.h"

namespace tavrine::render {
namespace {

LinePrefixes build() {
    using text::utf8ToGbk;
    LinePrefixes p;
    // GBK gives each Chinese character two bytes, so this prefix has 1 + 3 * 2 + 1 = 8.
    p.programSet = utf8ToGbk(".程序集 ");
    p.programSetVariable = utf8ToGbk(".程序集变量 ");
    p.subroutine = utf8ToGbk(".子程序 ");
    p.parameter = utf8ToGbk(".参数 ");
    p.localVariable = utf8ToGbk(".局部变量 ");
    p.dataType = utf8ToGbk(".数据类型 ");
    p.member = utf8ToGbk("    .成员 ");
    p.dllCommand = utf8ToGbk(".DLL命令 ");
    p.dllParameter = utf8ToGbk("    .参数 ");
    p.constant = utf8ToGbk(".常量 ");
    p.version = utf8ToGbk(".版本");
    p.supportLibrary = utf8ToGbk(".支持库 ");
    return p;
}

}  // namespace

const LinePrefixes& linePrefixes() {
    static const LinePrefixes prefixes = build();
    return prefixes;
}

}  // namespace tavrine::render
