"""Working comfort as a user meets it: code pasted and typed into the text page is coloured as the
page colours it, the tree's menu switches the colours off for good (a restart keeps them off), F3
shows a hit in the code selected and scrolled into view, nodes are moved by dragging them, a command
key typed into a name being edited stores the name and runs, Shift+F10 and the menu key open the
tree's menu, another node's page starts at its top, and the page's own menu is Chinese and short."""

import os
import subprocess
import time
import unittest

from harness import UNDER_WINE, wait_until
from scenario import Scenario

TEXT_PAGE = (200, 62, 780, 555)  # the edit box of a 1000 × 640 window, window-relative
CODE = (".版本 2\n\n.子程序 计算, 整数型, , 算一下\n.局部变量 甲, 整数型\n\n"
        ".如果真 (甲 ＞ 1)\n    信息框 (“大于一”, 0, )  ' 一个备注\n.如果真结束\n")
# The highlight behind selected text: the toolkit's own, or under Wine the system's.
SELECTION = (0x30, 0x96, 0xFA) if UNDER_WINE else (0x30, 0x8C, 0xC6)
TREE = (0, 30, 192, 200)  # the top of the tree's part of the window, window-relative
PAGE_TAB = (302, 44)  # the tab "网页显示", window-relative
PAGE = (200, 62, 790, 490)  # the page view of a 1000 × 640 window, window-relative
HEADER_ROW = (0xE6, 0xED, 0xE4)  # the background of a subroutine table's header row
ROW_X, FIRST_ROW_Y, ROW_HEIGHT = 80, 38, 18  # where the tree's rows are, window-relative


def row_y(row):
    return FIRST_ROW_Y + row * ROW_HEIGHT


def live_tree(records):
    """Name, parent and kind of each record that is not deleted, in record order."""
    return [(r[1], r[2], r[3]) for r in records if not r[7]]


def live_nodes(app):
    """Depth, name and kind of each live node in the tree's order, as the running program's
    places hold it (its records are in pre-order only once it has ended)."""
    return [n[:3] for n in app.nodes_as_left()]


def pixel_colours(path):
    """How many pixels of a screenshot show each colour of the code, and the selection's."""
    out = subprocess.run(["convert", path, "-depth", "8", "txt:-"], capture_output=True, text=True).stdout
    counts = {"blue": 0, "teal": 0, "green": 0, "selection": 0}
    for line in out.splitlines()[1:]:
        try:
            r, g, b = (int(v) for v in line.split("(", 1)[1].split(")", 1)[0].split(",")[:3])
        except (IndexError, ValueError):
            continue
        if r < 90 and g < 90 and b > 160:
            counts["blue"] += 1
        elif r < 80 and g > 90 and b > 90 and abs(g - b) < 30:
            counts["teal"] += 1
        elif r < 80 and g > 90 and b < 80:
            counts["green"] += 1
        elif max(abs(r - SELECTION[0]), abs(g - SELECTION[1]), abs(b - SELECTION[2])) < 12:
            counts["selection"] += 1
    return counts


def count_colour(path, colour, rows=None):
    """How many pixels of a screenshot (its first `rows` rows, if given) have `colour`."""
    out = subprocess.run(["convert", path, "-depth", "8", "txt:-"], capture_output=True, text=True).stdout
    count = 0
    for line in out.splitlines()[1:]:
        try:
            y = int(line.split(",", 2)[1].split(":", 1)[0])
            r, g, b = (int(v) for v in line.split("(", 1)[1].split(")", 1)[0].split(",")[:3])
        except (IndexError, ValueError):
            continue
        if (rows is None or y < rows) and max(abs(r - colour[0]), abs(g - colour[1]), abs(b - colour[2])) <= 2:
            count += 1
    return count


def long_code(name):
    """A subroutine with a table at its top and far more lines than a page shows."""
    return f".版本 2\n\n.子程序 {name}, 整数型\n" + "".join(f"第{i}行 ＝ {i}\n" for i in range(150))


def write_settings(app, text):
    with open(os.path.join(app.dir, "Tavrine.ini"), "w", encoding="gb18030", newline="") as f:
        f.write(text)


