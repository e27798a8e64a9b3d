/*
 * Cuts a pinned table into lines and reports how another list of lines departs from it. linesOf
 * splits the table, diffLines pairs the two lists along their longest common subsequence, and
 * lineDifference prints the changes with the lines near them. Equal lists give an empty string,
 * which is what expectPinned checks for.
 */
#include "texts/LineDiff.h"

#include <algorithm>
#include <cstddef>

namespace tavrine::testing {
namespace {

constexpr std::size_t kContext = 2;

// Points into the compared lists, so they must outlive the diff.
struct DiffLine {
    char mark;  // ' ', '-' or '+'
    const std::string* text;
};

// The longest common subsequence walk: the lines of both lists in order, each marked as common,
// pinned only or actual only.
std::vector<DiffLine> diffLines(const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
    const std::size_t n = a.size(), m = b.size();
    // common[i][j]: the length of the longest common subsequence of a[i..] and b[j..].
    std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
    // Filled from the ends backward, because each cell reads the next row and the next column; the
    // extra row and column of zeros stand for a list that has run out.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<DiffLine> out;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            out.push_back({' ', &a[i++]});
            ++j;
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            // On a tie the pinned line goes first, so a changed line reads as its old text and
            // then its new one: {x} against {y} gives "- x", "+ y".
            out.push_back({'-', &a[i++]});
        } else {
            out.push_back({'+', &b[j++]});
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> linesOf(std::string_view table) {
    if (table.starts_with('\n')) table.remove_prefix(1);
    if (table.ends_with('\n')) table.remove_suffix(1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <= an empty table still yields one empty line.
    while (start <= table.size()) {
        const std::size_t end = std::min(table.find('\n', start), table.size());
        lines.emplace_back(table.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string lineDifference(const std::vector<std::string>& pinned,
                           const std::vector<std::string>& actual) {
    const std::vector<DiffLine> lines = diffLines(pinned, actual);
    std::vector<bool> shown(lines.size(), false);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].mark == ' ') continue;
        const std::size_t from = k >= kContext ? k - kContext : 0;
        const std::size_t to = std::min(lines.size(), k + kContext + 1);
        std::fill(shown.begin() + static_cast<std::ptrdiff_t>(from),
                  shown.begin() + static_cast<std::ptrdiff_t>(to), true);
    }
    std::string out;
    bool gap = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!shown[k]) {
            gap = true;
            continue;
        }
        // Marks a gap only between two shown stretches, not before the first or after the last.
        if (gap && !out.empty()) out += "  ...\n";
        gap = false;
        out += lines[k].mark;
        out += ' ';
        out += *lines[k].text;
        out += '\n';
    }
    return out;
}

}  // namespace tavrine::testing
