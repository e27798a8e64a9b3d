#pragma once

#include <string>
#include <string_view>

namespace tavrine::clip {

// What parsePasteText returns in place of a name when the text holds no declaration.
inline constexpr std::string_view kNoDeclaration = "-1";

// Reads the first declaration line (program set, subroutine, DLL command, data type or
// constant) of pasted code `text` (GBK) and returns the declared name: everything after the one
// whitespace character that follows the keyword, up to the first comma or line feed. Returns
// kNoDeclaration ("-1") when there is none, leaving `kind` alone. With `detectKind`, sets `kind`
// to the node kind of the keyword (1 code, 2 command, 3 interface, 6 constant, 7 type); otherwise
// `kind` is left as given.
std::string parsePasteText(std::string_view text, bool detectKind, int& kind);

}  // namespace tavrine::clip
