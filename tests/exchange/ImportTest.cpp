// Directories of plain text files come in as folders and snippets with detected kinds and names;
// a bad file is left out and reported, never half imported.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "ExchangeSupport.h"
#include "exchange/Manifest.h"
#include "platform/Files.h"
#include "support/FakeDesktop.h"
#include "support/Links.h"

namespace tavrine::testing {
namespace {

namespace fs = std::filesystem;
using exchange::SkipReason;

// One input file and the single node that importing a directory holding only that file must give.
struct FileCase {
    std::string fileName;  // UTF-8
    std::string bytes;
    // Built with spec from UTF-8 texts, so the comparison is against GBK texts and also expects an
    // empty remark and a collapsed node.
    NodeSpec node;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FileCase; a
// failing case is then reported by its file name instead of a dump of the object's bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.fileName;
}

class PlainFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(PlainFile, BecomesASnippetOfTheKindAndNameItsCodeDeclares) {
    TempDir in;
    // toPath turns the UTF-8 name into a native path; a narrow string given to fs::path directly
    // would be read in the code page on Windows, and the Chinese file names would go wrong.
    write(in.path() / platform::toPath(GetParam().fileName), GetParam().bytes);
    StoreInDir store;
    const exchange::ImportResult result = store.importFrom(in.path());
    EXPECT_EQ(result.nodes, 1);
    EXPECT_EQ(store.nodes(), std::vector<NodeSpec>{GetParam().node});
}

// Starts with an empty line, so the declaration has to be found further down; the name ends at the
// first comma. It serves both as the file's bytes and as the expected code, which shows that CRLF
// text comes in unchanged.
const std::string kSubroutine = "\r\n.子程序 取窗口句柄, 整数型, 公开\r\n";

// A declaration decides kind and name; without one the node gets kind 1 and the file's name, less
// ".txt" in any case or ".e.txt". A UTF-8 mark at the start is dropped, and GBK bytes give the
// same node as UTF-8. Text whose line ends are all lone LF becomes CRLF, while mixed line ends
// stay as they are. An empty file is still a node. The declared name of 120 bytes in long.txt is
// cut to 100, but its code keeps all 120.
INSTANTIATE_TEST_SUITE_P(
    Files, PlainFile,
    ::testing::Values(
        FileCase{"a.txt", ".版本 2\r\n.程序集 窗口程序集_启动窗口\r\n",
                 spec(1, 1, "窗口程序集_启动窗口", ".版本 2\r\n.程序集 窗口程序集_启动窗口\r\n")},
        FileCase{"b.txt", kSubroutine, spec(1, 2, "取窗口句柄", kSubroutine)},
        FileCase{"c.txt", ".DLL命令 MessageBoxA, 整数型, \"user32\"\r\n",
                 spec(1, 3, "MessageBoxA", ".DLL命令 MessageBoxA, 整数型, \"user32\"\r\n")},
        FileCase{"d.txt", ".常量 圆周率, \"3.14\"\r\n",
                 spec(1, 6, "圆周率", ".常量 圆周率, \"3.14\"\r\n")},
        FileCase{"e.txt", ".数据类型 坐标\r\n", spec(1, 7, "坐标", ".数据类型 坐标\r\n")},
        FileCase{"笔记.txt", "没有声明的文字\r\n", spec(1, 1, "笔记", "没有声明的文字\r\n")},
        FileCase{"模块.e.txt", "x", spec(1, 1, "模块", "x")},
        FileCase{"UPPER.TXT", "x", spec(1, 1, "UPPER", "x")},
        FileCase{"bom.txt", "\xEF\xBB\xBF.常量 甲, 1\r\n", spec(1, 6, "甲", ".常量 甲, 1\r\n")},
        FileCase{"gbk.txt", gbk(".常量 乙, 1\r\n"), spec(1, 6, "乙", ".常量 乙, 1\r\n")},
        FileCase{"lf.txt", "一\n二\n", spec(1, 1, "lf", "一\r\n二\r\n")},
        FileCase{"mixed.txt", "一\r\n二\n", spec(1, 1, "mixed", "一\r\n二\n")},
        FileCase{"empty.txt", "", spec(1, 1, "empty", "")},
        FileCase{"long.txt", ".常量 " + std::string(120, 'n') + ", 1\r\n",
                 spec(1, 6, std::string(100, 'n'), ".常量 " + std::string(120, 'n') + ", 1\r\n")}));

TEST(PlainDirectory, DirectoriesBecomeFoldersInNameOrderAndOtherFilesAreCounted) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    TempDir in;
    // y is written before x, so the expected x, y can't come from the order of creation.
    write(in.path() / "b/y.txt", "y");
    write(in.path() / "b/x.txt", "x");
    write(in.path() / "b/picture.png", "\x89PNG");
    write(in.path() / "a.txt", "a");
    write(in.path() / "notes.md", "m");
    // The two dot entries give no node and no report, and they are missing from the count of 3 as
    // well.
    write(in.path() / ".hidden.txt", "h");
    write(in.path() / ".git/config.txt", "g");
    fs::create_directories(in.path() / "c/empty");
    // The link leads back to the directory being imported, so a walk that followed it would go
    // round in circles.
    fs::create_directory_symlink(in.path(), in.path() / "c/loop");
    StoreInDir store;
    const exchange::ImportResult result = store.importFrom(in.path());
    const std::vector<NodeSpec> expected = {spec(1, 1, "a", "a"), spec(1, 0, "b"),
                                            spec(2, 1, "x", "x"), spec(2, 1, "y", "y"),
                                            spec(1, 0, "c"),      spec(2, 0, "empty")};
    EXPECT_EQ(store.nodes(), expected);
    EXPECT_EQ(result.skippedFiles, 3);  // picture.png, notes.md and the link
    // Files of other types are only counted; the link is counted and also listed with its path and
    // reason.
    ASSERT_EQ(result.badFiles.size(), 1u);
    EXPECT_EQ(platform::toPath(result.badFiles[0].path), in.path() / "c/loop");
    EXPECT_EQ(result.badFiles[0].reason, SkipReason::Link);
}

TEST(PlainDirectory, BadFilesAreLeftOutAndReportedAndTheRestComesIn) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    TempDir in;
    write(in.path() / "good.txt", "good");
    // The explicit length keeps the two zero bytes, which a plain literal would end at.
    write(in.path() / "binary.txt", std::string("MZ\0\0", 4));
    write(in.path() / "huge.txt", "");
    // Grows the file to one byte over the limit without writing the content. The added bytes read
    // as zeros, yet the reason expected is TooLarge, not Binary, so the size decides first.
    fs::resize_file(in.path() / "huge.txt", exchange::kMaxImportFileBytes + 1);
    // The target does not exist, but the reason is Link and not Unreadable: the link is recognised
    // without being followed.
    fs::create_symlink(in.path() / "gone", in.path() / "dangling.txt");
#ifndef _WIN32
    // Opening a pipe to read blocks until a writer comes, so an importer that just opened every
    // .txt name would hang here.
    ASSERT_EQ(mkfifo((in.path() / "pipe.txt").c_str(), 0600), 0);
#endif
    StoreInDir store;
    const exchange::ImportResult result = store.importFrom(in.path());
    EXPECT_EQ(store.nodes(), std::vector<NodeSpec>{spec(1, 1, "good", "good")});
    EXPECT_EQ(result.skippedFiles, 4);
    // Keyed by file name, so the test does not depend on the order in which bad files are
    // reported.
    std::map<std::string, SkipReason> reasons;
    for (const auto& f : result.badFiles) reasons[platform::toUtf8(platform::toPath(f.path).filename())] = f.reason;
    const std::map<std::string, SkipReason> expected = {{"binary.txt", SkipReason::Binary},
                                                        {"huge.txt", SkipReason::TooLarge},
                                                        {"dangling.txt", SkipReason::Link},
                                                        {"pipe.txt", SkipReason::Unreadable}};
    EXPECT_EQ(reasons, expected);
}

