// The data-type, constant and DLL-command tables, each in a section of its own.
#include "render/CellText.h"
#include "render/CodeViewRenderer.h"
#include "render/PageTexts.h"
#include "text/ByteText.h"

namespace tavrine::render {

// Writes the type's own row and then the member header, leaving the table open so that addMember
// can append rows. The next data type ends it, and closeOpenTables ends the last one.
void CodeViewRenderer::addDataType(std::string_view line) {
    const PageTexts& p = pageTexts();
    if (m_state.dataTypeOpen) m_dataTypes += p.tableEndWithBreak;
    m_dataTypes += p.dataTypeHeader;
    m_state.dataTypeOpen = true;
    m_columns.read(line, 10);
    const int n = m_columns.count();
    m_dataTypes += p.rowStart;
    appendEscaped(m_dataTypes, m_columns.at(1));
    m_dataTypes += p.cellSeparator;
    appendCheckCell(m_dataTypes, n, 2, m_columns.at(2), p.wordPublic, p.checkMark, {},
                    kAlwaysBlank);
    m_dataTypes += p.remarkCell3;
    appendCell(m_dataTypes, n, 3, m_columns.at(3), p.greenFont, kAlwaysBlank);
    m_dataTypes.append(p.rowEnd).append(p.memberHeader);
}

void CodeViewRenderer::addMember(std::string_view line) {
    // The flag makes renderText stop after this line and put the banner before the body; the
    // member itself leaves no row.
    if (!m_state.dataTypeOpen) {
        m_fatalError = true;  // a member before any data type
        return;
    }
    const PageTexts& p = pageTexts();
    m_columns.read(line, 10);
    const int n = m_columns.count();
    m_dataTypes += p.rowStart;
    appendEscaped(m_dataTypes, m_columns.at(1));
    m_dataTypes += p.cellSeparator;
    appendCell(m_dataTypes, n, 2, m_columns.at(2), p.blueFont, kAlwaysBlank);
    m_dataTypes += p.cellSeparator;
    // The thresholds 2, 3 and 4 here and below give a missing column "&nbsp;" only when the column
    // before it exists. A member with just a name and a type (n = 2) gets the blank for column 3
    // and nothing for columns 4 and 5.
    appendCheckCell(m_dataTypes, n, 3, m_columns.at(3), p.wordByAddress, p.memberCheckMark, {}, 2);
    m_dataTypes += p.cellSeparator;
    // quoted runs before appendCell compares 4 with n, so it must also accept the empty view of a
    // missing column.
    appendCell(m_dataTypes, n, 4, quoted(m_columns.at(4)), {}, 3);
    m_dataTypes += p.cellSeparator;
    appendCell(m_dataTypes, n, 5, m_columns.at(5), {}, 4);
    m_dataTypes += p.rowEnd;
}

void CodeViewRenderer::addConstant(std::string_view line) {
    const PageTexts& p = pageTexts();
    // All constants share one table: the first writes the header, and closeOpenTables ends the
    // table after the last line.
    if (!m_state.constantsOpen) {
        m_constants += p.constantsHeader;
        m_state.constantsOpen = true;
    }
    m_columns.read(line, 6);
    const int n = m_columns.count();
    m_constants += p.rowStart;
    appendEscaped(m_constants, m_columns.at(1));
    m_constants += p.cellSeparator;
    // The value keeps whatever stands between its quotes, a text constant's marks included.
    appendCell(m_constants, n, 2, quoted(m_columns.at(2)), {}, kAlwaysBlank);
    m_constants += p.cellSeparator;
    appendCheckCell(m_constants, n, 3, m_columns.at(3), p.wordPublic, p.checkMark, {},
                    kAlwaysBlank);
    m_constants += p.cellSeparator;
    appendCell(m_constants, n, 4, m_columns.at(4), p.greenFont, kAlwaysBlank);
    m_constants += p.rowEnd;
}

// Starts a table per command. Cells do not follow column order: columns 1, 2, 5 and 6 fill the
// first row, and 3 and 4 come after it in rows of their own.
void CodeViewRenderer::addDllCommand(std::string_view line) {
    const PageTexts& p = pageTexts();
    if (m_state.dllOpen) m_dllCommands += p.tableEndWithBreak;
    m_state.dllOpen = true;
    m_columns.read(line, 9);
    const int n = m_columns.count();
    std::string& out = m_dllCommands;
    out.append(p.dllCommandHeader).append(p.rowStartWide);
    appendFont(out, p.navyFont, m_columns.at(1));
    out += p.cellSeparator;
    appendCell(out, n, 2, m_columns.at(2), p.blueFont, kAlwaysBlank);
    out += p.cellSeparator;
    appendCheckCell(out, n, 5, m_columns.at(5), p.wordPublic, p.checkMark, {}, kAlwaysBlank);
    out += p.remarkCell2;
    appendCell(out, n, 6, m_columns.at(6), p.greenFont, kAlwaysBlank);
    out.append(p.rowEnd).append(p.libraryFileOpening);
    // For the 8 bytes of a blank and "a.dll" in quotes, quoted drops two in front and one behind,
    // which leaves the 5 of a.dll.
    appendCell(out, n, 3, quoted(m_columns.at(3)), p.maroonFont, kAlwaysBlank);
    out.append(p.rowEnd).append(p.commandNameOpening);
    appendCell(out, n, 4, quoted(m_columns.at(4)), p.maroonFont, kAlwaysBlank);
    out.append(p.rowEnd).append(p.dllParameterHeader);
}

void CodeViewRenderer::addDllParameter(std::string_view line) {
    if (!m_state.dllOpen) {
        m_fatalError = true;  // a DLL parameter before any DLL command
        return;
    }
    const PageTexts& p = pageTexts();
    m_columns.read(line, 10);
    const int n = m_columns.count();
    std::string& out = m_dllCommands;
    out += p.rowStart;
    appendEscaped(out, m_columns.at(1));
    out += p.cellSeparator;
    appendCell(out, n, 2, m_columns.at(2), p.blueFont, kAlwaysBlank);
    // Column 3 is searched once per word, each with its own cell, so a parameter holding both
    // words gets two marks. Unlike in addDllCommand, a column without the word shows "&nbsp;"
    // instead of nothing.
    for (const std::string* word : {&p.wordByAddress, &p.wordArray}) {
        out += p.cellSeparator;
        appendCheckCell(out, n, 3, m_columns.at(3), *word, p.checkMark, p.nbsp, kAlwaysBlank);
    }
    out += p.cellSeparator;
    appendCell(out, n, 4, m_columns.at(4), p.greenFont, kAlwaysBlank);
    out += p.rowEnd;
}

}  // namespace tavrine::render
