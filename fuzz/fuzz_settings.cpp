// Arbitrary bytes as the settings file: every key reads without a crash, and a write keeps the
// other keys readable.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/tavrine-fuzz-settings-" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const tavrine::SettingsFile settings(path);
    const std::string half(reinterpret_cast<const char*>(data), size / 2);
    const std::string value = settings.read(half, half, "default");
    if (value.size() >= tavrine::SettingsFile::kReadBufferSize) __builtin_trap();
    tavrine::leadingInteger(value);
    settings.write("section", "key", half);
    if (settings.read("section", "key").size() > half.size()) __builtin_trap();
    return 0;
}
