#include "editing/SelectionDisplay.h"

#include <utility>

#include "editing/RemarkCommands.h"
#include "editing/StoreCommand.h"
#include "platform/Files.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

// A text page larger than this takes longer to render, write and load than a keystroke may, so it
// is rendered once the changes pause.
constexpr size_t kLargeTextPage = size_t{1} << 20;
constexpr int kRenderPauseMs = 200;
constexpr int kPageTab = 1;  // "网页显示"

const std::string& rootRemarkText() {
    static const std::string text = text::utf8ToGbk("这是一个顶级父节点，其他所有节点均建立在其下。");
    return text;
}

void setStatusPart(AppState& state, int part, int picture, const std::string& text) {
    StatusPart& p = state.status[static_cast<size_t>(part)];
    if (picture >= 0) p.picture = picture;
    p.text = text;
    state.ports.window.showStatusPart(part, picture, text);
}

void showNode(AppState& state, int index) {
    const RecordFile& records = state.store.records();
    const int recno = state.tree.value(index);
    // An index that names no item has value 0, which no record has: the page shows nothing. A
    // code that cannot be read is not shown as empty, which a write-back would store over it.
    const std::optional<std::string> code = records.textAt(recno, field::Code);
    setCodeText(state, code.value_or(std::string()));
    state.ShownRecord = code ? recno : 0;
    setStatusPart(state, 1, -1, records.textAt(recno, field::Remark).value_or(std::string()));
}

// Renames `from` to `to`, whatever is at `to` (a link included) replaced. The old file is removed
// first: renaming over an existing file makes ext4 start writing the new one out at once, a guard
// for replaced files that costs each keystroke more than a scratch page is worth.
bool moveIntoPlace(const std::string& from, const std::string& to) {
    platform::removeFile(to);
    return platform::replaceFile(from, to);
}

// Written whole beside the page file and renamed into its place: a link there is replaced, never
// followed, and the HTML view never reads half a page. A failed write leaves the old page.
void writePageFile(AppState& state, const std::string& page) {
    const std::optional<std::string> temp =
        platform::writeUniqueFile(state.PagePath + ".tmp", page);
    if (!temp) return;
    const std::optional<platform::FileVersion> written = platform::versionOf(*temp);
    if (!written || !moveIntoPlace(*temp, state.PagePath)) {
        platform::removeFile(*temp);
        return;
    }
    state.PageWritten = written;
}

void renderPage(AppState& state) {
    state.PageStale = false;
    // The page file beside a store belongs to the instance that holds the store; one that runs
    // without it (the store held by another, damaged, or not to be created) leaves the file alone.
    if (!state.store.isOpen()) return;
    state.renderer.renderText(state.codeText, RenderOptions{});
    writePageFile(state, state.renderer.assemblePage(false, true));
    const bool newNode = std::exchange(state.PageOfNewNode, false);
    state.ports.window.showPage(state.PagePath, newNode ? MainWindowPort::PagePlace::Top
                                                        : MainWindowPort::PagePlace::Kept);
}

void showRoot(AppState& state) {
    setCodeText(state, AboutText());
    state.ShownRecord = 0;
    setStatusPart(state, 1, -1, rootRemarkText());
}

}  // namespace

const SelectionKeys& selectionKeys() {
    static const SelectionKeys keys{text::utf8ToGbk("选择夹"), text::utf8ToGbk("树型框"),
                                    text::utf8ToGbk("现行选中项")};
    return keys;
}

void writeBackShownText(AppState& state) {
    std::string label = std::exchange(state.textPageStepLabel, {});
    if (state.ShownRecord == 0 || state.SuppressWriteBack) return;
    RecordFile& records = state.store.records();
    // An unchanged text is no change to take back, and costs the disk nothing.
    const std::optional<std::string> name = records.textAt(state.ShownRecord, field::Name);
    if (records.textAt(state.ShownRecord, field::Code) == state.codeText || !name) return;
    if (label.empty())
        label = text::utf8ToGbk("修改") + quotedName(*name) + text::utf8ToGbk("的代码");
    StoreCommand command(state, StoreCommand::Scope::Record, std::move(label));
    command.touchesNode(state.ShownRecord);
    records.write(state.ShownRecord, field::Code, state.codeText);
}

void OnSelectionChanged(AppState& state) {
    const int s = state.tree.selected();
    state.ports.window.setLabelEditAllowed(s != 0);
    setStatusPart(state, 0, state.tree.picture(s), state.tree.text(s));
    writeBackShownText(state);
    state.PageOfNewNode = true;
    if (s != 0) {
        showNode(state, s);
    } else {
        showRoot(state);
    }
    // With nothing selected there is no branch to count; the part stays empty.
    setStatusPart(state, 2, -1, s >= 0 ? childCountText(CountDescendants(state.tree, s)) : std::string());
    FitStatusPanels(state);
    state.SuppressWriteBack = false;
    state.settings.write(selectionKeys().treeSection, selectionKeys().current, std::to_string(s));
    state.ports.window.focusTree();
}

void OnAncestorsExpanding(AppState& state, std::span<const int> items) {
    // One commit for all of them: a deep selection opens thousands.
    StoreCommand oneCommit(state, StoreCommand::Scope::Record);
    for (int index : items) OnItemExpanding(state, index);
}

void setCodeText(AppState& state, const std::string& text) {
    state.codeText = text;
    state.ports.window.showCodeText(text);
    OnCodeTextChanged(state);
}

void OnUserEditedText(AppState& state, const std::string& text) {
    state.codeText = text;
    OnCodeTextChanged(state);
}

void OnCodeTextChanged(AppState& state) {
    if (state.codeText.size() > kLargeTextPage && state.currentTab != kPageTab) {
        state.PageStale = true;
        state.ports.window.renderPageLater(kRenderPauseMs);
        return;
    }
    renderPage(state);
}

void OnPageRenderDue(AppState& state) {
    if (state.PageStale) renderPage(state);
}

void OnTabClicked(AppState& state, int index) {
    state.currentTab = index;
    state.settings.write(selectionKeys().tabSection, selectionKeys().current, std::to_string(index));
}

void OnTabShown(AppState& state, int index) {
    state.currentTab = index;
    if (index == kPageTab) OnPageRenderDue(state);
}

void removeOwnPageFile(AppState& state) {
    state.PageStale = false;
    if (state.PageWritten && platform::versionOf(state.PagePath) == state.PageWritten)
        platform::removeFile(state.PagePath);
    state.PageWritten.reset();
}

void setStatusText(AppState& state, int part, const std::string& text) {
    setStatusPart(state, part, -1, text);
}

void FitStatusPanels(AppState& state) {
    for (int part = 0; part < 3; ++part) {
        const auto bytes = static_cast<int>(state.status[static_cast<size_t>(part)].text.size());
        state.ports.window.setStatusPartWidth(part, bytes * 6 + 30);
    }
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
