#pragma once

#include <string>

#include "search/FindSettings.h"
#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::commands {

// What the find window's controls show when it has been created.
struct FindControls {
    bool namesChecked = false;  // 选择框项目
    bool codeChecked = false;   // 选择框代码
    int checkedMode = 0;        // 0 单选框常规, 1 单选框通配符, 2 单选框正则
    std::string content;        // 编辑框内容
    bool caseSensitive = false;
    bool exactMatch = false;
    bool multiLineMatch = false;
    bool globalMatch = false;
};

// The controls for these settings: names checked for target 0 or 2, code for 1 or 2; a mode
// outside 1 and 2 checks the plain-text button.
FindControls findControlsFor(const search::FindSettings& settings);

// Either target box clicked: both or neither checked search names and code.
void OnFindTargetClicked(search::FindSettings& settings, bool namesChecked, bool codeChecked);
// A mode button clicked: plain text, else wildcard, else regular expression.
void OnFindModeClicked(search::FindSettings& settings, bool plainChecked, bool wildcardChecked);
// The hyperlink "关于查找位置" pressed: tells where the search starts.
void OnFindPlaceLinkPressed(state::StoreSession& session);
// The find window is being destroyed: the settings reach the settings file now.
void OnFindWindowDestroyed(state::StoreSession& session, state::FindState& find);

}  // namespace tavrine::commands
