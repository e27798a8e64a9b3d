#include "commands/SelectionDisplay.h"

#include <utility>

#include "commands/RemarkCommands.h"
#include "state/StatusLine.h"
#include "state/StoreCommand.h"
#include "state/TextPage.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

const std::string& rootRemarkText() {
    static const std::string text =
        text::utf8ToGbk("这是一个顶级父节点，其他所有节点均建立在其下。");
    return text;
}

void showNode(AppState& state, int index) {
    const RecordFile& records = state.library.store.records();
    const int recno = state.library.tree.value(index);
    // An index that names no item has value 0, which no record has: the page shows nothing. A
    // code that cannot be read is not shown as empty, which a write-back would store over it.
    const std::optional<std::string> code = records.textAt(recno, field::Code);
    setCodeText(state.textPage, state.library, state.ports.window, code.value_or(std::string()));
    state.textPage.ShownRecord = code ? recno : 0;
    state.status.show(1, -1, records.textAt(recno, field::Remark).value_or(std::string()));
}

void showRoot(AppState& state) {
    setCodeText(state.textPage, state.library, state.ports.window, AboutText());
    state.textPage.ShownRecord = 0;
    state.status.show(1, -1, rootRemarkText());
}

}  // namespace

const SelectionKeys& selectionKeys() {
    static const SelectionKeys keys{text::utf8ToGbk("选择夹"), text::utf8ToGbk("树型框"),
                                    text::utf8ToGbk("现行选中项")};
    return keys;
}

void writeBackShownText(AppState& state) {
    std::string label = std::exchange(state.textPage.textPageStepLabel, {});
    if (state.textPage.ShownRecord == 0) return;
    RecordFile& records = state.library.store.records();
    // An unchanged text is no change to take back, and costs the disk nothing.
    const std::optional<std::string> name = records.textAt(state.textPage.ShownRecord, field::Name);
    if (records.textAt(state.textPage.ShownRecord, field::Code) == state.textPage.codeText || !name)
        return;
    if (label.empty())
        label = text::utf8ToGbk("修改") + quotedName(*name) + text::utf8ToGbk("的代码");
    StoreCommand command(state.storeSession, StoreCommand::Scope::Record, std::move(label));
    command.touchesNode(state.textPage.ShownRecord);
    records.write(state.textPage.ShownRecord, field::Code, state.textPage.codeText);
}

void OnSelectionChanged(AppState& state) {
    const int s = state.library.tree.selected();
    state.ports.window.setLabelEditAllowed(s != 0);
    state.status.show(0, state.library.tree.picture(s), state.library.tree.text(s));
    writeBackShownText(state);
    state.textPage.PageOfNewNode = true;
    if (s != 0) {
        showNode(state, s);
    } else {
        showRoot(state);
    }
    // With nothing selected there is no branch to count; the part stays empty.
    state.status.show(
        2, -1, s >= 0 ? childCountText(CountDescendants(state.library.tree, s)) : std::string());
    state.status.fitWidths();
    state.library.settings.write(selectionKeys().treeSection, selectionKeys().current,
                                 std::to_string(s));
    state.ports.window.focusTree();
}

void OnAncestorsExpanding(AppState& state, std::span<const int> items) {
    // One commit for all of them: a deep selection opens thousands.
    StoreCommand oneCommit(state.storeSession, StoreCommand::Scope::Record);
    for (int index : items) OnItemExpanding(state, index);
}

void OnUserEditedText(AppState& state, const std::string& text) {
    state.textPage.codeText = text;
    OnCodeTextChanged(state.textPage, state.library, state.ports.window);
}

void OnTabClicked(AppState& state, int index) {
    state.textPage.currentTab = index;
    state.library.settings.write(selectionKeys().tabSection, selectionKeys().current,
                                 std::to_string(index));
}

void OnTabShown(AppState& state, int index) {
    state.textPage.currentTab = index;
    if (index == kPageTab) OnPageRenderDue(state.textPage, state.library, state.ports.window);
}

int CountDescendants(const NodeTree& tree, int index) {
    if (index == -1) return -1;
    if (!tree.isValid(index)) return 0;
    return tree.branchEnd(index) - index - 1;
}

std::string childCountText(int count) {
    static const std::string prefix = text::utf8ToGbk("子节点数目：");
    return prefix + std::to_string(count);
}

}  // namespace tavrine
