#pragma once

#include <string>

namespace tavrine::exchange {

// The page of the code view for `gbkCode` as a document of its own, for a browser or a post:
// UTF-8 with its character set declared, titled `gbkTitle`, referring to nothing outside itself.
std::string standalonePage(const std::string& gbkTitle, const std::string& gbkCode);

}  // namespace tavrine::exchange
