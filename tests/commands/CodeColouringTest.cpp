/*
 * Follows the code colouring switch both ways between the settings file and the screen. The first
 * test writes a settings file, starts a shell on that folder and compares the state, the desktop
 * and the menu check mark. The second dispatches the toggle command and reads the stored word
 * back, then starts another shell on the same folder. Both look at results only after
 * OnMainWindowCreated.
 */
#include "commands/CodeColouring.h"

#include <gtest/gtest.h>

#include "app/Shell.h"
#include "commands/CommandTable.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::gbk;

constexpr int kColouringItem = static_cast<int>(state::MainWindowPort::LayoutItem::CodeColouring);

std::string storedColouring(const platform::SettingsFile& settings) {
    return testing::utf8(settings.read(gbk("显示"), gbk("代码着色"), "-"));
}

// The key is our own and no layout key: a start with Ctrl held, which keeps the saved layout
// away, still reads it.
TEST(CodeColouring, IsReadAtStartUp) {
    struct Case {
        const char* settings;  // UTF-8 settings file; empty: none
        bool ctrl;
        bool on;
    };
    // Only a stored 假 turns colouring off. With no file, with 真 and with a value that is neither
    // word, such as 0, it is on.
    const Case cases[] = {
        {"", false, true},
        {"[显示]\r\n代码着色=假\r\n", false, false},
        {"[显示]\r\n代码着色=假\r\n", true, false},
        {"[显示]\r\n代码着色=真\r\n", false, true},
        {"[显示]\r\n代码着色=0\r\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + (c.ctrl ? " Ctrl held" : ""));
        testing::TempDir dir;
        if (*c.settings) testing::writeFile(dir.file("Tavrine.ini"), gbk(c.settings));
        FakeDesktop desktop;
        // The desktop and the check mark begin at the opposite of what is expected, so a start-up
        // that leaves either one unset fails the case.
        desktop.codeColouring = !c.on;
        desktop.menuChecked[kColouringItem] = !c.on;
        desktop.ctrlHeld = c.ctrl;
        app::Shell shell(dir.path().string(), desktop.ports());
        shell.OnMainWindowCreated();
        EXPECT_EQ(shell.state().textPage.codeColouring, c.on);
        EXPECT_EQ(desktop.codeColouring, c.on);
        EXPECT_EQ(desktop.menuChecked[kColouringItem], c.on);
    }
}

TEST(CodeColouring, TheMenuItemTurnsItOverAndTheSettingsFileKeepsIt) {
    testing::TempDir dir;
    FakeDesktop desktop;
    app::Shell shell(dir.path().string(), desktop.ports());
    shell.OnMainWindowCreated();
    const std::string codeShown = desktop.codeText;
    const commands::Menu* file = commands::findMenu(state::MenuId::File);
    ASSERT_EQ(file->items.back().text, gbk("&H.代码着色       Ctrl + H"));
    ASSERT_EQ(file->items.back().command, state::CommandId::ToggleCodeColouring);
    // With no settings file colouring starts on, so three toggles give off, on, off and leave 假
    // stored for the restart below.
    for (const bool on : {false, true, false}) {
        ASSERT_TRUE(commands::dispatchCommand(shell.state().commands,
                                              state::CommandId::ToggleCodeColouring));
        EXPECT_EQ(desktop.codeColouring, on);
        EXPECT_EQ(desktop.menuChecked[kColouringItem], on);
        EXPECT_EQ(storedColouring(shell.state().library.settings), on ? "真" : "假");
    }
    EXPECT_EQ(desktop.codeText, codeShown);  // colouring changes nothing of the text

    // The second shell has a desktop of its own and shares only the folder, so the off state must
    // come from the file.
    FakeDesktop again;
    app::Shell restarted(dir.path().string(), again.ports());
    restarted.OnMainWindowCreated();
    EXPECT_FALSE(again.codeColouring);
}

}  // namespace
}  // namespace tavrine
