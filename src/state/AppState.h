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
#include "state/UndoHistory.h"
#include "store/SnippetStore.h"
#include "textentry/TextEntry.h"
#include "tree/NodeTree.h"

namespace tavrine {

// The desktop services the core uses; owned by the shell that created the state.
struct Ports {
    MessagePort& messages;
    ClipboardPort& clipboard;
    KeyStatePort& keys;
    MainWindowPort& window;
    TextEntryPort& textEntry;
};

// One status bar part as the core last set it.
struct StatusPart {
    int picture = -1;
    std::string text;
};

// The global state of the running program: the paths, the store and its tree, the text page and
// everything the handlers share. Created at start-up, released at exit.
struct AppState {
    // The library beside the program in `programDirectory`.
    AppState(const std::string& programDirectory, const Ports& desktop);
    AppState(const LibraryFiles& files, const Ports& desktop);

    std::string StorePath;
    std::string PagePath;
    std::string SettingsPath;

    // What the user sees of a command that takes long; the time the user spends answering the
    // desktop's questions (message boxes, the text entry window) is not counted.
    CommandPace pace;
    PacedMessages pacedMessages;
    PacedTextEntry pacedTextEntry;
    Ports ports;
    SettingsFile settings;
    SnippetStore store;
    NodeTree tree;
    CodeViewRenderer renderer;

    // The record whose code the text page holds (0: none), and the flag with which a deletion
    // stops the next write-back.
    int ShownRecord = 0;
    bool SuppressWriteBack = false;
    // The commands now running that commit their store changes together (see StoreCommand).
    int openStoreCommands = 0;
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
    std::array<StatusPart, 3> status;
    int currentTab = 0;
    // Whether the text page colours the code as the page does.
    bool codeColouring = true;

    // The clip area: the collected nodes, and the list box that shows them (null while no view
    // is attached). Record numbers in it are remapped by saveTreeStructure.
    ClipArea clipArea;
    ClipListPort* clipListView = nullptr;
    // The dialogs and progress of export and import (null while no desktop offers them).
    ExchangePort* exchange = nullptr;

    // Node editing: the handlers of every command, registered by their modules.
    CommandDispatcher commands;
    // The changes the user can take back and do again, for as long as the program runs.
    UndoHistory history;

    // Find: the options the find window edits and find-next reuses, and the one pattern matcher
    // of the program, which keeps the last search's pattern.
    search::FindSettings findSettings;
    search::PatternMatcher matcher;
};

// The fixed text of the about box, also shown in the text page for the root item.
const std::string& AboutText();

}  // namespace tavrine
