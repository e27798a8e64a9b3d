#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/Process.h"

#include "support/Links.h"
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

TEST_P(FilesByName, ANewFileIsMadeOnlyWhereNothingIs) {
    ASSERT_TRUE(createNewFile(m_path));
    EXPECT_EQ(readFile(m_path), "");
    ASSERT_TRUE(writeFile(m_path, "kept"));
    EXPECT_FALSE(createNewFile(m_path));
    EXPECT_EQ(readFile(m_path), "kept");
}

// The store tells its own log from one put in its place, and the page file tells its own copy
// from any other: by the file's identity, and for a copy by its size and last write too.
TEST_P(FilesByName, AFileIsKnownByItsIdentityAndItsVersion) {
    ASSERT_TRUE(writeFile(m_path, "one"));
    const std::optional<FileIdentity> identity = identityOf(m_path);
    const std::optional<FileVersion> version = versionOf(m_path);
    ASSERT_TRUE(identity && version);
    EXPECT_EQ(version->identity, *identity);
    EXPECT_EQ(version->size, 3u);
    EXPECT_EQ(identityOf(m_path), identity);
    EXPECT_EQ(versionOf(m_path), version);

    ASSERT_TRUE(writeFile(m_path, "longer"));
    EXPECT_EQ(identityOf(m_path), identity);  // rewritten in place: the same file
    EXPECT_NE(versionOf(m_path), version);

    const std::string other = m_path + ".other";
    ASSERT_TRUE(writeFile(other, "one"));
    EXPECT_NE(identityOf(other), identity);
    ASSERT_TRUE(replaceFile(other, m_path));
    EXPECT_NE(identityOf(m_path), identity);  // another file at the same name
    EXPECT_TRUE(removeFile(m_path));
    EXPECT_EQ(identityOf(m_path), std::nullopt);
    EXPECT_EQ(versionOf(m_path), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Names, FilesByName, ::testing::ValuesIn(kNames));

// A link's version is its own (the page file is never a link that leads elsewhere); its
// identity is that of the file it leads to (a store may be opened through one).
TEST(Files, AVersionIsTheLinksOwnAndAnIdentityTheTargets) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    testing::TempDir dir;
    const std::string target = dir.file("目标.txt"), link = dir.file("链接.txt");
    ASSERT_TRUE(writeFile(target, "target"));
    std::filesystem::create_symlink(toPath(target), toPath(link));
    EXPECT_EQ(identityOf(link), identityOf(target));
    ASSERT_TRUE(versionOf(link));
    EXPECT_NE(versionOf(link)->identity, *identityOf(target));
    const std::string dangling = dir.file("悬空链接.txt");
    std::filesystem::create_symlink(toPath(dir.file("不在.txt")), toPath(dangling));
    EXPECT_FALSE(createNewFile(dangling));
    EXPECT_FALSE(fileExists(dir.file("不在.txt")));
}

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

// What a user or another program may have left at a temporary file's first name.
enum class Occupant { File, LinkToFile, DanglingLink, Directory };

