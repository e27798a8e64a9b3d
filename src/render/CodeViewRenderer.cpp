#include "render/CodeViewRenderer.h"

#include <array>
#include <cstring>
#include <string_view>

#include "render/LinePrefixes.h"
#include "render/PageTexts.h"
#include "text/ByteText.h"

namespace tavrine::render {
namespace {

// Byte index where the line that begins at start ends: the next CR LF, or the end of the text.
// A carriage return is never part of a longer character, so every CR LF ends a line.
std::size_t lineEnd(std::string_view text, std::size_t start) {
    for (std::size_t i = start; i < text.size(); ++i) {
        const void* cr = std::memchr(text.data() + i, '\r', text.size() - i);
        if (cr == nullptr) break;
        i = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
        if (i + 1 < text.size() && text[i + 1] == '\n') return i;
    }
    return text.size();
}

// The bytes at which the raw text may differ from the code: the angle brackets, the ampersand and
// the bytes with the high bit set, among them the lead byte of the quotation marks. The raw text
// copies every other byte as it stands without looking further.
constexpr std::array<bool, 256> kRawTextLookouts = [] {
    std::array<bool, 256> lookouts{};
    for (std::size_t b = 0x80; b < lookouts.size(); ++b) lookouts[b] = true;
    for (const char c : {'<', '>', '&'}) lookouts[static_cast<unsigned char>(c)] = true;
    return lookouts;
}();

// True when the byte at index i, after an ampersand, makes the browser read the ampersand as the
// start of a character reference: an ASCII letter or digit, or "#".
bool opensCharacterReference(std::string_view text, std::size_t i) {
    if (i >= text.size()) return false;
    const char c = text[i];
    return c == '#' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

CodeViewRenderer::CodeViewRenderer() = default;

void CodeViewRenderer::renderText(const std::string& gbkText, const RenderOptions& options) {
    buildRawText(gbkText);
    m_options = options;
    m_body.clear();
    m_libraryTable.clear();
    m_libraryRows.clear();
    m_dllCommands.clear();
    m_constants.clear();
    m_dataTypes.clear();
    m_fatalError = false;
    m_state = RenderState{};

    // Lines are taken one at a time; the piece after the last CR LF is a line only when it is not
    // empty. The tables are closed at the last line, also when that line is fatal.
    const std::string_view text = gbkText;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = lineEnd(text, start);
        const std::size_t next = end == text.size() ? end : end + 2;
        dispatchLine(text.substr(start, end - start));
        m_columns.clear();
        if (next >= text.size()) closeOpenTables();
        if (m_fatalError) break;
        start = next;
    }

    if (m_fatalError)
        m_body.insert(0, pageTexts().fatalErrorBanner);
    else
        finishLibraryTable();
    m_state = RenderState{};
}

void CodeViewRenderer::buildRawText(std::string_view code) {
    // One pass over the characters: the quotation marks and angle brackets become entities, and an
    // ampersand that the text area would read as the start of an entity becomes "&amp;", so that
    // the text copied back is the code as written. Any other ampersand shows as itself.
    const PageTexts& p = pageTexts();
    m_rawText.clear();
    m_rawText.reserve(code.size() + code.size() / 16);
    std::size_t run = 0;
    auto replace = [&](std::size_t i, std::size_t length, std::string_view entity) {
        m_rawText.append(code.substr(run, i - run)).append(entity);
        run = i + length;
    };
    for (std::size_t i = 0, length; i < code.size(); i += length) {
        const char c = code[i];
        if (!kRawTextLookouts[static_cast<unsigned char>(c)]) {
            length = 1;
            continue;
        }
        length = text::charLength(code, i);
        if (length == 2 && c == kQuoteLead) {
            if (code[i + 1] == kOpeningQuoteTrail) replace(i, 2, "&ldquo;");
            if (code[i + 1] == kClosingQuoteTrail) replace(i, 2, "&rdquo;");
        } else if (c == '<') {
            replace(i, 1, p.lessThan);
        } else if (c == '>') {
            replace(i, 1, p.greaterThan);
        } else if (c == '&' && opensCharacterReference(code, i + 1)) {
            replace(i, 1, p.ampersand);
        }
    }
    m_rawText.append(code.substr(run));
}

void CodeViewRenderer::dispatchLine(std::string_view line) {
    switch (const LineKind kind = m_classifier.classify(line)) {
        case LineKind::Empty:
            return;
        case LineKind::Blank:
            addBlankLine();
            return;
        case LineKind::ProgramSet:
            addProgramSet(line);
            return;
        case LineKind::ProgramSetVariable:
            addProgramSetVariable(line);
            return;
        case LineKind::Subroutine:
            addSubroutine(line);
            return;
        case LineKind::Parameter:
            addParameter(line);
            return;
        case LineKind::LocalVariable:
            addLocalVariable(line);
            return;
        case LineKind::DataType:
            addDataType(line);
            return;
        case LineKind::Member:
            addMember(line);
            return;
        case LineKind::DllCommand:
            addDllCommand(line);
            return;
        case LineKind::DllParameter:
            addDllParameter(line);
            return;
        case LineKind::Constant:
            addConstant(line);
            return;
        case LineKind::Version:
        case LineKind::SupportLibrary:
        case LineKind::Comment:
        case LineKind::FlowControl:
        case LineKind::UnknownDeclaration:
        case LineKind::Statement:
            addCodeLine(line, kind);
            return;
    }
}

void CodeViewRenderer::closeOpenTables() {
    const std::string& end = pageTexts().tableEnd;
    if (m_state.programSetOpen) m_body += end;
    if (m_state.codeTableOpen) m_body += end;
    if (m_state.dataTypeOpen) m_dataTypes += end;
    if (m_state.constantsOpen) m_constants += end;
    if (m_state.dllOpen) m_dllCommands += end;
}

void CodeViewRenderer::finishLibraryTable() {
    if (m_libraryRows.empty()) return;
    const PageTexts& p = pageTexts();
    m_libraryTable.reserve(p.libraryHeader.size() + m_libraryRows.size() + p.tableEnd.size());
    m_libraryTable.append(p.libraryHeader).append(m_libraryRows).append(p.tableEnd);
}

std::string CodeViewRenderer::assemblePage(bool creditFooter, bool rawTextSection) {
    const PageTexts& p = pageTexts();
    for (std::string* section : {&m_dataTypes, &m_dllCommands, &m_constants})
        if (!section->empty() && text::right(*section, 8) != p.tableEnd) *section += p.tableEnd;

    // Every piece after the body begins with a line break; without a body the page begins with
    // the first piece, not with its break.
    std::vector<std::string_view> tail;
    for (const std::string* section : {&m_dataTypes, &m_dllCommands, &m_constants, &m_libraryTable})
        if (!section->empty()) tail.insert(tail.end(), {p.sectionBreak, *section});
    if (rawTextSection && !m_fatalError)
        tail.insert(tail.end(), {p.rawTextOpening, m_rawText, p.rawTextClosing});
    if (creditFooter && !m_fatalError) {
        tail.insert(tail.end(), {p.creditFooterStart, kForumAddress, p.creditFooterMiddle,
                                 kForumHostName, p.creditFooterEnd});
    }
    if (m_body.empty() && !tail.empty()) tail.front().remove_prefix(p.sectionBreak.size());

    std::size_t size = m_body.size();
    for (std::string_view piece : tail) size += piece.size();
    std::string page;
    page.reserve(size);
    page += m_body;
    for (std::string_view piece : tail) page += piece;
    return page;
}

void CodeViewRenderer::addSupportLibrary(std::string_view line) {
    const PageTexts& p = pageTexts();
    // Listed file names hold no angle brackets, so the name is looked up as written.
    const std::string_view name = text::trim(declarationRest(line, 8));
    m_libraryRows.append(p.rowStart);
    m_libraryRows.append(
        text::replaceAll(text::replaceAll(name, "<", p.lessThan), ">", p.greaterThan));
    if (const SupportLibrary* library = m_classifier.supportLibrary(name)) {
        m_libraryRows.append(p.knownLibraryMiddle).append(library->displayName);
        m_libraryRows.append(p.knownLibraryEnd);
    } else {
        m_libraryRows.append(p.unlistedLibraryEnd);
    }
}

void CodeViewRenderer::Columns::read(std::string_view line, std::size_t prefixLength) {
    text::splitInto(declarationRest(line, prefixLength), ",", m_pieces);
}

std::string_view CodeViewRenderer::Columns::at(int k) const {
    return k >= 1 && k <= count() ? m_pieces[static_cast<std::size_t>(k - 1)] : std::string_view{};
}

}  // namespace tavrine::render
