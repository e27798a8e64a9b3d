/*
 * Checks the manifest of an export as text, without a store or a directory. Nodes go through
 * ManifestWriter into a string, and readManifest must give back an equal list. The larger part
 * feeds readManifest texts that are damaged or name paths outside the export, and expects a
 * refusal whose message starts with the line of the fault. Two tables drive those refusals: one
 * checks only that a line is named, the other compares the whole message.
 */
#include "exchange/Manifest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/FakeDesktop.h"

namespace tavrine::exchange {
namespace {

using testing::gbk;

// Runs the writer as an export does: add for each node in order, then finish, whose result is
// checked here. The text is taken only after finish. An empty list gives a valid manifest too.
std::string written(const std::vector<ManifestNode>& nodes) {
    std::ostringstream out;
    ManifestWriter writer(out);
    for (const ManifestNode& n : nodes) writer.add(n);
    EXPECT_TRUE(writer.finish());
    return out.str();
}

TEST(Manifest, ReadsBackWhatItWrote) {
    // Parents are indices into this same list, with -1 for the top, so 0 means the folder F. The
    // names with \xff or control characters cannot go as JSON text and must still come back byte
    // for byte. The lengths given to std::string keep the zero bytes.
    const std::vector<ManifestNode> nodes = {
        {-1, 0, gbk("父夹 \"引号\""), gbk("备注\r\n"), true, "F", {}, exchange::CodeEncoding::Utf8},
        {0, 7, "raw\xff\x81", "\x80", false, {}, "F/raw.txt", exchange::CodeEncoding::Gbk},
        {0, 1, "", "", false, {}, "F/_.txt", exchange::CodeEncoding::Utf8},
        {-1, 0, gbk("空"), "", false, "E", {}, exchange::CodeEncoding::Utf8},
        // Stored texts that are no plain text go as their bytes.
        {-1, 1, "ctrl\x01\x1f\x7f", "tab\tline\r\n\x01", false, {}, "c.txt", exchange::CodeEncoding::Utf8},
        {-1, 1, std::string("a\0b", 3), std::string("\0", 1), false, {}, "z.txt",
         exchange::CodeEncoding::Utf8},
    };
    std::string error;
    const auto read = readManifest(written(nodes), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, nodes);
    // A manifest without nodes is read as an empty list and is not a failure.
    EXPECT_EQ(readManifest(written({}), error)->size(), 0u);
}

// Wraps entries, one or several with commas between, in an otherwise valid manifest, so that a
// refusal can only come from the entries.
std::string oneNode(const std::string& members) {
    return "{\"format\": \"tavrine-export\", \"version\": 1, \"nodes\": [" + members + "]}";
}

class DamagedManifest : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedManifest, IsRefusedWithItsReason) {
    std::string error;
    EXPECT_FALSE(readManifest(GetParam(), error));
    // Only the beginning of "第 N 行：" is checked, so the wording of the reasons may change but each
    // refusal must name a line.
    EXPECT_TRUE(error.starts_with("第 ")) << error;
}

// Valid by itself: in the cases that extend it, the added comma, trailing text or second entry is
// the fault.
const std::string kNode = R"({"parent": -1, "kind": 1, "name": "A", "file": "A.txt"})";

// The first cases break the outer object: missing, wrong or extra members, and text after the end.
// The rest break an entry. A parent must be an earlier entry, so 0 in the first and 1 in the
// second, each its own index, are refused. Kinds -1 and 8 lie just outside the range, and 1.0 is
// no integer. A node needs exactly one of name and nameBytes, and an encoding needs a file. Two
// uses of one path are refused, even as directory and file of the same node.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedManifest,
    ::testing::Values(
        "", "{}", "[]", R"({"format": "tavrine-export", "version": 1})",
        R"({"format": "other", "version": 1, "nodes": []})",
        R"({"format": "tavrine-export", "version": 2, "nodes": []})",
        R"({"format": "tavrine-export", "version": 1, "nodes": [], "extra": 0})",
        R"({"format": "tavrine-export", "version": 1, "nodes": [],})", oneNode(kNode + ","),
        oneNode(kNode) + " x", oneNode(kNode) + " // comment", oneNode(kNode + "," + kNode),
        oneNode(R"({"parent": 0, "kind": 1, "name": "A"})"),
        oneNode(kNode + R"(, {"parent": 1, "kind": 1, "name": "B"})"),
        oneNode(R"({"parent": -2, "kind": 1, "name": "A"})"),
        oneNode(R"({"parent": -1, "kind": 8, "name": "A"})"),
        oneNode(R"({"parent": -1, "kind": -1, "name": "A"})"),
        oneNode(R"({"parent": -1, "kind": 1.0, "name": "A"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "name": "B"})"),
        oneNode(R"({"parent": -1, "kind": 1})"), oneNode(R"({"kind": 1, "name": "A"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "nameBytes": "41"})"),
        oneNode(R"({"parent": -1, "kind": 1, "nameBytes": "4"})"),
        oneNode(R"({"parent": -1, "kind": 1, "nameBytes": "zz"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "colour": "red"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "expanded": 1})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "encoding": "gbk"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "file": "A.txt", "encoding": "latin1"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "file": "../A.txt"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "file": "/etc/passwd"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "file": "a//A.txt"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "file": "./A.txt"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "file": "a\\A.txt"})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "file": ""})"),
        oneNode(R"({"parent": -1, "kind": 1, "name": "A", "file": "tavrine-export.json"})"),
        oneNode(R"({"parent": -1, "kind": 0, "name": "A", "directory": "A", "file": "A"})")));

// A path that names something outside the directory on some system, a text that would put a
// control character or a zero byte into the tree: refused on every system, with its line.
struct RefusedMember {
    std::string members;  // after "parent" and "kind"
    // The message without its "第 5 行：", which the test puts in front.
    std::string error;
};

void PrintTo(const RefusedMember& c, std::ostream* os) {
    *os << c.members;
}

class RefusedNode : public ::testing::TestWithParam<RefusedMember> {};

TEST_P(RefusedNode, IsRefusedWithItsLine) {
    // The entry stands on the fifth line, after the brace, the format, the version and the opening
    // of the list.
    const std::string text = "{\n  \"format\": \"tavrine-export\",\n  \"version\": 1,\n"
                             "  \"nodes\": [\n    {\"parent\": -1, \"kind\": 1, " +
                             GetParam().members + "}\n  ]\n}\n";
    std::string error;
    EXPECT_FALSE(readManifest(text, error));
    EXPECT_EQ(error, "第 5 行：" + GetParam().error);
}

// Begins with the closing quote of the path, so a case gives only the opening text and the path as
// the message shows it.
const std::string kOutside = "”不是目录之内的相对路径";

INSTANTIATE_TEST_SUITE_P(
    Members, RefusedNode,
    ::testing::Values(
        RefusedMember{R"("name": "A", "file": "C:/Windows/win.ini")", "路径“C:/Windows/win.ini" + kOutside},
        RefusedMember{R"("name": "A", "file": "C:x.txt")", "路径“C:x.txt" + kOutside},
        RefusedMember{R"("name": "A", "file": "a.txt:stream")", "路径“a.txt:stream" + kOutside},
        RefusedMember{R"("name": "A", "file": "d/a\\b.txt")", "路径“d/a\\b.txt" + kOutside},
        RefusedMember{R"("name": "A", "file": "d/\u0001.txt")", "路径“d/?.txt" + kOutside},
        RefusedMember{R"("name": "A", "file": "d/\u007f.txt")", "路径“d/?.txt" + kOutside},
        RefusedMember{R"("name": "A", "file": "a\u0000.txt")", "路径“a?.txt" + kOutside},
        RefusedMember{R"("name": "A", "directory": "x/./y")", "路径“x/./y" + kOutside},
        RefusedMember{R"("name": "A\u0000B")", "名称含有控制字符"},
        RefusedMember{R"("name": "A\u0009B")", "名称含有控制字符"},
        RefusedMember{R"("name": "\u001b[31m")", "名称含有控制字符"},
        RefusedMember{R"("name": "A", "remark": "a\u0000b")", "备注含有控制字符"},
        RefusedMember{R"("name": "A", "remark": "\u0007")", "备注含有控制字符"}));

TEST(Manifest, TheNodeExportedOnItsOwnHasTheTopForItsDirectory) {
    // F stands for the chosen directory: its path is empty and its last field is set. The paths of
    // its children therefore have no "F/" in front.
    const std::vector<ManifestNode> nodes = {
        {-1, 0, "F", "", true, "", "F.txt", exchange::CodeEncoding::Utf8, true},
        {0, 1, "A", "", false, {}, "A.txt", exchange::CodeEncoding::Utf8},
        {0, 0, "G", "", false, "G", {}, exchange::CodeEncoding::Utf8},
    };
    std::string error;
    const std::string text = written(nodes);
    // The empty path has to be written out, since leaving the member away would mean a node
    // without a directory.
    EXPECT_NE(text.find(R"("directory": "")"), std::string::npos) << text;
    const auto read = readManifest(text, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, nodes);

    for (const std::vector<ManifestNode>& wrong : std::vector<std::vector<ManifestNode>>{
             {nodes[0], {0, 0, "G", "", false, "", {}, exchange::CodeEncoding::Utf8, true}},
             {nodes[0], {-1, 1, "B", "", false, {}, "B.txt", exchange::CodeEncoding::Utf8}}}) {
        EXPECT_FALSE(readManifest(written(wrong), error));
        EXPECT_TRUE(error.starts_with("第 6 行：")) << error;
    }
}

TEST(Manifest, NamesTheLineOfTheFault) {
    std::string error;
    EXPECT_FALSE(
        readManifest("{\n  \"format\": \"tavrine-export\",\n  \"version\": 1,\n  \"nodes\": [\n"
                     "    {\"parent\": -1, \"kind\": 9, \"name\": \"A\"}\n  ]\n}\n",
                     error));
    // The whole message is compared, and the line is that of the entry with the bad kind, not the
    // end of the text.
    EXPECT_EQ(error, "第 5 行：kind 超出范围");
}

}  // namespace
}  // namespace tavrine::exchange
