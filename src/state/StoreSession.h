#pragma once

#include "clip/ClipArea.h"
#include "platform/Desktop.h"
#include "state/CommandPace.h"
#include "state/Ports.h"
#include "state/UndoHistory.h"

namespace tavrine::state {

struct Library;
struct TextPage;

// What every command that changes the store works on through StoreCommand, fixed for the state's
// life. Only what StoreCommand and the structure save need is here; a command takes the other
// groups it uses beside it.
struct StoreSession {
    // The store and the tree the command changes.
    Library& library;
    // A failed structural command puts back the shown record and the user's typing; the settle at
    // the end of a run renumbers the shown record.
    TextPage& textPage;
    // Its record numbers are remapped by the settle and put back by a failed command.
    clip::ClipArea& clipArea;
    // Where a command's changes become one step.
    UndoHistory& history;
    // A command that comes from no menu, key or button is timed by its StoreCommand.
    CommandPace& pace;
    // Told when the store could not be written.
    platform::MessagePort& messages;
    // Shows the text page put back by a failed command.
    MainWindowPort& window;
    // The commands now running that commit their store changes together: only the outermost one
    // commits, records its step and puts things back.
    int openCommands = 0;
};

}  // namespace tavrine::state
