/*
 * Checks the HTML that render::CodeViewRenderer makes from GBK source code with Chinese keywords.
 * Each test takes the same path: renderText reads the code into a renderer, assemblePage joins the
 * sections, and the result is compared with UTF-8 literals, or with raw bytes where stray lead
 * bytes are tested. displayPage serves the tests that look at the raw-text section, footer or
 * banner, and tablesOf those that look at the tables alone. Single tests cover section order,
 * length limits, libraries, fatal lines and escaping, while two parameterised suites hold the many
 * short cases of input lines with an expected outcome.
 */
#include "render/CodeViewRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "RenderSupport.h"

namespace tavrine::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Ends inside the open text area, so an expected page continues directly with the escaped code and
// then kRawTextClosing.
const std::string kRawTextOpeningUtf8 =
    "<table width=300 " + std::string(kFrame) +
    "><tr style='background-color:#E6EDE4;color: green;'><td colspan=2><font face=Webdings "
    "color=red>i</font>以下为文本格式,直接复制粘贴至易语言IDE中即可.</td></tr><tr "
    "bgcolor=#FFFFFF><td><p><textarea style='width: 500px; height: 200px' rows=3 cols=23>";

// The centred tick belongs to the subroutine, parameter and local-variable tables. Data types,
// members, DLL commands and constants show an uncentred one, so their cases spell it out.
const char* const kCheck = "<font color=maroon><b><center>√</center></b></font>";

// With no table in front, the raw-text section is the whole page and the line break that otherwise
// parts it from the tables is left out. Switching that section off as well leaves an empty string.
TEST(PageAssembly, EmptyCodeGivesOnlyTheRawTextSectionWithoutItsBreak) {
    EXPECT_EQ(displayPage(""), kRawTextOpeningUtf8 + std::string(kRawTextClosing));
    EXPECT_EQ(displayPage("", false, false, false), "");
}

TEST(PageAssembly, RawTextEscapesQuotationMarksAndAngleBrackets) {
    const std::string page = displayPage(text::utf8ToGbk(".常量 a “b” <c> & d"));
    EXPECT_THAT(page, EndsWith(".常量 a &ldquo;b&rdquo; &lt;c&gt; & d" + std::string(kRawTextClosing)));
}

// Code that spells an entity gets it back from the text area as it stands; an ampersand that
// begins no entity shows as itself in any case. The tables show the code as before.
TEST(PageAssembly, RawTextKeepsTheEntitiesThatTheCodeSpells) {
    // An ampersand is escaped in these cases when a letter or # follows it, with or without a
    // closing semicolon, and left alone before another ampersand, a quotation mark, a bracket, a
    // Chinese character or the end. So in a&&b the first stays, as & follows it, and the second,
    // before b, is escaped.
    struct Case { std::string code, raw; };
    const Case cases[] = {
        {"&lt;", "&amp;lt;"},
        {"&amp;", "&amp;amp;"},
        {"&#60; &#x3C;", "&amp;#60; &amp;#x3C;"},
        {"&nbsp", "&amp;nbsp"},
        {"a&&b", "a&&amp;b"},
        {"“&”&“", "&ldquo;&&rdquo;&&ldquo;"},
        {"a&<b>&", "a&&lt;b&gt;&"},
        {"甲&乙", "甲&乙"},
    };
    for (const auto& c : cases) {
        const std::string page = displayPage(text::utf8ToGbk(".常量 " + c.code));
        EXPECT_THAT(page, EndsWith(">.常量 " + c.raw + std::string(kRawTextClosing))) << c.code;
    }
    // The same constant appears twice on the page under different rules: the table colours it and
    // leaves its ampersand bare, while the text area escapes the ampersand and the quotation marks
    // and adds no colour.
    const std::string page = displayPage(codeText({".子程序 s", "x = “&lt;”"}));
    EXPECT_THAT(page, HasSubstr("<font color=#008080>“&lt;”</font>"));
    EXPECT_THAT(page, HasSubstr("x = &ldquo;&amp;lt;&rdquo;"));
}

TEST(PageAssembly, OnlyConstantsBeginWithTheConstantsTable) {
    const std::string page = displayPage(codeText({".常量 甲, \"1\""}));
    EXPECT_THAT(page, StartsWith("<table " + std::string(kFrame) +
                                 "><tr style='background-color:#E6EDE4;'><td>常量名称</td>"));
    EXPECT_THAT(page, HasSubstr("</table><br />" + kRawTextOpeningUtf8));
    EXPECT_THAT(page, EndsWith(kRawTextClosing));
}

// The input names the sections in another order than the page, so the page order cannot come from
// the order of the lines. find gives npos, the largest value, for an absent heading, and a
// comparison with that heading on its left then fails.
TEST(PageAssembly, SectionsFollowInTheirOrder) {
    const std::string page = tablesOf(codeText({
        ".常量 C, \"1\"", ".DLL命令 D", ".数据类型 T", ".子程序 S", ".支持库 krnln", "x = 1"}));
    const auto body = page.find("子程序名");
    const auto type = page.find("数据类型名");
    const auto dll = page.find("DLL命令名");
    const auto constant = page.find("常量名称");
    const auto library = page.find("本程序使用的支持库列表");
    EXPECT_LT(body, type);
    EXPECT_LT(type, dll);
    EXPECT_LT(dll, constant);
    EXPECT_LT(constant, library);
}

