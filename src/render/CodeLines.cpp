// Code lines: statements, comment lines and flow-control lines in the code table, blank lines,
// and the version and support-library lines that produce no row of their own.
//
// A line is laid out in one pass over its bytes, writing the escapes, the non-breaking blanks
// and the colour tags where they belong. That gives the page that marking the line with marker
// texts and replacing them afterwards would give, without rescanning the line for every text
// constant, and without mistaking text in the code that happens to spell a marker for one.
#include <algorithm>

#include "render/ByteText.h"
#include "render/CodeViewRenderer.h"
#include "render/LinePrefixes.h"
#include "render/PageTexts.h"

namespace tavrine {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// True when the character at byte index i, of the given length, is the quotation mark whose
// second byte is trail.
bool isQuoteMark(std::string_view line, std::size_t i, std::size_t length, char trail) {
    return length == 2 && line[i] == kQuoteLead && line[i + 1] == trail;
}

// Byte index of the first closing quotation mark that begins a character at or after boundary i.
std::size_t findClosingQuote(std::string_view line, std::size_t i) {
    for (std::size_t length; i < line.size(); i += length) {
        length = bytetext::charLength(line, i);
        if (isQuoteMark(line, i, length, kClosingQuoteTrail)) return i;
    }
    return kNone;
}

void appendWithBlanksAsNbsp(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == ' ')
            out += pageTexts().nbsp;
        else
            out += c;
    }
}

}  // namespace

void CodeViewRenderer::addCodeLine(std::string_view line) {
    if (m_options.declarationsOnly) return;
    const LinePrefixes& prefixes = linePrefixes();
    if (startsWith(line, prefixes.version)) return;
    if (startsWith(line, prefixes.supportLibrary)) {
        addSupportLibrary(line);
        return;
    }
    const PageTexts& p = pageTexts();
    if (!m_state.codeTableOpen) {
        if (!m_state.subroutineOpen) {
            m_fatalError = true;  // code before the first subroutine
            return;
        }
        m_body.append(p.tableEnd).append(p.codeTableOpening);
        m_state.codeTableOpen = true;
    }
    const std::string_view start = bytetext::trimStart(line);
    if (startsWith(start, "'") || startsWith(start, ".'")) {
        appendCodeRow(line, true, false);
    } else if (startsWith(start, ".")) {
        // A dotted line that holds no flow-control keyword is a declaration this view cannot
        // place.
        if (holdsFlowKeyword(line))
            appendCodeRow(line, false, true);
        else
            m_fatalError = true;
    } else {
        appendCodeRow(line, false, false);
    }
}

void CodeViewRenderer::addBlankLine() {
    if (m_options.declarationsOnly) return;
    const PageTexts& p = pageTexts();
    if (m_state.codeTableOpen) m_body += p.blankRow;
    if (m_state.localsOpen) {
        m_body.append(p.tableEnd).append(p.gapAfterLocals);
        m_state.localsOpen = false;
    }
}

bool CodeViewRenderer::holdsFlowKeyword(std::string_view line) const {
    for (std::size_t i = 0; i < line.size(); i += bytetext::charLength(line, i))
        if (line[i] == '.' && flowKeywordAt(line, i) != 0) return true;
    return false;
}

std::size_t CodeViewRenderer::flowKeywordAt(std::string_view line, std::size_t i) const {
    // No keyword begins another, so at most one matches. Every keyword is a dot and a Chinese
    // character or more, so the byte after the dot rules most of them out cheaply.
    if (i + 1 >= line.size()) return 0;
    for (std::size_t k = 0; k < m_flowKeywords.size(); ++k) {
        const std::string& keyword = m_flowKeywords[k];
        if (keyword[1] == line[i + 1] && startsWith(line.substr(i), keyword)) return k + 1;
    }
    return 0;
}

void CodeViewRenderer::appendCodeRow(std::string_view line, bool comment, bool markKeywords) {
    const PageTexts& p = pageTexts();
    m_body += p.codeRowStart;
    if (comment) {
        m_body += p.greenFont;
        appendCodeText(line, false, kNone);
        m_body += p.remarkRowEnd;
        return;
    }
    // The last apostrophe starts a trailing remark, even inside a text constant. The code part
    // ends with the apostrophe; the remark is everything after it. An apostrophe is never part of
    // a longer character, so the last one in the bytes is the last one in the characters.
    const std::size_t apostrophe = line.rfind('\'');
    const std::size_t remarkStart = apostrophe == kNone ? kNone : apostrophe + 1;
    appendCodeText(line, markKeywords, remarkStart);
    m_body += remarkStart == kNone ? p.codeRowEnd : p.remarkRowEnd;
}

void CodeViewRenderer::appendCodeText(std::string_view line, bool markKeywords,
                                      std::size_t remarkStart) {
    const PageTexts& p = pageTexts();
    std::string& out = m_body;
    const std::size_t size = line.size();
    std::size_t run = 0;  // start of the bytes not yet copied
    auto copyThen = [&](std::size_t end, std::string_view inserted) {
        if (end > run) out.append(line.substr(run, end - run));
        out.append(inserted);
        run = end;
    };
    // Each text constant, from an opening mark through the first closing mark after it, is
    // coloured once; an opening mark without a closing one ends the colouring for the line.
    bool constantsLeft = true;
    std::size_t constantClose = kNone;  // the closing mark of the coloured constant
    std::size_t i = 0;
    while (i < size) {
        const char c = line[i];
        if (const std::size_t length = bytetext::charLength(line, i); length > 1) {
            if (isQuoteMark(line, i, length, kOpeningQuoteTrail) && constantsLeft &&
                constantClose == kNone) {
                constantClose = findClosingQuote(line, i + 2);
                constantsLeft = constantClose != kNone;
                if (constantsLeft) copyThen(i, p.tealFont);
            } else if (i == constantClose) {
                copyThen(i + 2, p.fontEnd);
                constantClose = kNone;
            }
            i += length;
            continue;
        }
        switch (c) {
            case ' ':
                copyThen(i, p.nbsp);
                run = i + 1;
                break;
            case '<':
                copyThen(i, p.lessThan);
                run = i + 1;
                break;
            case '>':
                copyThen(i, p.greaterThan);
                run = i + 1;
                break;
            case '\'':
                if (i + 1 == remarkStart) copyThen(i + 1, p.greenFont);
                break;
            case '.':
                if (const std::size_t k = markKeywords ? flowKeywordAt(line, i) : 0; k != 0) {
                    const std::string& keyword = m_flowKeywords[k - 1];
                    copyThen(i, p.blueFont);
                    appendWithBlanksAsNbsp(out, std::string_view(keyword).substr(1));
                    out += p.fontEnd;
                    i += keyword.size();
                    run = i;
                    continue;
                }
                break;
            default:
                break;
        }
        ++i;
    }
    out.append(line.substr(std::min(run, size)));
}

}  // namespace tavrine
