#include "commands/ClipCommands.h"

#include <algorithm>

#include "commands/SelectionDisplay.h"
#include "state/CommandDispatcher.h"
#include "state/CommandId.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

constexpr int kClipTab = 2;

void showEntries(AppState& state) {
    if (state.clipListView == nullptr) return;
    state.clipListView->showClipEntries(state.clipArea.texts());
    state.clipListView->showClipSelection(state.clipArea.selection());
}

void showSelection(AppState& state) {
    if (state.clipListView == nullptr) return;
    state.clipListView->showClipSelection(state.clipArea.selection());
}

void showClipPage(AppState& state) {
    state.textPage.currentTab = kClipTab;
    state.ports.window.setCurrentTab(kClipTab);
}

// The root's picture is the folder's, so it asks about its branch exactly when it has one.
bool isFolderWithChildren(const tree::NodeTree& tree, int index) {
    return tree.picture(index) == static_cast<int>(store::NodeKind::Folder) && tree.hasChildren(index);
}

void appendItem(AppState& state, int index) {
    state.clipArea.add(state.library.tree.text(index), state.library.tree.value(index));
}

// The code of record `recno`, or the empty text when there is no such record or it cannot be
// read: never another record's code in its place.
std::string codeOfRecord(const store::RecordFile& records, int recno) {
    return records.textAt(recno, store::field::Code).value_or(std::string());
}

// The code of the selected entries in list order, a blank line between two; an entry whose code
// is empty adds no separator while nothing is joined yet.
std::string selectedCode(AppState& state) {
    static const std::string separator = "\r\n\r\n";
    store::RecordFile& records = state.library.store.records();
    std::string result;
    for (int j = 0; j < state.clipArea.count(); ++j) {
        if (!state.clipArea.isSelected(j)) continue;
        const std::string code = codeOfRecord(records, state.clipArea.entry(j).value);
        if (!result.empty()) result += separator;
        result += code;
    }
    return result;
}

const std::string& branchQuestion() {
    static const std::string text = text::utf8ToGbk(
        "您确定要将该父节点下的全部子节点添加到剪辑区吗？\r\n"
        "点【是】则将其下全部子节点加入到剪辑区，点【否】则仅加入该父节点，点【取消】放弃操作");
    return text;
}

}  // namespace

void addToClipArea(AppState& state) {
    const int s = state.library.tree.selected();
    if (!state.library.tree.isValid(s)) return;
    if (!isFolderWithChildren(state.library.tree, s)) {
        addItemToClipArea(state, false);
        return;
    }
    const platform::MessageAnswer answer = state.ports.messages.showMessage(
        branchQuestion(), platform::MessageButtons::YesNoCancel, platform::MessageIcon::Question);
    if (answer == platform::MessageAnswer::Yes) {
        addBranchToClipArea(state);
    } else if (answer == platform::MessageAnswer::No) {
        addItemToClipArea(state, true);
    }
}

void addItemToClipArea(AppState& state, bool force) {
    const int s = state.library.tree.selected();
    // With nothing selected there is no item to add (a double click beside the items).
    if (!state.library.tree.isValid(s)) return;
    if (!force && isFolderWithChildren(state.library.tree, s)) return;
    appendItem(state, s);
    showEntries(state);
    showClipPage(state);
}

void addBranchToClipArea(AppState& state) {
    const int s = state.library.tree.selected();
    if (!state.library.tree.isValid(s)) return;
    // Pre-order puts the branch below s right after it, in display order.
    const int end = state.library.tree.branchEnd(s);
    for (int i = s + 1; i < end; ++i) appendItem(state, i);
    showEntries(state);
    showClipPage(state);
}

void copyClipAreaCode(AppState& state) {
    const std::vector<bool> selection = state.clipArea.selection();
    const bool anySelected = std::ranges::find(selection, true) != selection.end();
    const std::string code = anySelected ? selectedCode(state) : std::string();
    // An empty copy would only throw away what the user copied elsewhere.
    if (code.empty()) {
        state.status.tell(2, text::utf8ToGbk(anySelected ? "选定的项目没有代码，未复制。"
                                                         : "剪辑区中没有选定的项目，未复制。"));
    } else {
        state.ports.clipboard.writeText(code);
        state.status.tell(2, text::utf8ToGbk("已复制。"));
    }
}

void removeClipAreaEntries(AppState& state) {
    state.clipArea.removeSelected();
    showEntries(state);
}

void clearClipArea(AppState& state) {
    static const std::string question =
        text::utf8ToGbk("您确定要清空列表吗？（清空列表不会导致对应记录被删除）");
    const platform::MessageAnswer answer =
        state.ports.messages.showMessage(question, platform::MessageButtons::OkCancel, platform::MessageIcon::Question);
    if (answer != platform::MessageAnswer::Ok) return;
    state.clipArea.clear();
    showEntries(state);
}

void setEntrySelection(AppState& state, int how) {
    if (how < 0 || how > 2) return;
    for (int j = 0; j < state.clipArea.count(); ++j) {
        const bool selected = how == 0 || (how == 2 && !state.clipArea.isSelected(j));
        state.clipArea.setSelected(j, selected);
    }
    showSelection(state);
}

void setClipSelectionFromView(AppState& state, const std::vector<bool>& selected) {
    state.clipArea.setSelection(selected);
}

void OnClipListRightButtonUp(AppState& state) {
    MainWindowPort& window = state.ports.window;
    window.popupMenu(MenuId::Clip, window.cursorX(), window.cursorY());
}

void OnItemDoubleClick(AppState& state) {
    addItemToClipArea(state, false);
}

}  // namespace tavrine
