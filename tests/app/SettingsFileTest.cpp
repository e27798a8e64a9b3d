/*
 * Pins down, byte for byte, how SettingsFile reads and writes its text, and how a number is taken
 * from a value. The two tables for reading and writing give each case its own temporary directory
 * and compare the value read or the whole file after the write. The tests on access rights check
 * that a refused write returns false and leaves the old content. Values pass through as raw bytes,
 * so text that is not valid GBK must come back unchanged.
 */
#include "platform/SettingsFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>

#include "platform/Files.h"
#include "platform/Process.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

namespace tavrine {
namespace {

using testing::gbk;
using testing::readFile;
using testing::writeFile;

TEST(SettingsFile, ReadsTheValueOrTheDefault) {
    const std::string longValue(20000, 'x');
    struct Case {
        const char* what;
        std::optional<std::string> file;  // none: no file at all
        std::string section, key;
        std::string expected;  // the default is "dflt"
    };
    // A key that is present but empty gives "", not the default. Blanks are cut at both ends of a
    // value but kept inside it, so " \t v w  " reads as "v w".
    const Case cases[] = {
        {"no file", std::nullopt, "s", "k", "dflt"},
        {"no such section", "[t]\r\nk=v\r\n", "s", "k", "dflt"},
        {"no such key", "[s]\r\nother=v\r\n", "s", "k", "dflt"},
        {"present", "[s]\r\nk=v\r\n", "s", "k", "v"},
        {"present but empty", "[s]\r\nk=\r\n", "s", "k", ""},
        {"blanks around key and value", "[s]\r\n  k \t= \t v w  \r\n", "s", "k", "v w"},
        {"LF line ends", "[s]\nk=v\n", "s", "k", "v"},
        {"no line end at the end", "[s]\r\nk=v", "s", "k", "v"},
        {"ASCII letters in names ignore case", "[S]\r\nK=v\r\n", "s", "k", "v"},
        {"the key of another section is not read", "[t]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k", "2"},
        {"a line without '=' is no key", "[s]\r\nk\r\n", "s", "k", "dflt"},
        {"GBK names and values", gbk("[布局]\r\n工具栏=假\r\n"), gbk("布局"), gbk("工具栏"), gbk("假")},
        {"bytes that are no GBK survive", "[s]\r\nk=\xFF\x80\xD2\r\n", "s", "k", "\xFF\x80\xD2"},
        {"a long value is cut to the 10240-byte buffer", "[s]\r\nk=" + longValue + "\r\n", "s", "k",
         std::string(10239, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        platform::SettingsFile settings(dir.file("Tavrine.ini"));
        // Written after settings was constructed, so read has to see what is on the disk now and
        // not what was there at construction.
        if (c.file) writeFile(settings.path(), *c.file);
        EXPECT_EQ(settings.read(c.section, c.key, "dflt"), c.expected);
    }
    testing::TempDir dir;
    EXPECT_EQ(platform::SettingsFile(dir.file("none.ini")).read("s", "k"), "");  // no default: empty
}

TEST(SettingsFile, ItsTemporaryFileTakesNoNameThatIsThere) {
    testing::TempDir dir;
    platform::SettingsFile settings(dir.file("Tavrine.ini"));
    // Must match the first name that write tries for its temporary file. If that pattern changes,
    // this file no longer stands in its way and the test passes without checking anything.
    const std::string first = settings.path() + ".tmp" + std::to_string(platform::processId());
    writeFile(first, "the user's");
    EXPECT_TRUE(settings.write("s", "k", "v"));
    EXPECT_EQ(readFile(settings.path()), "[s]\r\nk=v\r\n");
    EXPECT_EQ(readFile(first), "the user's");
}

TEST(SettingsFile, WritesCreatingAndKeepingWhatIsThere) {
    struct Case {
        const char* what;
        std::optional<std::string> before;
        std::string value;
        std::string after;  // writing key "k" of section "s"
    };
    // A new key goes directly behind the last key, before the blank line that separates the
    // sections. A write turns the line ends of the whole file into CR LF, also on lines it does
    // not change. In the last case the value is cut to "a"; written whole, its other lines would
    // be read back as a section and a key.
    const Case cases[] = {
        {"creates the file", std::nullopt, "v", "[s]\r\nk=v\r\n"},
        {"replaces the key in place", "[s]\r\na=1\r\nk=old\r\nb=2\r\n", "v", "[s]\r\na=1\r\nk=v\r\nb=2\r\n"},
        {"adds the key behind the section's last key",
         "[s]\r\na=1\r\n\r\n[t]\r\nx=1\r\n", "v", "[s]\r\na=1\r\nk=v\r\n\r\n[t]\r\nx=1\r\n"},
        {"adds the section at the end", "[t]\r\nx=1\r\n", "v", "[t]\r\nx=1\r\n[s]\r\nk=v\r\n"},
        {"writes CR LF line ends", "[s]\nk=old\nz=1\n", "v", "[s]\r\nk=v\r\nz=1\r\n"},
        {"bytes that are no GBK", std::nullopt, "\xFF\x80", "[s]\r\nk=\xFF\x80\r\n"},
        {"a value ends at its first line break", "[s]\r\nz=1\r\n", "a\r\n[s]\r\nz=2", "[s]\r\nz=1\r\nk=a\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        platform::SettingsFile settings(dir.file("Tavrine.ini"));
        if (c.before) writeFile(settings.path(), *c.before);
        EXPECT_TRUE(settings.write("s", "k", c.value));
        EXPECT_EQ(readFile(settings.path()), c.after);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temp file left
    }
}

TEST(SettingsFile, AFileThatCannotBeWrittenOrReadIsLeftAlone) {
    testing::TempDir dir;
    // The directory is missing and write does not create it. This check stands before the skip
    // because it holds for root as well.
    EXPECT_FALSE(platform::SettingsFile(dir.file("missing/Tavrine.ini")).write("s", "k", "v"));
    if (platform::isSuperUser()) GTEST_SKIP() << "root reads every file";
    platform::SettingsFile settings(dir.file("Tavrine.ini"));
    writeFile(settings.path(), "[s]\r\nother=keep\r\n");
    std::filesystem::permissions(platform::toPath(settings.path()), std::filesystem::perms::none);
    // The old content cannot be read here, so going on would replace the file and lose
    // "other=keep".
    EXPECT_FALSE(settings.write("s", "k", "v"));
    // Gives the right to read back, without which the check below could not see the content.
    std::filesystem::permissions(platform::toPath(settings.path()), std::filesystem::perms::owner_read);
    EXPECT_EQ(readFile(settings.path()), "[s]\r\nother=keep\r\n");
}

TEST(SettingsFile, AReadOnlyFileIsReadButNotReplaced) {
    if (platform::isSuperUser()) GTEST_SKIP() << "root writes every file";
    testing::TempDir dir;
    platform::SettingsFile settings(dir.file("Tavrine.ini"));
    writeFile(settings.path(), "[s]\r\nk=old\r\n");
    std::filesystem::permissions(platform::toPath(settings.path()), std::filesystem::perms::owner_read);
    EXPECT_EQ(settings.read("s", "k"), "old");
    // On Posix, renaming a new file over this one needs rights on the directory alone and would
    // succeed, so write has to respect the file's own mode.
    EXPECT_FALSE(settings.write("s", "k", "new"));
    EXPECT_EQ(readFile(settings.path()), "[s]\r\nk=old\r\n");
#ifdef _WIN32
    // Windows keeps one read-only mark for everyone.
    EXPECT_EQ(std::filesystem::status(platform::toPath(settings.path())).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
#else
    // The exact mode is compared, as a new file put in its place could carry other rights.
    EXPECT_EQ(std::filesystem::status(platform::toPath(settings.path())).permissions(), std::filesystem::perms::owner_read);
#endif
}

TEST(SettingsFile, NumbersAreTheLeadingDecimalNumberTruncatedTowardZero) {
    struct Case {
        std::string text;
        double number;
        int integer;
    };
    // Reading stops at the first character that does not fit: "1e5" gives 1 because exponents are
    // not taken, and "0x10" gives 0. Integers drop the fraction, so "-12.9" becomes -12 and not
    // -13, and values outside the range of int end at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"", 0, 0},          {"abc", 0, 0},      {"-1", -1, -1},       {"12.9", 12.9, 12},
        {"-12.9", -12.9, -12}, {"1e5", 1, 1},    {"  7 px", 7, 7},     {"+3", 3, 3},
        {".5", 0.5, 0},      {"-.5", -0.5, 0},   {"-", 0, 0},          {"0x10", 0, 0},
        {"99999999999", 99999999999.0, INT_MAX}, {"-99999999999", -99999999999.0, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(platform::leadingNumber(c.text), c.number) << c.text;
        EXPECT_EQ(platform::leadingInteger(c.text), c.integer) << c.text;
    }
    // 400 digits are more than a double can hold, so the first check accepts infinity too.
    // Converting such a value to int without a range check would be undefined behaviour, hence the
    // limits are expected.
    const std::string huge(400, '9');
    EXPECT_GT(platform::leadingNumber(huge), 1e300);
    EXPECT_EQ(platform::leadingInteger(huge), INT_MAX);
    EXPECT_EQ(platform::leadingInteger("-" + huge), INT_MIN);
}

}  // namespace
}  // namespace tavrine
