#include "editing/StoreCommand.h"

#include "editing/SelectionDisplay.h"
#include "text/Gbk.h"

namespace tavrine {

StoreCommand::StoreCommand(AppState& state)
    : m_state(state),
      m_guarding(state.openStoreCommands++ == 0 && state.store.isOpen()),
      m_transaction(state.store.records()),
      m_selected(state.tree.selected()),
      m_shownRecord(state.ShownRecord),
      m_suppressWriteBack(state.SuppressWriteBack) {
    // Only the outermost command puts things back, so only it keeps what it would need.
    if (m_guarding) {
        m_codeText = state.codeText;
        m_clipArea = state.clipArea;
    }
}

StoreCommand::~StoreCommand() {
    finish();
}

bool StoreCommand::finish() {
    if (m_finished) return m_succeeded;
    m_finished = true;
    --m_state.openStoreCommands;
    const bool hadStore = m_state.store.isOpen();
    m_succeeded = m_transaction.commit() || !hadStore;
    if (!m_succeeded && m_guarding) {
        restore();
        reportStoreNotWritten(m_state);
    }
    return m_succeeded;
}

// The rollback left the store as it was before the command, and after every finished command
// the store holds exactly the tree on screen, so the tree is rebuilt from it.
void StoreCommand::restore() {
    AppState& s = m_state;
    s.store.LoadTree(s.tree);
    s.clipArea = m_clipArea;
    // Showing the old selection again must not write the text page anywhere.
    s.SuppressWriteBack = true;
    s.tree.setSelected(s.tree.isValid(m_selected) ? m_selected : 0);
    s.ShownRecord = m_shownRecord;
    s.SuppressWriteBack = m_suppressWriteBack;
    // The text page keeps what the user typed; it is written back when the store takes it.
    if (s.codeText != m_codeText) setCodeText(s, m_codeText);
}

void reportStoreNotWritten(AppState& state) {
    static const std::string text =
        text::utf8ToGbk("数据库无法写入（磁盘已满或没有写出权限），操作未完成，数据保持原样。");
    state.ports.messages.showMessage(text, MessageButtons::Ok, MessageIcon::Warning);
}

bool checkWritten(AppState& state, bool written) {
    // Without a store the program runs on purpose with nothing to write to.
    if (!written && state.store.isOpen() && state.openStoreCommands == 0)
        reportStoreNotWritten(state);
    return written;
}

}  // namespace tavrine
