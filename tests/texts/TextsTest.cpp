#include <gtest/gtest.h>

#include <string_view>

#include "texts/CoreTexts.h"
#include "texts/LineDiff.h"

namespace tavrine::testing {
namespace {

// The tables below are the program's texts as they stand; a test fails on any change, so that a
// changed text is a decision written here and not an accident. Texts are in double quotes exactly
// as shown (blanks included); command and menu names are the core's ids.

// Each menu: its id and title, then its items top to bottom: a command with its picture from the
// shared image list, a submenu, or "-" for a separator; the clip menu's items with their object
// names. Last, where the tree pops its menu up.
constexpr std::string_view kMenus = R"pinned(
menu File "&W.文件"
    "&1.新建父夹       1 键"  CreateNode1  picture 0
    "&2.新建代码       2 键"  CreateNode2  picture 1
    "&3.新建命令       3 键"  CreateNode3  picture 2
    "&4.新建接口       4 键"  CreateNode4  picture 3
    "&5.新建类模       5 键"  CreateNode5  picture 4
    "&6.新建方法       6 键"  CreateNode6  picture 5
    "&7.新建常量       7 键"  CreateNode7  picture 6
    "&8.新建类型       8 键"  CreateNode8  picture 7
    -
    "&Z.转为"  submenu ConvertTo
    -
    "&C.复制代码       Ctrl + C"  CopyCode
    "&V.粘贴代码       Ctrl + V"  PasteCode  picture 12
    "&X.粘贴并新建为"  submenu PasteAs
    -
    "&D.删除节点       Del"  DeleteNode  picture 14
    "&Z.转到节点"  submenu GoTo
    "&Y.移动节点"  submenu MoveNode
    -
    "&B.备注...        Ctrl + B"  EditRemark  picture 8
    "&Q.添加到剪辑区   Ctrl + T"  AddToClipArea  picture 22
    "&D.保持前端"  ToggleKeepOnTop
    "&Z.组件显示"  submenu ComponentDisplay
    -
    "&F.查找...        Ctrl + F"  OpenFind  picture 26
    "&P.查找下一个     F3"  FindNext  picture 27
    -
    "&G.关于           F1"  About  picture 28
    -
    "&T.退出程序        Alt + F4"  Exit  picture 29
    -
    "&U.撤销           Ctrl + Z"  Undo
    "&R.重做           Ctrl + Y"  Redo
    -
    "&E.导出导入"  submenu Exchange
    -
    "&H.代码着色       Ctrl + H"  ToggleCodeColouring
menu ConvertTo "&Z.转为"
    "&1.父夹   Ctrl + 1"  ConvertNode0
    "&2.代码   Ctrl + 2"  ConvertNode1
    "&3.命令   Ctrl + 3"  ConvertNode2
    "&4.接口   Ctrl + 4"  ConvertNode3
    "&5.类模   Ctrl + 5"  ConvertNode4
    "&6.方法   Ctrl + 6"  ConvertNode5
    "&7.常量   Ctrl + 7"  ConvertNode6
    "&8.类型   Ctrl + 8"  ConvertNode7
menu PasteAs "&X.粘贴并新建为"
    "&0.自动   Alt + 0"  PasteAsNewNodeAuto  picture 13
    -
    "&1.父夹   Alt + 1"  PasteAsNewNode0
    "&2.代码   Alt + 2"  PasteAsNewNode1
    "&3.命令   Alt + 3"  PasteAsNewNode2
    "&4.接口   Alt + 4"  PasteAsNewNode3
    "&5.类模   Alt + 5"  PasteAsNewNode4
    "&6.方法   Alt + 6"  PasteAsNewNode5
    "&7.常量   Alt + 7"  PasteAsNewNode6
    "&8.类型   Alt + 8"  PasteAsNewNode7
menu GoTo "&Z.转到节点"
    "&0.上级节点   Ctrl + Enter"  GoToParent
    -
    "&1.本层上节点   Ctrl + ↑"  GoToPreviousSibling
    "&2.本层下节点   Ctrl + ↓"  GoToNextSibling  picture 16
    -
    "&3.首节点       Alt + ↑"  GoToFirst
    "&4.尾节点       Alt + ↓"  GoToLast
    -
    "&5.上节点       ↑"  GoToPrevious
    "&6.下节点       ↓"  GoToNext
menu MoveNode "&Y.移动节点"
    "&Z.左移   Shift + ←"  MoveNodeLeft  picture 18
    "&Y.右移   Shift + →"  MoveNodeRight  picture 19
    "&S.上移   Shift + ↑"  MoveNodeUp  picture 20
    "&X.下移   Shift + ↓"  MoveNodeDown  picture 21
menu ComponentDisplay "&Z.组件显示"
    "&G.工具栏"  ToggleToolbar
    "&Z.状态栏"  ToggleStatusBar
menu Exchange "&E.导出导入"
    "&E.导出分支..."  ExportBranch
    "&I.导入目录..."  ImportDirectory
    "&S.保存网页..."  SavePage
menu Clip "&J.剪辑"
    "复制代码"  clipCopyCode
    -
    "移除列表"  clipRemoveEntries
    "清空列表"  clipClearList
    -
    "选定全部"  clipSelectAll
    "去选全部"  clipDeselectAll
    "反选全部"  clipInvertSelection
tree, right button released: "&W.文件" at the pointer + (3, 3)
tree, Menu: "&W.文件" at the selected item's bottom left + (3, 0)
tree, Shift + F10: "&W.文件" at the selected item's bottom left + (3, 0)
)pinned";

// Each toolbar entry left to right: its index (separators counted), style, text, picture, and what
// the click part and the drop-down part start.
constexpr std::string_view kToolbar = R"pinned(
0  button  "新建父夹"  picture 0  click: CreateNode1
1  button  "新建代码"  picture 1  click: CreateNode2
2  button  "新建命令"  picture 2  click: CreateNode3
3  button  "新建接口"  picture 3  click: CreateNode4
4  button  "新建类模"  picture 4  click: CreateNode5
5  button  "新建方法"  picture 5  click: CreateNode6
6  button  "新建常量"  picture 6  click: CreateNode7
7  button  "新建类型"  picture 7  click: CreateNode8
8  separator
9  drop-down  "转换类型"  picture 10  click: pops up "&Z.转为"  drop-down: pops up "&Z.转为"
10  separator
11  button  "复制代码"  picture 11  click: CopyClipAreaCode
12  button  "粘贴代码"  picture 12  click: PasteCode
13  drop-down  "粘贴代码并新建为(默认自动)"  picture 13  click: PasteAsNewNodeAuto  drop-down: pops up "&X.粘贴并新建为"
14  separator
15  button  "删除节点"  picture 14  click: DeleteNode
16  drop-down  "转到节点"  picture 16  click: GoToNextSibling  drop-down: pops up "&Z.转到节点"
17  separator
18  button  "左移节点"  picture 18  click: MoveNodeLeft
19  button  "右移节点"  picture 19  click: MoveNodeRight
20  button  "上移节点"  picture 20  click: MoveNodeUp
21  button  "下移节点"  picture 21  click: MoveNodeDown
22  separator
23  button  "添加/查看备注"  picture 8  click: EditRemark
24  button  "添加到剪辑区"  picture 22  click: AddToClipArea
25  button  "保持前端"  picture 23  click: ToggleKeepOnTop
26  separator
27  button  "查找"  picture 26  click: OpenFind
28  button  "查找下一个"  picture 27  click: FindNext
29  separator
30  button  "关于信息"  picture 28  click: About
31  button  "退出程序"  picture 29  click: Exit
)pinned";

