// The export, import and save-page commands of the tree's menu, as the running program does them.
#include "commands/ExchangeCommands.h"

#include <gtest/gtest.h>

#include <deque>

#include "ExchangeSupport.h"
#include "support/ChangeSetRows.h"
#include "commands/EditingFixture.h"
#include "commands/UndoCommands.h"
#include "exchange/Manifest.h"
#include "platform/Files.h"
#include "support/Links.h"

namespace tavrine::testing {
namespace {

namespace fs = std::filesystem;

// The dialogs answered from a script, the export dialog with each of `exportChoices` in turn and
// then cancelled; the progress is cancelled once `cancelAt` steps are done.
class FakeExchange : public exchange::ExchangePort {
  public:
    // The front entry is used up by each dialog, so a refused choice is followed by the next one,
    // and an empty queue means cancel.
    std::deque<ExportChoice> exportChoices;
    std::optional<std::string> importDirectory, pageFile;
    // A negative value never cancels.
    int cancelAt = -1;
    std::vector<std::string> branchNames;
    bool progressOpen = false;
    int progressTotal = 0;

    std::optional<ExportChoice> chooseExportDirectory(const std::string& branchName) override {
        // Recorded before the queue is checked, so the size counts the dialogs shown, cancelled
        // ones included.
        branchNames.push_back(branchName);
        if (exportChoices.empty()) return std::nullopt;
        const ExportChoice choice = exportChoices.front();
        exportChoices.pop_front();
        return choice;
    }
    std::optional<std::string> chooseImportDirectory() override { return importDirectory; }
    std::optional<std::string> choosePageFile(const std::string&) override { return pageFile; }
    void beginProgress(const std::string&, int total) override {
        progressOpen = true;
        progressTotal = total;
    }
    // Returning false asks the running command to stop: with cancelAt 256, a report of 255 goes on
    // and one of 256 stops.
    bool showProgress(int done) override { return cancelAt < 0 || done < cancelAt; }
    void endProgress() override { progressOpen = false; }
};

class ExchangeCommands : public EditingFixture {
  protected:
    void start(const std::string& notation) {
        // Set before the base class starts the program, so that the program runs with this port
        // from the beginning.
        m_exchange = &exchange;
        EditingFixture::start(notation);
    }
    std::vector<std::string> records() { return storedRecords(); }
    void importFrom(const fs::path& dir) {
        exchange.importDirectory = platform::toUtf8(dir);
        commands::ImportDirectory(state().storeSession, state().status, state().ports.exchange);
    }
    void exportTo(const fs::path& dir, exchange::CodeEncoding encoding = exchange::CodeEncoding::Utf8) {
        // Replaces the whole queue with one choice. If the command refuses that directory, its
        // next dialog finds the queue empty and cancels, which ends the command.
        exchange.exportChoices = {exchange::ExchangePort::ExportChoice{platform::toUtf8(dir), encoding}};
        commands::ExportBranch(state().storeSession, state().status, state().ports.exchange);
    }
    std::string lastMessage() {
        return m_desktop.messages.empty() ? "" : utf8(m_desktop.messages.back().text);
    }
    void dispatch(state::CommandId id) { state().commands.dispatch(id); }

