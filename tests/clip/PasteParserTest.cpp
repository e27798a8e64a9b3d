#include "clip/PasteParser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "text/Gbk.h"

using tavrine::clip::parsePasteText;
using tavrine::text::utf8ToGbk;

namespace {

constexpr int kDetect = -1;  // the kind the caller passes when it asks for detection

struct PasteCase {
    std::string text;  // UTF-8
    int kindIn;        // kDetect: detectKind true
    std::string name;
    int kindOut;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text) << " kind " << c.kindIn;
}

class PasteParserCases : public testing::TestWithParam<PasteCase> {};

TEST_P(PasteParserCases, ReadsNameAndKindOfTheFirstDeclaration) {
    const PasteCase& c = GetParam();
    int kind = c.kindIn;
    EXPECT_EQ(parsePasteText(utf8ToGbk(c.text), c.kindIn == kDetect, kind), utf8ToGbk(c.name));
    EXPECT_EQ(kind, c.kindOut);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasteParserCases,
    testing::Values(
        PasteCase{".子程序 取和, 整数型", kDetect, "取和", 2},
        PasteCase{".版本 2\r\n\r\n.程序集 窗口程序集1, , , \r\n.子程序 取和, 整数型", kDetect,
                  "窗口程序集1", 1},
        PasteCase{".DLL命令 信息框, 整数型, \"user32\", \"MessageBoxA\"", kDetect, "信息框", 3},
        // Case is ignored by the pattern, not by the keyword table.
        PasteCase{".dll命令 信息框, 整数型", kDetect, "信息框", 1},
        PasteCase{".数据类型 坐标, 公开", kDetect, "坐标", 7},
        PasteCase{".常量 最大值, \"100\"", kDetect, "最大值", 6},
        PasteCase{".子程序  取和, 整数型", kDetect, " 取和", 2},
        PasteCase{".子程序\t取和, 整数型", kDetect, "取和", 2},
        PasteCase{".子程序 , 整数型", kDetect, "", 2},
        PasteCase{".数据类型 坐标\r\n.成员 x, 整数型", kDetect, "坐标", 7},  // no CR in the name
        PasteCase{".子程序 取和\n.参数 a", kDetect, "取和", 2},
        PasteCase{"  .子程序 取和", kDetect, "取和", 2},
        // A name of "-1" cannot be told from no declaration; the caller refuses both.
        PasteCase{".子程序 -1, 整数型", kDetect, "-1", 2},
        // A chosen kind is kept; only the name is read.
        PasteCase{".常量 最大值, \"100\"", 0, "最大值", 0}, PasteCase{".子程序 取和", 5, "取和", 5},
        // No declaration: "-1" and the kind untouched.
        PasteCase{"", kDetect, "-1", kDetect}, PasteCase{"普通文本", kDetect, "-1", kDetect},
        PasteCase{".局部变量 a, 整数型", kDetect, "-1", kDetect},
        PasteCase{".子程序取和", kDetect, "-1", kDetect}, PasteCase{"子程序 取和", 4, "-1", 4}));

}  // namespace
