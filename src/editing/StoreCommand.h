#pragma once

#include <string>

#include "app/AppState.h"
#include "store/RecordFile.h"

namespace tavrine {

// One command's changes to the store as one commit. When the commit fails (a full disk, a store
// that may not be written), the command leaves nothing changed: the store was rolled back, and
// what the command changed in memory is put back as it was before it began — the tree (rebuilt
// from the store), ShownRecord, the text page with the user's unsaved typing, the clip area's
// record numbers and the selection — and the user is told. Commands inside a command join it.
// Without an open store there is nothing to commit and nothing is put back.
class StoreCommand {
  public:
    explicit StoreCommand(AppState& state);
    // Finishes the command if finish() was not called.
    ~StoreCommand();
    StoreCommand(const StoreCommand&) = delete;
    StoreCommand& operator=(const StoreCommand&) = delete;

    // Commits now, or puts everything back and reports the failure. True when the changes are in
    // the store (or there is no store to hold them); an inner command answers for its part only.
    bool finish();

  private:
    void restore();

    AppState& m_state;
    bool m_guarding;
    bool m_finished = false;
    bool m_succeeded = true;
    RecordFile::Transaction m_transaction;
    // The state before the command.
    int m_selected;
    int m_shownRecord;
    bool m_suppressWriteBack;
    std::string m_codeText;
    ClipArea m_clipArea;
};

// Tells the user that the store could not be written and nothing was changed.
void reportStoreNotWritten(AppState& state);

// Reports a failed write to the store, unless a command is open that will report its own commit;
// returns `written`.
bool checkWritten(AppState& state, bool written);

}  // namespace tavrine