    FakeExchange exchange;
    TempDir files;
};

TEST_F(ExchangeCommands, AnImportIsOneStepToUndoAndSelectsItsFirstNode) {
    start("F(A),B");
    const fs::path in = files.path() / platform::toPath("收藏");
    write(in / "G/x.txt", "x");
    // The node is named 丙 after the constant declared in the text, not y after the file, as the
    // printed tree below shows.
    write(in / "y.txt", ".常量 丙, 1\r\n");
    write(in / "readme.md", "m");
    select("F");
    // Taken after F is selected, so a difference found later comes from the import and not from
    // the selection.
    const std::vector<std::string> before = records();
    importFrom(in);
    EXPECT_EQ(printed(), "F(A,G(x),N:丙),B");
    EXPECT_EQ(utf8(tree().text(tree().selected())), "G");
    EXPECT_EQ(status(2), "已导入 3 个节点，跳过 1 个文件。");
    EXPECT_FALSE(exchange.progressOpen);
    // Counts the nodes G, x and 丙; the skipped readme.md is not a step. It also shows that
    // progress was begun, since progressOpen is false from the outset.
    EXPECT_EQ(exchange.progressTotal, 3);
    // Each new node is one record and one memo row, its place written with it; F, opened to
    // show them, is the one row more.
    ASSERT_TRUE(state().history.undoable());
    EXPECT_EQ(changesPerTable(state().history.undoable()->changes),
              (std::map<std::string, int>{{"memos", 3}, {"rows", 4}}));

    dispatch(state::CommandId::Undo);
    EXPECT_EQ(printed(), "F(A),B");
    // Comparing whole records also proves that F's expanded state went back, which the printed
    // tree would not show.
    EXPECT_EQ(records(), before);
    EXPECT_EQ(status(2), "已撤销：导入“收藏”（3 个节点）");
    dispatch(state::CommandId::Redo);
    EXPECT_EQ(printed(), "F(A,G(x),N:丙),B");
    // The redone import must be in the store as well as in the tree on screen.
    restart();
    EXPECT_EQ(printed(), "F(A,G(x),N:丙),B");
}

struct PlaceCase {
    std::string selected;
    std::string expected;
};

class ImportPlace : public ExchangeCommands, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ImportPlace, IsWhereANewNodeWouldGo) {
    write(files.path() / "in/y.txt", "y");
    start("F(A),B");
    select(GetParam().selected);
    importFrom(files.path() / "in");
    EXPECT_EQ(printed(), GetParam().expected);
    EXPECT_EQ(utf8(tree().text(tree().selected())), "y");
}

// A selected folder takes the new node as its last child. For a leaf, the node goes to the end of
// the folder holding the leaf, so F and A give the same tree. B and the root both lead to the end
// of the top level.
INSTANTIATE_TEST_SUITE_P(Selections, ImportPlace,
                         ::testing::Values(PlaceCase{"F", "F(A,y),B"}, PlaceCase{"A", "F(A,y),B"},
                                           PlaceCase{"B", "F(A),B,y"},
                                           PlaceCase{"易语言代码", "F(A),B,y"}));

TEST_F(ExchangeCommands, ACancelledImportChangesNothing) {
    start("F(A),B");
    // More files than the 256 steps after which the progress is cancelled, so the import is
    // stopped while nodes are still to come.
    for (int k = 0; k < 300; ++k)
        write(files.path() / "in" / ("n" + std::to_string(k) + ".txt"), "x");
    select("F");
    const std::vector<std::string> before = records();
    exchange.cancelAt = 256;
    importFrom(files.path() / "in");
    EXPECT_EQ(printed(), "F(A),B");
    EXPECT_EQ(records(), before);
    EXPECT_EQ(utf8(tree().text(tree().selected())), "F");
    EXPECT_EQ(status(2), "导入已取消，未作任何改动。");
    EXPECT_FALSE(exchange.progressOpen);
    // A cancelled import must leave no step in the history, so undo finds nothing to take back.
    dispatch(state::CommandId::Undo);
    EXPECT_EQ(status(2), "没有可撤销的操作。");
    // Without a shutdown nothing more is saved on the way out, so this shows what the store itself
    // held after the cancel.
    restartWithoutShutdown();
    EXPECT_EQ(printed(), "F(A),B");
}

TEST_F(ExchangeCommands, AnImportTheStoreRefusesChangesNothingAndIsReported) {
    start("F(A),B");
    write(files.path() / "in/y.txt", "y");
    select("A");
    // This text exists only in the text page when the import begins, and it must still be there
    // after the commit fails.
    type("typed, not yet stored");
    state().library.store.records().failCommitsForTesting(true);
    importFrom(files.path() / "in");
    EXPECT_EQ(printed(), "F(A),B");
    EXPECT_EQ(lastMessage(),
              "数据库无法写入（磁盘已满或没有写出权限），操作未完成，数据保持原样。");
    EXPECT_EQ(utf8(state().textPage.codeText), "typed, not yet stored");
    // Commits work again before the restart, so the tree read back shows what the failed import
    // left in the store and not a second failure.
    state().library.store.records().failCommitsForTesting(false);
    restartWithoutShutdown();
    EXPECT_EQ(printed(), "F(A),B");
}

TEST_F(ExchangeCommands, ADamagedManifestIsReportedAndNothingIsImported) {
    start("F(A),B");
    write(files.path() / "in/tavrine-export.json",
          "{\"format\": \"tavrine-export\", \"version\": 1, \"nodes\": [}");
    // An importable file beside the manifest: its absence from the tree shows that a damaged
    // manifest stops the import instead of being ignored.
    write(files.path() / "in/y.txt", "y");
    importFrom(files.path() / "in");
    EXPECT_EQ(printed(), "F(A),B");
    EXPECT_EQ(lastMessage(),
              "无法导入“" + platform::toUtf8(files.path() / "in") +
                  "”：tavrine-export.json 已损坏（第 1 行：应为“{”）；删除它即可作为普通目录导入。"
                  "未导入任何内容。");
}

TEST_F(ExchangeCommands, BadFilesAreListedAndTheRestIsImported) {
    start("F(A),B");
    write(files.path() / "in/good.txt", "g");
    // The length is passed because a string built from the bare literal would end at its first
    // zero byte and leave the file empty.
    write(files.path() / "in/binary.txt", std::string("\0\1", 2));
    importFrom(files.path() / "in");
    EXPECT_EQ(printed(), "F(A),B,good");
    EXPECT_EQ(status(2), "已导入 1 个节点，跳过 1 个文件。");
    EXPECT_EQ(lastMessage(),
              "以下文件未导入：\r\n" +
                  platform::toUtf8(files.path() / platform::toPath("in/binary.txt")) +
                  "（含有零字节，不是文本）");
}

TEST_F(ExchangeCommands, AnExportTakesTheTextPageAsTypedAndSaysWhereItWent) {
    start("F(A),B");
    select("A");
    type("刚输入的代码");
    exportTo(files.path() / "out", exchange::CodeEncoding::Gbk);
    EXPECT_EQ(utf8(exchange.branchNames.at(0)), "A");
    // The typed code was never stored by a change of selection, so the command has to take it from
    // the text page. The file holds GBK bytes because that encoding was chosen.
    EXPECT_EQ(readFile(platform::toUtf8(files.path() / "out/A.txt")), gbk("刚输入的代码"));
    EXPECT_EQ(status(2), "已导出 1 个节点到“" + platform::toUtf8(files.path() / "out") + "”。");
}

TEST_F(ExchangeCommands, AnExportIntoADirectoryOfOtherFilesIsRefused) {
    start("F(A),B");
    write(files.path() / "out/mine.txt", "mine");
    exportTo(files.path() / "out");
    // One entry means that mine.txt is still alone: neither code files nor a manifest were added
    // before the refusal.
    EXPECT_EQ(filesUnder(files.path() / "out").size(), 1u);
    EXPECT_EQ(
        lastMessage(),
        "目录“" + platform::toUtf8(files.path() / "out") +
            "”不是空的，也不是导出的目录；为免覆盖其中的文件，未导出。请选择一个空目录或新目录。");
}

TEST_F(ExchangeCommands, ARefusedDirectoryBringsTheDialogBackUntilOneIsTaken) {
    start("F(A),B");
    select("F");
    write(files.path() / "full/mine.txt", "mine");
    const auto choice = [&](const char* name) {
        return exchange::ExchangePort::ExportChoice{platform::toUtf8(files.path() / name), exchange::CodeEncoding::Utf8};
    };
    exchange.exportChoices = {choice("full"), choice("out")};
    commands::ExportBranch(state().storeSession, state().status, state().ports.exchange);
    // One dialog for the refused directory and one for the accepted.
    EXPECT_EQ(exchange.branchNames.size(), 2u);
    EXPECT_EQ(readFile(platform::toUtf8(files.path() / "out/A.txt")), "code of A");
    // F itself counts as a node, so F and A make 2.
    EXPECT_EQ(status(2), "已导出 2 个节点到“" + platform::toUtf8(files.path() / "out") + "”。");

    exchange.exportChoices = {choice("full")};  // refused, and then the dialog is cancelled
    commands::ExportBranch(state().storeSession, state().status, state().ports.exchange);
    // Two dialogs from the first command, one for the refused directory and one that is cancelled,
    // hence 4.
    EXPECT_EQ(exchange.branchNames.size(), 4u);
    EXPECT_EQ(filesUnder(files.path() / "full").size(), 1u);
}

TEST_F(ExchangeCommands, ReplacingAnExportNamesWhatItsManifestListsButWasLeftAlone) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    start("F(A),B");
    select("B");
    const fs::path out = files.path() / "out";
    // A first export gives the directory a manifest, so the second one is treated as a replacement
    // and not refused as a directory of other files.
    exportTo(out);
    write(files.path() / "elsewhere/important.txt", "important");
    fs::create_directory_symlink(files.path() / "elsewhere", out / "link");
    // The manifest now lists a path that passes through the link. Deleting by the list alone would
    // remove important.txt outside the export directory; the replacement must leave it, name it in
    // a message and still finish.
    write(out / "tavrine-export.json",
          "{\"format\": \"tavrine-export\", \"version\": 1, \"nodes\": [\n"
          "{\"parent\": -1, \"kind\": 1, \"name\": \"B\", \"file\": \"B.txt\"},\n"
          "{\"parent\": -1, \"kind\": 1, \"name\": \"i\", \"file\": \"link/important.txt\"}]}");
    m_desktop.answers = {platform::MessageAnswer::Yes};
    exportTo(out);
    EXPECT_EQ(readFile(platform::toUtf8(files.path() / "elsewhere/important.txt")), "important");
    EXPECT_EQ(lastMessage(),
              "上次导出的清单中的以下条目是链接、不是导出写出的文件，或在目录之外，未删除：\r\n"
              "link/important.txt");
    EXPECT_EQ(status(2), "已导出 1 个节点到“" + platform::toUtf8(out) + "”。");
}

