#pragma once

#include <string>
#include <string_view>

namespace tavrine::text {

// The text a loaded file shows, GBK: the bytes up to the first zero byte; when those are valid
// UTF-8 (a leading byte-order mark is dropped) they are converted from UTF-8, otherwise taken as
// GBK unchanged.
std::string decodeLoadedText(std::string_view bytes);

}  // namespace tavrine::text
