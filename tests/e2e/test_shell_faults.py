"""Faults of the main window itself: its native window at start, the close box during an in-place
edit, clicks on the tabs, a splitter stored beyond the window, the page file of a second instance,
the signals that end the program, the window's name and icon, Ctrl+C in the clip list."""

import os
import signal
import subprocess
import time
import unittest

from harness import WINDOW_TITLE, wait_until
from scenario import Scenario

TABS = {0: (230, 44), 1: (302, 44), 2: (368, 44)}  # window-relative centres of the tabs
FIRST_CLIP_ENTRY = (230, 66)
SNIPPET = ".版本 2\r\n\r\n.子程序 取和, 整数型\r\n.参数 a, 整数型\r\n\r\n返回 (a ＋ 1)\r\n"


def write_settings(app, *lines):
    with open(os.path.join(app.dir, "Tavrine.ini"), "wb") as f:
        f.write("\r\n".join(lines).encode("gbk") + b"\r\n")


def native_windows_at_start(app):
    """Starts the program and collects every visible main window it shows until the browser
    engine is up; a window made anew shows as a second one."""
    app.start(expect_window=False)
    seen = []
    settled = None
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and (settled is None or time.monotonic() - settled < 1.5):
        ids = app.xdotool("search", "--all", "--onlyvisible", "--pid", str(app.proc.pid), "--name",
                          "^" + WINDOW_TITLE + "$", check=False).split()
        seen += [i for i in ids if i not in seen]
        if settled is None and seen and os.path.exists(app.page_path):
            settled = time.monotonic()
        time.sleep(0.005)
    app.wait_main_window()
    return seen


def net_wm_state(app):
    out = subprocess.run(["xprop", "-id", app.window, "_NET_WM_STATE"], env=app.env, capture_output=True,
                         text=True).stdout
    return set(out.split("=", 1)[1].replace(",", " ").split()) if "=" in out else set()


