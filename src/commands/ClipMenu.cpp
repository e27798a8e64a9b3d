#include "commands/ClipMenu.h"

#include "commands/ClipCommands.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

ClipMenuItem command(const char* id, const char* utf8, ClipMenuCommand run) {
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
                [](StoreSession& session, StatusLine& status, ClipboardPort& clipboard,
                   ClipListPort*) { copyClipAreaCode(session, status, clipboard); }),
        ClipMenuItem{},
        command("clipRemoveEntries", "移除列表",
                [](StoreSession& session, StatusLine&, ClipboardPort&, ClipListPort* clipList) {
                    removeClipAreaEntries(session, clipList);
                }),
        command("clipClearList", "清空列表",
                [](StoreSession& session, StatusLine&, ClipboardPort&, ClipListPort* clipList) {
                    clearClipArea(session, clipList);
                }),
        ClipMenuItem{},
        command("clipSelectAll", "选定全部",
                [](StoreSession& session, StatusLine&, ClipboardPort&, ClipListPort* clipList) {
                    setEntrySelection(session, clipList, 0);
                }),
        command("clipDeselectAll", "去选全部",
                [](StoreSession& session, StatusLine&, ClipboardPort&, ClipListPort* clipList) {
                    setEntrySelection(session, clipList, 1);
                }),
        command("clipInvertSelection", "反选全部",
                [](StoreSession& session, StatusLine&, ClipboardPort&, ClipListPort* clipList) {
                    setEntrySelection(session, clipList, 2);
                }),
    };
    return items;
}

}  // namespace tavrine
