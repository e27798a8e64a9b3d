#include "render/LineClassifier.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "render/CellText.h"
#include "render/FlowKeywords.h"
#include "render/LinePrefixes.h"
#include "render/PageTexts.h"
#include "text/ByteText.h"

namespace tavrine::render {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

ColourMark beginning(std::size_t at, Colour colour) {
    return ColourMark{at, true, colour};
}
ColourMark ending(std::size_t at) {
    return ColourMark{at, false, {}};
}

// Byte index of `part`, a view into `line`.
std::size_t offsetIn(std::string_view line, std::string_view part) {
    return static_cast<std::size_t>(part.data() - line.data());
}

// Marks `part` of `line` in `colour`; an empty part shows nothing and gets no marks.
void markPart(std::string_view line, std::string_view part, Colour colour,
              std::vector<ColourMark>& marks) {
    if (part.empty()) return;
    const std::size_t at = offsetIn(line, part);
    marks.push_back(beginning(at, colour));
    marks.push_back(ending(at + part.size()));
}

struct DeclarationPrefix {
    const std::string* prefix;
    LineKind kind;
};

// The declaration prefixes in the order in which they are tried.
const std::array<DeclarationPrefix, 10>& declarationPrefixes() {
    const LinePrefixes& d = linePrefixes();
    static const std::array<DeclarationPrefix, 10> prefixes = {{
        {&d.programSet, LineKind::ProgramSet},
        {&d.programSetVariable, LineKind::ProgramSetVariable},
        {&d.subroutine, LineKind::Subroutine},
        {&d.parameter, LineKind::Parameter},
        {&d.localVariable, LineKind::LocalVariable},
        {&d.dataType, LineKind::DataType},
        {&d.member, LineKind::Member},
        {&d.dllCommand, LineKind::DllCommand},
        {&d.dllParameter, LineKind::DllParameter},
        {&d.constant, LineKind::Constant},
    }};
    return prefixes;
}

// How the page colours one column of a declaration.
struct ColumnRule {
    int column;  // from 1
    Colour colour;
    bool quoted = false;  // only the value between the quotes, which is what the page shows
    // An attribute column: the words the page shows as check marks.
    std::vector<const std::string*> words = {};
};

struct DeclarationRule {
    const std::string* prefix;
    std::vector<ColumnRule> columns;
};

// The coloured columns of each declaration, as the table handlers write them. Columns that are
// shown in black, or not at all, have no rule.
const DeclarationRule& declarationRule(LineKind kind) {
    const LinePrefixes& d = linePrefixes();
    const PageTexts& p = pageTexts();
    using C = Colour;
    static const DeclarationRule programSet{&d.programSet, {}};  // see markDeclaration
    static const DeclarationRule programSetVariable{&d.programSetVariable,
                                                    {{2, C::TypeName}, {5, C::Remark}}};
    static const DeclarationRule subroutine{&d.subroutine,
                                            {{1, C::DeclaredName},
                                             {2, C::TypeName},
                                             {3, C::Attribute, false, {&p.wordPublic}},
                                             {4, C::Remark}}};
    static const DeclarationRule parameter{
        &d.parameter,
        {{2, C::TypeName},
         {3, C::Attribute, false, {&p.wordByReference, &p.wordNullable, &p.wordArray}},
         {4, C::Remark}}};
    static const DeclarationRule localVariable{
        &d.localVariable,
        {{2, C::TypeName}, {3, C::Attribute, false, {&p.wordStatic}}, {5, C::Remark}}};
    static const DeclarationRule dataType{
        &d.dataType, {{2, C::Attribute, false, {&p.wordPublic}}, {3, C::Remark}}};
    static const DeclarationRule member{
        &d.member, {{2, C::TypeName}, {3, C::Attribute, false, {&p.wordByAddress}}}};
    static const DeclarationRule dllCommand{&d.dllCommand,
                                            {{1, C::DeclaredName},
                                             {2, C::TypeName},
                                             {3, C::DllName, true},
                                             {4, C::DllName, true},
                                             {5, C::Attribute, false, {&p.wordPublic}},
                                             {6, C::Remark}}};
    static const DeclarationRule dllParameter{
        &d.dllParameter,
        {{2, C::TypeName},
         {3, C::Attribute, false, {&p.wordByAddress, &p.wordArray}},
         {4, C::Remark}}};
    static const DeclarationRule constant{
        &d.constant, {{3, C::Attribute, false, {&p.wordPublic}}, {4, C::Remark}}};
    switch (kind) {
        case LineKind::ProgramSetVariable:
            return programSetVariable;
        case LineKind::Subroutine:
            return subroutine;
        case LineKind::Parameter:
            return parameter;
        case LineKind::LocalVariable:
            return localVariable;
        case LineKind::DataType:
            return dataType;
        case LineKind::Member:
            return member;
        case LineKind::DllCommand:
            return dllCommand;
        case LineKind::DllParameter:
            return dllParameter;
        case LineKind::Constant:
            return constant;
        default:
            return programSet;
    }
}

// Marks the words of an attribute column that the page shows as check marks: the first
// occurrence of each, in byte order.
void markAttributes(std::string_view line, std::string_view column, const ColumnRule& rule,
                    std::vector<ColourMark>& marks) {
    std::vector<std::string_view> found;
    for (const std::string* word : rule.words) {
        const text::Position at = text::find(column, *word);
        if (at != -1)
            found.push_back(column.substr(static_cast<std::size_t>(at - 1), word->size()));
    }
    std::sort(found.begin(), found.end(),
              [](std::string_view a, std::string_view b) { return a.data() < b.data(); });
    for (std::string_view word : found) markPart(line, word, rule.colour, marks);
}

// True when the character at byte index i, of the given length, is the quotation mark whose
// second byte is trail.
bool isQuoteMark(std::string_view line, std::size_t i, std::size_t length, char trail) {
    return length == 2 && line[i] == kQuoteLead && line[i + 1] == trail;
}

// Byte index of the first closing quotation mark that begins a character at or after boundary i.
std::size_t findClosingQuote(std::string_view line, std::size_t i) {
    for (std::size_t length; i < line.size(); i += length) {
        length = text::charLength(line, i);
        if (isQuoteMark(line, i, length, kClosingQuoteTrail)) return i;
    }
    return kNone;
}

}  // namespace

