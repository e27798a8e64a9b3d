#include "commands/ClipMenu.h"

#include "commands/ClipCommands.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

ClipMenuItem command(const char* id, const char* utf8, void (*run)(AppState&)) {
    return ClipMenuItem{id, text::utf8ToGbk(utf8), run};
}

}  // namespace

const std::string& clipMenuTitle() {
    static const std::string title = text::utf8ToGbk("&J.剪辑");
    return title;
}

const std::vector<ClipMenuItem>& clipMenuItems() {
    static const std::vector<ClipMenuItem> items = {
        command("clipCopyCode", "复制代码",
                [](AppState& s) { copyClipAreaCode(s.storeSession, s.status, s.ports.clipboard); }),
        ClipMenuItem{},
        command("clipRemoveEntries", "移除列表",
                [](AppState& s) { removeClipAreaEntries(s.storeSession, s.ports.clipList); }),
        command("clipClearList", "清空列表",
                [](AppState& s) { clearClipArea(s.storeSession, s.ports.clipList); }),
        ClipMenuItem{},
        command("clipSelectAll", "选定全部",
                [](AppState& s) { setEntrySelection(s.storeSession, s.ports.clipList, 0); }),
        command("clipDeselectAll", "去选全部",
                [](AppState& s) { setEntrySelection(s.storeSession, s.ports.clipList, 1); }),
        command("clipInvertSelection", "反选全部",
                [](AppState& s) { setEntrySelection(s.storeSession, s.ports.clipList, 2); }),
    };
    return items;
}

}  // namespace tavrine
