// A branch exported and imported again comes back exactly, and exporting that gives the same
// files and manifest, whatever its names, kinds, codes and remarks hold.
#include <gtest/gtest.h>

#include "ExchangeSupport.h"
#include "exchange/Manifest.h"
#include "platform/Files.h"
#include "support/FakeDesktop.h"

namespace tavrine::testing {
namespace {

namespace fs = std::filesystem;

// The default code is not empty, so a folder made without a code argument has code of its own and
// needs a file beside its directory.
NodeSpec node(int level, int kind, const std::string& utf8Name,
              const std::string& utf8Code = "code", const std::string& utf8Remark = "",
              bool expanded = false) {
    return NodeSpec{level, kind, gbk(utf8Name), gbk(utf8Code), gbk(utf8Remark), expanded};
}

// A node whose texts are raw GBK bytes.
NodeSpec rawNode(int level, int kind, const std::string& name, const std::string& code) {
    // Skips the conversion, for bytes that are no valid GBK and could not be written as UTF-8
    // here.
    return NodeSpec{level, kind, name, code, {}, false};
}

std::vector<NodeSpec> awkwardTree() {
    // 48 letters and 26 characters of two bytes make exactly 100 bytes in GBK, the length at which
    // an imported name is cut. In UTF-8 the same name takes 126 bytes.
    const std::string hundredBytes =
        std::string(48, 'x') + "一二三四五六七八九十一二三四五六七八九十一二三四五六";
    // Sibling order matters. 名称~2 comes before the two 名称, so the second of these finds the suffix
    // ~2 taken and must go on to ~3. The lengths 16 and 8 count UTF-8 bytes and keep the zero
    // bytes inside the name and the remark.
    return {
        node(1, 0, "工具", "", "备注\r\n第二行 \"引号\" \\ \t\x01", true),
        node(2, 1, "取窗口句柄", ".版本 2\r\n\r\n.子程序 取窗口句柄, 整数型\r\n"),
        node(2, 2, "a/b"),
        node(2, 3, "a\\b"),
        node(2, 4, "x:y*z?\"<>|"),
        node(2, 5, "CON"),
        node(2, 6, "con.txt"),
        node(2, 7, "Nul"),
        node(2, 1, "COM1"),
        node(2, 1, "lpt9.e"),
        node(2, 1, "ctrl\x01\x1f\x7f"),
        node(2, 1, "trailing."),
        node(2, 1, "trailing "),
        node(2, 1, ""),
        node(2, 1, "dup", "first"),
        node(2, 1, "dup", "second"),
        node(2, 1, "Case"),
        node(2, 1, "case"),
        node(2, 1, "名称~2"),
        node(2, 1, "名称"),
        node(2, 1, "名称"),
        node(2, 1, hundredBytes),
        node(2, 1, "表情😀", "😀 四字节"),
        rawNode(2, 1, "bad\x81\x20name\xff",
                "bad\x81\x20"
                "code\xff"),
        node(2, 1, "以BOM开头", "\xEF\xBB\xBF.版本 2\r\n"),
        node(2, 1, "混合换行", "a\r\nb\nc\rd\r\n"),
        node(2, 1, "空代码", ""),
        rawNode(2, 1, "零字节", std::string("a\0b", 3)),
        node(2, 1, std::string("名称\0零字节", 16), "code", std::string("备注\0\0", 8)),
        node(2, 0, ".git", "", "", true),
        node(3, 1, "HEAD"),
        node(2, 0, ".."),
        node(2, 0, "空父夹"),
        node(1, 0, "tavrine-export.json", "父夹也有代码"),
        node(2, 1, "父夹"),
        node(1, 1, "有子项的代码", "代码"),
        node(2, 1, "子项"),
        node(1, 1, "有子项的代码.txt"),
        node(2, 1, "孙"),
        node(1, 1, "有子项的代码.txt"),
    };
}

class RoundTrip : public ::testing::TestWithParam<exchange::CodeEncoding> {};

TEST_P(RoundTrip, ExportImportExportGivesTheSameNodesFilesAndManifest) {
    StoreInDir original;
    original.fill(awkwardTree());
    TempDir out;
    original.exportTo(out.path() / "first", 0, GetParam());

    StoreInDir copy;
    const exchange::ImportResult result = copy.importFrom(out.path() / "first");
    // Counts folders as well as snippets, so it equals the size of the tree without the root.
    EXPECT_EQ(result.nodes, static_cast<int>(awkwardTree().size()));
    EXPECT_EQ(result.skippedFiles, 0);
    EXPECT_EQ(copy.nodes(), original.nodes());
    // The first comparison sees the tree as the import left it; after reopening, the same nodes
    // must come from what was saved.
    copy.reopen();
    EXPECT_EQ(copy.nodes(), original.nodes());

    copy.exportTo(out.path() / "second", 0, GetParam());
    // Compares names and bytes, the manifest included, so file names and suffixes must depend on
    // the nodes alone and not on how the store came to hold them.
    EXPECT_EQ(filesUnder(out.path() / "second"), filesUnder(out.path() / "first"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, RoundTrip,
                         ::testing::Values(exchange::CodeEncoding::Utf8, exchange::CodeEncoding::Gbk),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // and each must be unique.
                             return info.param == exchange::CodeEncoding::Utf8 ? "Utf8" : "Gbk";
                         });

TEST(Export, WritesFoldersAsDirectoriesAndSnippetsAsTextFilesUnderSafeNames) {
    StoreInDir store;
    store.fill(awkwardTree());
    TempDir out;
    store.exportTo(out.path());
    const auto files = filesUnder(out.path());
    // Forbidden characters each become "_", so a/b and a\b both want a_b and the second gets ~2.
    // Device names get a leading "_" in any case and with any extension. Trailing dots and spaces
    // go, and Case and case clash because some file systems see them as one. A node needing both a
    // directory and a file takes one base name free for both: ".." would be "_", but _.txt belongs
    // to the nameless node, so it becomes _~2. The manifest's own name is never given to a node.
    for (const char* expected : {"工具/",
                                 "工具/取窗口句柄.txt",
                                 "工具/a_b.txt",
                                 "工具/a_b~2.txt",
                                 "工具/x_y_z_____.txt",
                                 "工具/_CON.txt",
                                 "工具/_con.txt.txt",
                                 "工具/_Nul.txt",
                                 "工具/_COM1.txt",
                                 "工具/_lpt9.e.txt",
                                 "工具/ctrl___.txt",
                                 "工具/trailing.txt",
                                 "工具/trailing~2.txt",
                                 "工具/_.txt",
                                 "工具/dup.txt",
                                 "工具/dup~2.txt",
                                 "工具/Case.txt",
                                 "工具/case~2.txt",
                                 "工具/名称~2.txt",
                                 "工具/名称.txt",
                                 "工具/名称~3.txt",
                                 "工具/_.git/",
                                 "工具/_.git/HEAD.txt",
                                 "工具/_~2/",
                                 "工具/空父夹/",
                                 "tavrine-export.json~2/",
                                 "tavrine-export.json~2.txt",
                                 "有子项的代码/",
                                 "有子项的代码.txt",
                                 "有子项的代码.txt~2/",
                                 "有子项的代码.txt~2.txt",
                                 "有子项的代码.txt.txt",
                                 "tavrine-export.json"})
        EXPECT_TRUE(files.contains(expected)) << expected;
    EXPECT_EQ(files.at("工具/取窗口句柄.txt"), ".版本 2\r\n\r\n.子程序 取窗口句柄, 整数型\r\n");
    // What UTF-8 cannot give back exactly is written as the GBK bytes it is.
    EXPECT_EQ(files.at("工具/以BOM开头.txt"), gbk("\xEF\xBB\xBF.版本 2\r\n"));
    // The bytes \x81 and \xff become replacement characters in the file name, while the space
    // after \x81 survives. The content keeps the exact bytes.
    EXPECT_EQ(files.at("工具/bad\xEF\xBF\xBD name\xEF\xBF\xBD.txt"),
              "bad\x81\x20"
              "code\xff");
}

TEST(Export, ManifestKeepsWhatFileNamesCannot) {
    StoreInDir store;
    store.fill({node(1, 0, "a/b", "", "说明\r\n", true), rawNode(2, 6, "x\xff", "c\xff")});
    TempDir out;
    store.exportTo(out.path());
    // Pins the whole text, with the order of members and the spacing. The folder keeps its name
    // a/b beside the directory a_b. The name x\xff goes as the hex 78ff, and its code, which is no
    // valid text, is marked as gbk. The folder has no code, so its entry has neither file nor
    // encoding.
    EXPECT_EQ(readFile(platform::toUtf8(out.path() / "tavrine-export.json")),
              "{\n"
              "  \"format\": \"tavrine-export\",\n"
              "  \"version\": 1,\n"
              "  \"nodes\": [\n"
              "    {\"parent\": -1, \"kind\": 0, \"name\": \"a/b\", \"remark\": \"说明\\r\\n\", "
              "\"expanded\": true, "
              "\"directory\": \"a_b\"},\n"
              "    {\"parent\": 0, \"kind\": 6, \"nameBytes\": \"78ff\", \"remark\": \"\", "
              "\"expanded\": false, "
              "\"file\": \"a_b/x\xEF\xBF\xBD.txt\", \"encoding\": \"gbk\"}\n"
              "  ]\n"
              "}\n");
}

TEST(Export, TheRootExportsEveryItemAfterItIncludingTopLevelItemsAfterItsBranch) {
    StoreInDir store;
    store.fill({node(1, 1, "A")});
    store::RecordFile::Transaction transaction(store.store.records());
    // fill appends under the root, so B is added to the store directly to get an item that lies
    // after the root's branch.
    store.store.addNode(store::NodeRecord{"B", -1, 1, "b", false, {}});
    ASSERT_TRUE(transaction.commit());
    // The loaded tree does not know B until it is read again after the commit.
    store.store.LoadTree(store.tree);
    ASSERT_EQ(store.tree.count(), 3);
    TempDir out;
    store.exportTo(out.path());
    // An export that took only the root's own branch would stop after A and give two files.
    EXPECT_EQ(filesUnder(out.path()).size(), 3u);  // A.txt, B.txt and the manifest
}

// The manifest is written under a temporary name that nothing in the target has.
TEST(Export, ItsPartialManifestTakesNoNameThatIsThere) {
    StoreInDir store;
    store.fill({node(1, 1, "A")});
    TempDir out;
    const std::string theirs = out.file(".tavrine-export.json.partial");
    // Takes the name the export would otherwise use for its unfinished manifest.
    writeFile(theirs, "the user's");
    store.exportTo(out.path());
    // An export that simply opened that name would have overwritten the file or renamed it into
    // the manifest.
    EXPECT_EQ(readFile(theirs), "the user's");
    EXPECT_TRUE(std::filesystem::exists(out.path() / "tavrine-export.json"));
    EXPECT_EQ(filesUnder(out.path()).size(), 3u);  // A.txt, the manifest and the user's file
}

TEST(Export, ABranchComesBackAfterTheLastChildOfTheFolderItIsImportedInto) {
    StoreInDir source;
    source.fill({node(1, 0, "F"), node(2, 1, "A"), node(2, 0, "G"), node(3, 1, "B")});
    TempDir out;
    source.exportTo(out.path(), 3);  // G and its child
    StoreInDir target;
    target.fill({node(1, 0, "H", "", "", true), node(2, 1, "C"), node(1, 1, "D")});
    const exchange::ImportResult result = target.importFrom(out.path(), 1);
    // H is item 1 and C item 2, so G takes index 3, where D was, and D moves behind B to index 5.
    EXPECT_EQ(result.firstIndex, 3);
    const std::vector<NodeSpec> expected = {node(1, 0, "H", "", "", true), node(2, 1, "C"),
                                            node(2, 0, "G"), node(3, 1, "B"), node(1, 1, "D")};
    EXPECT_EQ(target.nodes(), expected);
    // The branch was put in the middle of the tree, so this shows that the new order was saved and
    // does not only exist in memory.
    target.reopen();
    EXPECT_EQ(target.nodes(), expected);
}

}  // namespace
}  // namespace tavrine::testing