// Here the whole import is refused with an error text, unlike a bad file inside a directory, which
// costs only itself.
TEST(PlainDirectory, AFileThatIsNoDirectoryOrAMissingOneIsRefused) {
    TempDir in;
    write(in.path() / "a.txt", "a");
    std::string error;
    EXPECT_FALSE(exchange::planImport(in.path() / "a.txt", error));
    EXPECT_FALSE(exchange::planImport(in.path() / "missing", error));
    EXPECT_FALSE(error.empty());
}

// An exported directory put under version control and worked on.
class EditedExport : public ::testing::Test {
  protected:
    // The code of 常量表 declares nothing, so its kind 6 can survive an import only through the
    // manifest. It also stands before B, an order that tests below rely on.
    void SetUp() override {
        source.fill({spec(1, 0, "F"), spec(2, 6, "常量表", "原来的代码"), spec(2, 1, "B", "b")});
        source.exportTo(out.path());
    }
    StoreInDir source;
    TempDir out;
};

TEST_F(EditedExport, AnEditedFileBringsItsChangeWithTheNameAndKindOfTheManifest) {
    // The new text declares a subroutine with another name, which in a plain directory would give
    // kind 2 and that name. Its lone LF line ends must still become CRLF, as for any imported
    // text.
    write(out.path() / platform::toPath("F/常量表.txt"), ".子程序 另一个名称\n改过的代码\n");
    StoreInDir target;
    target.importFrom(out.path());
    const std::vector<NodeSpec> expected = {
        spec(1, 0, "F"), spec(2, 6, "常量表", ".子程序 另一个名称\r\n改过的代码\r\n"),
        spec(2, 1, "B", "b")};
    EXPECT_EQ(target.nodes(), expected);
}

