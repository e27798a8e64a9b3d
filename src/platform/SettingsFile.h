#pragma once

#include <string>

namespace tavrine::platform {

// The INI settings file beside the program, in GBK. Every read and write is a separate access by
// path; the file is never held open. Sections and keys match ASCII-case-insensitively.
class SettingsFile {
  public:
    // A value is read into a buffer of this many bytes including its terminating zero.
    static constexpr size_t kReadBufferSize = 10240;

    SettingsFile() = default;
    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}
    // The file's path; reads and writes go to whatever is there at the time.
    const std::string& path() const { return m_path; }

    // The key's value with surrounding blanks removed, cut to kReadBufferSize − 1 bytes;
    // `defaultValue` when the file, the section or the key is missing or the file is unreadable.
    std::string read(const std::string& section, const std::string& key,
                     const std::string& defaultValue = {}) const;
    // Sets the key, creating the file, the section and the key as needed; a value is written up
    // to its first line break. False when the file could not be read or written; then it is
    // unchanged.
    bool write(const std::string& section, const std::string& key, const std::string& value) const;

  private:
    std::string m_path;
};

// The leading decimal number of a text: optional blanks and sign, digits with an optional
// decimal point, no exponent; 0 when the text does not begin with one. As a real, never infinite.
double leadingNumber(const std::string& text);
// leadingNumber truncated toward zero to an int, saturating at the int range.
int leadingInteger(const std::string& text);
// "真" or "假" as GBK bytes, and the test for "真".
const std::string& trueText();
const std::string& falseText();
std::string logicalText(bool value);

}  // namespace tavrine::platform
