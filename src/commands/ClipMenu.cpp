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
        command("clipCopyCode", "复制代码", copyClipAreaCode),
        ClipMenuItem{},
        command("clipRemoveEntries", "移除列表", removeClipAreaEntries),
        command("clipClearList", "清空列表", clearClipArea),
        ClipMenuItem{},
        command("clipSelectAll", "选定全部", [](AppState& s) { setEntrySelection(s, 0); }),
        command("clipDeselectAll", "去选全部", [](AppState& s) { setEntrySelection(s, 1); }),
        command("clipInvertSelection", "反选全部", [](AppState& s) { setEntrySelection(s, 2); }),
    };
    return items;
}

}  // namespace tavrine