class NativeWindowAtStart(Scenario):
    def test_a_window_saved_maximized_opens_and_closes_maximized(self):
        app = self.app()
        write_settings(app, "[布局]", "位置=3", "左边=100", "顶边=120", "宽度=600", "高度=400")
        windows = native_windows_at_start(app)
        app.check(len(windows) == 1, f"main window made {len(windows)} times", "shell-maximized-windows")
        state = net_wm_state(app)
        app.check({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= state,
                  f"maximized at start, window state {state}", "shell-maximized")
        app.close()
        layout = app.settings()["布局"]
        self.assertEqual(layout["位置"], "3")
        self.assertEqual((layout["左边"], layout["顶边"], layout["宽度"], layout["高度"]), ("100", "120", "600", "400"))

    def test_keep_on_top_and_rectangle_survive_the_start(self):
        app = self.app()
        write_settings(app, "[布局]", "保持前端=真", "左边=100", "顶边=120", "宽度=600", "高度=400")
        windows = native_windows_at_start(app)
        app.check(len(windows) == 1, f"main window made {len(windows)} times", "shell-on-top-windows")
        app.check("_NET_WM_STATE_ABOVE" in net_wm_state(app), "kept on top", "shell-on-top")
        width, height = app.window_geometry()[2:]
        app.check((width, height) == (600, 400), f"restored size, got {width}x{height}", "shell-on-top-size")
        app.close()
        layout = app.settings()["布局"]
        self.assertEqual(layout["保持前端"], "真")
        self.assertEqual((layout["左边"], layout["顶边"], layout["宽度"], layout["高度"]), ("100", "120", "600", "400"))


class CloseBoxDuringAnInPlaceEdit(Scenario):
    def test_the_name_being_typed_is_stored(self):
        app = self.app().start()
        app.key("2")  # a new snippet, its name open for editing
        app.type("Typed before closing")
        app.close()  # the close box, with the editor still open
        self.assertEqual(app.records(), [(1, "Typed before closing", 0, 1, "", 0, "", 0)])


class TabClicks(Scenario):
    def test_only_a_click_that_makes_a_page_current_is_written(self):
        app = self.app().start()
        stored = lambda: app.settings().get("选择夹", "现行选中项", fallback=None)
        app.click(*TABS[2], button=3)
        app.check(stored() is None, f"a right click wrote {stored()!r}", "shell-tab-right")
        app.click(*TABS[2])
        app.check(stored() == "2", f"a left click on 剪辑区 wrote {stored()!r}", "shell-tab-left")
        app.click(*TABS[0], button=3)
        app.click(*TABS[1], button=2)
        app.check(stored() == "2", f"other buttons wrote {stored()!r}", "shell-tab-other")
        app.close()
        self.assertEqual(stored(), "2")


class SplitterBeyondTheWindow(Scenario):
    def test_the_pages_keep_their_width_and_the_bar_is_saved_where_it_is(self):
        for stored in ("2147483648", "99999"):
            with self.subTest(stored=stored):
                app = self.app()
                write_settings(app, "[布局]", f"分隔条左边={stored}", "左边=40", "顶边=40", "宽度=800", "高度=500")
                app.start()
                width = app.window_geometry()[2]
                self.assertEqual(width, 800)
                app.key("2"); app.type("In the page"); app.key("Return")
                app.click(width - 100, 200)  # inside the text page, which keeps its width
                app.type("typed in the page")
                app.screenshot(f"shell-splitter-{stored}")
                tree_width = width - 2 - 240
                app.drag(tree_width + 1, 200, -300)  # the bar where it is in use, dragged back
                app.screenshot(f"shell-splitter-{stored}-dragged")
                app.close()
                self.assertEqual(app.settings()["布局"]["分隔条左边"], str(tree_width - 300))
                self.assertEqual(app.records(), [(1, "In the page", 0, 1, "typed in the page", 0, "", 0)])


class SecondInstanceAndThePageFile(Scenario):
    def test_the_second_instance_leaves_the_first_ones_page_alone(self):
        first = self.app().start()
        first.key("2"); first.type("Shown by the first"); first.key("Return")
        first.click(300, 150)
        first.type("code of the first")
        time.sleep(0.5)
        page, stamp = first.page(), first.page_stamp()
        second = self.app(first.dir).start(expect_window=False)
        second.answer(second.wait_window("^信息：$", shot="shell-second-no-message"), "Return")
        second.wait_main_window()
        second.click(300, 150)
        second.type("typed into the second")
        second.screenshot("shell-second-instance")
        second.close()
        first.check(first.page_stamp() == stamp and first.page() == page,
                    "the second instance rewrote or removed the first one's page file", "shell-second-page")
        first.focus()
        first.screenshot("shell-first-after-second")
        first.close()
        self.assertFalse(os.path.exists(first.page_path))
        self.assertEqual(first.records(), [(1, "Shown by the first", 0, 1, "code of the first", 0, "", 0)])


class EndSignals(Scenario):
    """A logout, `kill` or Ctrl+C in the terminal ends the program as its close box does."""

    def test_a_signal_closes_the_window_through_the_close_path(self):
        typed_code = [(1, "Named", 0, 1, "typed before the signal", 0, "", 0)]
        cases = [
            (signal.SIGTERM, "text page", typed_code),
            (signal.SIGHUP, "name edit", [(1, "Still being named", 0, 1, "", 0, "", 0)]),
            (signal.SIGINT, "text page", typed_code),
            (signal.SIGTERM, "about box", [(1, "Named", 0, 1, "", 0, "", 0)]),
        ]
        for number, pending, records in cases:
            with self.subTest(signal=number.name, pending=pending):
                app = self.app().start()
                app.key("2")
                if pending == "name edit":
                    app.type("Still being named")
                else:
                    app.type("Named"); app.key("Return")
                if pending == "text page":
                    app.click(300, 150)
                    app.type("typed before the signal")
                if pending == "about box":
                    app.key("F1")
                    app.wait_window("^信息：$", shot="shell-signal-no-about")
                app.proc.send_signal(number)
                app.check(wait_until(lambda: not app.running(), 20), f"still running after {number.name}",
                          f"shell-signal-{number.name}")
                self.assertEqual(app.proc.returncode, 0)
                self.assertFalse(os.path.exists(app.page_path))
                self.assertFalse(os.path.exists(app.store_path + "-wal"))
                self.assertEqual(app.settings()["布局"]["宽度"], "552")
                self.assertEqual(app.records(), records)


class WindowIdentity(Scenario):
    def test_the_window_names_its_desktop_entry_and_shows_its_icon(self):
        app = self.app().start()
        properties = subprocess.run(["xprop", "-id", app.window, "WM_CLASS", "_NET_WM_ICON"], env=app.env,
                                    capture_output=True, text=True).stdout
        app.close()
        self.assertIn('WM_CLASS(STRING) = "tavrine", "org.tavrine.Tavrine"', properties)
        self.assertIn("_NET_WM_ICON(CARDINAL) = ", properties)


class CtrlCInTheClipList(Scenario):
    def test_ctrl_c_copies_the_selected_code(self):
        app = self.app().start()
        app.set_clipboard(SNIPPET)
        app.key("alt+0")  # pasted as a new node, selected
        app.key("ctrl+t")  # into the clip area, whose page comes up
        app.click(*FIRST_CLIP_ENTRY)
        app.set_clipboard("before")
        app.key("ctrl+c")
        app.check(wait_until(lambda: app.clipboard() == SNIPPET, 3),
                  f"clipboard after Ctrl+C in the list: {app.clipboard()!r}", "shell-clip-copy")
        app.close()


if __name__ == "__main__":
    unittest.main()
