#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/TempDir.h"

namespace tavrine::platform {
namespace {

// Names as users give them: Chinese, with blanks, and the file names of the program.
const char* const kNames[] = {"易语言 代码.txt", "Tavrine.ini", "$ide.Html", "目录/数据库.edb"};

class FilesByName : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir.path() / toPath("目录"));
        m_path = m_dir.file(GetParam());
    }
    testing::TempDir m_dir;
    std::string m_path;
};

TEST_P(FilesByName, AFileIsWrittenFoundReadAndRemovedUnderItsName) {
    EXPECT_FALSE(fileExists(m_path));
    ASSERT_TRUE(writeFile(m_path, std::string("a\r\nb\0c", 6)));
    EXPECT_TRUE(fileExists(m_path));
    EXPECT_TRUE(mayWrite(m_path));
    EXPECT_EQ(readFile(m_path), std::string("a\r\nb\0c", 6));
    // The name on disk is the name given, not a name mangled by a code page.
    EXPECT_TRUE(std::filesystem::exists(
        m_dir.path() /
        std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(GetParam())))));
    EXPECT_TRUE(removeFile(m_path));
    EXPECT_FALSE(fileExists(m_path));
    EXPECT_FALSE(removeFile(m_path));
}

TEST_P(FilesByName, AReplacementTakesTheNameOfAFileThatIsThere) {
    const std::string temp = m_path + ".tmp";
    ASSERT_TRUE(writeFile(m_path, "old"));
    ASSERT_TRUE(writeFile(temp, "new"));
    ASSERT_TRUE(replaceFile(temp, m_path));
    EXPECT_EQ(readFile(m_path), "new");
    EXPECT_FALSE(fileExists(temp));
    // And again: each settings write replaces the file the last one left.
    ASSERT_TRUE(writeFile(temp, "newer"));
    ASSERT_TRUE(replaceFile(temp, m_path));
    EXPECT_EQ(readFile(m_path), "newer");
}

TEST_P(FilesByName, AFileOpensAsTheCLibraryOpensIt) {
    std::FILE* out = openFile(m_path, "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_GE(std::fputs("line\n", out), 0);
    std::fclose(out);
    std::FILE* in = openFile(m_path, "rb");
    ASSERT_NE(in, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 5u);
    std::fclose(in);
    EXPECT_STREQ(buffer, "line\n");  // binary: no CR added
}

INSTANTIATE_TEST_SUITE_P(Names, FilesByName, ::testing::ValuesIn(kNames));

TEST(Files, WhatCannotBeDoneIsReportedAndChangesNothing) {
    testing::TempDir dir;
    const std::string missing = dir.file("没有/文件.txt");
    EXPECT_EQ(readFile(missing), std::nullopt);
    EXPECT_EQ(readFile(dir.file("")), std::nullopt);  // a directory is no file to read
    EXPECT_FALSE(writeFile(missing, "x"));
    EXPECT_EQ(openFile(missing, "rb"), nullptr);
    const std::string kept = dir.file("保留.txt");
    ASSERT_TRUE(writeFile(kept, "kept"));
    EXPECT_FALSE(replaceFile(dir.file("不在.txt"), kept));
    EXPECT_EQ(readFile(kept), "kept");
    EXPECT_FALSE(mayWrite(missing));
}

TEST(Files, PathsAreJoinedWithThePlatformsSeparator) {
#ifdef _WIN32
    EXPECT_EQ(joinPath("C:\\程序", "Tavrine.edb"), "C:\\程序\\Tavrine.edb");
    EXPECT_EQ(joinPath("C:/程序/", "Tavrine.edb"), "C:\\程序\\Tavrine.edb");
    EXPECT_EQ(toUtf8(toPath("C:/a/b")), "C:\\a\\b");
#else
    EXPECT_EQ(joinPath("/程序", "Tavrine.edb"), "/程序/Tavrine.edb");
    EXPECT_EQ(joinPath("/程序/", "Tavrine.edb"), "/程序/Tavrine.edb");
    EXPECT_EQ(joinPath("/", "Tavrine.edb"), "/Tavrine.edb");
#endif
}

}  // namespace
}  // namespace tavrine::platform
