// Arbitrary clipboard bytes through the paste parser: a name or "-1", and a kind in range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clip/PasteParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int kind = -1;
    tavrine::clip::parsePasteText(text, true, kind);
    if (kind < -1 || kind > 7) __builtin_trap();
    return 0;
}
