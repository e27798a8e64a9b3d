#pragma once

#include <span>
#include <string>

#include "state/AppState.h"
#include "state/StatusLine.h"
#include "state/StoreSession.h"
#include "state/TextPage.h"

namespace tavrine::commands {

// Shows the selected node: the tree's selection-changed handler. Writes the text page back into
// ShownRecord (none after a deletion or an undo), shows the new node's code and status, and stores
// the selected index in the settings file.
void OnSelectionChanged(state::StoreSession& session, state::StatusLine& status);

// Selecting an item opens its collapsed ancestors `items` (outermost first): each is expanded and
// its "展开" stored as OnItemExpanding does, all in one commit, however deep the item lies.
void OnAncestorsExpanding(state::StoreSession& session, std::span<const int> items);

// The settings keys of the current tab page and the selected tree item (GBK).
struct SelectionKeys {
    std::string tabSection;   // "选择夹"
    std::string treeSection;  // "树型框"
    std::string current;      // "现行选中项", the key in both sections
};
const SelectionKeys& selectionKeys();

// Writes the text page into the record it came from (ShownRecord), unless there is none: a
// command whose change takes the text page's record away sets ShownRecord to 0 first.
void writeBackShownText(state::StoreSession& session);

// The user changed the text page (typing, pasting in the edit box).
void OnUserEditedText(state::StoreSession& session, const std::string& text);

// The user clicked the tab control, which now shows page `index`.
void OnTabClicked(state::StoreSession& session, int index);
// Tab page `index` has become the shown one, by whatever means; "网页显示" is brought up to date.
void OnTabShown(state::StoreSession& session, int index);

// The number of items in the branch below `index`, not counting it; −1 for −1.
int CountDescendants(const tree::NodeTree& tree, int index);

// The text of status part 2 for a branch size: "子节点数目：" and the number.
std::string childCountText(int count);

}  // namespace tavrine::commands
