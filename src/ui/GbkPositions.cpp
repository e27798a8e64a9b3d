#include "ui/GbkPositions.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "text/Gbk.h"

namespace tavrine::ui {

qsizetype GbkPositions::positionOf(std::size_t offset) {
    while (m_position < m_shown.size() && m_byte < m_gbk.size()) {
        const QChar unit = m_shown[m_position];
        std::size_t bytes = text::charLengthAt(m_gbk, m_byte);
        qsizetype units = 1;
        if (unit == QChar::ParagraphSeparator) {
            const bool crlf = m_gbk.substr(m_byte, 2) == "\r\n";
            bytes = crlf ? 2 : 1;
        } else if (unit.isHighSurrogate() && m_position + 1 < m_shown.size() &&
                   m_shown[m_position + 1].isLowSurrogate()) {
            units = 2;
        }
        // A character is passed only if it ends at or before the offset. With characters of 1, 2
        // and 1 bytes, offset 2 falls inside the second and gives position 1; offset 3 gives 2.
        if (m_byte + bytes > offset) break;
        m_byte += bytes;
        m_position += units;
    }
    return m_position;
}

void selectGbkRange(QPlainTextEdit& edit, std::string_view gbk, std::size_t start,
                    std::size_t length) {
    // Raw text keeps the paragraph separators that positionOf matches with line ends; toPlainText
    // would turn them into LF.
    const QString shown = edit.document()->toRawText();
    GbkPositions positions(gbk, shown);
    const qsizetype from = positions.positionOf(start);
    const qsizetype to = positions.positionOf(start + length);
    // The cursor stands at the start, so the start is what scrolling brings into view.
    QTextCursor cursor(edit.document());
    cursor.setPosition(static_cast<int>(to));
    cursor.setPosition(static_cast<int>(from), QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
}

}  // namespace tavrine::ui
