#include "render/PageTexts.h"

#include "text/Gbk.h"

namespace tavrine::render {
namespace {

// The gray frame that every declaration table and info box shares.
#define TAVRINE_FRAME \
    "border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'"
// Leaves its row and cell open: each text that uses it adds its words and closes them. Adjacent
// literals are joined at compile time, so utf8ToGbk gets one string.
#define TAVRINE_INFO_ROW                                                                    \
    "<tr style='background-color:#E6EDE4;color: green;'><td colspan=2><font face=Webdings " \
    "color=red>i</font>"

PageTexts build() {
    using text::utf8ToGbk;
    PageTexts p;
    // ASCII bytes are the same in GBK, so pieces without Chinese characters or the check mark are
    // assigned as they stand.
    p.nbsp = "&nbsp;";
    p.tableEnd = "</table>";
    p.tableEndWithBreak = "</table><br />";
    p.sectionBreak = "<br />";
    p.rowStart = "<tr bgcolor=#FFFFFF><td>";
    p.rowStartWide = "<tr  bgcolor=#FFFFFF><td>";
    p.rowStartBlank = "<tr bgcolor=#FFFFFF><td> ";
    p.cellSeparator = "</td><td>";
    p.cellSeparatorBlank = "</td><td> ";
    p.remarkCell3 = "</td><td colspan=3>";
    p.remarkCell3Blank = "</td><td colspan=3> ";
    p.remarkCell2 = "</td><td colspan=2>";
    p.rowEnd = "</td></tr>";
    p.fontEnd = "</font>";
    p.navyFont = "<font color=#000080>";
    p.blueFont = "<font color=#0000FF>";
    p.greenFont = "<font color=#008000>";
    p.maroonFont = "<font color=maroon>";
    p.tealFont = "<font color=#008080>";
    // The blank stands after the tag and so belongs to the cell's text, unlike the doubled blank
    // inside the tag of rowStartWide.
    p.navyFontBlank = "<font color=#000080> ";
    p.blueFontBlank = "<font color=#0000FF> ";
    p.greenFontBlank = "<font color=#008000> ";
    p.centredCheckMark = utf8ToGbk("<font color=maroon><b><center>√</center></b></font>");
    p.checkMark = utf8ToGbk("<font color=maroon><b>√</b></font>");
    p.memberCheckMark = utf8ToGbk("<font color=maroon><b>√</b>");

    p.fatalErrorBanner = utf8ToGbk(
        "<table width=400 " TAVRINE_FRAME ">" TAVRINE_INFO_ROW
        "转换过程中遇到致命错误，请检查代码的完整性，建议直接从易语言IDE中复制代码进行转换，"
        "请不要手动编辑代码，以免产生转换错误！</td></tr></table><br />");
    p.libraryHeader = utf8ToGbk("<table width=300 " TAVRINE_FRAME
                                "><tr><td bgcolor=#E6EDE4 colspan=2><font face=Webdings "
                                "color=red>i</font>本程序使用的支持库列表</td></tr>");
    // Ends the cell before it and opens the bracket and font that knownLibraryEnd closes.
    p.knownLibraryMiddle = "</td><td><font color=#008000>(";
    p.knownLibraryEnd = ")</font></td></tr>";
    p.unlistedLibraryEnd = utf8ToGbk("</td><td><font color=red>(未知的支持库)</font></td></tr>");
    p.rawTextOpening = utf8ToGbk(
        "<br /><table width=300 " TAVRINE_FRAME ">" TAVRINE_INFO_ROW
        "以下为文本格式,直接复制粘贴至易语言IDE中即可.</td></tr><tr bgcolor=#FFFFFF><td><p>"
        "<textarea style='width: 500px; height: 200px' rows=3 cols=23>");
    // Closes, innermost first, what rawTextOpening leaves open; the raw text goes between the two,
    // inside the textarea.
    p.rawTextClosing = "</textarea></p></td></tr></table>";
    // Breaks off after href= so that the address can follow unquoted; the blank that begins
    // creditFooterMiddle then ends the attribute's value.
    p.creditFooterStart = utf8ToGbk(
        "<br /><table width=300 " TAVRINE_FRAME ">" TAVRINE_INFO_ROW
        "以上代码采用“Quellary”生成</td></tr><tr bgcolor=#FFFFFF><td>易语言官方论坛</td><td>"
        "<a href=");
    p.creditFooterMiddle = " target=_blank><font color=#0000FF>";
    p.creditFooterEnd = "</font></a></td></tr></table>";

    p.programSetHeader =
        utf8ToGbk("<table " TAVRINE_FRAME
                  "><tr style='background-color:#F0F0F0;'><td>程序集名</td><td>保留"
                  "</td><td>保留</td><td>备注</td></tr>");
    // A row without a table of its own: it has the four columns of programSetHeader and continues
    // that table.
    p.programSetVariableHeader = utf8ToGbk(
        "<tr style='background-color:#F0F0F0;'><td>变量名</td><td>类型</td><td>数组</td><td>备注"
        "</td></tr>");
    // Three cells and a remark over three columns make 3 + 3 = 6, matching the six columns of
    // parameterHeader, whose rows follow in the same table.
    p.subroutineHeader =
        utf8ToGbk("<table " TAVRINE_FRAME
                  "><tr style='background-color:#E6EDE4;'><td>子程序名</td><td>返回值"
                  "类型</td><td>公开</td><td colspan=3>备注</td></tr>");
    p.parameterHeader = utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td>参数名</td><td>类型</td><td>参考</td><td>可空"
        "</td><td>数组</td><td>备注</td></tr>");
    p.gapBeforeLocals = "<table border=0><tr><td height=3></td></tr></table>";
    p.localVariableHeader =
        utf8ToGbk("<table " TAVRINE_FRAME
                  "><tr style='background-color:#D9E3F0;'><td>变量名</td><td>类型"
                  "</td><td>静态</td><td>数组</td><td>备注</td></tr>");

