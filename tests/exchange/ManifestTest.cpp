/*
 * Checks the list of nodes that an export stores beside its files: what the writer produces must
 * read back equal, and a text that breaks a rule must be refused as a whole. Most refusals start
 * from a small valid document with one thing wrong in it, so that the case fails for that reason.
 * The reader returns no nodes then and explains itself in `error`, starting with the line of the
 * fault.
 */
#include "exchange/Manifest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/FakeDesktop.h"

namespace tavrine::exchange {
namespace {

using testing::gbk;

// Adds the nodes in order and takes the text only after finish, which completes the document.
std::string written(const std::vector<ManifestNode>& nodes) {
    std::ostringstream out;
    ManifestWriter writer(out);
    for (const ManifestNode& n : nodes) writer.add(n);
    EXPECT_TRUE(writer.finish());
    return out.str();
}

// A parent is the position of an earlier node in this list, or -1 at the top level. The second
// node has a name and remark that are not valid text, yet must return byte for byte.
TEST(Manifest, ReadsBackWhatItWrote) {
    const std::vector<ManifestNode> nodes = {
        {-1, 0, gbk("父夹 \"引号\""), gbk("备注\r\n"), true, "F", {}, CodeEncoding::Utf8},
        {0, 7, "raw\xff\x81", "\x80", false, {}, "F/raw.txt", CodeEncoding::Gbk},
        {0, 1, "", "", false, {}, "F/_.txt", CodeEncoding::Utf8},
        {-1, 0, gbk("空"), "", false, "E", {}, CodeEncoding::Utf8},
    };
    std::string error;
    const auto read = readManifest(written(nodes), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, nodes);
    // An empty list must give a manifest that reads as zero nodes and not as a failure.
    EXPECT_EQ(readManifest(written({}), error)->size(), 0u);
}

// Puts the text into the array unchanged, so a case can also add a stray comma, a second node or
// text that breaks the syntax.
std::string oneNode(const std::string& members) {
    return "{\"format\": \"tavrine-export\", \"version\": 1, \"nodes\": [" + members + "]}";
}

class DamagedManifest : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedManifest, IsRefusedWithItsReason) {
    std::string error;
    EXPECT_FALSE(readManifest(GetParam(), error));
    // The message opens with the line number, so this also proves that a position was given for
    // each kind of fault.
    EXPECT_TRUE(error.starts_with("第 ")) << error;
}

// Valid by itself, so a case built on it fails because of what is added.
const std::string kNode = R"({"parent": -1, "kind": 1, "name": "A", "file": "A.txt"})";

// The cases pin down these rules: no unknown or repeated members and nothing after the document; a
// parent must come earlier, so node 0 cannot name 0; kinds run from 0 to 7; the name is given
// once, as text or as whole hex pairs; an encoding needs a file. Paths are relative, with forward
// slashes and without empty, . or .. parts, and may not be the manifest itself. No two nodes share
// a file, and a node cannot be both directory and file.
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

// The node with kind 9 stands on the fifth line, after the brace, format, version and the opening
// of the array. The JSON itself is well formed, so a value out of range is located in the same way
// as a syntax error.
TEST(Manifest, NamesTheLineOfTheFault) {
    std::string error;
    EXPECT_FALSE(
        readManifest("{\n  \"format\": \"tavrine-export\",\n  \"version\": 1,\n  \"nodes\": [\n"
                     "    {\"parent\": -1, \"kind\": 9, \"name\": \"A\"}\n  ]\n}\n",
                     error));
    EXPECT_EQ(error, "第 5 行：kind 超出范围");
}

}  // namespace
}  // namespace tavrine::exchange
