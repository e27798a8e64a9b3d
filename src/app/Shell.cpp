#include "app/Shell.h"

#include <ctime>

#include "app/CommandBindings.h"
#include "commands/CodeColouring.h"
#include "commands/FindCommands.h"
#include "commands/SelectionDisplay.h"
#include "platform/Log.h"
#include "state/StructureSave.h"
#include "text/Gbk.h"

namespace tavrine::app {
namespace {

// The path is the file system's UTF-8 and is converted with the message, shown in GBK.
std::string unopenableStoreMessage(const std::string& path) {
    return text::utf8ToGbk(
        "数据库文件“" + path +
        "”无法打开：它可能已损坏、不是本程序的数据库，或正被另一个正在运行的程序使用。"
        "该文件保持原样，未作任何改动。程序将在没有数据库的情况下运行。");
}

// The question that offers the newest good snapshot in the place of a store that cannot be opened.
std::string recoveryQuestion(const std::string& path, const store::SnapshotFile& snapshot) {
    return text::utf8ToGbk("数据库文件“" + path + "”无法打开，它可能已损坏。是否用 " +
                           store::snapshotTimeText(snapshot.taken) +
                           " 的快照恢复？原文件不会删除，将改名保留在它的旁边。");
}

// Where the store an earlier version kept beside the program is, and how to open it; both paths
// are the file system's UTF-8.
std::string storeLeftBehindMessage(const std::string& leftBehind, const std::string& inUse) {
    return text::utf8ToGbk("程序旁边有旧的数据库“" + leftBehind + "”，本程序现在使用“" + inUse +
                           "”。旧的数据库保持原样，要打开它，请运行：tavrine --store \"" +
                           leftBehind + "\"");
}

// Why no snapshot could be taken this time, for status part 2.
std::string snapshotFailureText(store::SnapshotJob::Failure failure, const std::string& directory) {
    using Failure = store::SnapshotJob::Failure;
    std::string why;
    switch (failure) {
        case Failure::NoDirectory:
            why = "“" + directory + "”不是目录";
            break;
        case Failure::NotWritable:
            why = "无法在“" + directory + "”中写入快照文件";
            break;
        case Failure::CopyFailed:
            why = "复制数据库时出错（磁盘可能已满）";
            break;
        case Failure::CheckFailed:
            why = "快照副本未通过完整性检查";
            break;
        case Failure::None:
            break;
    }
    return text::utf8ToGbk("未能生成快照：" + why + "。");
}

}  // namespace

Shell::Shell(const std::string& programDirectory, const state::Ports& ports)
    : Shell(platform::libraryInDirectory(programDirectory), ports) {}

Shell::Shell(const platform::LibraryFiles& files, const state::Ports& ports)
    : m_state(files, ports), m_storeLeftBehind(files.storeLeftBehind) {
    m_state.library.tree.setSelectionHandler(
        [this] { commands::OnSelectionChanged(m_state.storeSession, m_state.status); });
    m_state.library.tree.setExpandHandler([this](std::span<const int> items) {
        commands::OnAncestorsExpanding(m_state.storeSession, items);
    });
    // The window design gives the tree its one item before any store is opened.
    m_state.library.tree.addItem(-1, store::rootItemText(), 0, 0, 0);
    bindCommands(m_state, m_layout);
}

void Shell::openOrCreateStore() {
    using Result = store::RecordFile::OpenResult;
    const Result first = m_state.library.store.OpenStore(m_state.library.tree);
    if (first == Result::Opened) return;
    if (first != Result::Missing) {
        platform::logFailure("打开“" + m_state.library.StorePath + "”",
                             m_state.library.store.records().lastError());
        // A store another instance holds is not damaged; one that is may come back from a snapshot.
        if (first != Result::Locked && restoreFromSnapshot()) return;
        // Never recreate over an existing file: its contents would be lost.
        platform::warn(m_state.ports.messages, unopenableStoreMessage(m_state.library.StorePath));
        return;
    }
    std::string reason;
    if (!m_state.library.store.CreateStore(&reason)) {
        platform::logFailure("新建“" + m_state.library.StorePath + "”", reason);
        platform::warn(m_state.ports.messages,
                       text::utf8ToGbk("数据库创建失败，请检查磁盘是否可用，或您是否有写出权限！"));
        return;
    }
    if (m_state.library.store.OpenStore(m_state.library.tree) != Result::Opened) {
        platform::logFailure("打开新建的“" + m_state.library.StorePath + "”",
                             m_state.library.store.records().lastError());
        platform::warn(
            m_state.ports.messages,
            text::utf8ToGbk("数据库已创建，但是打开失败，请检查数据库文件是否被占用或锁定，"
                            "或您是否有读入权限！"));
    }
}

// Offers the newest good snapshot; true when the user took it and the store opened from it. A
// user who declines runs without a store, having been told why.
bool Shell::restoreFromSnapshot() {
    const auto snapshot = store::newestGoodSnapshot(
        store::snapshotDirectory(m_state.library.StorePath), std::time(nullptr));
    if (!snapshot) return false;
    const platform::MessageAnswer answer = m_state.ports.messages.showMessage(
        recoveryQuestion(m_state.library.StorePath, *snapshot), platform::MessageButtons::YesNo,
        platform::MessageIcon::Question);
    if (answer != platform::MessageAnswer::Yes) return true;
    const std::optional<std::string> damaged =
        store::restoreSnapshot(m_state.library.StorePath, *snapshot, std::time(nullptr));
    if (damaged && m_state.library.store.OpenStore(m_state.library.tree) ==
                       store::RecordFile::OpenResult::Opened)
        return true;
    platform::logFailure(
        "从快照“" + snapshot->path + "”恢复",
        damaged ? m_state.library.store.records().lastError() : "无法换入快照文件");
    // A snapshot that passed its quick check may still not open as a store; the message then
    // holds only when the damaged file is back in its place.
    if (!damaged || store::putBackDamaged(m_state.library.StorePath, *damaged)) {
        platform::warn(
            m_state.ports.messages,
            text::utf8ToGbk("快照恢复失败，原文件保持原样。程序将在没有数据库的情况下运行。"));
    } else {
        platform::warn(m_state.ports.messages,
                       text::utf8ToGbk("快照恢复失败，原文件已改名为“" + *damaged +
                                       "”。程序将在没有数据库的情况下运行。"));
    }
    return true;
}

void Shell::restoreSelection() {
    const commands::SelectionKeys& keys = commands::selectionKeys();
    const int tab =
        platform::leadingInteger(m_state.library.settings.read(keys.tabSection, keys.current, "0"));
    if (tab >= 0 && tab <= 2) {
        m_state.textPage.currentTab = tab;
        m_state.ports.window.setCurrentTab(tab);
    }
    const int selected = platform::leadingInteger(
        m_state.library.settings.read(keys.treeSection, keys.current, "0"));
    // A saved index that names no item any more selects the root, so something is shown.
    m_state.library.tree.setSelected(m_state.library.tree.isValid(selected) ? selected : 0);
}

void Shell::OnMainWindowCreated() {
    openOrCreateStore();
    if (!m_storeLeftBehind.empty()) {
        m_state.ports.messages.showMessage(
            storeLeftBehindMessage(m_storeLeftBehind, m_state.library.StorePath),
            platform::MessageButtons::Ok, platform::MessageIcon::Information);
    }
    m_state.ports.window.showStatusPart(1, 8, m_state.status.parts[1].text);
    m_state.ports.window.showStatusPart(2, 9, m_state.status.parts[2].text);
    m_state.status.parts[1].picture = 8;
    m_state.status.parts[2].picture = 9;
    // Before the first node is shown, which it would colour.
    commands::RestoreCodeColouring(m_state.textPage, m_state.library.settings,
                                   m_state.ports.window);
    restoreSelection();
    commands::loadFindSettings(m_state.find, m_state.library.settings);
    RestoreLayout(m_layout, m_state.ports.window, m_state.ports.keys, m_state.library.settings);
}

void Shell::OnMainWindowShown() {
    if (!m_state.library.store.isOpen()) return;
    m_snapshot = std::make_unique<store::SnapshotJob>(
        m_state.library.store.records(), store::snapshotDirectory(m_state.library.StorePath),
        std::time(nullptr));
}

bool Shell::OnIdle() {
    // A long command's progress lets the window repaint, and with it this timer: the snapshot
    // waits for the command's end rather than copy a store halfway through a change.
    if (m_state.pace.running()) return true;
    if (m_snapshot && !m_snapshot->step(kIdleBudget)) {
        if (m_snapshot->outcome() == store::SnapshotJob::Outcome::Failed) {
            platform::logFailure("生成快照", m_snapshot->reason());
            m_state.status.tell(
                2, snapshotFailureText(m_snapshot->failure(),
                                       store::snapshotDirectory(m_state.library.StorePath)));
        }
        m_snapshot.reset();
    }
    return m_snapshot != nullptr;
}

void Shell::OnMainWindowDestroying() {
    m_snapshot.reset();
    commands::writeBackShownText(
        m_state.storeSession);  // the last edit is kept even without a later selection
    // The one settle of the run: pre-order, "上级" and the purge of the marked records together.
    state::saveTreeStructure(m_state.storeSession);
    m_state.library.store.compactIfMostlyFree();
    m_state.library.store.close();
    state::removeOwnPageFile(m_state.textPage, m_state.library);
    SaveLayout(m_layout, m_state.ports.window, m_state.library.settings);
}

void AboutCommand(platform::MessagePort& messages) {
    messages.showMessage(state::AboutText(), platform::MessageButtons::Ok,
                         platform::MessageIcon::None);
}

void ExitCommand(state::MainWindowPort& window) {
    window.destroyWindow();
}

}  // namespace tavrine::app
