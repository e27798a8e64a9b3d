/*
 * Exports the selected branch to a directory, imports a directory as new nodes, and saves the page
 * text of the selected node to a file. The three commands get their paths from the ExchangePort
 * and return without a message when there is no port or its dialog is dismissed. Export vets the
 * directory before writing and then reports the outcome; import builds a plan first and applies it
 * inside one StoreCommand, so that a failed run can be cancelled whole. Both write the shown text
 * back before they start. Message texts are put together from UTF-8 literals and reach the user as
 * GBK.
 */
#include "commands/ExchangeCommands.h"

#include "commands/NodeCommands.h"
#include "commands/SelectionDisplay.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "exchange/SafeFileNames.h"
#include "exchange/StandalonePage.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "state/CommandDispatcher.h"
#include "state/CommandId.h"
#include "state/StoreCommand.h"
#include "state/StructureSave.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

namespace fs = std::filesystem;
using namespace exchange;

// Bad files a message lists; the count says how many more there were.
constexpr size_t kListedBadFiles = 10;

// Convert each piece exactly once: node names from the tree are already GBK and are joined on
// outside this call, while paths and literals are UTF-8 and go through it.
std::string gbk(const std::string& utf8) {
    return text::utf8ToGbk(utf8);
}

// “path”, GBK, for a path given as UTF-8.
std::string quotedPath(const std::string& utf8Path) {
    return state::quotedName(gbk(utf8Path));
}

