#pragma once

#include <span>
#include <string>

#include "app/AppState.h"

namespace tavrine {

// Shows the selected node: the tree's selection-changed handler. Writes the text page back into
// ShownRecord (unless SuppressWriteBack), shows the new node's code and status, and stores the
// selected index in the settings file.
void OnSelectionChanged(AppState& state);

// Selecting an item opens its collapsed ancestors `items` (outermost first): each is expanded and
// its "展开" stored as OnItemExpanding does, all in one commit, however deep the item lies.
void OnAncestorsExpanding(AppState& state, std::span<const int> items);

// The settings keys of the current tab page and the selected tree item (GBK).
struct SelectionKeys {
    std::string tabSection;   // "选择夹"
    std::string treeSection;  // "树型框"
    std::string current;      // "现行选中项", the key in both sections
};
const SelectionKeys& selectionKeys();

// Writes the text page into the record it came from (ShownRecord), unless there is none or a
// deletion suppressed it.
void writeBackShownText(AppState& state);

// Replaces the text page's text from the program, as a setter that raises the text-changed event.
void setCodeText(AppState& state, const std::string& text);
// The user changed the text page (typing, pasting in the edit box).
void OnUserEditedText(AppState& state, const std::string& text);
// The text page changed: renders it, writes the page file and points the HTML view at it. A text
// page over 1 MB, while "网页显示" is not shown, is only marked stale and rendered once changes
// pause for 200 ms (through the window's renderPageLater) or the page is shown.
void OnCodeTextChanged(AppState& state);
// The deferred render is due: renders a stale page; nothing when the page is up to date.
void OnPageRenderDue(AppState& state);

// The user clicked the tab control, which now shows page `index`.
void OnTabClicked(AppState& state, int index);
// Tab page `index` has become the shown one, by whatever means; "网页显示" is brought up to date.
void OnTabShown(AppState& state, int index);

// Deletes the page file at shut-down when the one at PagePath is the last this instance wrote,
// so another instance's page stays; no render happens after this.
void removeOwnPageFile(AppState& state);

// Puts a text into status bar part `part` (the picture unchanged).
void setStatusText(AppState& state, int part, const std::string& text);
// Gives each status part the width (bytes × 6 + 30) of its text.
void FitStatusPanels(AppState& state);

// The number of items in the branch below `index`, not counting it; −1 for −1.
int CountDescendants(const NodeTree& tree, int index);

// The text of status part 2 for a branch size: "子节点数目：" and the number.
std::string childCountText(int count);

}  // namespace tavrine
