/*
 * Turns GBK node names into UTF-8 file names and gives them out without clashes inside one
 * directory. safeBaseName cleans a name by itself, knowing nothing of its neighbours;
 * DirectoryNames then compares it, in lower case, with the entries already taken and counts up a
 * suffix until everything the node needs is free. An entry that must not be given out has to be
 * reserved before the first allocate, because a name once given is never taken back.
 */
#include "exchange/SafeFileNames.h"

#include <array>

#include "text/Gbk.h"

namespace tavrine::exchange {
namespace {

constexpr std::string_view kForbidden = "/\\:*?\"<>|";

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Only the part before the first dot counts, without its trailing blanks: "Con .log" gives the
// stem "con" and is reserved. "com1" is reserved, while "com0" and "com10" are not.
bool isReservedDeviceName(std::string_view name) {
    static const std::array<std::string_view, 4> plain = {"con", "prn", "aux", "nul"};
    std::string stem = lowerAscii(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (std::string_view reserved : plain)
        if (stem == reserved) return true;
    const bool numbered = stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt"));
    return numbered && stem[3] >= '1' && stem[3] <= '9';
}

// The longest prefix of at most `maxBytes` that does not end inside a UTF-8 character.
std::string cutUtf8(std::string s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    // s[end] is the first byte to be dropped; while it is a continuation byte, the cut lies inside
    // a character. With 67 three-byte characters and a limit of 200, end moves from 200 to 198,
    // which leaves 66 whole ones.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    return s;
}

std::string withoutTrailingDotsAndBlanks(std::string s) {
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

std::string safeBaseName(const std::string& gbkName) {
    // Conversion comes first because the second byte of a GBK character can equal '\' or '|'; in
    // UTF-8 all bytes of a longer character are 0x80 or above, so the loop cannot split one.
    std::string name = text::gbkToUtf8(gbkName);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || kForbidden.find(c) != std::string_view::npos) c = '_';
    }
    name = withoutTrailingDotsAndBlanks(std::move(name));
    // Built by appending: inserting at the front draws a false -Wrestrict from g++ 12 at -O3.
    if (name.starts_with('.') || isReservedDeviceName(name)) name = std::string("_").append(name);
    if (name.empty()) name.push_back('_');
    // A cut may leave a trailing dot or blank again.
    name = withoutTrailingDotsAndBlanks(cutUtf8(std::move(name), kMaxBaseNameBytes));
    return name.empty() ? "_" : name;
}

void DirectoryNames::reserve(std::string_view entry) {
    m_taken.insert(lowerAscii(entry));
}

bool DirectoryNames::isFree(const std::string& base, bool directory, bool file) const {
    const std::string key = lowerAscii(base);
    // Directories and files share one set, so a directory "a.txt" also blocks the code file of a
    // node "a".
    if (directory && m_taken.contains(key)) return false;
    return !file || !m_taken.contains(key + std::string(kCodeFileExtension));
}

std::string DirectoryNames::allocate(const std::string& gbkName, bool directory, bool file) {
    const std::string safe = safeBaseName(gbkName);
    std::string base = safe;
    // Each try starts from the safe name again, giving "a~2", then "a~3", not "a~2~3".
    for (int n = 2; !isFree(base, directory, file); ++n) base = safe + "~" + std::to_string(n);
    if (directory) reserve(base);
    if (file) reserve(base + std::string(kCodeFileExtension));
    return base;
}

}  // namespace tavrine::exchange
