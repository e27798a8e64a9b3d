#include "platform/SettingsFile.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/Files.h"
#include "text/Gbk.h"

namespace tavrine::platform {
namespace {

std::string trimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> readLines(const std::string& path, bool& readable) {
    const std::optional<std::string> bytes = platform::readFile(path);
    readable = bytes.has_value();
    std::istringstream in(bytes.value_or(std::string()));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The section name of a line "[name]", or false.
bool sectionOf(const std::string& line, std::string& name) {
    const std::string t = trimBlanks(line);
    if (t.size() < 2 || t.front() != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = trimBlanks(t.substr(1, close - 1));
    return true;
}

// Splits "key=value"; false for a line without an equals sign.
bool keyOf(const std::string& line, std::string& key, std::string& value) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = trimBlanks(line.substr(0, eq));
    value = line.substr(eq + 1);
    return true;
}

}  // namespace

std::string SettingsFile::read(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const {
    bool readable = false;
    const auto lines = readLines(m_path, readable);
    bool inSection = false;
    for (const auto& line : lines) {
        std::string name, k, v;
        if (sectionOf(line, name)) {
            inSection = sameName(name, section);
        } else if (inSection && keyOf(line, k, v) && sameName(k, key)) {
            std::string value = trimBlanks(v);
            if (value.size() > kReadBufferSize - 1)
                value = text::cutToBytes(value, kReadBufferSize - 1);
            return value;
        }
    }
    return defaultValue;
}

bool SettingsFile::write(const std::string& section, const std::string& key,
                         const std::string& value) const {
    bool readable = false;
    auto lines = readLines(m_path, readable);
    // Rewriting a file that exists but cannot be read would lose every other setting in it; one
    // that may not be written must stay as it is, although the rename below could replace it.
    if (platform::fileExists(m_path) && (!readable || !platform::mayWrite(m_path))) return false;
    // A line break would end the entry and turn the rest of the value into lines of their own.
    const std::string entry = key + "=" + value.substr(0, value.find_first_of("\r\n"));
    int sectionLine = -1, lastKeyLine = -1, keyLine = -1;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        std::string name, k, v;
        if (sectionOf(lines[i], name)) {
            inSection = sameName(name, section);
            if (inSection && sectionLine < 0) sectionLine = lastKeyLine = i;
        } else if (inSection && keyOf(lines[i], k, v)) {
            lastKeyLine = i;
            if (keyLine < 0 && sameName(k, key)) keyLine = i;
        }
    }
    if (keyLine >= 0) {
        lines[keyLine] = entry;
    } else if (sectionLine >= 0) {
        lines.insert(lines.begin() + lastKeyLine + 1, entry);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    // Written beside and renamed over the file, so a crash never leaves half a settings file.
    std::string content;
    for (const auto& line : lines) content += line + "\r\n";
    const std::optional<std::string> temp = platform::writeUniqueFile(m_path + ".tmp", content);
    if (!temp) return false;
    if (platform::replaceFile(*temp, m_path)) return true;
    platform::removeFile(*temp);
    return false;
}

double leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    size_t digits = i - digitsStart;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t fracStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        digits += i - fracStart;
    }
    if (digits == 0) return 0.0;
    const double v = std::strtod(text.substr(start, i - start).c_str(), nullptr);
    if (std::isinf(v))
        return v > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    return v;
}

int leadingInteger(const std::string& text) {
    const double v = std::trunc(leadingNumber(text));
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

const std::string& trueText() {
    static const std::string t = text::utf8ToGbk("真");
    return t;
}

const std::string& falseText() {
    static const std::string f = text::utf8ToGbk("假");
    return f;
}

std::string logicalText(bool value) {
    return value ? trueText() : falseText();
}

}  // namespace tavrine::platform
