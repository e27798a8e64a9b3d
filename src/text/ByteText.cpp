#include "text/ByteText.h"

#include <algorithm>
#include <cstring>

namespace tavrine::text {
namespace {

bool matchesAt(std::string_view t, std::size_t i, std::string_view x) {
    return t.size() - i >= x.size() && t[i] == x[0] &&
           std::memcmp(t.data() + i, x.data(), x.size()) == 0;
}

// Byte index of the first character boundary at or after position s (1-based).
std::size_t firstBoundaryFrom(std::string_view t, Position s) {
    std::size_t i = 0;
    while (i < t.size() && static_cast<Position>(i) + 1 < s) i += charLength(t, i);
    return i;
}

// Byte index of the next occurrence of x on a boundary at or after boundary index i, or npos.
std::size_t findFromBoundary(std::string_view t, std::string_view x, std::size_t i) {
    for (; i < t.size(); i += charLength(t, i))
        if (matchesAt(t, i, x)) return i;
    return std::string_view::npos;
}

// True for the bytes that may have more bytes of their character after them: lead bytes and the
// digits inside a four-byte character.
bool continuesCharacter(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0xFE) || (b >= '0' && b <= '9');
}

// A blank character at byte index i: its length (1 or 2), or 0 when the character is no blank.
std::size_t blankAt(std::string_view t, std::size_t i) {
    if (t[i] == ' ') return 1;
    if (t[i] == '\xA1' && i + 1 < t.size() && t[i + 1] == '\xA1') return 2;
    return 0;
}

}  // namespace

std::string_view left(std::string_view t, Position n) {
    if (n <= 0) return {};
    return t.substr(0, static_cast<std::size_t>(n));
}

std::string_view right(std::string_view t, Position n) {
    if (n <= 0) return {};
    const auto count = std::min(t.size(), static_cast<std::size_t>(n));
    return t.substr(t.size() - count);
}

std::string_view mid(std::string_view t, Position s, Position n) {
    if (s < 1 || s > static_cast<Position>(t.size()) || n <= 0) return {};
    return t.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(n));
}

std::string_view midWhole(std::string_view t, Position s, Position n) {
    const std::string_view tail = mid(t, s, static_cast<Position>(t.size()));
    if (n <= 0) return {};
    const auto count = static_cast<std::size_t>(n);
    return count >= tail.size() ? tail : tail.substr(0, characterStart(tail, count, 0));
}

Position find(std::string_view t, std::string_view x, Position s) {
    if (x.empty()) return -1;
    const std::size_t at = findFromBoundary(t, x, firstBoundaryFrom(t, s));
    return at == std::string_view::npos ? -1 : static_cast<Position>(at) + 1;
}

Position findLast(std::string_view t, std::string_view x) {
    if (x.empty()) return -1;
    Position last = -1;
    for (std::size_t i = 0; i < t.size(); i += charLength(t, i))
        if (matchesAt(t, i, x)) last = static_cast<Position>(i) + 1;
    return last;
}

std::string replaceAll(std::string_view t, std::string_view x, std::string_view y, Position s) {
    if (t.empty() || x.empty()) return std::string(t);
    std::size_t i = firstBoundaryFrom(t, s);
    std::string out(t.substr(0, i));
    out.reserve(t.size());
    while (i < t.size()) {
        if (matchesAt(t, i, x)) {
            out.append(y);
            i += x.size();
        } else {
            const std::size_t n = charLength(t, i);
            out.append(t.substr(i, n));
            i += n;
        }
    }
    return out;
}

void splitInto(std::string_view t, std::string_view sep, std::vector<std::string_view>& pieces) {
    pieces.clear();
    if (t.empty()) return;
    std::size_t start = 0;
    if (!sep.empty()) {
        for (std::size_t at = findFromBoundary(t, sep, 0); at != std::string_view::npos;
             at = findFromBoundary(t, sep, at + sep.size())) {
            pieces.push_back(t.substr(start, at - start));
            start = at + sep.size();
        }
    }
    if (start < t.size()) pieces.push_back(t.substr(start));
}

std::vector<std::string_view> split(std::string_view t, std::string_view sep) {
    std::vector<std::string_view> pieces;
    splitInto(t, sep, pieces);
    return pieces;
}

std::string_view trim(std::string_view t) {
    const std::size_t begin = t.size() - trimStart(t).size();
    // The end is found walking forward, so that a blank's bytes are only ever taken as a whole
    // character.
    std::size_t end = begin;
    for (std::size_t i = begin; i < t.size();) {
        const std::size_t n = charLength(t, i);
        if (blankAt(t, i) == 0) end = i + n;
        i += n;
    }
    return t.substr(begin, end - begin);
}

std::string_view trimStart(std::string_view t) {
    std::size_t i = 0;
    for (std::size_t n; i < t.size() && (n = blankAt(t, i)) != 0;) i += n;
    return t.substr(i);
}

std::size_t characterStart(std::string_view t, std::size_t i, std::size_t knownStart) {
    // Only lead bytes and digits stand before the last byte of a character, so the byte after any
    // other byte begins one; from there the characters are counted forward.
    std::size_t start = i;
    while (start > knownStart && continuesCharacter(t[start - 1])) --start;
    for (std::size_t next; (next = start + charLength(t, start)) <= i;) start = next;
    return start;
}

}  // namespace tavrine::text
