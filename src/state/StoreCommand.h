#pragma once

#include <cstdint>
#include <string>

#include "state/AppState.h"
#include "state/StoreSession.h"
#include "store/RecordFile.h"

namespace tavrine::state {

// One command's changes to the store as one commit, and as one step of the undo history.
//
// When the commit fails (a full disk, a store that may not be written), the command leaves
// nothing changed and the user is told: the store was rolled back, and a structural command puts
// back what it changed in memory as it was before it began — the tree (rebuilt from the store),
// ShownRecord, the text page with the user's unsaved typing, the clip area's record numbers and
// the selection. Commands inside a command join it. Without an open store there is nothing to
// commit, to record or to put back.
class StoreCommand {
  public:
    // A structural command changes the tree and the record numbers; a record command changes
    // fields of records only, which the rollback alone puts back.
    enum class Scope { Structure, Record };

    // `label` names the step in the undo history (GBK); a command without one is no step.
    StoreCommand(StoreSession& session, Scope scope, std::string label = {});
    // Finishes the command if finish() was not called.
    ~StoreCommand();
    StoreCommand(const StoreCommand&) = delete;
    StoreCommand& operator=(const StoreCommand&) = delete;

    // The command created the node of record `recno`, whose name the user types next.
    void createsNode(int recno);
    // The command changes the node of record `recno` while another node may be selected; an undo
    // or redo of it shows that node.
    void touchesNode(int recno);
    // The command stores the name of the node of record `recno`; when the last step created
    // that node and awaits its name, this joins it, which then takes `creationLabel`.
    void namesNode(int recno, std::string creationLabel);

    // Names the step anew, for a command that knows what it did only at its end.
    void relabel(std::string label);

    // Commits now, or puts everything back and reports the failure. True when the changes are in
    // the store (or there is no store to hold them); an inner command answers for its part only.
    bool finish();
    // Gives the command up, as the user asked: everything is put back as after a failed commit,
    // without a message. An inner command gives up its whole outermost command.
    void cancel();

  private:
    std::int64_t selectedId() const;
    void record();
    void restore();

    StoreSession& m_session;
    // Commands that come from no menu, key or button (a drop, the end of a name edit) are timed
    // here; it ends after the commit.
    const CommandPace::Run m_pace;
    const Scope m_scope;
    const bool m_outermost;
    bool m_finished = false;
    bool m_succeeded = true;
    store::RecordFile::Transaction m_transaction;
    bool m_recording = false;
    UndoStep m_step;
    std::int64_t m_touched = 0;
    std::int64_t m_named = 0;
    std::string m_creationLabel;
    // The state before a structural command.
    int m_selected;
    int m_shownRecord;
    std::string m_codeText;
    clip::ClipArea m_clipArea;
};

// Tells the user that the store could not be written and nothing was changed, and logs the store's
// reason with `operation` (GBK, the step's label; empty for a write of no step of its own).
void reportStoreNotWritten(StoreSession& session, const std::string& operation = {});

// A node's name in the quotation marks of the status texts: “name”.
std::string quotedName(const std::string& name);

}  // namespace tavrine::state