std::string_view colourCode(Colour colour) {
    switch (colour) {
        case Colour::FlowKeyword:
            return "#0000FF";
        case Colour::TextConstant:
            return "#008080";
        case Colour::Remark:
            return "#008000";
        case Colour::DeclaredName:
            return "#000080";
        case Colour::TypeName:
            return "#0000FF";
        case Colour::Attribute:
            return "maroon";
        case Colour::DllName:
            return "maroon";
        case Colour::UnknownLibrary:
            return "red";
    }
    return {};
}

LineClassifier::LineClassifier()
    : m_flowKeywords(builtInFlowKeywords()), m_libraries(builtInSupportLibraries()) {
    for (std::size_t i = 0; i < m_libraries.size(); ++i) m_librariesByName.push_back(i);
    std::stable_sort(m_librariesByName.begin(), m_librariesByName.end(),
                     [this](std::size_t a, std::size_t b) {
                         return m_libraries[a].fileName < m_libraries[b].fileName;
                     });
}

LineKind LineClassifier::classify(std::string_view line) const {
    if (line.empty()) return LineKind::Empty;
    // Every declaration prefix begins with a dot or a blank; most code lines begin otherwise.
    if (line[0] == '.' || line[0] == ' ') {
        for (const DeclarationPrefix& d : declarationPrefixes())
            if (startsWith(line, *d.prefix)) return d.kind;
    }
    const std::string_view start = text::trimStart(line);
    if (start.empty()) return LineKind::Blank;
    const LinePrefixes& prefixes = linePrefixes();
    if (startsWith(line, prefixes.version)) return LineKind::Version;
    if (startsWith(line, prefixes.supportLibrary)) return LineKind::SupportLibrary;
    if (startsWith(start, "'") || startsWith(start, ".'")) return LineKind::Comment;
    if (startsWith(start, ".")) {
        return nextFlowKeyword(line, 0) == kNone ? LineKind::UnknownDeclaration
                                                 : LineKind::FlowControl;
    }
    return LineKind::Statement;
}

