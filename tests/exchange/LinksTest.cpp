// Export and import touch nothing outside the chosen directory: a replaced export loses only the
// files the export wrote, and an import reads no file through a link.
#include <gtest/gtest.h>

#include "ExchangeSupport.h"
#include "exchange/Manifest.h"
#include "platform/Files.h"
#include "support/FakeDesktop.h"
#include "support/Links.h"

namespace tavrine::testing {
namespace {

namespace fs = std::filesystem;
using exchange::SkipReason;

// Builds one manifest entry, always of kind 1. `parent` is the index of an earlier entry, or -1
// for the top. `name` and `member` go in unescaped, so they must already be valid JSON; `member`
// is a whole key and value, such as "file": "A.txt".
std::string manifestLine(int parent, const std::string& name, const std::string& member) {
    return "{\"parent\": " + std::to_string(parent) + ", \"kind\": 1, \"name\": \"" + name +
           "\", " + member + "}";
}

// Puts a comma before each entry but the first, since the reader refuses one after the last.
std::string manifestOf(const std::vector<std::string>& lines) {
    std::string text = "{\"format\": \"tavrine-export\", \"version\": 1, \"nodes\": [\n";
    for (size_t k = 0; k < lines.size(); ++k) text += (k ? ",\n" : "") + lines[k];
    return text + "\n]}\n";
}

// Compares as paths in a set, so neither the order of the report nor the separators of the
// platform matter.
std::set<fs::path> keptPaths(const exchange::EarlierExportRemoval& removal) {
    std::set<fs::path> kept;
    for (const std::string& path : removal.kept) kept.insert(platform::toPath(path));
    return kept;
}

// A target holding an earlier export whose manifest was edited by hand to name what lies
// elsewhere, through a link in the target and a link to a file.
class HostileManifest : public ::testing::Test {
  protected:
    // Of the entries, only A.txt and the empty directory own are the export's to delete. The
    // others reach into elsewhere through link, are links themselves, or name notes.md, a real
    // file in the target that must stay all the same.
    void SetUp() override {
        TAVRINE_SKIP_WITHOUT_LINKS();
        write(elsewhere / "important.txt", "important");
        write(elsewhere / "sub/x.txt", "x");
        write(elsewhere / "lone.txt", "lone");
        write(target / "A.txt", "a");
        write(target / "notes.md", "notes");
        fs::create_directories(target / "own");
        // With this link, target/link/important.txt is a valid path to a file outside, so a check
        // of the path's text alone would let it through.
        fs::create_directory_symlink(elsewhere, target / "link");
        fs::create_symlink(elsewhere / "lone.txt", target / "lone.txt");
        write(target / "tavrine-export.json",
              manifestOf({manifestLine(-1, "A", R"("file": "A.txt")"),
                          manifestLine(-1, "i", R"("file": "link/important.txt")"),
                          manifestLine(-1, "x", R"("file": "link/sub/x.txt")"),
                          manifestLine(-1, "sub", R"("directory": "link/sub")"),
                          manifestLine(-1, "l", R"("file": "lone.txt")"),
                          manifestLine(-1, "n", R"("file": "notes.md")"),
                          manifestLine(-1, "d", R"("directory": "link")"),
                          manifestLine(-1, "o", R"("directory": "own")")}));
    }

    // Holds the bytes as well as the names, so a file that was emptied or rewritten would show up
    // as surely as a deleted one.
    std::map<std::string, std::string> outside() { return filesUnder(elsewhere); }