TEST(PageAssembly, CreditFooterOnlyWhenAskedFor) {
    const std::string code = codeText({".常量 C"});
    EXPECT_THAT(displayPage(code), Not(HasSubstr("Quellary")));
    // The footer goes after everything else, so with it the page no longer ends in the raw text's
    // closing tags.
    const std::string page = displayPage(code, false, true, true);
    EXPECT_THAT(page, EndsWith("<td>易语言官方论坛</td><td><a href=https://forum.example.org/ "
                               "target=_blank><font color=#0000FF>forum.example.org</font></a>"
                               "</td></tr></table>"));
    EXPECT_THAT(page, HasSubstr("<font face=Webdings color=red>i</font>以上代码采用“Quellary”生成"));
}

// Whatever assemblePage adds while joining, such as breaks and table ends, must go into its result
// and not into the sections it reads, or the second page would carry it twice.
TEST(PageAssembly, SecondCallGivesTheSamePage) {
    render::CodeViewRenderer renderer;
    renderer.renderText(text::utf8ToGbk(".数据类型 T\r\n.子程序 s\r\n.参数 a"), render::RenderOptions{});
    const std::string first = renderer.assemblePage(false, true);
    EXPECT_EQ(renderer.assemblePage(false, true), first);
}

// A second program set within one render is fatal, so the first render here ends in the banner.
// Both the banner and the memory of a set already seen must be gone before the next render, or its
// single set would fail too.
TEST(PageAssembly, EachRenderStartsAfresh) {
    render::CodeViewRenderer renderer;
    renderer.renderText(codeText({".程序集 A", ".程序集 B"}), render::RenderOptions{});
    renderer.renderText(codeText({".程序集 A"}), render::RenderOptions{});
    const std::string page = text::gbkToUtf8(renderer.assemblePage(false, false));
    EXPECT_THAT(page, Not(HasSubstr("致命错误")));
    EXPECT_THAT(page, StartsWith("<table " + std::string(kFrame)));
}

// Lines are parted at a carriage return with its line feed. A feed alone is ordinary text, so this
// is one declaration whose name holds the feed, and b is not a statement of its own.
TEST(Lines, ALoneLineFeedDoesNotEndALine) {
    const std::string page = tablesOf(text::utf8ToGbk(".子程序 a\nb"));
    EXPECT_THAT(page, HasSubstr("<font color=#000080>  a\nb</font>"));
}

// Empty means no bytes at all. A line of blanks is different: inside a code table it gives a row,
// as the BlankLineInACodeTable case shows.
TEST(Lines, EmptyLinesProduceNothing) {
    const std::string with = tablesOf(codeText({".子程序 a", "", "x", "", ""}));
    EXPECT_EQ(with, tablesOf(codeText({".子程序 a", "x"})));
}

// One end closes the code table and the other belongs to the program set. The OnTheLastLine test
// below checks that a body without a program set has no such pair.
TEST(Lines, ProgramSetAndSubroutineWithCodeEndTheBodyWithTwoTableEnds) {
    const std::string page = tablesOf(codeText({".程序集 P", ".子程序 s", "x = 1"}));
    EXPECT_THAT(page, EndsWith("<tr><td height=22>x&nbsp;=&nbsp;1</td></tr></table></table>"));
}

// The limit is 999 bytes for the text after the keyword, and the blank that follows the keyword
// counts. Of the 1100 x the cell therefore shows 998 behind that blank.
TEST(Lines, LongDeclarationKeepsNineHundredNinetyEightBytesAfterItsPrefix) {
    const std::string name(1100, 'x');
    const std::string page = tablesOf(codeText({".常量 " + name}));
    EXPECT_THAT(page, HasSubstr("<td> " + std::string(998, 'x') + "</td>"));
    EXPECT_THAT(page, Not(HasSubstr(std::string(999, 'x'))));
}

// 997 bytes after the prefix's blank, then two-byte characters: the 999th byte of the rest is a
// lead byte, which goes together with its second byte.
TEST(Lines, LongDeclarationIsCutAtTheLastWholeCharacter) {
    // The field before holds the line that the declaration depends on, such as the data type of a
    // member; where it is empty it adds only an empty line, which renders nothing. The four blanks
    // in a prefix matter: with them .参数 is a DLL parameter, without them a subroutine's parameter.
    struct Case { const char* kind; std::string before, prefix; };
    const Case cases[] = {
        {"program set", "", ".程序集 "},
        {"program-set variable", ".程序集 P", ".程序集变量 "},
        {"subroutine", "", ".子程序 "},
        {"parameter", ".子程序 s", ".参数 "},
        {"local variable", ".子程序 s", ".局部变量 "},
        {"data type", "", ".数据类型 "},
        {"member", ".数据类型 T", "    .成员 "},
        {"DLL command", "", ".DLL命令 "},
        {"DLL parameter", ".DLL命令 D", "    .参数 "},
        {"constant", "", ".常量 "},
        {"support library", "", ".支持库 "},
    };
    // The bytes of the page after the first run of `count` x, for short failure messages.
    const auto afterRun = [](const std::string& page, std::size_t count) {
        // An absent run yields a text that neither expectation accepts, so a name cut too early
        // fails with a readable message. Eight bytes are enough for the three UTF-8 bytes of 甲 and
        // the start of the closing tag.
        const std::size_t at = page.find(std::string(count, 'x'));
        return at == std::string::npos ? std::string("(no run)") : page.substr(at + count, 8);
    };
    for (const auto& c : cases) {
        // The blank and 997 x fill 998 bytes, so 甲 would need bytes 999 and 1000. Only its lead
        // byte is within the limit, and it must be dropped too.
        const std::string cut = tablesOf(codeText({c.before, c.prefix + std::string(997, 'x') + "甲乙"}));
        EXPECT_THAT(afterRun(cut, 997), StartsWith("</")) << c.kind;  // no lone lead byte
        // With one x less, 甲 takes bytes 998 and 999 and just fits, and 乙 falls away.
        const std::string whole = tablesOf(codeText({c.before, c.prefix + std::string(996, 'x') + "甲乙"}));
        EXPECT_THAT(afterRun(whole, 996), StartsWith("甲</")) << c.kind;
    }
}