TEST_F(ExchangeCommands, AnEarlierExportIsReplacedOnlyWhenTheUserSaysSo) {
    start("F=(A),B");
    const fs::path out = files.path() / "out";
    select("B");
    exportTo(out);
    write(out / "mine.md", "mine");
    select("F");
    m_desktop.answers = {platform::MessageAnswer::No};
    exportTo(out);
    // After No the directory is exactly as before: B.txt and the old manifest stay, and nothing of
    // F is written.
    const std::set<std::string> earlier = {"B.txt", "mine.md", "tavrine-export.json"};
    std::set<std::string> names;
    for (const auto& [name, bytes] : filesUnder(out)) names.insert(name);
    EXPECT_EQ(names, earlier);
    EXPECT_EQ(m_desktop.messages.back().buttons, platform::MessageButtons::YesNo);

    m_desktop.answers = {platform::MessageAnswer::Yes};
    exportTo(out);
    names.clear();
    for (const auto& [name, bytes] : filesUnder(out)) names.insert(name);
    // B.txt goes because the earlier manifest lists it, while mine.md, which the export never
    // wrote, stays.
    EXPECT_EQ(names, (std::set<std::string>{"A.txt", "mine.md", "tavrine-export.json"}));
}

TEST_F(ExchangeCommands, ACancelledExportLeavesWhatItWroteWithoutAManifestAndSaysSo) {
    std::string notation = "F=(";
    // Builds F=(n0,n1,…,n299), with a comma before each name but the first.
    for (int k = 0; k < 300; ++k) notation += (k ? ",n" : "n") + std::to_string(k);
    start(notation + ")");
    select("F");
    exchange.cancelAt = 256;
    exportTo(files.path() / "out");
    const auto written = filesUnder(files.path() / "out");
    // The 256 nodes reported are F and 255 children; F has no file of its own here, so there are
    // 255 files.
    EXPECT_EQ(written.size(), 255u);  // 255 of F's children, in the chosen directory itself
    // A manifest marks a directory as an export, so a partial one must not have it.
    EXPECT_FALSE(written.contains("tavrine-export.json"));
    EXPECT_EQ(status(2), "导出已取消：“" + platform::toUtf8(files.path() / "out") +
                             "”中留有已写出的 256 个节点，没有导出清单。");
    EXPECT_FALSE(exchange.progressOpen);
}

