#pragma once

#include <string>
#include <vector>

// The program's fixed texts as the core's own tables and handlers give them, each kind as lines
// of UTF-8 for comparison with a pinned table. CoreTexts.cpp is the one file of these tests that
// knows the core's headers.
namespace tavrine::testing::texts {

// Every pop-up menu with its items in order: the tree's menu and its submenus, the clip area's
// menu, and where the tree and its keys pop the menu up.
std::vector<std::string> menuLines();
// Every toolbar entry left to right: index, text, picture, style, and what a click and a
// drop-down run.
std::vector<std::string> toolbarLines();
// Every key with modifiers that does something in the tree (and whether it also works while a
// name is edited) and in the text entry window's input box.
std::vector<std::string> keyLines();
// Every section and key of the settings file, in the order a session writes them.
std::vector<std::string> settingsLines();

}  // namespace tavrine::testing::texts