// The lookup minds upper and lower case, so KRNLN is unknown and gets the red text. Repeated names
// are not merged: krnln has a row for each time the code names it, in the order of the code.
TEST(SupportLibraries, KnownAndUnlistedNames) {
    const std::string page = tablesOf(codeText({".支持库 krnln", ".支持库 KRNLN", ".支持库 krnln"}));
    const std::string known =
        "<tr bgcolor=#FFFFFF><td>krnln</td><td><font color=#008000>(系统核心支持库)</font></td></tr>";
    EXPECT_EQ(page, "<table width=300 " + std::string(kFrame) +
                        "><tr><td bgcolor=#E6EDE4 colspan=2><font face=Webdings "
                        "color=red>i</font>本程序使用的支持库列表</td></tr>" +
                        known +
                        "<tr bgcolor=#FFFFFF><td>KRNLN</td><td><font "
                        "color=red>(未知的支持库)</font></td></tr>" +
                        known + "</table>");
}

TEST(SupportLibraries, TellingRowsStandAsInTheTable) {
    struct Case { const char* file; const char* shown; };
    // Several file names are the beginning of another, such as eLIB and eLIBpp or WebBrowser and
    // WebBrowser2, so a lookup by prefix would show the wrong text. Two files may share one shown
    // name, as shdocvw and web浏览器 do.
    const Case cases[] = {
        {"iext", "扩展界面支持库一"}, {"iext2", "扩展界面支持库二"}, {"dp1", "数据操作支持库一"},
        {"eLIB", "eLIB++EX"}, {"eLIBpp", "eLIB++"}, {"MDI", "多文档界面(MDI)支持库"},
        {"MDIlib", "多文档界面支持库"}, {"eWinSock", "TCP/UDP网络通信支持库"},
        {"RegEx", "正则表达式支持库"}, {"Flash9", "ShockwaveFlashObjects"},
        {"shdocvw", "SHDocVw"}, {"web浏览器", "SHDocVw"}, {"WebBrowser", "网页浏览框"},
        {"WebBrowser2", "WEB浏览器"}, {"xplib", "XP风格界面库"},
    };
    for (const auto& c : cases) {
        const std::string page = tablesOf(codeText({std::string(".支持库 ") + c.file}));
        // The closing bracket is part of the match because eLIB++ is also the beginning of
        // eLIB++EX.
        EXPECT_THAT(page, HasSubstr(std::string("<td>") + c.file + "</td><td><font color=#008000>(" +
                                    c.shown + ")</font>"));
    }
}

// The name has an ideographic blank in front and an ordinary one behind, and both go. A library
// that is not in the table gets a red note in its row instead of the banner.
TEST(SupportLibraries, NameIsTrimmedAndEscapedAndNeverAnError) {
    const std::string page = tablesOf(codeText({".支持库 　<x> ", ".版本 2"}));
    EXPECT_THAT(page, HasSubstr("<td>&lt;x&gt;</td><td><font color=red>(未知的支持库)"));
    EXPECT_THAT(page, Not(HasSubstr("致命错误")));
}

TEST(SupportLibraries, TableHoldsEightyEightRowsWithTheKernelAmongThem) {
    const auto rows = render::builtInSupportLibraries();
    // Stops the test on a wrong size, because front() and rows[85] below need those rows to exist.
    // Adding a library means raising this count, and a row put in before xplib moves that index as
    // well.
    ASSERT_EQ(rows.size(), 88u);
    EXPECT_EQ(rows.front().fileName, "BmpOperate");
    EXPECT_EQ(rows[85].fileName, "xplib");
    for (const auto& row : rows) EXPECT_FALSE(row.displayName.empty()) << row.fileName;
}

// Cases whose page (without the raw-text section) must hold a fragment.
struct FragmentCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must not repeat within one instantiation.
    const char* name;
    std::vector<std::string> lines;
    std::string fragment;
    // Defaults to false so that a case can leave it out; only DeclarationsOnlyKeepsParameters sets
    // it.
    bool declarationsOnly = false;
};

class Fragments : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(Fragments, PageHoldsTheFragment) {
    const FragmentCase& c = GetParam();
    std::string code;
    for (const auto& line : c.lines) code += line + "\r\n";
    EXPECT_THAT(tablesOf(text::utf8ToGbk(code), c.declarationsOnly), HasSubstr(c.fragment));
}