TEST_F(ExchangeCommands, SavingThePageWritesAStandaloneFileAndAsksBeforeReplacingOne) {
    start("F(A),B");
    select("A");
    type(".常量 圆周率, \"3.14\"");
    const fs::path page = files.path() / "page.html";
    exchange.pageFile = platform::toUtf8(page);
    dispatch(state::CommandId::SavePage);
    const std::string saved = readFile(platform::toUtf8(page));
    EXPECT_NE(saved.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(saved.find("圆周率"), std::string::npos);
    EXPECT_EQ(status(2), "网页已保存到“" + platform::toUtf8(page) + "”。");

    type(".常量 其他常量, 1");
    m_desktop.answers = {platform::MessageAnswer::No};
    dispatch(state::CommandId::SavePage);
    // Compared with the bytes of the first save, since the page on screen has already changed to
    // the other constant.
    EXPECT_EQ(readFile(platform::toUtf8(page)), saved);
    m_desktop.answers = {platform::MessageAnswer::Yes};
    dispatch(state::CommandId::SavePage);
    EXPECT_NE(readFile(platform::toUtf8(page)).find("其他常量"), std::string::npos);

    // The directory missing/ does not exist, so the file cannot be created and the command has to
    // report it.
    exchange.pageFile = platform::toUtf8(files.path() / "missing/page.html");
    dispatch(state::CommandId::SavePage);
    EXPECT_EQ(lastMessage(), "无法写入“" + *exchange.pageFile + "”，网页未保存。");
}

}  // namespace
}  // namespace tavrine::testing
