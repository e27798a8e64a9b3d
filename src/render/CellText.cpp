#include "render/CellText.h"

#include "render/PageTexts.h"
#include "text/ByteText.h"

namespace tavrine::render {

void appendEscaped(std::string& out, std::string_view text) {
    const PageTexts& p = pageTexts();
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); i += text::charLength(text, i)) {
        if (text[i] != '<' && text[i] != '>') continue;
        out.append(text.substr(run, i - run)).append(text[i] == '<' ? p.lessThan : p.greaterThan);
        run = i + 1;
    }
    out.append(text.substr(run));
}

void appendFont(std::string& out, std::string_view fontOpening, std::string_view text) {
    out.append(fontOpening);
    appendEscaped(out, text);
    out.append(pageTexts().fontEnd);
}

std::string_view quoted(std::string_view column) {
    return text::mid(column, 3, static_cast<text::Position>(column.size()) - 3);
}

bool holds(std::string_view column, std::string_view word) {
    return text::find(column, word) != -1;
}

namespace {

void appendMissing(std::string& out, int columnCount, int nbspFrom) {
    // With nbspFrom 2, a missing cell 4 gets the filler when there are 3 columns and nothing when
    // there is 1.
    if (columnCount >= nbspFrom) out.append(pageTexts().nbsp);
}

}  // namespace

void appendCell(std::string& out, int columnCount, int k, std::string_view column,
                std::string_view fontOpening, int nbspFrom) {
    if (columnCount < k)
        appendMissing(out, columnCount, nbspFrom);
    else if (fontOpening.empty())
        appendEscaped(out, column);
    else
        appendFont(out, fontOpening, column);
}

void appendCheckCell(std::string& out, int columnCount, int k, std::string_view column,
                     std::string_view word, std::string_view mark, std::string_view otherwise,
                     int nbspFrom) {
    if (columnCount < k)
        appendMissing(out, columnCount, nbspFrom);
    else
        out.append(holds(column, word) ? mark : otherwise);
}

}  // namespace tavrine::render