class TemporaryFiles : public ::testing::TestWithParam<Occupant> {
  protected:
    // Puts the occupant at `path`; false when the platform cannot make it.
    bool occupy(const std::string& path) {
        const std::string target = m_dir.file("别处.txt");
        switch (GetParam()) {
            case Occupant::File:
                return writeFile(path, "the user's own");
            case Occupant::LinkToFile:
                writeFile(target, "the user's own");
                return makeLink(target, path);
            case Occupant::DanglingLink:
                return makeLink(m_dir.file("不在.txt"), path);
            case Occupant::Directory:
                return std::filesystem::create_directory(toPath(path));
        }
        return false;
    }
    static bool makeLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
        static_cast<void>(target), static_cast<void>(link);
        return false;
#else
        std::filesystem::create_symlink(toPath(target), toPath(link));
        return true;
#endif
    }
    // What is at `path` and behind it, as the user would look.
    std::string look(const std::string& path) {
        std::error_code ec;
        const auto type = std::filesystem::symlink_status(toPath(path), ec).type();
        return std::to_string(static_cast<int>(type)) + ":" + readFile(path).value_or("-") + ":" +
               readFile(m_dir.file("别处.txt")).value_or("-") + ":" +
               (fileExists(m_dir.file("不在.txt")) ? "made" : "none");
    }

    // A rename to a new name leaves the occupant of the target, and moves the file to a free one.
    void expectRenameNeverReplaces() {
        const std::string from = m_dir.file("副本.part"), to = m_dir.file("Tavrine.edb");
        ASSERT_TRUE(writeFile(from, "copy"));
        if (!occupy(to)) GTEST_SKIP() << "symbolic links need a right that a Windows user lacks";
        const std::string before = look(to);
        EXPECT_FALSE(renameToNewName(from, to));
        EXPECT_EQ(look(to), before);
        EXPECT_EQ(readFile(from), "copy");
        const std::string free = m_dir.file("空.edb");
        EXPECT_TRUE(renameToNewName(from, free));
        EXPECT_EQ(readFile(free), "copy");
        EXPECT_FALSE(fileExists(from));
    }

    testing::TempDir m_dir;
};

TEST_P(TemporaryFiles, TakeANameThatNothingHasAndLeaveTheOccupantAsItWas) {
    const std::string base = m_dir.file("Tavrine.ini.tmp");
    const std::string first = base + std::to_string(processId());
    if (!occupy(first)) GTEST_SKIP() << "symbolic links need a right that a Windows user lacks";
    const std::string before = look(first);
    std::vector<std::string> made;
    for (int k = 0; k < 3; ++k) {
        const auto written = writeUniqueFile(base, "new " + std::to_string(k));
        ASSERT_TRUE(written);
        EXPECT_EQ(readFile(*written), "new " + std::to_string(k));
        made.push_back(*written);
    }
    ASSERT_TRUE(writeFile(m_dir.file("快照.edb"), "a copy"));
    const auto copied = copyToUniqueFile(m_dir.file("快照.edb"), base);
    ASSERT_TRUE(copied);
    EXPECT_EQ(readFile(*copied), "a copy");
    made.push_back(*copied);
    const auto empty = createUniqueFile(base);
    ASSERT_TRUE(empty);
    EXPECT_EQ(readFile(*empty), "");
    made.push_back(*empty);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(std::unique(made.begin(), made.end()), made.end());
    EXPECT_EQ(std::count(made.begin(), made.end(), first), 0);
    EXPECT_EQ(look(first), before);
}

TEST_P(TemporaryFiles, ARenameToANewNameNeverReplacesWhatIsThere) {
    expectRenameNeverReplaces();
}

#ifndef _WIN32
TEST_P(TemporaryFiles, ARenameToANewNameWorksWhereTheFileSystemHasNoSafeRename) {
    struct Lacking {
        Lacking() { lackSafeRenamesForTesting(true); }
        ~Lacking() { lackSafeRenamesForTesting(false); }
    } lacking;
    expectRenameNeverReplaces();
}
#endif

INSTANTIATE_TEST_SUITE_P(Occupants, TemporaryFiles,
                         ::testing::Values(Occupant::File, Occupant::LinkToFile,
                                           Occupant::DanglingLink, Occupant::Directory));

TEST(Files, APlainFileIsARegularFileAndNoLink) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    testing::TempDir dir;
    const std::string file = dir.file("文件"), link = dir.file("链接");
    ASSERT_TRUE(writeFile(file, "x"));
    std::filesystem::create_symlink(toPath(file), toPath(link));
    EXPECT_TRUE(isPlainFile(file));
    EXPECT_FALSE(isPlainFile(link));
    EXPECT_FALSE(isPlainFile(dir.file("")));
    EXPECT_FALSE(isPlainFile(dir.file("不在")));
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