// Each key that does something in the tree, with exactly the modifiers shown held, and whether the
// core takes it from the in-place name editor too (the shell leaves the standard editing keys,
// such as Ctrl + C and Ctrl + Z, to the editor first); then the keys of the text entry window's
// input box.
constexpr std::string_view kKeys = R"pinned(
tree, 1: CreateNode1
tree, 2: CreateNode2
tree, 3: CreateNode3
tree, 4: CreateNode4
tree, 5: CreateNode5
tree, 6: CreateNode6
tree, 7: CreateNode7
tree, 8: CreateNode8
tree, Del: DeleteNode
tree, F1: About
tree, F3: FindNext
tree, Ctrl + 1: ConvertNode0  (also while a name is edited)
tree, Ctrl + 2: ConvertNode1  (also while a name is edited)
tree, Ctrl + 3: ConvertNode2  (also while a name is edited)
tree, Ctrl + 4: ConvertNode3  (also while a name is edited)
tree, Ctrl + 5: ConvertNode4  (also while a name is edited)
tree, Ctrl + 6: ConvertNode5  (also while a name is edited)
tree, Ctrl + 7: ConvertNode6  (also while a name is edited)
tree, Ctrl + 8: ConvertNode7  (also while a name is edited)
tree, Ctrl + B: EditRemark  (also while a name is edited)
tree, Ctrl + C: CopyClipAreaCode  (also while a name is edited)
tree, Ctrl + F: OpenFind  (also while a name is edited)
tree, Ctrl + H: ToggleCodeColouring  (also while a name is edited)
tree, Ctrl + T: AddToClipArea  (also while a name is edited)
tree, Ctrl + V: PasteCode  (also while a name is edited)
tree, Ctrl + Y: Redo  (also while a name is edited)
tree, Ctrl + Z: Undo  (also while a name is edited)
tree, Ctrl + Enter: GoToParent  (also while a name is edited)
tree, Ctrl + ↑: GoToPreviousSibling  (also while a name is edited)
tree, Ctrl + ↓: GoToNextSibling  (also while a name is edited)
tree, Shift + ↑: MoveNodeUp
tree, Shift + ↓: MoveNodeDown
tree, Shift + ←: MoveNodeLeft
tree, Shift + →: MoveNodeRight
tree, Alt + 0: PasteAsNewNodeAuto  (also while a name is edited)
tree, Alt + 1: PasteAsNewNode0  (also while a name is edited)
tree, Alt + 2: PasteAsNewNode1  (also while a name is edited)
tree, Alt + 3: PasteAsNewNode2  (also while a name is edited)
tree, Alt + 4: PasteAsNewNode3  (also while a name is edited)
tree, Alt + 5: PasteAsNewNode4  (also while a name is edited)
tree, Alt + 6: PasteAsNewNode5  (also while a name is edited)
tree, Alt + 7: PasteAsNewNode6  (also while a name is edited)
tree, Alt + 8: PasteAsNewNode7  (also while a name is edited)
tree, Alt + ↑: GoToFirst  (also while a name is edited)
tree, Alt + ↓: GoToLast  (also while a name is edited)
tree, Ctrl + Shift + Z: Redo  (also while a name is edited)
text entry, Ctrl + A: select all
text entry, Ctrl + O: open file
text entry, Ctrl + S: save file
text entry, Ctrl + Enter: close
)pinned";