void LineClassifier::markColours(std::string_view line, LineKind kind,
                                 std::vector<ColourMark>& marks) const {
    marks.clear();
    switch (kind) {
        case LineKind::Comment:
            marks.push_back(beginning(0, Colour::Remark));
            markCode(line, false, false, marks);
            marks.push_back(ending(line.size()));
            break;
        case LineKind::FlowControl:
            markCode(line, true, true, marks);
            break;
        case LineKind::Statement:
            markCode(line, false, true, marks);
            break;
        case LineKind::SupportLibrary:
            markSupportLibrary(line, marks);
            break;
        case LineKind::ProgramSet:
        case LineKind::ProgramSetVariable:
        case LineKind::Subroutine:
        case LineKind::Parameter:
        case LineKind::LocalVariable:
        case LineKind::DataType:
        case LineKind::Member:
        case LineKind::DllCommand:
        case LineKind::DllParameter:
        case LineKind::Constant:
            markDeclaration(line, kind, marks);
            break;
        case LineKind::Empty:
        case LineKind::Blank:
        case LineKind::Version:
        case LineKind::UnknownDeclaration:
            break;
    }
}

std::vector<ColourSpan> LineClassifier::colourSpans(std::string_view line) const {
    std::vector<ColourMark> marks;
    markColours(line, classify(line), marks);
    return resolveColourMarks(marks, line.size());
}

std::size_t LineClassifier::flowKeywordAt(std::string_view line, std::size_t i) const {
    // No keyword begins another, so at most one matches. Every keyword is a dot and a Chinese
    // character or more, so the byte after the dot rules most of them out cheaply.
    if (i + 1 >= line.size()) return 0;
    for (std::size_t k = 0; k < m_flowKeywords.size(); ++k) {
        const std::string& keyword = m_flowKeywords[k];
        if (keyword[1] == line[i + 1] && startsWith(line.substr(i), keyword)) return k + 1;
    }
    return 0;
}

const SupportLibrary* LineClassifier::supportLibrary(std::string_view name) const {
    const auto at = std::lower_bound(m_librariesByName.begin(), m_librariesByName.end(), name,
                                     [this](std::size_t library, std::string_view n) {
                                         return m_libraries[library].fileName < n;
                                     });
    if (at == m_librariesByName.end() || m_libraries[*at].fileName != name) return nullptr;
    return &m_libraries[*at];
}

// A dot never belongs to a longer character, so every dot begins one.
std::size_t LineClassifier::nextFlowKeyword(std::string_view line, std::size_t from) const {
    for (std::size_t i = from; i < line.size(); ++i) {
        const void* dot = std::memchr(line.data() + i, '.', line.size() - i);
        if (dot == nullptr) return kNone;
        i = static_cast<std::size_t>(static_cast<const char*>(dot) - line.data());
        if (flowKeywordAt(line, i) != 0) return i;
    }
    return kNone;
}

