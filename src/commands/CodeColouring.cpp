/*
 * Keeps the page's colouring flag, the window and the menu's check mark in step, and stores the
 * flag as text in the settings file.
 */
#include "commands/CodeColouring.h"

#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

struct ColouringKey {
    std::string section = text::utf8ToGbk("显示");
    std::string key = text::utf8ToGbk("代码着色");
};

// Converted to GBK once; reading and writing share it, so both name the same key.
const ColouringKey& colouringKey() {
    static const ColouringKey k;
    return k;
}

void showCodeColouring(bool on, state::MainWindowPort& window) {
    window.setCodeColouring(on);
    window.setMenuChecked(state::MainWindowPort::LayoutItem::CodeColouring, on);
}

}  // namespace

void RestoreCodeColouring(state::TextPage& page, const platform::SettingsFile& settings,
                          state::MainWindowPort& window) {
    const ColouringKey& k = colouringKey();
    // Compared with the false text, so an unexpected value leaves the colouring on.
    page.codeColouring =
        settings.read(k.section, k.key, platform::trueText()) != platform::falseText();
    showCodeColouring(page.codeColouring, window);
}

void ToggleCodeColouring(state::TextPage& page, const platform::SettingsFile& settings,
                         state::MainWindowPort& window) {
    page.codeColouring = !page.codeColouring;
    // Shown before the write, so the user's choice takes effect whatever becomes of the file.
    showCodeColouring(page.codeColouring, window);
    const ColouringKey& k = colouringKey();
    settings.write(k.section, k.key, platform::logicalText(page.codeColouring));
}

}  // namespace tavrine::commands
