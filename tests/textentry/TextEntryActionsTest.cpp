/*
 * Checks the plain functions behind the text entry window, with no window involved: when closing
 * needs a question, how picked file names join the text, how file bytes become GBK text and how
 * text files are read and written. Each test calls the functions directly with literal GBK
 * strings, and the file tests work in a temporary directory of their own.
 */
#include "textentry/TextEntryActions.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "text/Gbk.h"
#include "text/LoadedText.h"

namespace tavrine {
namespace {

const std::string kYiGbk = "\xD2\xD7\xD3\xEF\xD1\xD4";  // 易语言 in GBK

TEST(TextEntryActions, CloseAsksOnlyWhenTheBytesDiffer) {
    EXPECT_FALSE(textentry::closeNeedsQuestion("", ""));
    EXPECT_FALSE(textentry::closeNeedsQuestion(kYiGbk, kYiGbk));
    // The comparison is by bytes, so one added space or a change of case is already a difference.
    EXPECT_TRUE(textentry::closeNeedsQuestion(kYiGbk + " ", kYiGbk));
    EXPECT_TRUE(textentry::closeNeedsQuestion("Abc", "abc"));
    EXPECT_TRUE(textentry::closeNeedsQuestion("", "a"));
}

TEST(TextEntryActions, FileNamesAreJoinedByCrLf) {
    const std::vector<std::string> three = {"/a/1.txt", "/b/2.txt", "/c/3"};
    EXPECT_EQ(textentry::appendFileNames("", three), "/a/1.txt\r\n/b/2.txt\r\n/c/3");
    // The break before the first name appears only when there is text in front of it, so an empty
    // text gets no blank first line.
    EXPECT_EQ(textentry::appendFileNames("text", {"/a"}), "text\r\n/a");
    EXPECT_EQ(textentry::appendFileNames("text", {}), "text");
    EXPECT_EQ(textentry::appendFileNames("", {}), "");
}

TEST(TextEntryActions, LoadedBytesAreDecoded) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Where a literal holds a zero byte, its length is given, or std::string would stop there:
    // "\0易" is one zero byte plus three UTF-8 bytes, four in all.
    const Case cases[] = {
        {"", ""},
        {"plain\r\nascii", "plain\r\nascii"},
        {"易语言", kYiGbk},                                 // UTF-8
        {"\xEF\xBB\xBF易语言", kYiGbk},                     // UTF-8 with its mark
        {"\xEF\xBB\xBF", ""},
        {kYiGbk + "\r\nabc", kYiGbk + "\r\nabc"},           // GBK stays as it is
        {std::string("ab\0cd", 5), "ab"},                   // a zero byte ends the text
        {kYiGbk + std::string("\0易", 4), kYiGbk},
        {"a\x80" "b", "a\x80" "b"},                         // neither: taken as bytes
    };
    for (const Case& c : cases) EXPECT_EQ(text::decodeLoadedText(c.bytes), c.text) << c.bytes;
}

TEST(TextEntryActions, ReadsAndWritesFilesAsBytes) {
    testing::TempDir dir;
    const std::string path = dir.file("t.txt");
    const std::string text = kYiGbk + "\r\nline two";
    ASSERT_TRUE(textentry::writeTextFile(path, text));
    EXPECT_EQ(testing::readFile(path), text);
    EXPECT_EQ(textentry::readTextFile(path), text);
    ASSERT_TRUE(textentry::writeTextFile(path, "x"));
    EXPECT_EQ(testing::readFile(path), "x");  // replaced, not appended
    std::string big;
    // Counting makes the lines differ, so a block lost, repeated or swapped between two reads
    // shows in the comparison.
    for (int i = 0; big.size() < 200000; ++i) big += std::to_string(i) + "\r\n";
    ASSERT_TRUE(textentry::writeTextFile(path, big));
    EXPECT_EQ(textentry::readTextFile(path), big);  // longer than one read
}

TEST(TextEntryActions, FileFailuresAreReported) {
    testing::TempDir dir;
    EXPECT_EQ(textentry::readTextFile(dir.file("missing.txt")), std::nullopt);
    // Opens, then fails on the first read.
    EXPECT_EQ(textentry::readTextFile(dir.path().string()), std::nullopt);
    // Missing parent directories are not created: the write fails instead.
    EXPECT_FALSE(textentry::writeTextFile(dir.file("no/such/dir/t.txt"), "x"));
}

TEST(TextEntryActions, MessagesAreGbk) {
    EXPECT_EQ(textentry::saveReportText(true), text::utf8ToGbk("写出成功！"));
    EXPECT_EQ(textentry::saveReportText(false), text::utf8ToGbk("写出失败！"));
    EXPECT_EQ(textentry::discardQuestionText(), text::utf8ToGbk("您已经对文档做了修改，请问真的要放弃吗？"));
}

}  // namespace
}  // namespace tavrine
