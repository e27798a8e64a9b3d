"""The display under stress: a branch far deeper than the tree can lay out, typing in a snippet of
megabytes, a link where the page file goes, and a second instance that ends before the first."""

import os
import shutil
import sqlite3
import tempfile
import threading
import time
import unittest

from harness import UNDER_WINE, wait_until
from scenario import Scenario

CHAIN = 100_000
PAGE_TAB = (302, 44)   # "网页显示", window-relative
TEXT_PAGE = (400, 200)  # inside the edit box


def write_chain(app, length, selected):
    """Replaces the (closed) store's records by a chain below the root, each node the only child of
    the one before, and saves item `selected` as the selection."""
    db = sqlite3.connect(app.store_path)
    try:
        db.execute("delete from memos")
        db.execute("delete from rows")
        db.executemany('insert into rows(id, recno, "名称", "上级", "图标", "展开") values (?, ?, ?, ?, 0, 0)',
                       [(k, k, f"n{k}", k - 1) for k in range(1, length + 1)])
        db.executemany('insert into memos(id, "代码") values (?, ?)', [(k, "") for k in range(1, length + 1)])
        db.commit()
    finally:
        db.close()
    with open(os.path.join(app.dir, "Tavrine.ini"), "wb") as f:
        f.write(f"[树型框]\r\n现行选中项={selected}\r\n".encode("gbk"))


class PageWrites:
    """Counts the page files put at the page's place while it runs (each write is a new file)."""

    def __init__(self, app):
        self.app, self.stamps, self.running = app, set(), True
        self.thread = threading.Thread(target=self._watch, daemon=True)

    def _watch(self):
        while self.running:
            stamp = self.app.page_stamp()
            if stamp:
                self.stamps.add(stamp)
            time.sleep(0.005)

    def __enter__(self):
        self.before = self.app.page_stamp()
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.running = False
        self.thread.join()

    @property
    def count(self):
        return len(self.stamps - {self.before})


class DeepBranch(Scenario):
    def test_a_selection_at_the_end_of_a_100000_deep_chain(self):
        app = self.app().start()
        app.close()
        write_chain(app, CHAIN, CHAIN)
        started = time.monotonic()
        app.start()
        print(f"\n{CHAIN}-deep chain selected at its end: window after {time.monotonic() - started:.1f} s")
        app.screenshot("display-deep-start")
        app.check(app.running(), "the program ended at the start", "display-deep-start")
        app.focus()
        app.key("ctrl+Return")  # to the parent, deeper than the tree opens on screen
        app.check(wait_until(lambda: app.selected_index() == CHAIN - 1, 10),
                  f"go to parent selected {app.selected_index()}", "display-deep-parent")
        app.key("alt+Up")
        app.check(wait_until(lambda: app.selected_index() == 0, 10), "go to first", "display-deep-first")
        app.key("alt+Down")
        app.check(wait_until(lambda: app.selected_index() == CHAIN, 10), "go to last", "display-deep-last")
        app.close(timeout=60)
        opened = [r[0] for r in app.records() if r[5]]
        self.assertEqual(opened, list(range(1, CHAIN)), "every ancestor of the selection is stored open")

        again = self.app(app.dir).start()
        again.check(again.running(), "the program ended at the second start", "display-deep-again")
        again.close(timeout=60)


class HugeSnippet(Scenario):
    def test_typing_in_a_three_megabyte_snippet(self):
        app = self.app().start()
        line = "计数 ＝ 计数 ＋ 1  ' 一行普通的代码\r\n"
        code = ".版本 2\r\n\r\n.子程序 巨大, 整数型\r\n\r\n" + line * (3 * 1024 * 1024 // len(line.encode("gbk")))
        app.set_clipboard(code)
        before = app.page_stamp()
        app.key("alt+0", settle=0)
        app.wait_page_change(before, timeout=60, shot="display-huge-pasted")
        app.click(*TEXT_PAGE)
        app.key("ctrl+End")
        with PageWrites(app) as writes:
            app.type("typedMark", settle=0)
            typed = time.monotonic()
            seconds = app.wait_page_change(writes.before, timeout=30, shot="display-huge-typed", since=typed)
        print(f"\n3 MB snippet: {writes.count} page writes for 9 typed characters, "
              f"the last {seconds:.2f} s after the last key")
        self.assertEqual(writes.count, 1, "one page once typing paused, not one per key")
        self.assertTrue("typedMark" in app.page(), "the typed text is on the page")

        app.click(*TEXT_PAGE)
        app.key("ctrl+End")
        before = app.page_stamp()
        app.type("More", settle=0)
        app.click(*PAGE_TAB, settle=0)
        app.wait_page_change(before, timeout=30, shot="display-huge-page-tab")
        app.screenshot("display-huge-page-tab")
        self.assertTrue("typedMarkMore" in app.page(), "the page shown is up to date")
        app.close(timeout=60)
        self.assertTrue(app.records()[0][4].endswith("\r\ntypedMarkMore"))


class PageFile(Scenario):
    # A Unix link under Wine is no Windows link: Wine removes what it points to where Windows
    # would remove the link, and a Windows user may not make links by default.
    @unittest.skipIf(UNDER_WINE, "a Unix symbolic link is no Windows link")
    def test_a_link_at_the_page_files_place_is_replaced_not_followed(self):
        outside = tempfile.mkdtemp(prefix="tavrine-e2e-outside-")
        self.addCleanup(shutil.rmtree, outside, ignore_errors=True)
        target = os.path.join(outside, "elsewhere.html")
        with open(target, "w") as f:
            f.write("not the program's")
        app = self.app()
        os.symlink(target, app.page_path)
        app.start()
        app.check(not os.path.islink(app.page_path), "the page file is still a link", "display-link")
        self.assertTrue(app.page().startswith("<table"))
        app.close()
        self.assertFalse(os.path.lexists(app.page_path))
        with open(target) as f:
            self.assertEqual(f.read(), "not the program's")

    def test_a_second_instance_leaves_the_first_ones_page_file(self):
        first = self.app().start()
        first.key("2"); first.type("Shown"); first.key("Return")
        second = self.app(first.dir).start(expect_window=False)
        box = second.wait_window("^信息：$", shot="display-second-no-message")
        second.answer(box, "Return")
        second.wait_main_window()

        first.focus()
        before = first.page_stamp()
        first.click(*TEXT_PAGE)
        first.type("latest of the first")
        first.wait_page_change(before, shot="display-first-typed")
        page = first.page()
        second.close()
        first.check(os.path.exists(first.page_path), "the second instance deleted the first one's page",
                    "display-second-closed")
        self.assertTrue(first.page() == page, "the first one's page is unchanged")
        first.close()
        self.assertFalse(os.path.exists(first.page_path))


if __name__ == "__main__":
    unittest.main()