// Each section and key of the settings file, in the order a session writes them: selection, tab
// page, find window, code colouring, and the layout at the end.
constexpr std::string_view kSettings = R"pinned(
[树型框] 现行选中项
[选择夹] 现行选中项
[查找] 查找对象
[查找] 查找模式
[查找] 查找内容
[查找] 区分大小写
[查找] 精确匹配
[查找] 匹配多行
[查找] 全局匹配
[显示] 代码着色
[布局] 工具栏
[布局] 状态栏
[布局] 保持前端
[布局] 分隔条左边
[布局] 位置
[布局] 左边
[布局] 顶边
[布局] 宽度
[布局] 高度
)pinned";

void expectPinned(std::string_view pinned, const std::vector<std::string>& actual) {
    const std::string difference = lineDifference(linesOf(pinned), actual);
    EXPECT_TRUE(difference.empty()) << "The program's texts differ from the table pinned in "
                                       "tests/texts/TextsTest.cpp (- pinned, + program):\n"
                                    << difference;
}

TEST(SpecifiedTexts, MenusStandAsPinned) {
    expectPinned(kMenus, texts::menuLines());
}
TEST(SpecifiedTexts, ToolbarStandsAsPinned) {
    expectPinned(kToolbar, texts::toolbarLines());
}
TEST(SpecifiedTexts, KeysStandAsPinned) {
    expectPinned(kKeys, texts::keyLines());
}
TEST(SpecifiedTexts, SettingsKeysStandAsPinned) {
    expectPinned(kSettings, texts::settingsLines());
}

}  // namespace
}  // namespace tavrine::testing
