#pragma once

#include <array>
#include <optional>
#include <string>

#include "clip/ClipArea.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"
#include "platform/SettingsFile.h"
#include "render/CodeViewRenderer.h"
#include "search/FindSettings.h"
#include "search/PatternMatcher.h"
#include "state/CommandDispatcher.h"
#include "state/CommandPace.h"
#include "state/Ports.h"
#include "state/StatusLine.h"
#include "state/StoreSession.h"
#include "state/UndoHistory.h"
#include "store/SnippetStore.h"
#include "textentry/TextEntry.h"
#include "tree/NodeTree.h"

namespace tavrine::state {

// The library: where its files are, the store and the tree it fills, and the settings file
// beside it. Owned by the start-up and shut-down of the shell; the commands change the store and
// the tree through StoreCommand.
struct Library {
    explicit Library(const platform::LibraryFiles& files);

    std::string StorePath;
    std::string PagePath;
    std::string SettingsPath;
    platform::SettingsFile settings;
    store::SnippetStore store;
    tree::NodeTree tree;
};

// The text page: the record whose code it shows, its text and the page file rendered from it.
// Owned by the text page functions (state/TextPage) and the selection display.
struct TextPage {
    // The record whose code the text page holds (0: none).
    int ShownRecord = 0;
    // The text page's text, GBK, and the name of the undo step its write-back will be (empty:
    // named after the edit).
    std::string codeText;
    std::string textPageStepLabel;
    // The page file: stale while a large text page waits for its deferred render; the stamp of
    // the file this instance last put at PagePath (none: another's, or none at all).
    bool PageStale = false;
    std::optional<platform::FileVersion> PageWritten;
    // The next page shown is another node's, so it starts at its top.
    bool PageOfNewNode = false;
    int currentTab = 0;
    // Whether the text page colours the code as the page does.
    bool codeColouring = true;
    render::CodeViewRenderer renderer;
};

// Find: the options the find window edits and find-next reuses, and the one pattern matcher of
// the program, which keeps the last search's pattern. Owned by the find commands.
struct FindState {
    search::FindSettings settings;
    search::PatternMatcher matcher;
};

// The state of the running program, in groups that each have one owner. Created at start-up,
// released at exit.
struct AppState {
    // The library beside the program in `programDirectory`.
    AppState(const std::string& programDirectory, const Ports& desktop);
    AppState(const platform::LibraryFiles& files, const Ports& desktop);

    // What the user sees of a command that takes long; the time the user spends answering the
    // desktop's questions (message boxes, the text entry window) is not counted.
    CommandPace pace;
    PacedMessages pacedMessages;
    PacedTextEntry pacedTextEntry;
    // The desktop's ports, messages and text entry paced; fixed for the state's life.
    const Ports ports;

    Library library;
    TextPage textPage;
    StatusLine status;
    // The collected nodes; record numbers in it are remapped by the settle at the end of a run.
    // Owned by the clip commands.
    clip::ClipArea clipArea;
    FindState find;

    // The handlers of every command, bound to their groups by the shell.
    CommandDispatcher commands{pace};
    // The changes the user can take back and do again, for as long as the program runs.
    UndoHistory history;
    // What the commands that change the store work on, and their nesting (see StoreCommand).
    StoreSession storeSession{library, textPage,       clipArea,    history,
                              pace,    ports.messages, ports.window};
};

// The fixed text of the about box, also shown in the text page for the root item.
const std::string& AboutText();

}  // namespace tavrine::state
