#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

class QPlainTextEdit;

namespace tavrine::ui {

// Turns byte offsets of a GBK text into positions in the QString that shows it, walking both side
// by side: a character of the text is one code point of the string, and a paragraph separator of
// the string (a document's line break) stands for the text's CR LF, or a lone CR or LF.
class GbkPositions {
  public:
    // Both texts must outlive the object.
    GbkPositions(std::string_view gbk, const QString& shown) : m_gbk(gbk), m_shown(shown) {}

    // The position in the string of the character that holds byte `offset` of the text; the end
    // of the string for offsets past the text's end. Offsets must not decrease from one call to
    // the next.
    qsizetype positionOf(std::size_t offset);

  private:
    std::string_view m_gbk;
    const QString& m_shown;
    std::size_t m_byte = 0;
    qsizetype m_position = 0;
};

// Selects bytes [start, start + length) of `gbk`, the text the edit box shows, and scrolls the
// selection's start into view. A range past the text's end is cut there.
void selectGbkRange(QPlainTextEdit& edit, std::string_view gbk, std::size_t start,
                    std::size_t length);

}  // namespace tavrine::ui
