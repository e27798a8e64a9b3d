#include "commands/ClipCommands.h"

#include <algorithm>

#include "commands/SelectionDisplay.h"
#include "state/CommandDispatcher.h"
#include "state/CommandId.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

constexpr int kClipTab = 2;

void showEntries(state::StoreSession& session, state::ClipListPort* clipList) {
    if (clipList == nullptr) return;
    clipList->showClipEntries(session.clipArea.texts());
    clipList->showClipSelection(session.clipArea.selection());
}

void showSelection(state::StoreSession& session, state::ClipListPort* clipList) {
    if (clipList == nullptr) return;
    clipList->showClipSelection(session.clipArea.selection());
}

void showClipPage(state::StoreSession& session) {
    session.textPage.currentTab = kClipTab;
    session.window.setCurrentTab(kClipTab);
}

// The root's picture is the folder's, so it asks about its branch exactly when it has one.
bool isFolderWithChildren(const tree::NodeTree& tree, int index) {
    return tree.picture(index) == static_cast<int>(store::NodeKind::Folder) &&
           tree.hasChildren(index);
}

void appendItem(state::StoreSession& session, int index) {
    session.clipArea.add(session.library.tree.text(index), session.library.tree.value(index));
}

// The code of record `recno`, or the empty text when there is no such record or it cannot be
// read: never another record's code in its place.
std::string codeOfRecord(const store::RecordFile& records, int recno) {
    return records.textAt(recno, store::field::Code).value_or(std::string());
}

// The code of the selected entries in list order, a blank line between two; an entry whose code
// is empty adds no separator while nothing is joined yet.
std::string selectedCode(state::StoreSession& session) {
    static const std::string separator = "\r\n\r\n";
    store::RecordFile& records = session.library.store.records();
    std::string result;
    for (int j = 0; j < session.clipArea.count(); ++j) {
        if (!session.clipArea.isSelected(j)) continue;
        const std::string code = codeOfRecord(records, session.clipArea.entry(j).value);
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

void addToClipArea(state::StoreSession& session, state::ClipListPort* clipList) {
    const int s = session.library.tree.selected();
    if (!session.library.tree.isValid(s)) return;
    if (!isFolderWithChildren(session.library.tree, s)) {
        addItemToClipArea(session, clipList, false);
        return;
    }
    const platform::MessageAnswer answer = session.messages.showMessage(
        branchQuestion(), platform::MessageButtons::YesNoCancel, platform::MessageIcon::Question);
    if (answer == platform::MessageAnswer::Yes) {
        addBranchToClipArea(session, clipList);
    } else if (answer == platform::MessageAnswer::No) {
        addItemToClipArea(session, clipList, true);
    }
}

void addItemToClipArea(state::StoreSession& session, state::ClipListPort* clipList, bool force) {
    const int s = session.library.tree.selected();
    // With nothing selected there is no item to add (a double click beside the items).
    if (!session.library.tree.isValid(s)) return;
    if (!force && isFolderWithChildren(session.library.tree, s)) return;
    appendItem(session, s);
    showEntries(session, clipList);
    showClipPage(session);
}

void addBranchToClipArea(state::StoreSession& session, state::ClipListPort* clipList) {
    const int s = session.library.tree.selected();
    if (!session.library.tree.isValid(s)) return;
    // Pre-order puts the branch below s right after it, in display order.
    const int end = session.library.tree.branchEnd(s);
    for (int i = s + 1; i < end; ++i) appendItem(session, i);
    showEntries(session, clipList);
    showClipPage(session);
}

void copyClipAreaCode(state::StoreSession& session, state::StatusLine& status,
                      state::ClipboardPort& clipboard) {
    const std::vector<bool> selection = session.clipArea.selection();
    const bool anySelected = std::ranges::find(selection, true) != selection.end();
    const std::string code = anySelected ? selectedCode(session) : std::string();
    // An empty copy would only throw away what the user copied elsewhere.
    if (code.empty()) {
        status.tell(2, text::utf8ToGbk(anySelected ? "选定的项目没有代码，未复制。"
                                                   : "剪辑区中没有选定的项目，未复制。"));
    } else {
        clipboard.writeText(code);
        status.tell(2, text::utf8ToGbk("已复制。"));
    }
}

void removeClipAreaEntries(state::StoreSession& session, state::ClipListPort* clipList) {
    session.clipArea.removeSelected();
    showEntries(session, clipList);
}

void clearClipArea(state::StoreSession& session, state::ClipListPort* clipList) {
    static const std::string question =
        text::utf8ToGbk("您确定要清空列表吗？（清空列表不会导致对应记录被删除）");
    const platform::MessageAnswer answer = session.messages.showMessage(
        question, platform::MessageButtons::OkCancel, platform::MessageIcon::Question);
    if (answer != platform::MessageAnswer::Ok) return;
    session.clipArea.clear();
    showEntries(session, clipList);
}

void setEntrySelection(state::StoreSession& session, state::ClipListPort* clipList, int how) {
    if (how < 0 || how > 2) return;
    for (int j = 0; j < session.clipArea.count(); ++j) {
        const bool selected = how == 0 || (how == 2 && !session.clipArea.isSelected(j));
        session.clipArea.setSelected(j, selected);
    }
    showSelection(session, clipList);
}

void setClipSelectionFromView(state::StoreSession& session, const std::vector<bool>& selected) {
    session.clipArea.setSelection(selected);
}

void OnClipListRightButtonUp(state::StoreSession& session) {
    state::MainWindowPort& window = session.window;
    window.popupMenu(state::MenuId::Clip, window.cursorX(), window.cursorY());
}

void OnItemDoubleClick(state::StoreSession& session, state::ClipListPort* clipList) {
    addItemToClipArea(session, clipList, false);
}

}  // namespace tavrine::commands
