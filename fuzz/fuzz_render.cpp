// Arbitrary bytes through the whole code view: parse, then every page variant.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/CodeViewRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the options, so both render modes are explored.
    const bool declarationsOnly = (data[0] & 1) != 0;
    const std::string code(reinterpret_cast<const char*>(data) + 1, size - 1);
    static tavrine::render::CodeViewRenderer renderer;  // one object for many renders, as in the program
    renderer.renderText(code, tavrine::render::RenderOptions{declarationsOnly});
    const std::string page = renderer.assemblePage((data[0] & 2) != 0, (data[0] & 4) == 0);
    if (renderer.assemblePage((data[0] & 2) != 0, (data[0] & 4) == 0) != page) __builtin_trap();
    // Code is always escaped, so it can never close the text area that shows it.
    if (page.find("</textarea>") != page.rfind("</textarea>")) __builtin_trap();
    return 0;
}
