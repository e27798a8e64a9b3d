/*
 * Carries the find settings into the window's controls when it is created and takes clicks on
 * target and mode back into those settings in memory; the window's destruction then writes them to
 * the settings file.
 */
#include "commands/FindWindowEvents.h"

#include "commands/FindCommands.h"
#include "text/Gbk.h"

namespace tavrine::commands {

FindControls findControlsFor(const search::FindSettings& settings) {
    FindControls c;
    c.namesChecked = settings.target == 0 || settings.target == 2;
    c.codeChecked = settings.target == 1 || settings.target == 2;
    c.checkedMode = settings.mode == 1 || settings.mode == 2 ? settings.mode : 0;
    c.content = settings.content;
    c.caseSensitive = settings.caseSensitive;
    c.exactMatch = settings.exactMatch;
    c.multiLineMatch = settings.multiLineMatch;
    c.globalMatch = settings.globalMatch;
    return c;
}

void OnFindTargetClicked(search::FindSettings& settings, bool namesChecked, bool codeChecked) {
    // Differing boxes name a single target; equal boxes give 2, so after unchecking both,
    // findControlsFor shows both checked.
    if (namesChecked != codeChecked) {
        settings.target = namesChecked ? 0 : 1;
    } else {
        settings.target = 2;
    }
}

void OnFindModeClicked(search::FindSettings& settings, bool plainChecked, bool wildcardChecked) {
    // Plain text wins if both flags are set.
    settings.mode = plainChecked ? 0 : wildcardChecked ? 1 : 2;
}

void OnFindPlaceLinkPressed(state::StoreSession& session) {
    static const std::string text = text::utf8ToGbk(
        "这里的查找位置是以当前选定的项目位置为基点的，程序会从此位置向下查找。\r\n"
        "如果想要查找全部，请将顶级父节点选中。");
    session.messages.showMessage(text, platform::MessageButtons::Ok,
                                 platform::MessageIcon::Information);
}

// Saving cuts the content at its first line break, while `find` keeps it whole.
void OnFindWindowDestroyed(state::StoreSession& session, state::FindState& find) {
    saveFindSettings(find, session.library.settings);
}

}  // namespace tavrine::commands
