#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "render/SupportLibraries.h"

namespace tavrine::render {

// What one line of code text is, told from its first bytes as the code view tells it.
enum class LineKind {
    Empty,  // no bytes at all
    Blank,  // only blanks
    ProgramSet,
    ProgramSetVariable,
    Subroutine,
    Parameter,
    LocalVariable,
    DataType,
    Member,
    DllCommand,
    DllParameter,
    Constant,
    Version,
    SupportLibrary,
    Comment,             // the first non-blank is an apostrophe, or a dot and an apostrophe
    FlowControl,         // begins with a dot and holds a flow-control keyword
    UnknownDeclaration,  // begins with a dot and holds none: the view cannot place it
    Statement,
};

// The colours the code view gives to parts of a line; colourCode gives each one's HTML colour.
enum class Colour : unsigned char {
    FlowKeyword,
    TextConstant,
    Remark,        // comment lines, trailing remarks and the remark columns of declarations
    DeclaredName,  // the names of program sets, subroutines and DLL commands
    TypeName,
    Attribute,  // an attribute word, which the view shows as a check mark
    DllName,    // the library file and the command name of a DLL command
    UnknownLibrary,
};
inline constexpr int kColourCount = static_cast<int>(Colour::UnknownLibrary) + 1;

// The HTML colour of a colour as the page writes it ("#0000FF", "maroon", …).
std::string_view colourCode(Colour colour);

// One font change in a line: at byte `at` a colour begins, or the colour begun last ends. The
// marks of a line are in byte order and nest as the page's font tags do, so a colour ended while
// another began inside it ends the inner one, as "</font>" does.
struct ColourMark {
    std::size_t at = 0;
    bool begins = false;
    Colour colour{};  // of a beginning mark
    friend bool operator==(const ColourMark&, const ColourMark&) = default;
};

// A stretch of a line shown in one colour, with the nesting of the marks resolved.
struct ColourSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    Colour colour{};
    friend bool operator==(const ColourSpan&, const ColourSpan&) = default;
};

// The one place that decides what a line is and where its colours go, for the page and for the
// text page alike, so the two never disagree. A line is GBK bytes without its CR LF; positions are
// 0-based byte indices. A line is judged alone: whether the page can place it among the lines
// around it (a statement before any subroutine, say) is the renderer's business.
class LineClassifier {
  public:
    // Builds the classifier with the built-in flow-control keywords and support libraries.
    LineClassifier();

    LineKind classify(std::string_view line) const;

    // Replaces `marks` by the colour marks of `line`, whose kind is `kind`. Every colour begun is
    // ended by the end of the line. Lines without colours (blank, version, unknown declaration, a
    // listed support library) get none.
    void markColours(std::string_view line, LineKind kind, std::vector<ColourMark>& marks) const;

    // The coloured stretches of `line`, in byte order, none empty.
    std::vector<ColourSpan> colourSpans(std::string_view line) const;

    // The number (from 1) of the flow-control keyword that begins at byte i of line, or 0.
    std::size_t flowKeywordAt(std::string_view line, std::size_t i) const;
    // Keyword number k (from 1), as flowKeywordAt gives it.
    const std::string& flowKeyword(std::size_t k) const { return m_flowKeywords[k - 1]; }

    // The support library with the file name `name`, compared exactly; null when it is unlisted.
    const SupportLibrary* supportLibrary(std::string_view name) const;

  private:
    std::size_t nextFlowKeyword(std::string_view line, std::size_t from) const;
    void markCode(std::string_view line, bool keywords, bool remark,
                  std::vector<ColourMark>& marks) const;
    void markDeclaration(std::string_view line, LineKind kind,
                         std::vector<ColourMark>& marks) const;
    void markSupportLibrary(std::string_view line, std::vector<ColourMark>& marks) const;

    std::vector<std::string> m_flowKeywords;
    std::vector<SupportLibrary> m_libraries;
    // The libraries' places in the table, ordered by file name (by place among equal names).
    std::vector<std::size_t> m_librariesByName;
};

// The flat spans of a line of `size` bytes from its marks: each byte takes the colour begun last
// among those not yet ended; bytes under no colour belong to no span.
std::vector<ColourSpan> resolveColourMarks(const std::vector<ColourMark>& marks, std::size_t size);

}  // namespace tavrine::render