// The text constants, the flow-control keywords (with `keywords`) and the trailing remark (with
// `remark`: everything after the last apostrophe, even inside a text constant, to the end of the
// line), found in one walk over the characters. Where marks meet at one byte they come as the
// page writes its tags there: an ending first, then the remark, then whatever else begins.
void LineClassifier::markCode(std::string_view line, bool keywords, bool remark,
                              std::vector<ColourMark>& marks) const {
    const std::size_t apostrophe = remark ? line.rfind('\'') : kNone;
    // Each text constant, from an opening mark through the first closing mark after it, is
    // coloured once; an opening mark without a closing one ends the colouring for the line. A
    // line without the marks' lead byte has none.
    bool constantsLeft = line.find(kQuoteLead) != kNone;
    std::size_t constantClose = kNone;  // the closing mark of the constant being coloured
    std::size_t i = 0;
    // Without keywords nothing but the remark is left to find once the constants are done, and
    // the remark's place is known.
    while (i < line.size() && (constantsLeft || keywords)) {
        std::size_t length = text::charLength(line, i);
        if (isQuoteMark(line, i, length, kOpeningQuoteTrail) && constantsLeft &&
            constantClose == kNone) {
            constantClose = findClosingQuote(line, i + 2);
            constantsLeft = constantClose != kNone;
            if (constantsLeft) marks.push_back(beginning(i, Colour::TextConstant));
        } else if (i == constantClose) {
            marks.push_back(ending(i + 2));
            constantClose = kNone;
        } else if (i == apostrophe) {
            marks.push_back(beginning(i + 1, Colour::Remark));
        } else if (keywords && line[i] == '.') {
            if (const std::size_t k = flowKeywordAt(line, i); k != 0) {
                length = flowKeyword(k).size();
                marks.push_back(beginning(i, Colour::FlowKeyword));
                marks.push_back(ending(i + length));
            }
        }
        i += length;
    }
    if (apostrophe == kNone) return;
    if (i <= apostrophe) marks.push_back(beginning(apostrophe + 1, Colour::Remark));
    marks.push_back(ending(line.size()));
}

void LineClassifier::markDeclaration(std::string_view line, LineKind kind,
                                     std::vector<ColourMark>& marks) const {
    const DeclarationRule& rule = declarationRule(kind);
    const std::string_view rest = declarationRest(line, rule.prefix->size());
    // Without a comma a program set or a subroutine shows its whole rest as the name; with one a
    // program set shows only the name, in black, and what follows the last comma as its remark.
    const bool hasComma = text::find(rest, ",") != -1;
    if (!hasComma && (kind == LineKind::ProgramSet || kind == LineKind::Subroutine)) {
        markPart(line, rest, Colour::DeclaredName, marks);
        return;
    }
    if (kind == LineKind::ProgramSet) {
        const text::Position remarkFrom = text::findLast(rest, ",") + 1;
        markPart(line, text::mid(rest, remarkFrom, 999), Colour::Remark, marks);
        return;
    }
    const std::vector<std::string_view> columns = text::split(rest, ",");
    for (const ColumnRule& column : rule.columns) {
        if (column.column > static_cast<int>(columns.size())) continue;
        const std::string_view text = columns[static_cast<std::size_t>(column.column - 1)];
        if (!column.words.empty())
            markAttributes(line, text, column, marks);
        else
            markPart(line, column.quoted ? quoted(text) : text, column.colour, marks);
    }
}

void LineClassifier::markSupportLibrary(std::string_view line,
                                        std::vector<ColourMark>& marks) const {
    const std::string_view name =
        text::trim(declarationRest(line, linePrefixes().supportLibrary.size()));
    if (supportLibrary(name) == nullptr) markPart(line, name, Colour::UnknownLibrary, marks);
}

std::vector<ColourSpan> resolveColourMarks(const std::vector<ColourMark>& marks, std::size_t size) {
    std::vector<ColourSpan> spans;
    std::vector<Colour> open;
    std::size_t from = 0;
    const auto addSpan = [&](std::size_t to) {
        to = std::min(to, size);
        if (!open.empty() && to > from) spans.push_back({from, to - from, open.back()});
        from = std::max(from, to);
    };
    for (const ColourMark& mark : marks) {
        addSpan(mark.at);
        if (mark.begins)
            open.push_back(mark.colour);
        else if (!open.empty())
            open.pop_back();
    }
    addSpan(size);
    return spans;
}

}  // namespace tavrine::render
