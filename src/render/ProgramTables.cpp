// The program-set, subroutine, parameter and local-variable tables, all written to the body.
#include "render/CellText.h"
#include "render/CodeViewRenderer.h"
#include "render/LinePrefixes.h"
#include "render/PageTexts.h"
#include "text/ByteText.h"

namespace tavrine::render {

void CodeViewRenderer::addProgramSet(std::string_view line) {
    if (m_state.programSetOpen) {
        m_fatalError = true;  // one program set per text
        return;
    }
    const PageTexts& p = pageTexts();
    m_state.programSetOpen = true;
    m_body += p.programSetHeader;
    m_body += p.rowStart;
    const std::string_view rest = declarationRest(line, 8);
    const text::Position comma = text::find(rest, ",");
    if (comma == -1)
        appendFont(m_body, p.navyFont, rest);
    else
        appendEscaped(m_body, text::left(rest, comma - 1));
    m_body.append(p.cellSeparator).append(p.nbsp).append(p.cellSeparator).append(p.nbsp);
    m_body += p.cellSeparator;
    if (comma == -1)
        m_body += p.nbsp;
    else
        appendFont(m_body, p.greenFont, text::mid(rest, text::findLast(rest, ",") + 1, 999));
    m_body += p.rowEnd;
}

void CodeViewRenderer::addProgramSetVariable(std::string_view line) {
    if (!m_state.programSetOpen) {
        m_fatalError = true;
        return;
    }
    const PageTexts& p = pageTexts();
    // Written before the first variable alone, into the table that addProgramSet left open.
    if (!m_state.programSetVarHeader) {
        m_body += p.programSetVariableHeader;
        m_state.programSetVarHeader = true;
    }
    // The prefix has 1 + 5 * 2 + 1 = 12 bytes. Column 3 has no cell in this table, so the array
    // cell takes column 4.
    m_columns.read(line, 12);
    const int n = m_columns.count();
    m_body += p.rowStartWide;
    appendEscaped(m_body, m_columns.at(1));
    m_body += p.cellSeparator;
    appendCell(m_body, n, 2, m_columns.at(2), p.blueFont, kAlwaysBlank);
    m_body += p.cellSeparator;
    appendCell(m_body, n, 4, quoted(m_columns.at(4)), {}, 2);
    m_body += p.cellSeparator;
    appendCell(m_body, n, 5, m_columns.at(5), p.greenFont, 4);
    m_body += p.rowEnd;
}

void CodeViewRenderer::addSubroutine(std::string_view line) {
    const PageTexts& p = pageTexts();
    // With a program set every subroutine line begins so: the flags are never cleared.
    if (m_state.programSetOpen || m_state.programSetVarHeader) m_body += p.tableEndWithBreak;
    if (m_state.subroutineOpen) {
        m_body += m_state.codeTableOpen ? p.tableEnd : p.tableEndWithBreak;
        m_state.parameterHeader = false;
        m_state.localsOpen = false;
        m_state.codeTableOpen = false;
    }
    m_state.subroutineOpen = true;
    m_body += p.subroutineHeader;
    m_body += p.rowStart;
    const std::string_view rest = declarationRest(line, 8);
    if (text::find(rest, ",") == -1) {
        appendFont(m_body, p.navyFontBlank, rest);
        m_body.append(p.cellSeparator).append(p.cellSeparatorBlank);
        m_body.append(p.remarkCell3Blank).append(p.rowEnd);
        return;
    }
    m_columns.read(line, 8);
    const int n = m_columns.count();
    appendFont(m_body, p.navyFontBlank, m_columns.at(1));
    m_body += p.cellSeparator;
    appendCell(m_body, n, 2, m_columns.at(2), p.blueFontBlank, kAlwaysBlank);
    m_body += p.cellSeparatorBlank;
    appendCheckCell(m_body, n, 3, m_columns.at(3), p.wordPublic, p.centredCheckMark, p.nbsp, 2);
    m_body += p.remarkCell3Blank;
    appendCell(m_body, n, 4, m_columns.at(4), p.greenFontBlank, 3);
    m_body += p.rowEnd;
}

void CodeViewRenderer::addParameter(std::string_view line) {
    if (!m_state.subroutineOpen) return;  // out of place, but no error
    const PageTexts& p = pageTexts();
    // The flag keeps the header to one per subroutine and also tells addLocalVariable that the
    // subroutine's table has to be ended.
    if (!m_state.parameterHeader) {
        m_body += p.parameterHeader;
        m_state.parameterHeader = true;
    }
    m_columns.read(line, 6);
    const int n = m_columns.count();
    const std::string_view attributes = m_columns.at(3);
    m_body += p.rowStartBlank;
    appendEscaped(m_body, m_columns.at(1));
    m_body += p.cellSeparator;
    appendCell(m_body, n, 2, m_columns.at(2), p.blueFontBlank, kAlwaysBlank);
    // The three cells all test column 3, each for its own word and in the order of the header's
    // columns, so one attribute text can tick several.
    for (const std::string* word : {&p.wordByReference, &p.wordNullable, &p.wordArray}) {
        m_body += p.cellSeparator;
        appendCheckCell(m_body, n, 3, attributes, *word, p.centredCheckMark, p.nbsp, kNeverBlank);
    }
    m_body += p.cellSeparator;
    appendCell(m_body, n, 4, m_columns.at(4), p.greenFontBlank, 3);
    m_body += p.rowEnd;
}

void CodeViewRenderer::addLocalVariable(std::string_view line) {
    // A local outside a subroutine is dropped without an error, whereas a variable outside a
    // program set is fatal.
    if (m_options.declarationsOnly || !m_state.subroutineOpen) return;
    const PageTexts& p = pageTexts();
    // Has to precede the gap and the locals' header, which would otherwise land inside the
    // subroutine's table. Clearing the flag keeps the next local from ending a table again.
    if (m_state.parameterHeader) {
        m_body += p.tableEnd;  // ends the subroutine table
        m_state.parameterHeader = false;
    }
    if (!m_state.localsOpen) {
        m_body.append(p.gapBeforeLocals).append(p.localVariableHeader);
        m_state.localsOpen = true;
    }
    m_columns.read(line, 10);
    const int n = m_columns.count();
    m_body += p.rowStart;
    appendEscaped(m_body, m_columns.at(1));
    m_body += p.cellSeparator;
    appendCell(m_body, n, 2, m_columns.at(2), p.blueFont, kAlwaysBlank);
    m_body += p.cellSeparator;
    // A static cell without the word shows the column as it stands, blanks included.
    if (n < 3)
        m_body += p.nbsp;
    else if (holds(m_columns.at(3), p.wordStatic))
        m_body += p.centredCheckMark;
    else
        appendEscaped(m_body, m_columns.at(3));
    m_body += p.cellSeparator;
    appendCell(m_body, n, 4, quoted(m_columns.at(4)), {}, kAlwaysBlank);
    m_body += p.cellSeparator;
    appendCell(m_body, n, 5, m_columns.at(5), p.greenFont, kAlwaysBlank);
    // Ends the row alone; the table stays open for the next local.
    m_body += p.rowEnd;
}

}  // namespace tavrine::render
