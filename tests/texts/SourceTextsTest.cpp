// Reads the program's sources, so it runs where they are: on the Linux build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/TempDir.h"
#include "texts/SourceLiterals.h"

namespace tavrine::testing {
namespace {

namespace fs = std::filesystem;

// Set by the build as a macro. It has to stay above kPinnedList, which is built from it during the
// same static initialization.
const fs::path kSourceDir = TAVRINE_SOURCE_DIR;
const fs::path kPinnedList = kSourceDir / "tests" / "texts" / "literals.txt";

// The comparison is exact, so a source with another extension, such as .hpp, would not be scanned.
bool isSourceFile(const fs::path& path) {
    return path.extension() == ".cpp" || path.extension() == ".h";
}

std::vector<fs::path> programSources() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / "src"))
        if (entry.is_regular_file() && isSourceFile(entry.path())) files.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes the place reported for a text the
    // same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// Every literal of the program beyond ASCII, by spelling, with the first place it stands.
std::map<std::string, std::string> programTexts() {
    // emplace leaves an existing entry alone, so a text used in several places is reported at the
    // first one in sorted file order.
    std::map<std::string, std::string> texts;
    for (const fs::path& file : programSources()) {
        const std::string where = fs::relative(file, kSourceDir).generic_string();
        for (const SourceLiteral& literal : stringLiterals(readFile(file.string())))
            if (literal.nonAscii)
                texts.emplace(literal.spelling, where + ":" + std::to_string(literal.line));
    }
    return texts;
}

// The pinned list: one literal a line, in double quotes; lines starting with "#" are comments.
std::set<std::string> pinnedTexts() {
    std::set<std::string> pinned;
    const std::string list = readFile(kPinnedList.string());
    std::size_t start = 0;
    while (start < list.size()) {
        // The min lets the last line end without a line break.
        const std::size_t end = std::min(list.find('\n', start), list.size());
        const std::string line = list.substr(start, end - start);
        start = end + 1;
        // The quotes must be the first and last characters of the line; others, such as comments
        // and blank lines, are passed over. The length test keeps a lone quote from counting as
        // both. Inner quotes stay escaped, as in the scanner's spellings, so the two compare
        // directly.
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            pinned.insert(line.substr(1, line.size() - 2));
    }
    return pinned;
}

// Compares both ways, so removing a text from the sources also requires removing it from the list.
// An ASCII-only entry in the list is reported as gone, since programTexts leaves such literals
// out.
TEST(SpecifiedTexts, EveryTextOfTheProgramIsPinned) {
    const std::map<std::string, std::string> inSources = programTexts();
    const std::set<std::string> pinned = pinnedTexts();
    std::string unpinned, gone;
    for (const auto& [text, where] : inSources)
        if (!pinned.contains(text)) unpinned += "  \"" + text + "\"  " + where + "\n";
    for (const std::string& text : pinned)
        if (!inSources.contains(text)) gone += "  \"" + text + "\"\n";
    // One expectation covers both lists, so a reworded text shows its new and its old form in the
    // same message.
    EXPECT_TRUE(unpinned.empty() && gone.empty())
        << "The program's texts differ from " << kPinnedList.generic_string() << ".\n"
        << "In the sources, not pinned:\n"
        << unpinned << "Pinned, no longer in the sources:\n"
        << gone;
}

}  // namespace
}  // namespace tavrine::testing
