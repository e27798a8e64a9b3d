/*
 * Wraps one change to the store in a transaction, and turns it into an undo step or puts
 * everything back. Commands nest through the session's openCommands count: only the outermost one,
 * with the store open, records changes, restores state and reports a failed write. A command ends
 * once, through finish or cancel; the destructor calls finish, so a command that must not take
 * effect has to be cancelled before it goes out of scope.
 */
#include "state/StoreCommand.h"

#include "platform/Log.h"
#include "state/TextPage.h"
#include "text/Gbk.h"

namespace tavrine::state {

// The count goes up even when the store is closed, and finish and cancel each lower it once to
// match. With a closed store no command is outermost, so nothing is recorded or restored.
StoreCommand::StoreCommand(StoreSession& session, Scope scope, std::string label)
    : m_session(session),
      m_pace(session.pace),
      m_scope(scope),
      m_outermost(session.openCommands++ == 0 && session.library.store.isOpen()),
      m_transaction(session.library.store.records()),
      m_selected(session.library.tree.selected()),
      m_shownRecord(session.textPage.ShownRecord) {
    if (!m_outermost) return;
    m_step.label = std::move(label);
    m_step.selectedBefore = selectedId();
    // An empty label means no recording, and so no undo step.
    m_recording = !m_step.label.empty() && session.library.store.records().startRecording();
    // Only a structural command puts things back, so only it keeps what it would need.
    if (m_scope == Scope::Structure) {
        m_codeText = session.textPage.codeText;
        m_clipArea = session.clipArea;
    }
}

StoreCommand::~StoreCommand() {
    finish();
}

void StoreCommand::createsNode(int recno) {
    if (m_outermost) m_step.awaitingName = m_session.library.store.records().idOf(recno);
}

void StoreCommand::touchesNode(int recno) {
    if (m_outermost) m_touched = m_session.library.store.records().idOf(recno);
}

void StoreCommand::namesNode(int recno, std::string creationLabel) {
    if (!m_outermost) return;
    m_named = m_session.library.store.records().idOf(recno);
    m_creationLabel = std::move(creationLabel);
}

void StoreCommand::relabel(std::string label) {
    if (m_outermost) m_step.label = std::move(label);
}

// Does nothing after finish; a finish that follows, such as the destructor's, returns false
// without committing.
void StoreCommand::cancel() {
    if (m_finished) return;
    m_finished = true;
    m_succeeded = false;
    --m_session.openCommands;
    m_transaction.rollback();
    if (!m_outermost) return;
    m_session.library.store.records().stopRecording();
    if (m_scope == Scope::Structure) restore();
}

bool StoreCommand::finish() {
    if (m_finished) return m_succeeded;
    m_finished = true;
    --m_session.openCommands;
    const bool hadStore = m_session.library.store.isOpen();
    // With no open store there is nothing to write, so a failed commit still counts as success.
    m_succeeded = m_transaction.commit() || !hadStore;
    if (!m_outermost) return m_succeeded;
    if (m_succeeded) {
        record();
        return true;
    }
    m_session.library.store.records().stopRecording();
    if (m_scope == Scope::Structure) restore();
    // Comes after restore, so the message box appears when the tree and text page are already
    // back.
    reportStoreNotWritten(m_session, m_step.label);
    return false;
}

// Gives the record's id, or 0 when no tree item is selected.
std::int64_t StoreCommand::selectedId() const {
    const int selected = m_session.library.tree.selected();
    return selected > 0
               ? m_session.library.store.records().idOf(m_session.library.tree.value(selected))
               : 0;
}

void StoreCommand::record() {
    if (!m_recording) return;
    store::RecordFile::ChangeSet changes = m_session.library.store.records().stopRecording();
    // A command that changed nothing leaves no entry in the history.
    if (changes.empty()) return;
    m_step.changes.push_back(std::move(changes));
    m_step.selectedAfter = m_touched != 0 ? m_touched : selectedId();
    // A touched node replaces the selection on both sides of the step, so undo and redo both lead
    // to that node, whatever was selected.
    if (m_touched != 0) m_step.selectedBefore = m_touched;
    // A naming may be absorbed by the history, in which case no step of its own is pushed; m_step
    // is moved away only after that is declined.
    if (m_session.history.joinName(m_named, m_step, m_creationLabel)) return;
    m_session.history.push(std::move(m_step));
}

// The rollback left the store as it was before the command, and after every finished command
// the store holds exactly the tree on screen, so the tree is rebuilt from it.
void StoreCommand::restore() {
    StoreSession& s = m_session;
    s.library.store.LoadTree(s.library.tree);
    s.clipArea = m_clipArea;
    // Showing the old selection again must not write the text page anywhere.
    s.textPage.ShownRecord = 0;
    // The old index may not exist in the rebuilt tree; 0 then stands for no selection.
    s.library.tree.setSelected(s.library.tree.isValid(m_selected) ? m_selected : 0);
    s.textPage.ShownRecord = m_shownRecord;
    // The text page keeps what the user typed; it is written back when the store takes it.
    if (s.textPage.codeText != m_codeText) setCodeText(s.textPage, s.library, s.window, m_codeText);
}

// The log takes the operation's name in UTF-8, with a general name when the label is empty; the
// user sees the same fixed text for every operation.
void reportStoreNotWritten(StoreSession& session, const std::string& operation) {
    platform::logFailure(operation.empty() ? "写入数据库" : text::gbkToUtf8(operation),
                         session.library.store.records().lastError());
    static const std::string text =
        text::utf8ToGbk("数据库无法写入（磁盘已满或没有写出权限），操作未完成，数据保持原样。");
    platform::warn(session.messages, text);
}

std::string quotedName(const std::string& name) {
    static const std::string open = text::utf8ToGbk("“"), close = text::utf8ToGbk("”");
    return open + name + close;
}

}  // namespace tavrine::state