    p.dataTypeHeader =
        utf8ToGbk("<table " TAVRINE_FRAME
                  "><tr style='background-color:#E6EDE4;'><td>数据类型名</td><td>公开"
                  "</td><td colspan=3>备注</td></tr>");
    p.memberHeader = utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td>成员名</td><td>类型</td><td>传址</td><td>数组"
        "</td><td>备注</td></tr>");
    p.constantsHeader =
        utf8ToGbk("<table " TAVRINE_FRAME
                  "><tr style='background-color:#E6EDE4;'><td>常量名称</td><td>常量值"
                  "</td><td>公开</td><td>备注</td></tr>");
    p.dllCommandHeader =
        utf8ToGbk("<table " TAVRINE_FRAME
                  "><tr style='background-color:#E6EDE4;'><td>DLL命令名</td><td>返回值"
                  "数据类型</td><td>公开</td><td colspan=3>备注</td></tr>");
    // Ends inside an open cell, as commandNameOpening does, so the name and a row end have to
    // follow.
    p.libraryFileOpening = utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td colspan=5>DLL库文件名</td></tr><tr "
        "bgcolor=#FFFFFF><td colspan=5>");
    p.commandNameOpening = utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td colspan=5>在DLL库中对应命令名</td></tr><tr "
        "bgcolor=#FFFFFF><td colspan=5>");
    p.dllParameterHeader = utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td>参数名</td><td>类型</td><td>传址</td><td>数组"
        "</td><td>备注</td></tr>");

    p.codeTableOpening = utf8ToGbk(
        "<table border=0 cellpadding=0 cellspacing=0 bgcolor=#FFFFFF style='font-size: 9pt;color: "
        "#000000;font-family: 宋体;'>");
    p.codeRowStart = "<tr><td height=22>";
    p.codeRowEnd = "</td></tr>";
    // For a row whose remark font is still open, since the font has to end before its cell.
    p.remarkRowEnd = "</font></td></tr>";
    p.blankRow = "<tr><td height=22>&nbsp;</td></tr>";
    p.gapAfterLocals = "<table border=0><tr><td height=5></td></tr></table>";
    p.lessThan = "&lt;";
    p.greaterThan = "&gt;";
    p.ampersand = "&amp;";

    // The attribute words are converted too, because the lines they are looked for in are GBK.
    p.wordPublic = utf8ToGbk("公开");
    p.wordByReference = utf8ToGbk("参考");
    p.wordNullable = utf8ToGbk("可空");
    p.wordArray = utf8ToGbk("数组");
    p.wordStatic = utf8ToGbk("静态");
    p.wordByAddress = utf8ToGbk("传址");
    return p;
}

#undef TAVRINE_FRAME
#undef TAVRINE_INFO_ROW

}  // namespace

const PageTexts& pageTexts() {
    // C++ initialises a local static once, even if several threads make the first call together.
    static const PageTexts texts = build();
    return texts;
}

}  // namespace tavrine::render
