// Arbitrary bytes as the settings file: every key reads without a crash, and a write keeps the
// other keys readable.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept for the later ones; the process number keeps fuzzers
    // running side by side out of each other's file.
    static const std::string path = tavrine::platform::joinPath(
        tavrine::platform::toUtf8(std::filesystem::temp_directory_path()),
        "tavrine-fuzz-settings-" + std::to_string(tavrine::platform::processId()) + ".ini");
    tavrine::platform::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    const tavrine::platform::SettingsFile settings(path);
    // The first half of the input serves as section name, key name and, further down, the value
    // written: 7 bytes give the first 3, and a single byte gives an empty string.
    const std::string half(reinterpret_cast<const char*>(data), size / 2);
    const std::string value = settings.read(half, half, "default");
    // A value read has to stay shorter than the read buffer, even where the file holds a longer
    // one.
    if (value.size() >= tavrine::platform::SettingsFile::kReadBufferSize) __builtin_trap();
    tavrine::platform::leadingInteger(value);
    settings.write("section", "key", half);
    // The value may come back shorter than it was written, but never longer.
    if (settings.read("section", "key").size() > half.size()) __builtin_trap();
    return 0;
}
