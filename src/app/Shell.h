#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/Layout.h"
#include "state/AppState.h"
#include "store/Snapshots.h"

namespace tavrine::app {

// The life of the main window: what runs when it has been created and when it is about to be
// destroyed. Owns the global state and registers the commands of every module. It is made before
// the window, whose controls observe the state, and outlives it; the ports it is given outlive it.
class Shell {
  public:
    // `programDirectory` holds the store, the settings and the page file (no trailing slash).
    Shell(const std::string& programDirectory, const state::Ports& ports);
    Shell(const platform::LibraryFiles& files, const state::Ports& ports);

    // The global state, owned by the shell for its whole life.
    state::AppState& state() { return m_state; }
    // Where the window and its controls are, restored at creation and saved at destruction.
    LayoutState& layout() { return m_layout; }

    // Opens or creates the store (telling the user when that fails, and where a store left beside
    // the program is when the library names one), restores the code colouring,
    // the tab page, the selection and the find settings, then the layout unless Ctrl is held.
    void OnMainWindowCreated();
    // The window is on screen: a snapshot of the store starts, taken in steps by OnIdle.
    void OnMainWindowShown();
    // Does kIdleBudget of the work that waits for the window to be idle; false when none is left.
    // A snapshot that could not be taken says why in status part 2.
    bool OnIdle();
    // How long one idle tick may work. A key's handling spans several turns of the event loop, and
    // each may meet a tick: with 2 ms ticks every 5 ms a key waits a few milliseconds at most,
    // where 4 ms ticks made a key at 1,000,000 nodes wait up to 50; the copy of a 1.4 GB store
    // still takes only about 5 s.
    static constexpr std::chrono::milliseconds kIdleBudget{2};
    // Whether the snapshot started when the window was shown is still being taken.
    bool snapshotRunning() const { return m_snapshot != nullptr; }
    // Writes the text page back, saves the tree structure, purges deleted records, compacts a
    // store that is mostly free pages, closes it, deletes the page file and saves the layout. An
    // unfinished snapshot is abandoned.
    void OnMainWindowDestroying();

  private:
    void openOrCreateStore();
    bool restoreFromSnapshot();
    void restoreSelection();

    state::AppState m_state;
    LayoutState m_layout;
    std::string m_storeLeftBehind;
    std::unique_ptr<store::SnapshotJob> m_snapshot;
};

// Shows AboutText in a message box with an OK button and no icon.
void AboutCommand(platform::MessagePort& messages);
// Destroys the main window at once; its will-be-destroyed handler ends the program.
void ExitCommand(state::MainWindowPort& window);

}  // namespace tavrine::app