// A.txt sorts before B.txt but still follows it, because exported nodes keep their manifest order
// and new files are added behind them. New files get their kind and name by detection, as 新 with
// kind 6 shows, and a new directory such as G becomes a folder.
TEST_F(EditedExport, NewFilesComeAfterTheExportedNodesOfTheirDirectory) {
    write(out.path() / "F/A.txt", ".常量 新, 1\r\n");
    write(out.path() / "F/G/C.txt", "c");
    write(out.path() / "top.txt", "t");
    StoreInDir target;
    target.importFrom(out.path());
    const std::vector<NodeSpec> expected = {
        spec(1, 0, "F"),       spec(2, 6, "常量表", "原来的代码"),
        spec(2, 1, "B", "b"),  spec(2, 6, "新", ".常量 新, 1\r\n"),
        spec(2, 0, "G"),       spec(3, 1, "C", "c"),
        spec(1, 1, "top", "t")};
    EXPECT_EQ(target.nodes(), expected);
}

// The manifest still names F/B.txt. The missing file counts as one skipped and Unreadable file,
// and its sibling and folder come in as before.
TEST_F(EditedExport, ADeletedFileLeavesOutItsNodeOnly) {
    fs::remove(out.path() / "F/B.txt");
    StoreInDir target;
    const exchange::ImportResult result = target.importFrom(out.path());
    EXPECT_EQ(target.nodes(),
              (std::vector<NodeSpec>{spec(1, 0, "F"), spec(2, 6, "常量表", "原来的代码")}));
    ASSERT_EQ(result.badFiles.size(), 1u);
    EXPECT_EQ(result.badFiles[0].reason, SkipReason::Unreadable);
    EXPECT_EQ(result.skippedFiles, 1);
}

// The stray comma is on the third line of the text, and the message must say so. A damaged
// manifest does not quietly turn the import into one of a plain directory; the user has to delete
// it to choose that.
TEST_F(EditedExport, ADamagedManifestRefusesTheDirectory) {
    write(out.path() / "tavrine-export.json",
          "{\"format\": \"tavrine-export\",\n \"version\": 1,\n \"nodes\": [,]}");
    std::string error;
    EXPECT_FALSE(exchange::planImport(out.path(), error));
    EXPECT_EQ(error, "tavrine-export.json 已损坏（第 3 行：应为“{”）；删除它即可作为普通目录导入");
}

}  // namespace
}  // namespace tavrine::testing
