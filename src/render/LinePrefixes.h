#pragma once

#include <string>
#include <string_view>

#include "text/ByteText.h"

namespace tavrine::render {

// The beginnings by which the code view tells the kinds of line apart, as GBK texts. Their byte
// lengths are the prefix lengths from which the declaration columns are read.
struct LinePrefixes {
    std::string programSet;
    std::string programSetVariable;
    std::string subroutine;
    std::string parameter;
    std::string localVariable;
    std::string dataType;
    std::string member;
    std::string dllCommand;
    std::string dllParameter;
    std::string constant;
    std::string version;
    std::string supportLibrary;
};

// The prefixes, converted on the first call; valid for the whole run.
const LinePrefixes& linePrefixes();

// The rest of a declaration line whose prefix has prefixLength bytes: from the prefix's last byte
// (its blank) on, at most 999 bytes, so a longer line loses its end, but never half a character.
inline std::string_view declarationRest(std::string_view line, std::size_t prefixLength) {
    return text::midWhole(line, static_cast<text::Position>(prefixLength), 999);
}

// True when line begins with prefix, compared byte for byte. The prefixes mostly share their
// first byte, so the second one is tried before the rest.
inline bool startsWith(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    if (prefix.size() > 1 && line[1] != prefix[1]) return false;
    return line.substr(0, prefix.size()) == prefix;
}

}  // namespace tavrine::render
