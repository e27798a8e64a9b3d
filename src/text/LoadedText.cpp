#include "text/LoadedText.h"

#include "text/Gbk.h"

namespace tavrine::text {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

std::string decodeLoadedText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string_view body = bytes;
    if (body.starts_with(kUtf8Bom)) body.remove_prefix(kUtf8Bom.size());
    // A GBK file is hardly ever valid UTF-8, while a UTF-8 file read as GBK is garbage: try
    // UTF-8 first so that files from either world show their text.
    if (isValidUtf8(body)) return utf8ToGbk(body);
    return std::string(bytes);
}

}  // namespace tavrine::text