class Comfort(Scenario):
    def start_large(self, directory=None):
        app = self.app(directory).start()
        app.xdotool("windowsize", app.window, "1000", "640")
        app.xdotool("windowmove", app.window, "40", "40")
        wait_until(lambda: app.window_geometry()[2] == 1000, 5)
        app.focus()
        return app

    def colours(self, app, shot):
        return pixel_colours(app.screenshot_region(shot, *TEXT_PAGE))

    def test_code_is_coloured_as_typed_and_the_menu_switches_it_for_good(self):
        app = self.start_large()
        app.key("2"); app.type("Calc"); app.key("Return")            # a code node under the root
        app.click(500, 250)                                          # into the text page
        app.set_clipboard(CODE)
        before = app.page_stamp()
        app.key("ctrl+v")
        app.type("x = 1 ' typed")
        app.wait_page_change(before, shot="comfort-typed")
        shown = self.colours(app, "comfort-1-coloured")
        for colour in ("blue", "teal", "green"):
            app.check(shown[colour] > 20, f"no {colour} in the text page: {shown}", "comfort-1-coloured-window")

        app.click(100, 500, button=3)                                # the tree's menu, below its items
        app.key("h")                                                 # &H.代码着色
        app.check(wait_until(lambda: sum(self.colours(app, "comfort-2-plain").values()) < 5, 5),
                  f"colours stay after switching them off: {self.colours(app, 'comfort-2-plain')}",
                  "comfort-2-plain-window")
        app.close()
        self.assertEqual(app.settings().get("显示", "代码着色"), "假")
        stored = [r[4] for r in app.records() if r[1] == "Calc"]
        self.assertEqual(stored, [CODE.replace("\n", "\r\n") + "x = 1 ' typed"])

        again = self.start_large(app.dir)                            # the node is shown again, plain
        again.check(sum(self.colours(again, "comfort-3-restarted").values()) < 5,
                    "colours after a restart with them switched off", "comfort-3-restarted-window")
        again.key("ctrl+h")                                          # the same from the keyboard
        again.check(wait_until(lambda: self.colours(again, "comfort-4-on")["blue"] > 20, 5),
                    "switching the colours on again", "comfort-4-on-window")
        again.close()
        self.assertEqual(again.settings().get("显示", "代码着色"), "真")

    def test_find_next_shows_the_hit_selected_in_the_code(self):
        app = self.app()
        write_settings(app, "[查找]\r\n查找对象=1\r\n查找内容=needle\r\n")
        app = self.start_large(app.dir)
        lines = "".join(f"第{i}行 ＝ {i}\n" for i in range(80))
        app.set_clipboard(".子程序 长\n" + lines + "找到 (needle)\n")
        app.key("alt+0")                                             # pasted as a new node
        app.key("ctrl+Return")                                       # back to the root
        before = self.colours(app, "comfort-5-root")
        app.check(before["selection"] == 0, f"a selection before the search: {before}", "comfort-5-root")
        app.key("F3")
        app.check(wait_until(lambda: self.colours(app, "comfort-6-found")["selection"] > 50, 5),
                  f"no hit selected in view: {self.colours(app, 'comfort-6-found')}", "comfort-6-found-window")
        app.key("F3")                                                # the tree kept the focus: on to the end
        box = app.wait_window("^信息：$", shot="comfort-7-no-more")
        app.answer(box, "Return")
        app.close()

    def test_nodes_are_moved_by_dragging_and_a_drop_into_its_own_branch_is_refused(self):
        app = self.start_large()
        app.key("1"); app.type("Folder"); app.key("Return")          # root → Folder → Inner, Snip
        app.key("2"); app.type("Inner"); app.key("Return")
        app.key("ctrl+Return", "ctrl+Return")
        app.key("2"); app.type("Snip"); app.key("Return")
        before = app.records_as_left()
        self.assertEqual(live_tree(before), [("Folder", 0, 0), ("Inner", 1, 1), ("Snip", 0, 1)])
        app.screenshot_region("drag-1-before", *TREE)

        app.drag(ROW_X, row_y(1), 0, row_y(2) - row_y(1), cancel=True)  # Escape: nothing moves
        app.drag(ROW_X, row_y(1), 0, row_y(2) - row_y(1), rest=1.5)    # Folder onto Inner, its own;
                                                                       # resting opens no leaf
        app.check(app.records_as_left() == before, f"a refused drop moved: {app.records_as_left()}",
                  "drag-2-refused")

        app.drag(ROW_X, row_y(3), 0, row_y(2) - row_y(3))              # Snip onto Inner, a snippet
        app.check(wait_until(lambda: live_nodes(app) == [(1, "Folder", 0), (2, "Inner", 0), (3, "Snip", 1)], 5),
                  f"the drop left {live_nodes(app)}", "drag-3-dropped")
        app.screenshot_region("drag-3-dropped", *TREE)
        app.key("ctrl+z")
        app.check(wait_until(lambda: app.records_as_left() == before, 5),
                  f"undo of the drop left {app.records_as_left()}", "drag-4-undone")
        app.key("ctrl+y")
        app.close()
        self.assertEqual(live_tree(app.records()), [("Folder", 0, 0), ("Inner", 1, 0), ("Snip", 2, 1)])

        again = self.start_large(app.dir)                            # the selected node, after the move
        self.assertEqual(again.selected_index(), 3)
        again.close()

    def test_command_keys_leave_the_name_editor_and_the_menu_opens_from_the_keyboard(self):
        app = self.start_large()
        app.key("2"); app.type("Calc")                               # a new node, its name being typed
        app.key("ctrl+t")                                            # the name is stored, then the node is clipped
        self.wait_selected(app, 1, "comfort-keys-calc")
        app.click(ROW_X, row_y(0)); app.key("Down")                  # the tree has the keys again
        app.screenshot("comfort-10-name-stored")
        below_item = (0, row_y(1) + 8, 192, 180)
        before = app.screenshot_region("comfort-11-before-menu", *below_item)
        for key, shot in (("shift+F10", "comfort-12-shift-f10"), ("Menu", "comfort-13-menu-key")):
            app.key(key, settle=0.6)
            opened = app.screenshot_region(shot, *below_item)
            app.screenshot(shot + "-screen")
            app.check(not app.same_image(before, opened), f"{key} opened no menu below the item", shot + "-screen")
            app.key("Escape", settle=0.4)
        app.key("shift+F10", settle=0.6); app.key("h")               # &H.代码着色 from the keyboard's menu
        app.close()
        self.assertEqual(app.settings().get("显示", "代码着色"), "假")
        names = [r[1] for r in app.records() if not r[7]]
        self.assertEqual(names, ["Calc"])

    def wait_selected(self, app, index, shot):
        app.check(wait_until(lambda: app.selected_index() == index, 5), f"index {index} not selected", shot)

    def test_another_nodes_page_starts_at_its_top_and_the_page_menu_is_the_programs(self):
        app = self.start_large()
        for name in ("甲程序", "乙程序"):
            app.set_clipboard(long_code(name))
            app.key("alt+0")                                         # pasted as a new node, selected
        self.wait_selected(app, 2, "comfort-page-pasted")
        before = app.page_stamp()
        app.click(*PAGE_TAB)
        time.sleep(2)                                                # the browser engine paints
        top = app.screenshot_region("comfort-20-page-top", *PAGE)
        app.check(count_colour(top, HEADER_ROW, rows=80) > 1000, "the page starts without its table", "comfort-20-page-top")
        app.click(500, 300)
        app.key("End", settle=1.0)                                   # scrolled to its end
        scrolled = app.screenshot_region("comfort-21-page-end", *PAGE)
        app.check(count_colour(scrolled, HEADER_ROW, rows=80) == 0, "the page did not scroll", "comfort-21-page-end")
        app.click(ROW_X, row_y(1))                                   # the other node
        self.wait_selected(app, 1, "comfort-22-other-node")
        app.click(*PAGE_TAB)
        app.check(wait_until(lambda: count_colour(app.screenshot_region("comfort-22-other-node", *PAGE),
                                                  HEADER_ROW, rows=80) > 1000, 10),
                  "another node's page kept the last one's place", "comfort-22-other-node")

        # The page's context menu: 复制 (greyed, nothing selected) and 全选; the first item the
        # keyboard reaches selects the whole page.
        plain = app.screenshot_region("comfort-23-before-select-all", *PAGE)
        app.click(500, 300, button=3, settle=0.8)
        app.screenshot("comfort-24-page-menu")
        app.key("Down", "Return", settle=0.8)
        selected = app.screenshot_region("comfort-25-all-selected", *PAGE)
        app.check(not app.same_image(plain, selected), "the page's menu did not select all", "comfort-25-all-selected")
        app.close()


if __name__ == "__main__":
    unittest.main()
