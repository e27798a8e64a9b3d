"""A user's session from an empty directory to a restart: folders and snippets of several kinds
made with the keys, names typed in place, code typed and pasted, remarks, moves, find, the clip
area, a deleted branch, collapsed and expanded folders; then the store, the settings and the
window after a restart."""

import os
import time
import shutil
import unittest

from harness import wait_until
from scenario import Scenario

# The README's screenshot is taken from this session when TAVRINE_UPDATE_SCREENSHOT is set, so an
# ordinary test run never changes the source tree.
DOCS_SCREENSHOT = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "screenshot.png")

PROGRAM_SET = (".版本 2\r\n\r\n.程序集 窗口程序集_启动窗口, , , 启动窗口的程序\r\n.程序集变量 计数, 整数型\r\n\r\n"
               ".子程序 __启动窗口_创建完毕\r\n\r\n计数 ＝ 0\r\n\r\n"
               ".子程序 _按钮1_被单击\r\n.局部变量 i, 整数型\r\n\r\n"
               ".计次循环首 (10, i)\r\n    计数 ＝ 计数 ＋ i\r\n.计次循环尾 ()\r\n"
               ".如果 (计数 ＞ 50)\r\n    信息框 (“计数：” ＋ 到文本 (计数), 0, )\r\n.否则\r\n\r\n.如果结束\r\n")
DLL_COMMAND = ('.版本 2\r\n\r\n.DLL命令 GetTickCount, 整数型, "kernel32.dll", "GetTickCount", 公开, 开机以来的毫秒数\r\n')
TYPED_CODE = ".sub GetName\r\nreturn name"