    // Must be declared before the two paths below, as members are initialised in this order and
    // both use dir.path().
    TempDir dir;
    const fs::path elsewhere = dir.path() / "elsewhere";
    const fs::path target = dir.path() / "target";
};

TEST_F(HostileManifest, ReplacingRemovesOnlyTheExportsOwnFilesAndNamesTheRest) {
    const auto before = outside();
    const exchange::EarlierExportRemoval removal = exchange::removeEarlierExport(target);
    // Entries that are kept are no error: the removal finishes and lists them in `kept`.
    EXPECT_EQ(removal.error, "");
    EXPECT_EQ(outside(), before);
    // The paths are reported relative to the target, as the manifest spells them.
    EXPECT_EQ(keptPaths(removal),
              (std::set<fs::path>{"link/important.txt", "link/sub/x.txt", "link/sub", "lone.txt",
                                  "notes.md", "link"}));
    // The links themselves stay, and so does what the user put there; the export's own empty
    // directory and file go.
    EXPECT_TRUE(fs::is_symlink(target / "link"));
    EXPECT_TRUE(fs::is_symlink(target / "lone.txt"));
    // No link is involved here: being named in the manifest is not enough for a file to be
    // removed.
    EXPECT_TRUE(fs::exists(target / "notes.md"));
    EXPECT_FALSE(fs::exists(target / "A.txt"));
    EXPECT_FALSE(fs::exists(target / "own"));
    EXPECT_FALSE(fs::exists(target / "tavrine-export.json"));
}

TEST_F(HostileManifest, AManifestThatIsALinkIsNotReadAndNothingIsRemoved) {
    // The same manifest text is moved outside and linked back, so the link is the only difference
    // from the setup of the test above. Both places are in one TempDir, where a rename works.
    fs::rename(target / "tavrine-export.json", elsewhere / "tavrine-export.json");
    fs::create_symlink(elsewhere / "tavrine-export.json", target / "tavrine-export.json");
    const auto before = filesUnder(target);
    const exchange::EarlierExportRemoval removal = exchange::removeEarlierExport(target);
    EXPECT_EQ(removal.error, "tavrine-export.json 不是普通文件");
    // Even A.txt and own, which the manifest rightly names, must stay, because the manifest was
    // never read.
    EXPECT_EQ(filesUnder(target), before);
}

TEST(ImportThroughLinks, APlainDirectoryReadsNoLinkedFileAndListsTheLinks) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    TempDir dir;
    write(dir.path() / "elsewhere/outside.txt", "secret");
    write(dir.path() / "elsewhere/deeper/more.txt", "more secret");
    const fs::path in = dir.path() / "in";
    write(in / "own.txt", "own");
    // The link's own name ends in .txt, so only its being a link keeps it from being imported.
    fs::create_symlink(dir.path() / "elsewhere/outside.txt", in / "leak.txt");
    fs::create_directory_symlink(dir.path() / "elsewhere", in / "sub");
    StoreInDir store;
    const exchange::ImportResult result = store.importFrom(in);
    EXPECT_EQ(store.nodes(), std::vector<NodeSpec>{spec(1, 1, "own", "own")});
    std::map<fs::path, SkipReason> listed;
    for (const auto& f : result.badFiles) listed[platform::toPath(f.path)] = f.reason;
    // The linked directory is listed once, as itself. Nothing below it appears, neither
    // outside.txt nor deeper/more.txt, so it was not walked.
    EXPECT_EQ(listed, (std::map<fs::path, SkipReason>{{in / "leak.txt", SkipReason::Link},
                                                      {in / "sub", SkipReason::Link}}));
    EXPECT_EQ(result.skippedFiles, 2);
}

TEST(ImportThroughLinks, AManifestDirectoryThroughALinkIsNeitherReadNorWalked) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    TempDir dir;
    write(dir.path() / "elsewhere/x.txt", "secret");
    write(dir.path() / "elsewhere/added.txt", "secret too");
    write(dir.path() / "elsewhere/lone.txt", "lone");
    const fs::path in = dir.path() / "in";
    write(in / "A.txt", "a");
    fs::create_directory_symlink(dir.path() / "elsewhere", in / "sub");
    fs::create_symlink(dir.path() / "elsewhere/lone.txt", in / "lone.txt");
    // The parent of x is 1, the index of the entry for sub, as A has index 0.
    write(in / "tavrine-export.json",
          manifestOf({manifestLine(-1, "A", R"("file": "A.txt")"),
                      "{\"parent\": -1, \"kind\": 0, \"name\": \"sub\", \"directory\": \"sub\"}",
                      manifestLine(1, "x", R"("file": "sub/x.txt")"),
                      manifestLine(-1, "lone", R"("file": "lone.txt")")}));
    StoreInDir store;
    const exchange::ImportResult result = store.importFrom(in);
    // The folder sub still comes in, since its name and kind are in the manifest, but it stays
    // empty. added.txt, which the manifest does not name, is not picked up as a new file, as it
    // would be in a real directory of the export.
    EXPECT_EQ(store.nodes(), (std::vector<NodeSpec>{spec(1, 1, "A", "a"), spec(1, 0, "sub")}));
    std::map<fs::path, SkipReason> listed;
    for (const auto& f : result.badFiles) listed[platform::toPath(f.path)] = f.reason;
    // sub/x.txt is an ordinary file once the link is followed; it is reported as Link because a
    // directory on its way is one.
    EXPECT_EQ(listed, (std::map<fs::path, SkipReason>{{in / "sub", SkipReason::Link},
                                                      {in / "sub/x.txt", SkipReason::Link},
                                                      {in / "lone.txt", SkipReason::Link}}));
}

TEST(ImportThroughLinks, AManifestThatIsALinkIsNoManifest) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    TempDir dir;
    write(dir.path() / "elsewhere/x.txt", "secret");
    // The entry would lead out of the directory too, so reading this manifest could only give x or
    // an error, never the node A expected below.
    write(dir.path() / "elsewhere/tavrine-export.json",
          manifestOf({manifestLine(-1, "x", R"("file": "../elsewhere/x.txt")")}));
    const fs::path in = dir.path() / "in";
    write(in / "A.txt", "a");
    fs::create_symlink(dir.path() / "elsewhere/tavrine-export.json", in / "tavrine-export.json");
    StoreInDir store;
    const exchange::ImportResult result = store.importFrom(in);
    // The import goes on as for a plain directory: A.txt is found by the walk and named after its
    // file.
    EXPECT_EQ(store.nodes(), std::vector<NodeSpec>{spec(1, 1, "A", "a")});
    ASSERT_EQ(result.badFiles.size(), 1u);
    // The manifest's link is reported like any other link, so the user can see why the manifest
    // had no effect.
    EXPECT_EQ(result.badFiles[0].reason, SkipReason::Link);
}

