/*
 * Moves node text between the store and the text page as the tree selection changes. A selection
 * change first writes the edited text back to the record it came from, then loads the new node's
 * code and remark, or fixed texts for the root, and refreshes the status line and settings.
 * ShownRecord links the steps: it names the record that codeText belongs to, and 0 turns the
 * write-back off. Typing changes only codeText, so it reaches the store at the next write-back.
 */
#include "commands/SelectionDisplay.h"

#include <utility>

#include "commands/RemarkCommands.h"
#include "state/StatusLine.h"
#include "state/StoreCommand.h"
#include "state/TextPage.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

const std::string& rootRemarkText() {
    static const std::string text =
        text::utf8ToGbk("这是一个顶级父节点，其他所有节点均建立在其下。");
    return text;
}

void showNode(state::StoreSession& session, state::StatusLine& status, int index) {
    const store::RecordFile& records = session.library.store.records();
    const int recno = session.library.tree.value(index);
    // An index that names no item has value 0, which no record has: the page shows nothing. A
    // code that cannot be read is not shown as empty, which a write-back would store over it.
    const std::optional<std::string> code = records.textAt(recno, store::field::Code);
    state::setCodeText(session.textPage, session.library, session.window,
                       code.value_or(std::string()));
    // Set together with the text above, so a later write-back compares and stores codeText against
    // the record it was read from.
    session.textPage.ShownRecord = code ? recno : 0;
    status.show(1, -1, records.textAt(recno, store::field::Remark).value_or(std::string()));
}

// The root's text is fixed and belongs to no record, so ShownRecord becomes 0 and edits made while
// it shows are not written back.
void showRoot(state::StoreSession& session, state::StatusLine& status) {
    state::setCodeText(session.textPage, session.library, session.window, state::AboutText());
    session.textPage.ShownRecord = 0;
    status.show(1, -1, rootRemarkText());
}

}  // namespace

const SelectionKeys& selectionKeys() {
    static const SelectionKeys keys{text::utf8ToGbk("选择夹"), text::utf8ToGbk("树型框"),
                                    text::utf8ToGbk("现行选中项")};
    return keys;
}

void writeBackShownText(state::StoreSession& session) {
    // Taken before the early returns, so a label left for this write-back cannot end up naming a
    // later, unrelated step.
    std::string label = std::exchange(session.textPage.textPageStepLabel, {});
    if (session.textPage.ShownRecord == 0) return;
    store::RecordFile& records = session.library.store.records();
    // An unchanged text is no change to take back, and costs the disk nothing.
    const std::optional<std::string> name =
        records.textAt(session.textPage.ShownRecord, store::field::Name);
    if (records.textAt(session.textPage.ShownRecord, store::field::Code) ==
            session.textPage.codeText ||
        !name)
        return;
    if (label.empty())
        label = text::utf8ToGbk("修改") + state::quotedName(*name) + text::utf8ToGbk("的代码");
    // The command must be alive while the write below runs; it ends with the function.
    state::StoreCommand command(session, state::StoreCommand::Scope::Record, std::move(label));
    command.touchesNode(session.textPage.ShownRecord);
    records.write(session.textPage.ShownRecord, store::field::Code, session.textPage.codeText);
}

void OnSelectionChanged(state::StoreSession& session, state::StatusLine& status) {
    const int s = session.library.tree.selected();
    session.window.setLabelEditAllowed(s != 0);
    status.show(0, session.library.tree.picture(s), session.library.tree.text(s));
    // Must run before showNode or showRoot, which replace both codeText and ShownRecord; after
    // them the user's edits would be lost.
    writeBackShownText(session);
    // Set before the new text goes in, so the flag already holds when setCodeText runs.
    session.textPage.PageOfNewNode = true;
    if (s != 0) {
        showNode(session, status, s);
    } else {
        showRoot(session, status);
    }
    // With nothing selected there is no branch to count; the part stays empty.
    status.show(2, -1,
                s >= 0 ? childCountText(CountDescendants(session.library.tree, s)) : std::string());
    // Waits until parts 0, 1 and 2 have their new texts.
    status.fitWidths();
    session.library.settings.write(selectionKeys().treeSection, selectionKeys().current,
                                   std::to_string(s));
    session.window.focusTree();
}

void OnAncestorsExpanding(state::StoreSession& session, std::span<const int> items) {
    // One commit for all of them: a deep selection opens thousands.
    state::StoreCommand oneCommit(session, state::StoreCommand::Scope::Record);
    // Each call opens a StoreCommand of its own, nested in the one above.
    for (int index : items) OnItemExpanding(session, index);
}

void OnUserEditedText(state::StoreSession& session, const std::string& text) {
    session.textPage.codeText = text;
    state::OnCodeTextChanged(session.textPage, session.library, session.window);
}

void OnTabClicked(state::StoreSession& session, int index) {
    session.textPage.currentTab = index;
    session.library.settings.write(selectionKeys().tabSection, selectionKeys().current,
                                   std::to_string(index));
}

void OnTabShown(state::StoreSession& session, int index) {
    session.textPage.currentTab = index;
    if (index == state::kPageTab)
        state::OnPageRenderDue(session.textPage, session.library, session.window);
}

// A branch is one contiguous index run ending just before branchEnd: for index 3 and branchEnd 7,
// items 4 to 6 give 7 - 3 - 1 = 3, and a leaf gives 0. An invalid index other than −1 also gives
// 0.
int CountDescendants(const tree::NodeTree& tree, int index) {
    if (index == -1) return -1;
    if (!tree.isValid(index)) return 0;
    return tree.branchEnd(index) - index - 1;
}

std::string childCountText(int count) {
    static const std::string prefix = text::utf8ToGbk("子节点数目：");
    return prefix + std::to_string(count);
}

}  // namespace tavrine::commands
