#pragma once

#include <string>
#include <string_view>

// Small helpers that the declaration handlers share for writing table cells.
namespace tavrine::render {

// Appends text with every "<" as "&lt;" and every ">" as "&gt;" (found character by character);
// nothing else is escaped.
void appendEscaped(std::string& out, std::string_view text);

// Appends fontOpening, the escaped text and "</font>".
void appendFont(std::string& out, std::string_view fontOpening, std::string_view text);

// The value of a quoted column (a blank, a double quote, the value, a double quote): the column
// without its first two and its last byte, whatever they are. Views column.
std::string_view quoted(std::string_view column);

// True when word occurs anywhere in the attribute column.
bool holds(std::string_view column, std::string_view word);

// A missing column is shown as "&nbsp;" when the line has at least nbspFrom columns, else as
// nothing; these two values cover the handlers that always or never write the blank.
inline constexpr int kAlwaysBlank = 0;
inline constexpr int kNeverBlank = 1000;

// Appends column k of a line with columnCount columns (column is its text): fontOpening, the
// escaped column and "</font>", or the escaped column alone when fontOpening is empty. A missing
// column gets the filler that nbspFrom chooses.
void appendCell(std::string& out, int columnCount, int k, std::string_view column,
                std::string_view fontOpening, int nbspFrom);

// Appends mark when column k holds word, else otherwise; a missing column as for appendCell.
void appendCheckCell(std::string& out, int columnCount, int k, std::string_view column,
                     std::string_view word, std::string_view mark, std::string_view otherwise,
                     int nbspFrom);

}  // namespace tavrine::render
