/*
 * Builds the clip menu's title and entries on first use and hands out references to those static
 * objects for the rest of the run. Each command entry pairs its GBK text with a small function
 * that picks, from the four common arguments, the ones its clip command takes. A caller can
 * therefore run the entries alike, once it has left out the separators.
 */
#include "commands/ClipMenu.h"

#include "commands/ClipCommands.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

// `run` must not be null, since isSeparator goes by a null `run` alone.
ClipMenuItem command(const char* id, const char* utf8, ClipMenuCommand run) {
    return ClipMenuItem{id, text::utf8ToGbk(utf8), run};
}

}  // namespace

const std::string& clipMenuTitle() {
    static const std::string title = text::utf8ToGbk("&J.剪辑");
    return title;
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer
// ClipMenuCommand.
const std::vector<ClipMenuItem>& clipMenuItems() {
    static const std::vector<ClipMenuItem> items = {
        command("clipCopyCode", "复制代码",
                [](state::StoreSession& session, state::StatusLine& status,
                   state::ClipboardPort& clipboard,
                   state::ClipListPort*) { copyClipAreaCode(session, status, clipboard); }),
        ClipMenuItem{},
        command("clipRemoveEntries", "移除列表",
                [](state::StoreSession& session, state::StatusLine&, state::ClipboardPort&,
                   state::ClipListPort* clipList) { removeClipAreaEntries(session, clipList); }),
        command("clipClearList", "清空列表",
                [](state::StoreSession& session, state::StatusLine&, state::ClipboardPort&,
                   state::ClipListPort* clipList) { clearClipArea(session, clipList); }),
        ClipMenuItem{},
        command("clipSelectAll", "选定全部",
                [](state::StoreSession& session, state::StatusLine&, state::ClipboardPort&,
                   state::ClipListPort* clipList) { setEntrySelection(session, clipList, 0); }),
        command("clipDeselectAll", "去选全部",
                [](state::StoreSession& session, state::StatusLine&, state::ClipboardPort&,
                   state::ClipListPort* clipList) { setEntrySelection(session, clipList, 1); }),
        command("clipInvertSelection", "反选全部",
                [](state::StoreSession& session, state::StatusLine&, state::ClipboardPort&,
                   state::ClipListPort* clipList) { setEntrySelection(session, clipList, 2); }),
    };
    return items;
}

}  // namespace tavrine::commands