// Rows of program-set variables and DLL commands have two blanks after tr, so their cases write
// the tag out instead of using this constant.
const std::string kRow = "<tr bgcolor=#FFFFFF><td>";

// Columns are parted at commas even inside quotation marks: a local's "2,3" gives an empty
// dimension cell and the remark 3", and a constant's "1,2" gives an empty value. A program set
// takes only the text after its last comma as its remark. Cells for absent columns differ by
// table: a local with just a name gets four cells with a hard blank, while a parameter gets one
// such cell and four empty ones. One column can tick several cells, as 参考 数组 ticks both
// by-reference and array.
INSTANTIATE_TEST_SUITE_P(
    Declarations, Fragments,
    ::testing::Values(
        FragmentCase{"ProgramSetWithoutCommas", {".程序集 窗口程序集1"},
                     kRow + "<font color=#000080> 窗口程序集1</font></td><td>&nbsp;</td><td>&nbsp;"
                            "</td><td>&nbsp;</td></tr>"},
        FragmentCase{"ProgramSetRemarkIsAfterTheLastComma", {".程序集 P, , , 说明, 续"},
                     kRow + " P</td><td>&nbsp;</td><td>&nbsp;</td><td><font color=#008000> 续"
                            "</font></td></tr>"},
        FragmentCase{"ProgramSetVariableHeaderAndRow",
                     {".程序集 P", ".程序集变量 v, 整数型, , \"3\", 注"},
                     "<td>备注</td></tr><tr  bgcolor=#FFFFFF><td> v</td><td><font color=#0000FF> "
                     "整数型</font></td><td>3</td><td><font color=#008000> 注</font></td></tr>"},
        FragmentCase{"ProgramSetVariableNameOnly", {".程序集 P", ".程序集变量 v"},
                     "<tr  bgcolor=#FFFFFF><td> v</td><td>&nbsp;</td><td></td><td></td></tr>"},
        FragmentCase{"ProgramSetVariableTwoColumns", {".程序集 P", ".程序集变量 v, 文本型"},
                     "<td><font color=#0000FF> 文本型</font></td><td>&nbsp;</td><td></td></tr>"},
        FragmentCase{"SubroutineWithoutCommas", {".子程序 s"},
                     kRow + "<font color=#000080>  s</font></td><td></td><td> </td><td "
                            "colspan=3> </td></tr>"},
        FragmentCase{"SubroutinePublic", {".子程序 s, 整数型, 公开, 注"},
                     kRow + "<font color=#000080>  s</font></td><td><font color=#0000FF>  整数型"
                            "</font></td><td> " + kCheck +
                         "</td><td colspan=3> <font color=#008000>  注</font></td></tr>"},
        FragmentCase{"SubroutineTwoColumns", {".子程序 s, 整数型"},
                     "整数型</font></td><td> &nbsp;</td><td colspan=3> </td></tr>"},
        FragmentCase{"SubroutineThreeColumnsNotPublic", {".子程序 s, , 静态"},
                     "<td><font color=#0000FF>  </font></td><td> &nbsp;</td><td colspan=3> "
                     "&nbsp;</td></tr>"},
        FragmentCase{"ParameterNameAndType", {".子程序 s", ".参数 a, 文本型"},
                     "<tr bgcolor=#FFFFFF><td>  a</td><td><font color=#0000FF>  文本型</font></td>"
                     "<td></td><td></td><td></td><td></td></tr>"},
        FragmentCase{"ParameterByReferenceArray", {".子程序 s", ".参数 a, 文本型, 参考 数组"},
                     "文本型</font></td><td>" + std::string(kCheck) + "</td><td>&nbsp;</td><td>" +
                         kCheck + "</td><td>&nbsp;</td></tr>"},
        FragmentCase{"ParameterHeader", {".子程序 s", ".参数 a"},
                     "<tr style='background-color:#E6EDE4;'><td>参数名</td><td>类型</td><td>参考"
                     "</td><td>可空</td><td>数组</td><td>备注</td></tr><tr bgcolor=#FFFFFF><td>  a"
                     "</td><td>&nbsp;</td>"},
        FragmentCase{"LocalArray", {".子程序 s", ".局部变量 i, 整数型, , \"10\""},
                     kRow + " i</td><td><font color=#0000FF> 整数型</font></td><td> </td><td>10"
                            "</td><td>&nbsp;</td></tr>"},
        FragmentCase{"LocalDimensionsCutAtTheirComma", {".子程序 s", ".局部变量 i, 整数型, , \"2,3\""},
                     "<td> </td><td></td><td><font color=#008000>3\"</font></td></tr>"},
        FragmentCase{"LocalStatic", {".子程序 s", ".局部变量 i, 整数型, 静态"},
                     "整数型</font></td><td>" + std::string(kCheck) +
                         "</td><td>&nbsp;</td><td>&nbsp;</td></tr>"},
        FragmentCase{"LocalNameOnly", {".子程序 s", ".局部变量 i"},
                     kRow + " i</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
                            "</tr>"},
        FragmentCase{"LocalsAfterParametersEndTheSubroutineTable",
                     {".子程序 s", ".参数 a", ".局部变量 i"},
                     "<td>&nbsp;</td><td></td><td></td><td></td><td></td></tr></table><table "
                     "border=0><tr><td height=3></td></tr></table><table " + std::string(kFrame) +
                         "><tr style='background-color:#D9E3F0;'><td>变量名</td>"},
        FragmentCase{"QuotedColumnIsCutThenEscaped", {".子程序 s", ".局部变量 i, , , \"<9>\""},
                     "<td>&lt;9&gt;</td>"},
        FragmentCase{"SecondSubroutineAfterCode",
                     {".程序集 P", ".子程序 a", "x", ".子程序 b"},
                     "<tr><td height=22>x</td></tr></table><br /></table><table " +
                         std::string(kFrame)},
        FragmentCase{"SecondSubroutineWithoutCode", {".子程序 a", ".子程序 b"},
                     "</td></tr></table><br /><table " + std::string(kFrame)},
        FragmentCase{"DeclarationsOnlyKeepsParameters", {".子程序 s", ".参数 a", ".局部变量 i", "x"},
                     "<tr bgcolor=#FFFFFF><td>  a</td><td>&nbsp;</td><td></td><td></td><td></td>"
                     "<td></td></tr>",
                     true},
        FragmentCase{"DataTypeWithoutColumns", {".数据类型 T"},
                     kRow + " T</td><td>&nbsp;</td><td colspan=3>&nbsp;</td></tr><tr "
                            "style='background-color:#E6EDE4;'><td>成员名</td>"},
        FragmentCase{"DataTypePublic", {".数据类型 T, 公开"},
                     " T</td><td><font color=maroon><b>√</b></font></td><td colspan=3>&nbsp;"},
        FragmentCase{"DataTypeBlankPublicAndRemark", {".数据类型 T, , 注"},
                     " T</td><td></td><td colspan=3><font color=#008000> 注</font></td></tr>"},
        FragmentCase{"MemberNameAndType", {".数据类型 T", "    .成员 m, 整数型"},
                     kRow + " m</td><td><font color=#0000FF> 整数型</font></td><td>&nbsp;</td><td>"
                            "</td><td></td></tr>"},
        FragmentCase{"MemberByAddressAndPlainRemark",
                     {".数据类型 T", "    .成员 m, 整数型, 传址, \"2\", 注"},
                     "<td><font color=maroon><b>√</b></td><td>2</td><td> 注</td></tr>"},
        FragmentCase{"ConstantValue", {".常量 C, \"100\""},
                     kRow + " C</td><td>100</td><td>&nbsp;</td><td>&nbsp;</td></tr>"},
        FragmentCase{"ConstantPublicWithRemark", {".常量 C, \"“甲”\", 公开, 注"},
                     " C</td><td>“甲”</td><td><font color=maroon><b>√</b></font></td><td><font "
                     "color=#008000> 注</font></td></tr>"},
        FragmentCase{"ConstantValueCutAtItsComma", {".常量 C, \"1,2\""},
                     " C</td><td></td><td></td><td>&nbsp;</td></tr>"},
        FragmentCase{"DllCommand", {".DLL命令 D, 整数型, \"user32\", \"MessageBoxA\", 公开, 注"},
                     "<tr  bgcolor=#FFFFFF><td><font color=#000080> D</font></td><td><font "
                     "color=#0000FF> 整数型</font></td><td><font color=maroon><b>√</b></font></td>"
                     "<td colspan=2><font color=#008000> 注</font></td></tr><tr "
                     "style='background-color:#E6EDE4;'><td colspan=5>DLL库文件名</td></tr><tr "
                     "bgcolor=#FFFFFF><td colspan=5><font color=maroon>user32</font></td></tr><tr "
                     "style='background-color:#E6EDE4;'><td colspan=5>在DLL库中对应命令名</td></tr>"
                     "<tr bgcolor=#FFFFFF><td colspan=5><font color=maroon>MessageBoxA</font></td>"
                     "</tr><tr style='background-color:#E6EDE4;'><td>参数名</td><td>类型</td><td>"
                     "传址</td><td>数组</td><td>备注</td></tr>"},
        FragmentCase{"DllCommandNameOnly", {".DLL命令 D"},
                     "<font color=#000080> D</font></td><td>&nbsp;</td><td>&nbsp;</td><td "
                     "colspan=2>&nbsp;</td></tr><tr style='background-color:#E6EDE4;'><td "
                     "colspan=5>DLL库文件名</td></tr><tr bgcolor=#FFFFFF><td colspan=5>&nbsp;</td>"},
        FragmentCase{"TwoDllCommands", {".DLL命令 A", ".DLL命令 B"},
                     "<td>备注</td></tr></table><br /><table " + std::string(kFrame)},
        FragmentCase{"DllParameterByAddressArray", {".DLL命令 D", "    .参数 p, 整数型, 传址 数组"},
                     kRow + " p</td><td><font color=#0000FF> 整数型</font></td><td><font "
                            "color=maroon><b>√</b></font></td><td><font color=maroon><b>√</b>"
                            "</font></td><td>&nbsp;</td></tr>"},
        FragmentCase{"DllParameterTwoColumns", {".DLL命令 D", "    .参数 p, 整数型"},
                     "整数型</font></td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The height marks a row of code; the DeclarationsOnly test searches for it to show that no code
// was rendered.
const std::string kCode = "<tr><td height=22>";

// A flow keyword counts only with its leading dot and, where a condition follows, a blank that is
// coloured with it, so .如果(1) stays plain text. A constant runs from an opening mark to the next
// closing mark and takes in further opening marks; without a closing mark nothing is coloured. The
// last apostrophe of a statement starts the remark, even inside a constant, so in f (“a'b”) 'c'd
// only d is green. A line that begins with an apostrophe, after blanks or a dot, is a comment as a
// whole, but after a tab it is treated as a statement.
INSTANTIATE_TEST_SUITE_P(
    CodeLines, Fragments,
    ::testing::Values(
        FragmentCase{"FirstCodeLineOpensTheCodeTable", {".子程序 s", "x"},
                     "<td colspan=3> </td></tr></table>" + std::string(kCodeTable) + kCode +
                         "x</td></tr></table>"},
        FragmentCase{"IndentedConditionalFlowLine", {".子程序 s", "    .如果真 (a = 1)"},
                     kCode + "&nbsp;&nbsp;&nbsp;&nbsp;<font color=#0000FF>如果真&nbsp;</font>(a"
                             "&nbsp;=&nbsp;1)</td></tr>"},
        FragmentCase{"ElseAlone", {".子程序 s", ".否则"},
                     kCode + "<font color=#0000FF>否则</font></td></tr>"},
        FragmentCase{"EveryKeywordIsMarked", {".子程序 s", ".判断开始 (a) .判断 (b) .默认 .判断结束"},
                     kCode + "<font color=#0000FF>判断开始&nbsp;</font>(a)&nbsp;<font "
                             "color=#0000FF>判断&nbsp;</font>(b)&nbsp;<font color=#0000FF>默认"
                             "</font>&nbsp;<font color=#0000FF>判断结束</font></td></tr>"},
        FragmentCase{"KeywordWithoutItsBlankIsNoKeyword", {".子程序 s", ".如果真结束 .如果(1)"},
                     kCode + "<font color=#0000FF>如果真结束</font>&nbsp;.如果(1)</td></tr>"},
        FragmentCase{"TextConstant", {".子程序 s", "a = “甲”"},
                     kCode + "a&nbsp;=&nbsp;<font color=#008080>“甲”</font></td></tr>"},
        FragmentCase{"RepeatedConstantIsColouredOnceAtEachPlace",
                     {".子程序 s", "f (“x”, “x”, “x”)"},
                     kCode + "f&nbsp;(<font color=#008080>“x”</font>,&nbsp;<font "
                             "color=#008080>“x”</font>,&nbsp;<font color=#008080>“x”</font>)"
                             "</td></tr>"},
        FragmentCase{"InnerOpeningMarkBelongsToTheConstant",
                     {".子程序 s", "f (“a”, “b, “c”"},
                     kCode + "f&nbsp;(<font color=#008080>“a”</font>,&nbsp;<font "
                             "color=#008080>“b,&nbsp;“c”</font></td></tr>"},
        FragmentCase{"UnmatchedOpeningMark", {".子程序 s", "f (“a)"},
                     kCode + "f&nbsp;(“a)</td></tr>"},
        FragmentCase{"ClosingMarkRightAfterTheOpening", {".子程序 s", "“”"},
                     kCode + "<font color=#008080>“”</font></td></tr>"},
        FragmentCase{"CommentLine", {".子程序 s", "  ' 注释 “x”"},
                     kCode + "<font color=#008000>&nbsp;&nbsp;'&nbsp;注释&nbsp;<font "
                             "color=#008080>“x”</font></font></td></tr>"},
        FragmentCase{"DottedCommentLine", {".子程序 s", ".' 注释"},
                     kCode + "<font color=#008000>.'&nbsp;注释</font></td></tr>"},
        FragmentCase{"IdeographicBlankBeforeAComment", {".子程序 s", "　'x"},
                     kCode + "<font color=#008000>　'x</font></td></tr>"},
        FragmentCase{"TabBeforeAnApostropheIsNoComment", {".子程序 s", "\t' x"},
                     kCode + "\t'<font color=#008000>&nbsp;x</font></td></tr>"},
        FragmentCase{"FlowLineWithRemark", {".子程序 s", ".如果 (a) ' 注"},
                     kCode + "<font color=#0000FF>如果&nbsp;</font>(a)&nbsp;'<font "
                             "color=#008000>&nbsp;注</font></td></tr>"},
        FragmentCase{"StatementRemarkKeepsItsFirstCharacterWhole", {".子程序 s", "x = 1 '注释"},
                     kCode + "x&nbsp;=&nbsp;1&nbsp;'<font color=#008000>注释</font></td></tr>"},
        FragmentCase{"LastApostropheDecides", {".子程序 s", "f (“a'b”) 'c'd"},
                     kCode + "f&nbsp;(<font color=#008080>“a'b”</font>)&nbsp;'c'<font "
                             "color=#008000>d</font></td></tr>"},
        FragmentCase{"ApostropheInsideAConstantSplitsIt", {".子程序 s", "f (“a'b”)"},
                     kCode + "f&nbsp;(<font color=#008080>“a'<font color=#008000>b”</font>)"
                             "</font></td></tr>"},
        FragmentCase{"RemarkOpeningAConstant", {".子程序 s", "x '“y”"},
                     kCode + "x&nbsp;'<font color=#008000><font color=#008080>“y”</font></font>"
                             "</td></tr>"},
        FragmentCase{"AngleBracketsAreEscapedAmpersandIsNot", {".子程序 s", "a = b < c & d > e"},
                     kCode + "a&nbsp;=&nbsp;b&nbsp;&lt;&nbsp;c&nbsp;&&nbsp;d&nbsp;&gt;&nbsp;e"
                             "</td></tr>"},
        FragmentCase{"TextThatSpellsAMarkerStaysText", {".子程序 s", ".否则 ###color### “###char_color_end###”"},
                     kCode + "<font color=#0000FF>否则</font>&nbsp;###color###&nbsp;<font "
                             "color=#008080>“###char_color_end###”</font></td></tr>"},
        FragmentCase{"BlankLineInACodeTable", {".子程序 s", "x", "    ", "y"},
                     kCode + "x</td></tr><tr><td height=22>&nbsp;</td></tr>" + kCode + "y"},
        FragmentCase{"BlankLineEndsTheLocals", {".子程序 s", ".局部变量 i", "  ", "x"},
                     "<td>&nbsp;</td></tr></table><table border=0><tr><td height=5></td></tr>"
                     "</table></table>" + std::string(kCodeTable)},
        FragmentCase{"VersionLineBeforeAnySubroutine", {".版本 2", ".子程序 s"}, "子程序名"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines that end the render with the banner.
struct FatalCase {
    const char* name;
    // The last line of each case is the fatal one; a line before it only prepares the state that
    // it meets.
    std::vector<std::string> lines;
};

class FatalLines : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalLines, BannerOnTopAndNoRawText) {
    std::string code;
    for (const auto& line : GetParam().lines) code += line + "\r\n";
    const std::string page = displayPage(text::utf8ToGbk(code));
    EXPECT_THAT(page, StartsWith(kBanner));
    // displayPage adds the raw-text section by default, so its absence here shows that a fatal
    // line suppresses it.
    EXPECT_THAT(page, Not(HasSubstr("textarea")));
}

// A line is fatal when what it belongs to has not come yet: a set variable needs a program set, a
// member needs a data type, and a statement or comment needs a subroutine. An unknown declaration
// is fatal even inside a subroutine. DotWithoutKeyword lacks the blank after .如果 at the start of
// its line; the same text further along a line is merely shown as it stands.
INSTANTIATE_TEST_SUITE_P(
    Renderer, FatalLines,
    ::testing::Values(FatalCase{"SecondProgramSet", {".程序集 A", ".程序集 B"}},
                      FatalCase{"ProgramSetVariableFirst", {".程序集变量 v"}},
                      FatalCase{"MemberAfterProgramSet", {".程序集 A", "    .成员 m"}},
                      FatalCase{"DllParameterFirst", {"    .参数 p"}},
                      FatalCase{"StatementFirst", {"x = 1"}},
                      FatalCase{"CommentFirst", {"' x"}},
                      FatalCase{"UnknownDeclaration", {".子程序 s", ".全局变量 g, 整数型"}},
                      FatalCase{"DotWithoutKeyword", {".子程序 s", "  .如果(1)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fatal, BannerSitsAboveTheFirstProgramSetAndTheRestIsNotRead) {
    const std::string page = tablesOf(codeText({".程序集 A", ".程序集 B", ".常量 C"}));
    EXPECT_THAT(page, StartsWith(std::string(kBanner) + "<table " + std::string(kFrame) +
                                 "><tr style='background-color:#F0F0F0;'><td>程序集名</td>"));
    // The row of A ends the page without a table end: the fatal line is not the last one, so the
    // body stays as it was when reading stopped. The constant after it leaves no trace.
    EXPECT_THAT(page, EndsWith("<font color=#000080> A</font></td><td>&nbsp;</td><td>&nbsp;</td>"
                               "<td>&nbsp;</td></tr>"));
}

// The fatal line is the last one here, and the body still gets the end of its code table. The
// tables of data types and constants are closed as well. As there is no program set, two adjacent
// table ends would mean that a table was closed twice.
TEST(Fatal, OnTheLastLineTheOpenTablesAreStillClosed) {
    const std::string open = tablesOf(codeText({".数据类型 T", ".常量 C", ".子程序 s", "x", ".全局变量 g"}));
    EXPECT_THAT(open, HasSubstr("<tr><td height=22>x</td></tr></table><br />"));
    EXPECT_THAT(open, HasSubstr("</tr></table><br /><table " + std::string(kFrame) +
                                "><tr style='background-color:#E6EDE4;'><td>常量名称"));
    EXPECT_THAT(open, EndsWith("</tr></table>"));
    EXPECT_THAT(open, Not(HasSubstr("</table></table>")));
}

// The statement in the middle is fatal because no subroutine precedes it. The constants table is
// closed all the same, unlike the program-set table two tests above, and D is never reached.
TEST(Fatal, BeforeTheLastLineTheSectionsAreClosedByAssembly) {
    const std::string page = tablesOf(codeText({".常量 C", "x", ".常量 D"}));
    EXPECT_THAT(page, EndsWith("<td>&nbsp;</td></tr></table>"));
    EXPECT_THAT(page, Not(HasSubstr(" D</td>")));
    EXPECT_THAT(page, Not(HasSubstr("支持库列表")));
}

// In a full render x = 1 before any subroutine would be fatal. With declarations only, statements
// are passed over, so the page has no banner and the subroutine after it is still read.
TEST(DeclarationsOnly, NoCodeTableNoLibrariesNoFatalCode) {
    const std::string page = tablesOf(codeText({".支持库 krnln", "x = 1", ".子程序 s", "x", "  "}), true);
    EXPECT_THAT(page, Not(HasSubstr("height=22")));
    EXPECT_THAT(page, Not(HasSubstr("支持库列表")));
    EXPECT_THAT(page, Not(HasSubstr("致命错误")));
    EXPECT_THAT(page, HasSubstr("子程序名"));
}

// Apart from the lone line break, these texts hold a lead byte without its partner. In GBK 0xA1
// 0xB0 is the opening quotation mark, so the third one opens a constant and breaks off inside the
// next character. The check asks only for a page, since the point is that reading stops at the end
// of the text.
TEST(Robustness, CutCharactersAndStrayBytesNeverReachBeyondTheText) {
    for (const std::string& code : {std::string("\xA1"), std::string(".子程序 s\r\n\xA1"),
                                   std::string(".子程序 s\r\n\xA1\xB0\xA1"),
                                   std::string(".子程序 s\r\nx '\xD2"), std::string("\r\n"),
                                   std::string("\x81\r\n.常量 a")}) {
        render::CodeViewRenderer renderer;
        renderer.renderText(code, render::RenderOptions{});
        EXPECT_FALSE(renderer.assemblePage(true, true).empty());
    }
}

TEST(Robustness, LeadByteBeforeALineBreakStandsAlone) {
    // A carriage return is never a second byte: the line ends after 0x81 and ".常量 a" is a
    // declaration line of its own.
    const std::string page = tablesOf(text::utf8ToGbk(".子程序 s\r\nx") + "\x81\r\n" + text::utf8ToGbk(".常量 a"));
    // Had 0x81 taken the carriage return as its partner, the line would have run on, .常量 a would
    // have been part of the statement and this heading would be missing.
    EXPECT_THAT(page, HasSubstr("常量名称"));
}

// A lead byte before a byte that cannot be a second byte is a character of its own, so the markup
// after it is escaped wherever code reaches the page, and an apostrophe after it starts a remark.
TEST(Escaping, MarkupAfterAStrayLeadByteIsEscapedEverywhere) {
    // One 0x81 stands before < and one before >, neither of which can be the second byte of a GBK
    // character. A tab parts img and src because blanks become hard blanks in the tables. Text
    // after a hex escape must not begin with a hex digit, or the compiler would read it into the
    // escape.
    const std::string injected = "\x81<img\tsrc=x\t\x81>";
    struct Case { const char* where; std::string line; };
    const Case cases[] = {
        {"statement", "x = " + injected},
        {"comment", "' " + injected},
        {"flow line", text::utf8ToGbk(".如果 (") + injected + ")"},
        {"remark", "x ' " + injected},
        {"constant name", text::utf8ToGbk(".常量 ") + injected},
        {"constant value", text::utf8ToGbk(".常量 c, \"") + injected + "\""},
        {"support library", text::utf8ToGbk(".支持库 ") + injected},
    };
    for (const auto& c : cases) {
        render::CodeViewRenderer renderer;
        renderer.renderText(text::utf8ToGbk(".子程序 s\r\n") + c.line, render::RenderOptions{});
        const std::string tables = renderer.assemblePage(false, false);
        EXPECT_EQ(tables.find("<img"), std::string::npos) << c.where;
        // The check above would also pass on a page that had lost the text. This one and the next
        // show that it is there, escaped, with both lead bytes kept.
        EXPECT_NE(tables.find("\x81&lt;img"), std::string::npos) << c.where;
        EXPECT_NE(tables.find("\x81&gt;"), std::string::npos) << c.where;
        const std::string page = renderer.assemblePage(false, true);
        EXPECT_EQ(page.find("<img"), std::string::npos) << c.where;
    }
    render::CodeViewRenderer renderer;
    // An unescaped closing tag in the code would end the text area early and turn the rest into
    // markup. That find and rfind agree below shows that the page's own closing tag is the only
    // one.
    renderer.renderText(text::utf8ToGbk(".子程序 s\r\n") + "\x81</textarea><b>x", render::RenderOptions{});
    const std::string page = renderer.assemblePage(false, true);
    EXPECT_NE(page.find("\r\n\x81&lt;/textarea&gt;&lt;b&gt;x</textarea>"), std::string::npos);
    EXPECT_EQ(page.find("</textarea>"), page.rfind("</textarea>"));

    // The statement is appended as bytes and has no line break at its end. If 0x81 took the
    // apostrophe as its partner, the line would have no remark and y would stay uncoloured.
    const std::string remark = tablesOf(codeText({".子程序 s"}) + "x\x81'y");
    EXPECT_THAT(remark, HasSubstr("'<font color=#008000>y</font>"));
}

}  // namespace
}  // namespace tavrine::test