class Session(Scenario):
    def test_session_survives_restart(self):
        app = self.app().start()
        app.xdotool("windowsize", app.window, "1000", "640")
        app.xdotool("windowmove", app.window, "40", "40")
        wait_until(lambda: app.window_geometry()[2] == 1000, 5)
        app.focus()

        # Folders and snippets with the keys, names typed in the in-place editor.
        app.key("1"); app.type("Lib"); app.key("Return")             # 1 Lib (folder, under the root)
        app.key("2"); app.type("GetName"); app.key("Return")         # 2 GetName (code, in Lib)
        before = app.page_stamp()
        app.click(500, 250)                                           # into the text page
        app.type(".sub GetName")
        app.key("Return")
        app.type("return name")
        app.wait_page_change(before, shot="session-typed")
        app.screenshot("session-1-typed-code")
        app.click(100, 500)                                           # back to the tree, below its items
        app.key("3"); app.type("DoWork"); app.key("Return")          # 3 DoWork (command, beside GetName)

        app.key("ctrl+b")
        entry = app.wait_window("^输入：$", shot="session-remark")
        app.type("runs the job")
        app.key("ctrl+Return")
        app.wait_window_gone(entry)

        app.set_clipboard(PROGRAM_SET)
        app.key("alt+0")                                              # 4 窗口程序集_启动窗口 (code)
        app.key("alt+Up")                                             # the root
        app.key("1"); app.type("Tools"); app.key("Return")           # 5 Tools
        app.set_clipboard(DLL_COMMAND)
        app.key("alt+0")                                              # 6 GetTickCount (interface)
        app.key("7"); app.type("MaxSize"); app.key("Return")         # 7 MaxSize (constant)
        app.screenshot("session-2-created")

        # Moves: MaxSize before GetTickCount, then Tools before Lib.
        app.key("shift+Up")
        app.key("ctrl+Return")                                        # to the parent, Tools
        app.key("shift+Up")
        self.wait_selected(app, 1, "session-3-moved")
        app.screenshot("session-3-moved")

        # Find from the root: two matches, then the end of the tree.
        app.key("alt+Up")
        app.key("ctrl+f")
        find = app.wait_window("^查找$", shot="session-find")
        app.type("Get")
        app.key("Return")
        self.wait_selected(app, 3, "session-find-1")                  # GetTickCount
        app.key("Escape")
        app.wait_window_gone(find)
        app.focus()
        app.key("F3")
        self.wait_selected(app, 5, "session-find-2")                  # GetName
        app.key("F3")
        box = app.wait_window("^信息：$", shot="session-find-end")
        self.assertEqual(app.message_text(box), "查找完毕，没有发现目标！程序将返回顶级父节点。")
        app.answer(box, "Return")
        self.wait_selected(app, 0, "session-find-root")

        # The clip area: Lib's branch, all entries selected, their code copied.
        app.focus()
        app.key("Down", "Down", "Down", "Down")
        self.wait_selected(app, 4, "session-clip-select")
        app.key("ctrl+t")
        box = app.wait_window("^信息：$", shot="session-clip-question")
        app.answer(box, "y")
        app.click(224, 65)                                            # the first entry of the list
        app.key("ctrl+a")
        app.click(100, 500)
        app.key("ctrl+c")
        self.assertEqual(app.clipboard(), TYPED_CODE + "\r\n\r\n" + "\r\n\r\n" + PROGRAM_SET)
        app.screenshot("session-4-clip-area")

        # A branch deleted after its question.
        app.key("alt+Up", "Down")
        self.wait_selected(app, 1, "session-delete-select")
        app.key("Delete")
        box = app.wait_window("^信息：$", shot="session-delete-question")
        self.assertEqual(app.message_text(box), "该节点下存在子节点，确定要删除吗？")
        app.answer(box, "y")

        # A collapsed folder with a child, and the program set shown as a page.
        app.key("alt+Up")
        app.key("1"); app.type("Misc"); app.key("Return")            # 5 Misc
        app.key("7"); app.type("Limit"); app.key("Return")           # 6 Limit (constant)
        app.key("ctrl+Return", "Left")                                # Misc, collapsed by the tree itself
        app.key("Up")
        self.wait_selected(app, 4, "session-page-select")
        app.drag(192, 300, 80)                                        # the splitter bar, 80 pixels right
        before = app.page_stamp()
        app.click(302 + 80, 45)                                       # the tab 网页显示
        wait_until(lambda: app.settings().get("选择夹", "现行选中项", fallback="") == "1", 5)
        time.sleep(2)                                                 # the browser engine paints
        app.screenshot("session-5-page")
        window_shot = app.screenshot("session-5-window", app.window)
        if os.environ.get("TAVRINE_UPDATE_SCREENSHOT"):
            shutil.copy(window_shot, DOCS_SCREENSHOT)
        tree_before = app.screenshot_region("session-5-tree", 0, 35, 260, 300)
        app.close()

        expected = [
            (1, "Lib", 0, 0, "", 1, "", 0),
            (2, "GetName", 1, 1, TYPED_CODE, 0, "", 0),
            (3, "DoWork", 1, 2, "", 0, "runs the job", 0),
            (4, "窗口程序集_启动窗口", 1, 1, PROGRAM_SET, 0, "", 0),
            (5, "Misc", 0, 0, "", 0, "", 0),
            (6, "Limit", 5, 6, "", 0, "", 0),
        ]
        self.assertEqual(app.records(), expected)
        settings = app.settings()
        self.assertEqual(settings["选择夹"]["现行选中项"], "1")
        self.assertEqual(settings["树型框"]["现行选中项"], "4")
        self.assertEqual(settings["查找"]["查找内容"], "Get")
        self.assertEqual((settings["布局"]["宽度"], settings["布局"]["高度"]), ("1000", "640"))
        self.assertEqual(settings["布局"]["分隔条左边"], "272")
        self.assertFalse(os.path.exists(app.page_path))

        again = self.app(app.dir).start()
        again.check("窗口程序集_启动窗口" in again.page(), "the selected program set is rendered again", "session-6-restart")
        time.sleep(1)
        tree_after = again.screenshot_region("session-6-tree", 0, 35, 260, 300)
        again.check(again.same_image(tree_before, tree_after), "the tree looks as before the restart", "session-6-restart")
        again.screenshot("session-6-restart")
        again.close()
        self.assertEqual(again.records(), expected)

    def wait_selected(self, app, index, shot):
        if not wait_until(lambda: app.selected_index() == index, 5):
            self.fail(app.fail_text(f"selected index {app.selected_index()}, expected {index}", shot))


if __name__ == "__main__":
    unittest.main()