// The branch of a node goes into the chosen directory itself, and comes back as that node.
TEST(ExportOfOneNode, WritesIntoTheChosenDirectoryItselfAndComesBackWhole) {
    StoreInDir source;
    // Item indices follow this order with the root at 0, so 窗口操作 is 1 and 有子项 is 5, the numbers
    // passed to exportTo below.
    source.fill({spec(1, 0, "窗口操作"), spec(2, 1, "取窗口句柄", "a"), spec(2, 0, "子夹"),
                 spec(3, 1, "B", "b"), spec(1, 1, "有子项", "c"), spec(2, 1, "子", "d")});
    TempDir out;
    // Paths from UTF-8, as a Windows build takes a narrow literal in its own code page.
    const fs::path folder = out.path() / platform::toPath("窗口操作");
    const fs::path withChildren = out.path() / platform::toPath("有子项");
    source.exportTo(folder, 1);
    std::set<std::string> names;
    for (const auto& [name, bytes] : filesUnder(folder)) names.insert(name);
    // There is no directory called 窗口操作 inside the chosen one: the chosen directory stands for the
    // node itself, and its children lie directly in it.
    EXPECT_EQ(names, (std::set<std::string>{"取窗口句柄.txt", "子夹/", "子夹/B.txt",
                                            "tavrine-export.json"}));
    source.exportTo(withChildren, 5);  // a snippet with children: its code beside theirs
    names.clear();
    for (const auto& [name, bytes] : filesUnder(withChildren)) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"有子项.txt", "子.txt", "tavrine-export.json"}));

    // A file added at the top of such an export becomes a child of the exported node, at level 2
    // behind its exported children, and not a sibling of it.
    write(folder / platform::toPath("新.txt"), "new");
    StoreInDir target;
    // Both imports go under the root, so the second branch lands after the whole of the first.
    target.importFrom(folder);
    target.importFrom(withChildren);
    const std::vector<NodeSpec> expected = {
        spec(1, 0, "窗口操作"), spec(2, 1, "取窗口句柄", "a"), spec(2, 0, "子夹"),
        spec(3, 1, "B", "b"),   spec(2, 1, "新", "new"),       spec(1, 1, "有子项", "c"),
        spec(2, 1, "子", "d")};
    EXPECT_EQ(target.nodes(), expected);
}

TEST(ExportOfOneNode, AReplacedExportOfANodeKeepsItsDirectory) {
    StoreInDir source;
    source.fill({spec(1, 0, "F"), spec(2, 1, "A", "a")});
    TempDir out;
    // Exports F on its own, so the directory recorded for F is the chosen one.
    source.exportTo(out.path(), 1);
    const exchange::EarlierExportRemoval removal = exchange::removeEarlierExport(out.path());
    EXPECT_EQ(removal.error, "");
    EXPECT_TRUE(removal.kept.empty());
    // F's directory is empty after the removal, as own was above, but it is the target itself and
    // must not be deleted with the export's other empty directories.
    EXPECT_TRUE(fs::is_directory(out.path()));
    EXPECT_TRUE(filesUnder(out.path()).empty());
}

// A record that cannot be read stops the export: no other record's code under its name, and no
// manifest that would present the half export as whole.
TEST(ExportOfAnUnreadableRecord, StopsAndWritesNoManifest) {
    StoreInDir source;
    source.fill({spec(1, 0, "F"), spec(2, 1, "A", "code of A"), spec(2, 1, "B", "code of B")});
    // Changes only the loaded tree and leaves the store as it is. A number past the last record
    // cannot hit another node's record by chance. B has index 3, after the root, F and A.
    source.tree.setValue(3, source.store.records().recordCount() + 1);  // B's record is gone
    TempDir out;
    // Calls exportBranch directly, because exportTo demands success.
    const exchange::ExportResult result =
        exchange::exportBranch(source.store, source.tree, 0, out.path(), exchange::CodeEncoding::Utf8, keepGoing);
    EXPECT_EQ(result.outcome, exchange::ExportResult::Outcome::Unreadable);
    // The result names the node that stopped the export, so the user can be told which one it was.
    EXPECT_EQ(result.failedNode, "B");
    const auto files = filesUnder(out.path());
    EXPECT_FALSE(files.contains("tavrine-export.json"));
    EXPECT_FALSE(files.contains("F/B.txt"));
}

}  // namespace
}  // namespace tavrine::testing