// The progress indication for one run; closed when the run ends, however it ends.
class ProgressRun {
  public:
    ProgressRun(exchange::ExchangePort& port, const std::string& gbkText, int total)
        : m_port(port) {
        m_port.beginProgress(gbkText, total);
    }
    // Callers put the run in a block of its own, so the indication is closed before a result
    // message appears.
    ~ProgressRun() { m_port.endProgress(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;
    // The returned function holds `this`, so it must not be called after the run has ended.
    Progress progress() {
        return [this](int done) { return m_port.showProgress(done); };
    }

  private:
    exchange::ExchangePort& m_port;
};

// What a list in a message shows of `lines`, one a line, after `heading` (UTF-8).
std::string listed(std::string heading, const std::vector<std::string>& lines) {
    // With 12 lines the first 10 are shown, then "……共 12 个": the number is the total, not the
    // remainder. With exactly 10 no count is added.
    for (size_t k = 0; k < lines.size() && k < kListedBadFiles; ++k) heading += "\r\n" + lines[k];
    if (lines.size() > kListedBadFiles)
        heading += "\r\n……共 " + std::to_string(lines.size()) + " 个";
    return heading;
}

void reportKeptEntries(state::StoreSession& session, const std::vector<std::string>& kept) {
    if (kept.empty()) return;
    platform::warn(session.messages,
                   gbk(listed("上次导出的清单中的以下条目是链接、不是导出写出的文件，或在目录之外，"
                              "未删除：",
                              kept)));
}

// The export's directory may be written: it is empty, or its earlier export may be replaced.
bool mayExportInto(state::StoreSession& session, const fs::path& dir) {
    const std::string shown = quotedPath(platform::toUtf8(dir));
    // Only an earlier export goes on to the question below; the other states are settled here, and
    // a false makes ExportBranch show the directory dialog again.
    switch (inspectTarget(dir)) {
        case TargetState::Empty:
            return true;
        case TargetState::Unusable:
            platform::warn(session.messages,
                           gbk("无法导出到") + shown + gbk("：它不是可用的目录。"));
            return false;
        case TargetState::NotEmpty:
            warn(session.messages,
                 gbk("目录") + shown +
                     gbk("不是空的，也不是导出的目录；为免覆盖其中的文件，未导出。请选择一个"
                         "空目录或新目录。"));
            return false;
        case TargetState::EarlierExport:
            break;
    }
    const platform::MessageAnswer answer = session.messages.showMessage(
        gbk("目录") + shown +
            gbk("中已有导出的文件。要用这次导出替换它们吗？（只删除上次导出写出的文件）"),
        platform::MessageButtons::YesNo, platform::MessageIcon::Question);
    if (answer != platform::MessageAnswer::Yes) return false;
    // The old files are removed before the new export writes anything, so cancelling the new one
    // later does not bring them back.
    const EarlierExportRemoval removal = removeEarlierExport(dir);
    // An empty error means the removal succeeded. Entries that were kept are reported but do not
    // stop the export.
    if (removal.error.empty()) {
        reportKeptEntries(session, removal.kept);
        return true;
    }
    platform::warn(session.messages, gbk("无法替换") + shown + gbk("中的导出：") +
                                         gbk(removal.error) + gbk("。未导出。"));
    return false;
}

// Done and Cancelled go to the status line, the two failures to a warning. Whatever the outcome,
// files already written stay in the directory.
void reportExport(state::StoreSession& session, state::StatusLine& status,
                  const ExportResult& result, const fs::path& dir) {
    const std::string shown = quotedPath(platform::toUtf8(dir));
    const std::string count = std::to_string(result.nodes);
    switch (result.outcome) {
        case ExportResult::Outcome::Done:
            status.tell(2, gbk("已导出 " + count + " 个节点到") + shown + gbk("。"));
            return;
        case ExportResult::Outcome::Cancelled:
            status.tell(2, gbk("导出已取消：") + shown +
                               gbk("中留有已写出的 " + count + " 个节点，没有导出清单。"));
            return;
        case ExportResult::Outcome::Failed:
            platform::warn(session.messages,
                           gbk("导出失败：无法写入") + quotedPath(result.failedPath) +
                               gbk("。已写出的部分留在") + shown + gbk("中，没有导出清单。"));
            return;
        case ExportResult::Outcome::Unreadable:
            // The store's own error goes to the log only; the message names the node. `failedNode`
            // is quoted without gbk(), unlike `failedPath`, which is UTF-8.
            platform::logFailure("导出", session.library.store.records().lastError());
            warn(session.messages,
                 gbk("导出失败：无法从数据库读取节点") + state::quotedName(result.failedNode) +
                     gbk("。已写出的部分留在") + shown + gbk("中，没有导出清单。"));
            return;
    }
}

// The lines stay UTF-8 here, since the finished list is converted as a whole.
void reportBadFiles(state::StoreSession& session, const std::vector<SkippedFile>& files) {
    if (files.empty()) return;
    std::vector<std::string> lines;
    for (const SkippedFile& file : files)
        lines.push_back(file.path + "（" + skipReasonText(file.reason) + "）");
    platform::warn(session.messages, gbk(listed("以下文件未导入：", lines)));
}

// The directory's own name, for the undo step and the messages.
std::string directoryName(const fs::path& dir) {
    fs::path p = dir.lexically_normal();
    // A trailing separator leaves the last component empty: "a/b/" becomes "a/b" and yields "b". A
    // bare root still has no name after this step, so the full path is used instead.
    if (p.filename().empty()) p = p.parent_path();
    return p.filename().empty() ? platform::toUtf8(dir) : platform::toUtf8(p.filename());
}

std::string importLabel(const std::string& dirName, int nodes) {
    return gbk("导入") + quotedPath(dirName) + gbk("（" + std::to_string(nodes) + " 个节点）");
}

// Runs the import as one command; false when it was cancelled or refused, which changed nothing.
bool runImport(state::StoreSession& session, state::StatusLine& status, ExchangePort& port,
               const ImportPlan& plan, const std::string& dirName, ImportResult& result) {
    // The parent is settled before the import adds nodes and before the selection moves.
    const int parent = nodes::parentForNewNode(session.library.tree);
    // The number of nodes is known only after the run, so the label starts with 0 and is replaced
    // on success.
    state::StoreCommand command(session, state::StoreCommand::Scope::Structure,
                                importLabel(dirName, 0));
    {
        ProgressRun run(port, gbk("正在导入") + quotedPath(dirName) + gbk("……"),
                        static_cast<int>(plan.nodes.size()));
        result =
            importPlan(session.library.store, session.library.tree, parent, plan, run.progress());
    }
    if (result.outcome != ImportResult::Outcome::Done) {
        // Cancelling comes before the messages, so the user is told of an unchanged store only
        // once the command has been called off.
        command.cancel();
        if (result.outcome == ImportResult::Outcome::Cancelled)
            status.tell(2, gbk("导入已取消，未作任何改动。"));
        if (result.outcome == ImportResult::Outcome::StoreRefused)
            state::reportStoreNotWritten(session);
        return false;
    }
    command.relabel(importLabel(dirName, result.nodes));
    state::savePlaces(session);
    // `firstIndex` is used only when at least one node was added; otherwise the selection stays
    // where it was.
    if (result.nodes > 0) session.library.tree.setSelected(result.firstIndex);
    // A false from finish() also makes ImportDirectory return before it reports success.
    return command.finish();
}

}  // namespace

void ExportBranch(state::StoreSession& session, state::StatusLine& status, ExchangePort* exchange) {
    const int selected = session.library.tree.selected();
    if (!exchange || !session.library.store.isOpen() || !session.library.tree.isValid(selected))
        return;
    // The export reads nodes from the store, so edits still in the text page must be written there
    // first.
    writeBackShownText(session);
    const std::string name =
        selected == 0 ? store::rootItemText() : session.library.tree.text(selected);
    // A directory refused (or not to be replaced) brings the dialog back for another.
    std::optional<exchange::ExchangePort::ExportChoice> choice;
    fs::path dir;
    // The loop ends either with a directory that may be written or with the dialog dismissed,
    // which leaves the command.
    do {
        choice = exchange->chooseExportDirectory(name);
        if (!choice) return;
        dir = platform::toPath(choice->directory);
    } while (!mayExportInto(session, dir));
    ExportResult result;
    {
        ProgressRun run(*exchange, gbk("正在导出") + state::quotedName(name) + gbk("……"),
                        exportedNodeCount(session.library.tree, selected));
        result = exportBranch(session.library.store, session.library.tree, selected, dir,
                              choice->encoding, run.progress());
    }
    reportExport(session, status, result, dir);
}

void ImportDirectory(state::StoreSession& session, state::StatusLine& status,
                     ExchangePort* exchange) {
    if (!exchange || !session.library.store.isOpen()) return;
    writeBackShownText(session);
    const auto chosen = exchange->chooseImportDirectory();
    if (!chosen) return;
    const fs::path dir = platform::toPath(*chosen);
    const std::string dirName = directoryName(dir);
    std::string error;
    const std::optional<ImportPlan> plan = planImport(dir, error);
    if (!plan) {
        platform::warn(session.messages, gbk("无法导入") + quotedPath(*chosen) +
                                             gbk("：" + error + "。未导入任何内容。"));
        return;
    }
    ImportResult result;
    // A plan without nodes skips runImport, so no command is opened and no undo label is made; the
    // skipped files are still reported below.
    if (!plan->nodes.empty() && !runImport(session, status, *exchange, *plan, dirName, result))
        return;
    // Without a run the count comes from the plan: 3 other files and 2 skipped ones give 5. The
    // list of bad files below names only those 2.
    const int skipped = plan->nodes.empty()
                            ? plan->otherFiles + static_cast<int>(plan->skipped.size())
                            : result.skippedFiles;
    status.tell(2, gbk("已导入 " + std::to_string(result.nodes) + " 个节点，跳过 " +
                       std::to_string(skipped) + " 个文件。"));
    reportBadFiles(session, plan->nodes.empty() ? plan->skipped : result.badFiles);
}

void SavePage(state::StoreSession& session, state::StatusLine& status, ExchangePort* exchange) {
    const int selected = session.library.tree.selected();
    // Refuses both no selection and the root, item 0. The store is not checked, because the text
    // is taken from the text page.
    if (!exchange || selected <= 0) return;
    const std::string name = session.library.tree.text(selected);
    const auto chosen = exchange->choosePageFile(name);
    if (!chosen) return;
    const fs::path file = platform::toPath(*chosen);
    std::error_code ec;
    // With an error code passed in, a failed check gives false instead of throwing, and writeFile
    // then decides whether the path can be used.
    if (fs::exists(file, ec)) {
        const platform::MessageAnswer answer = session.messages.showMessage(
            gbk("文件") + quotedPath(*chosen) + gbk("已存在。要替换它吗？"),
            platform::MessageButtons::YesNo, platform::MessageIcon::Question);
        if (answer != platform::MessageAnswer::Yes) return;
    }
    if (!platform::writeFile(platform::toUtf8(file),
                             standalonePage(name, session.textPage.codeText))) {
        platform::warn(session.messages,
                       gbk("无法写入") + quotedPath(*chosen) + gbk("，网页未保存。"));
        return;
    }
    status.tell(2, gbk("网页已保存到") + quotedPath(*chosen) + gbk("。"));
}

}  // namespace tavrine::commands
