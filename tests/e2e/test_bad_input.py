"""Input no user means to give but some will: a 10 MB snippet, 100 KB lines, NUL bytes and invalid
GBK in the clipboard and in loaded files, a regular expression that backtracks without end."""

import os
import subprocess
import time
import unittest

from harness import UNDER_WINE, wait_until
from scenario import Scenario

HEADER = ".版本 2\r\n\r\n.子程序 巨大, 整数型\r\n.局部变量 计数, 整数型\r\n\r\n"


class BadInput(Scenario):
    def set_clipboard_bytes(self, app, data):
        proc = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE, env=app.env)
        proc.communicate(data)
        time.sleep(0.3)

    def responds(self, app, shot, timeout=10):
        """The tree answers a key: going to the first item is written to the settings file."""
        app.focus()
        app.key("alt+Down")
        app.key("alt+Up")
        app.check(wait_until(lambda: app.selected_index() == 0, timeout), "window does not answer", shot)

    def test_ten_megabyte_snippet(self):
        app = self.app().start()
        line = "计数 ＝ 计数 ＋ 1  ' 一行普通的代码\r\n"
        code = HEADER + line * (10 * 1024 * 1024 // len(line.encode("utf-8")))
        app.set_clipboard(code)
        before = app.page_stamp()
        pressed = time.monotonic()
        app.key("alt+0", settle=0)
        seconds = app.wait_page_change(before, timeout=120, shot="bad-10mb-page", since=pressed)
        print(f"\n10 MB snippet: paste as new node to page file written {seconds:.2f} s, "
              f"page {os.path.getsize(app.page_path) / 1e6:.1f} MB, peak RSS {app.peak_rss_kb() / 1024:.0f} MiB")
        app.screenshot("bad-10mb-shown")
        start = time.monotonic()
        self.responds(app, "bad-10mb-responds", timeout=120)
        print(f"10 MB snippet: leaving it for the root {time.monotonic() - start:.2f} s")
        app.close(timeout=60)
        records = app.records()
        self.assertEqual([(r[1], r[3]) for r in records], [("巨大", 2)])
        self.assertEqual(records[0][4], code)

    def test_long_lines_nul_and_invalid_gbk_in_the_clipboard(self):
        app = self.app().start()
        data = (".子程序 Odd\x00Name, 整数型\r\n".encode("utf-8") + b"x" * 100_000 + b"\r\n"
                + b"bad \xff\xfe\x80 bytes\x00\x00 and \xc3\x28\r\n" + "尾行".encode("utf-8") * 30_000)
        if UNDER_WINE:
            # Windows' clipboard text ends at its first NUL, so no program can hand one over.
            data = data.replace(b"\x00", b"")
        self.set_clipboard_bytes(app, data)
        before = app.page_stamp()
        app.key("alt+0")
        app.wait_page_change(before, timeout=30, shot="bad-clipboard-page")
        app.screenshot("bad-clipboard-shown")
        self.responds(app, "bad-clipboard-responds")
        app.close()
        records = app.records()
        self.assertEqual(len(records), 1)
        self.assertEqual(records[0][3], 2)
        self.assertTrue("x" * 100_000 in records[0][4], "the 100 KB line is kept")
        self.assertTrue(records[0][4].endswith("尾行" * 30_000), "the text after the bad bytes is kept")

    def test_nul_and_invalid_gbk_in_a_loaded_file(self):
        app = self.app().start()
        app.key("2"); app.type("Loaded"); app.key("Return")
        path = os.path.join(app.dir, "odd.txt")
        # The text is taken up to the first zero byte, as the loader is meant to.
        content = (b"first line\r\n\xff\xfe\x81\x30 invalid GBK\r\n" + b"y" * 100_000 + b"\r\n"
                   + "正常的中文".encode("gbk") + b"\x00after a NUL\r\n")
        with open(path, "wb") as f:
            f.write(content)
        app.key("ctrl+b")
        entry = app.wait_window("^输入：$", shot="bad-file-entry")
        app.key("ctrl+o")
        dialog = app.wait_window("^读入文本：$", shot="bad-file-dialog")
        app.type(app.native_path(path))
        app.key("Return")
        app.wait_window_gone(dialog, shot="bad-file-dialog-stays")
        app.screenshot("bad-file-loaded")
        app.xdotool("windowactivate", "--sync", entry, check=False)
        app.key("ctrl+Return")
        app.wait_window_gone(entry, shot="bad-file-entry-stays")
        self.responds(app, "bad-file-responds")
        app.close()
        remark = app.records()[0][6]
        self.assertTrue(remark.startswith("first line\r\n"), remark[:40])
        self.assertTrue("y" * 100_000 in remark, "the 100 KB line is kept")
        self.assertTrue(remark.endswith("正常的中文"), remark[-20:])

    def test_catastrophic_regular_expression(self):
        app = self.app().start()
        app.key("2"); app.type("a" * 40); app.key("Return")
        app.key("2"); app.type("a" * 30 + "!"); app.key("Return")
        app.key("alt+Up", "ctrl+f")
        find = app.wait_window("^查找$", shot="bad-regex-find")
        app.key("alt+z")  # 正则
        app.xdotool("mousemove", "--window", find, "168", "70")  # the search text
        app.xdotool("click", "1")
        app.type("(a+)+b")
        start = time.monotonic()
        app.key("Return", settle=0)
        box = app.wait_window("^信息：$", timeout=20, shot="bad-regex-no-end")
        print(f"\ncatastrophic pattern (a+)+b over two names: search ended after {time.monotonic() - start:.2f} s")
        self.assertEqual(app.message_text(box), "查找完毕，没有发现目标！程序将返回顶级父节点。")
        app.answer(box, "Return")
        app.answer(find, "Escape")
        self.responds(app, "bad-regex-responds")
        app.close()
        self.assertEqual(app.settings()["查找"]["查找模式"], "2")


if __name__ == "__main__":
    unittest.main()
