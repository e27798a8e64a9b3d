"""Find and the clip area as a user meets them: a regular expression that does not compile is
reported on the message line and leaves the selection alone; copying from a clip area with
nothing selected leaves the clipboard as it was."""

import os
import time
import unittest

from harness import wait_until
from scenario import Scenario

SNIPPET = ".版本 2\r\n\r\n.子程序 取和, 整数型\r\n.参数 a, 整数型\r\n\r\n返回 (a ＋ 1)\r\n"
COPIED_ELSEWHERE = ".DLL命令 GetTickCount, 整数型, \"kernel32\", \"GetTickCount\"\r\n"
TREE_BELOW_ITEMS = (100, 300)
TOOLBAR_COPY = (266, 14)  # window-relative centre of the toolbar's "复制代码"
STATUS_BAR_HEIGHT = 22


def write_settings(app, *lines):
    with open(os.path.join(app.dir, "Tavrine.ini"), "wb") as f:
        f.write("\r\n".join(lines).encode("gbk") + b"\r\n")


def status_bar_shot(app, name):
    width, height = app.window_geometry()[2:]
    return app.screenshot_region(name, 0, height - STATUS_BAR_HEIGHT, width, STATUS_BAR_HEIGHT)


def no_message_box(app, seconds=2.0):
    return not wait_until(lambda: app.windows_named("^信息：$"), seconds, 0.1)


class RegularExpressionThatDoesNotCompile(Scenario):
    def test_f3_says_what_is_wrong_and_keeps_the_selection(self):
        app = self.app()
        write_settings(app, "[查找]", "查找对象=2", "查找模式=2", "查找内容=取和(整数型")
        app.start()
        app.set_clipboard(SNIPPET)
        app.key("alt+0")  # 1 取和, selected
        app.check(wait_until(lambda: app.selected_index() == 1, 5), "the pasted node is selected",
                  "search-regex-pasted")
        app.click(*TREE_BELOW_ITEMS)
        before = status_bar_shot(app, "search-regex-status-before")

        app.key("alt+Up", "F3")  # from the root, which covers the pasted node
        app.check(no_message_box(app), "a message box came up", "search-regex-box")
        app.check(app.selected_index() == 0, f"selection moved to {app.selected_index()}",
                  "search-regex-moved")
        app.key("Down", "F3")  # from the pasted node
        app.check(no_message_box(app), "a message box came up", "search-regex-box")
        app.check(app.selected_index() == 1, f"selection moved to {app.selected_index()}",
                  "search-regex-moved")
        after = status_bar_shot(app, "search-regex-status-after")
        app.screenshot("search-regex-reported")
        app.check(not app.same_image(before, after), "the message line did not change",
                  "search-regex-status-same")
        app.close()


class CopyWithNoClipEntrySelected(Scenario):
    def test_ctrl_c_and_the_copy_button_leave_the_clipboard_as_it_was(self):
        app = self.app().start()
        app.set_clipboard(SNIPPET)
        app.key("alt+0")  # 1 取和
        app.key("ctrl+t")  # an entry in the clip area, not selected; its page comes up
        app.click(*TREE_BELOW_ITEMS)
        app.set_clipboard(COPIED_ELSEWHERE)

        app.key("ctrl+c")  # in the tree, the clip area's copy
        time.sleep(0.5)
        app.check(app.clipboard() == COPIED_ELSEWHERE, f"clipboard after Ctrl+C: {app.clipboard()!r}",
                  "clip-copy-ctrl-c")
        app.screenshot("clip-copy-nothing-selected")

        app.click(*TOOLBAR_COPY)
        time.sleep(0.5)
        app.check(app.clipboard() == COPIED_ELSEWHERE,
                  f"clipboard after the toolbar's copy: {app.clipboard()!r}", "clip-copy-toolbar")
        status_bar_shot(app, "clip-copy-status")

        app.click(*TREE_BELOW_ITEMS)

        app.key("alt+0")  # what was copied elsewhere is still there to paste
        app.check(wait_until(lambda: app.selected_index() == 2, 5), "pasting it made no node",
                  "clip-copy-paste")
        app.close()
        names = [record[1] for record in app.records() if not record[7]]
        self.assertEqual(names, ["取和", "GetTickCount"])


if __name__ == "__main__":
    unittest.main()
