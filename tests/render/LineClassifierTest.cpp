#include "render/LineClassifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "RenderSupport.h"

// The text page colours each line with the classifier; the page colours it with the font tags
// the renderer writes. These tests read the colours back out of the rendered page and hold them
// against the classifier's, so the two cannot drift apart.
namespace tavrine::test {
namespace {

// A stretch of text in one colour ("" for black), as UTF-8 for readable failures.
struct ColouredRun {
    std::string colour;
    std::string text;
    friend bool operator==(const ColouredRun&, const ColouredRun&) = default;
};

std::ostream& operator<<(std::ostream& out, const ColouredRun& run) {
    return out << "[" << (run.colour.empty() ? "black" : run.colour) << ": " << run.text << "]";
}

void addRun(std::vector<ColouredRun>& runs, const std::string& colour, const std::string& text,
            bool joins = true) {
    if (text.empty()) return;
    if (joins && !runs.empty() && runs.back().colour == colour)
        runs.back().text += text;
    else
        runs.push_back({colour, text});
}

// The colours a browser shows for a piece of the page (UTF-8): each "<font color=…>" begins a
// colour, each "</font>" ends the innermost, a table cell ends them all (and its runs are its
// own); other tags show nothing, the entities show their characters.
std::vector<ColouredRun> pageRuns(const std::string& html) {
    std::vector<ColouredRun> runs;
    std::vector<std::string> open;
    bool newCell = true;
    const std::pair<std::string, std::string> entities[] = {
        {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] == '<') {
            const std::size_t end = html.find('>', i);
            const std::string tag = html.substr(i, end + 1 - i);
            if (tag.starts_with("<font color="))
                open.push_back(tag.substr(12, tag.size() - 13));
            else if (tag == "</font>" && !open.empty())
                open.pop_back();
            else if (tag.starts_with("<td") || tag == "</td>")
                open.clear(), newCell = true;
            i = end + 1;
            continue;
        }
        std::string shown(1, html[i]);
        std::size_t length = 1;
        for (const auto& [entity, character] : entities) {
            if (html.compare(i, entity.size(), entity) == 0) {
                shown = character;
                length = entity.size();
            }
        }
        addRun(runs, open.empty() ? "" : open.back(), shown, !newCell);
        newCell = false;
        i += length;
    }
    return runs;
}

// How the page shows what the text page shows of a line: a flow-control keyword without its dot
// (in a code row), an attribute word as a check mark (in a declaration table).
enum class Shown { InCodeRow, InTable };

// The colours the text page shows for a line (GBK), as the classifier gives them, with the
// changes of `shown`.
std::vector<ColouredRun> editorRuns(const render::LineClassifier& classifier, const std::string& gbkLine,
                                    Shown shown) {
    std::vector<ColouredRun> runs;
    std::size_t done = 0;
    const auto take = [&](std::size_t to, const std::string& colour) {
        addRun(runs, colour, text::gbkToUtf8(gbkLine.substr(done, to - done)));
        done = to;
    };
    for (const render::ColourSpan& span : classifier.colourSpans(gbkLine)) {
        take(span.start, "");
        const std::string colour(render::colourCode(span.colour));
        if (shown == Shown::InCodeRow && span.colour == render::Colour::FlowKeyword) ++done;
        if (shown == Shown::InTable && span.colour == render::Colour::Attribute) {
            runs.push_back({colour, "√"});
            done = span.start + span.length;
            continue;
        }
        take(span.start + span.length, colour);
    }
    take(gbkLine.size(), "");
    return runs;
}

// The cell of the last code row of a page (UTF-8).
std::string lastCodeCell(const std::string& page) {
    const std::string start = "<tr><td height=22>";
    const std::size_t at = page.rfind(start);
    if (at == std::string::npos) return {};
    const std::size_t end = page.find("</td></tr>", at);
    return page.substr(at + start.size(), end - at - start.size());
}

class LineClassifierTest : public ::testing::Test {
  protected:
    render::LineClassifier m_classifier;
};

TEST_F(LineClassifierTest, TellsTheKindsOfLineApartAsTheRendererDoes) {
    const std::pair<const char*, render::LineKind> cases[] = {
        {"", render::LineKind::Empty},
        {"    ", render::LineKind::Blank},
        {"　 　", render::LineKind::Blank},
        {".程序集 窗口程序集", render::LineKind::ProgramSet},
        {".程序集变量 a, 整数型", render::LineKind::ProgramSetVariable},
        {".子程序 s", render::LineKind::Subroutine},
        {".参数 a, 整数型", render::LineKind::Parameter},
        {".局部变量 a, 整数型", render::LineKind::LocalVariable},
        {".数据类型 T", render::LineKind::DataType},
        {"    .成员 m, 整数型", render::LineKind::Member},
        {".DLL命令 d, , \"a.dll\", \"f\"", render::LineKind::DllCommand},
        {"    .参数 p, 整数型", render::LineKind::DllParameter},
        {".常量 c, \"1\"", render::LineKind::Constant},
        {".版本 2", render::LineKind::Version},
        {".支持库 krnln", render::LineKind::SupportLibrary},
        {"' 注释", render::LineKind::Comment},
        {"  .' 注释", render::LineKind::Comment},
        {"　'全角空格之后", render::LineKind::Comment},
        {"    .如果真 (a)", render::LineKind::FlowControl},
        {".否则", render::LineKind::FlowControl},
        {".全局变量 g, 整数型", render::LineKind::UnknownDeclaration},
        {"  .参数 a, 整数型", render::LineKind::UnknownDeclaration},
        {".如果", render::LineKind::UnknownDeclaration},
        {"a ＝ .如果 ", render::LineKind::Statement},
        {"信息框 (“你好”, 0, )", render::LineKind::Statement},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(m_classifier.classify(text::utf8ToGbk(line)), kind) << line;
}

// Every code line in a subroutine, through the renderer and through the classifier.
TEST_F(LineClassifierTest, CodeLinesAreColouredAsThePageColoursThem) {
    const char* const lines[] = {
        "a ＝ b ＋ c",
        "x ＝ “一” ＋ “二”",
        "x ＝ “文本” ＋ “文本”",
        "x ＝ “没有结束",
        "x ＝ “甲”” ＋ ”",
        "调用 (a) ' 备注",
        "x ＝ “it's” ＋ y",
        "x ＝ “a'b” ' 真的备注",
        "x ＝ “a” '“b”",
        "x'",
        "    ' 注释 “常量” ' 再注",
        ".' 注释",
        "　'全角空格之后",
        "'",
        "    .如果真 (a ＝ 1)",
        ".否则",
        ".否则.如果结束",
        ".如果 (x) ' 注 .否则",
        ".判断 (“.如果 ”)",
        "    .计次循环首 (10, i)  ' “循环”",
        "a ＝ .如果 ",
        "x <y> & z",
        "s ＝ 啊阿x”",
        "x ＝ “\U00020000” ' \U00020000",
        "\U00020000“a”",
    };
    for (const char* utf8 : lines) {
        const std::string line = text::utf8ToGbk(utf8);
        const std::string page = tablesOf(codeText({".子程序 s", utf8}));
        EXPECT_EQ(pageRuns(lastCodeCell(page)), editorRuns(m_classifier, line, Shown::InCodeRow))
            << utf8;
    }
}

// The coloured texts of a page or a text page, without their blanks and in order; a check mark
// stands for the attribute word it shows.
std::vector<ColouredRun> colouredTexts(std::vector<ColouredRun> runs) {
    std::vector<ColouredRun> coloured;
    for (ColouredRun& run : runs) {
        const std::size_t first = run.text.find_first_not_of(' ');
        if (run.colour.empty() || first == std::string::npos) continue;
        run.text = run.text.substr(first, run.text.find_last_not_of(' ') + 1 - first);
        coloured.push_back(run);
    }
    std::sort(coloured.begin(), coloured.end(), [](const ColouredRun& a, const ColouredRun& b) {
        return std::tie(a.colour, a.text) < std::tie(b.colour, b.text);
    });
    return coloured;
}

// The page lays declarations out in tables of its own, so only the coloured texts are held
// against each other, all lines of a snippet together.
TEST_F(LineClassifierTest, DeclarationsAreColouredAsThePageColoursThem) {
    const std::vector<std::vector<const char*>> snippets = {
        {".程序集 窗口程序集"},
        {".程序集 窗口程序集, 保留, 保留, 程序集备注"},
        {".程序集 甲", ".程序集变量 变量1, 整数型, , \"10\", 变量备注"},
        {".程序集 甲", ".程序集变量 变量1"},
        {".子程序 子程序1"},
        {".子程序 子程序1, 整数型, 公开, 子程序备注"},
        {".子程序 子程序1, , , 备注"},
        {".子程序 s", ".参数 参数1, 文本型, 参考 可空 数组, 参数备注"},
        {".子程序 s", ".参数 参数1, 文本型, 数组 参考"},
        {".子程序 s", ".局部变量 局部1, 整数型, 静态, \"5\", 局部备注"},
        {".子程序 s", ".局部变量 局部1, 整数型, 非常, , 局部备注"},
        {".数据类型 类型1, 公开, 类型备注", "    .成员 成员1, 整数型, 传址, \"3\", 成员备注"},
        {".数据类型 类型1", "    .成员 成员1, 整数型"},
        {".DLL命令 命令1, 整数型, \"user32.dll\", \"MessageBoxA\", 公开, 命令备注",
         "    .参数 参数1, 整数型, 传址 数组, 参数备注"},
        {".DLL命令 命令1"},
        {".常量 常量1, \"100\", 公开, 常量备注"},
        {".常量 常量1, \"“文本”\""},
    };
    for (const auto& snippet : snippets) {
        std::vector<ColouredRun> editor;
        std::string code;
        for (const char* line : snippet) {
            code += text::utf8ToGbk(line) + "\r\n";
            for (const ColouredRun& run :
                 editorRuns(m_classifier, text::utf8ToGbk(line), Shown::InTable))
                editor.push_back(run);
        }
        EXPECT_EQ(colouredTexts(pageRuns(tablesOf(code))), colouredTexts(editor)) << snippet.back();
    }
}

TEST_F(LineClassifierTest, OnlyAnUnlistedSupportLibraryIsMarked) {
    const std::string unlisted = text::utf8ToGbk(".支持库 KRNLN");
    EXPECT_EQ(m_classifier.colourSpans(unlisted),
              (std::vector<render::ColourSpan>{{8, 5, render::Colour::UnknownLibrary}}));
    const std::string unlistedNote = "<font color=red>(未知的支持库)</font>";
    EXPECT_NE(tablesOf(unlisted).find(unlistedNote), std::string::npos);
    const std::string listed = text::utf8ToGbk(".支持库 krnln");
    EXPECT_TRUE(m_classifier.colourSpans(listed).empty());
    EXPECT_EQ(tablesOf(listed).find(unlistedNote), std::string::npos);
}

// Each listed library is found by its exact file name, the first of the table where two share one.
TEST_F(LineClassifierTest, FindsEveryListedLibraryByItsFileName) {
    const std::vector<render::SupportLibrary> libraries = render::builtInSupportLibraries();
    for (const render::SupportLibrary& library : libraries) {
        const render::SupportLibrary* found = m_classifier.supportLibrary(library.fileName);
        ASSERT_NE(found, nullptr) << library.fileName;
        const auto first = std::find_if(libraries.begin(), libraries.end(), [&](const auto& l) {
            return l.fileName == library.fileName;
        });
        EXPECT_EQ(found->displayName, first->displayName) << library.fileName;
    }
    for (const char* name : {"", "krnl", "krnlnx", "KRNLN", "zzz"})
        EXPECT_EQ(m_classifier.supportLibrary(name), nullptr) << name;
}

// Lines the page does not colour, or cannot place, get no colour in the text page either.
TEST_F(LineClassifierTest, LinesWithoutColoursGetNoSpans) {
    for (const char* line : {"", "   ", ".版本 2", ".全局变量 g, 整数型", "a ＝ b"})
        EXPECT_TRUE(m_classifier.colourSpans(text::utf8ToGbk(line)).empty()) << line;
}

TEST(ColourMarks, EachByteTakesTheColourBegunLast) {
    using C = render::Colour;
    const std::vector<render::ColourMark> marks = {
        {1, true, C::TextConstant}, {3, true, C::Remark}, {5, false, {}}, {7, false, {}},
        {8, true, C::FlowKeyword},  {8, false, {}}};
    EXPECT_EQ(render::resolveColourMarks(marks, 10),
              (std::vector<render::ColourSpan>{
                  {1, 2, C::TextConstant}, {3, 2, C::Remark}, {5, 2, C::TextConstant}}));
    // A colour begun and never ended lasts to the end of the line; marks past it are cut there.
    EXPECT_EQ(render::resolveColourMarks({{2, true, C::Remark}, {20, false, {}}}, 6),
              (std::vector<render::ColourSpan>{{2, 4, C::Remark}}));
}

}  // namespace
}  // namespace tavrine::test
