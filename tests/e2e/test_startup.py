import os
import sqlite3
import unittest

from scenario import Scenario

TREE = (0, 30, 192, 260)  # the tree's part of the window, window-relative


def as_version_1(path):
    """Turns a store into one of the earlier version, which kept the tree in its record order
    only."""
    db = sqlite3.connect(path)
    try:
        db.execute("alter table rows drop column parent_id")
        db.execute("alter table rows drop column sibling_key")
        db.execute("update meta set value = '1' where key = 'version'")
        db.commit()
    finally:
        db.close()


def schema_of(path):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        meta = dict(db.execute("select key, value from meta"))
        columns = [row[1] for row in db.execute("pragma table_info(rows)")]
        return meta, columns
    finally:
        db.close()


class FirstRunAndLayout(Scenario):
    def test_first_run_creates_store_and_keeps_layout(self):
        app = self.app().start()
        app.screenshot("startup-first-run")
        self.assertTrue(os.path.exists(app.store_path))
        app.xdotool("windowsize", app.window, "700", "480")
        app.xdotool("windowmove", app.window, "120", "90")
        app.close()

        self.assertEqual(app.records(), [])
        layout = app.settings()["布局"]
        self.assertEqual(layout["工具栏"], "真")
        self.assertEqual(layout["状态栏"], "真")
        self.assertEqual(layout["位置"], "0")
        self.assertEqual((layout["宽度"], layout["高度"]), ("700", "480"))
        self.assertFalse(os.path.exists(app.page_path), "the page file is deleted at exit")

        again = self.app(app.dir).start()
        x, y, width, height = again.window_geometry()
        again.check((width, height) == (700, 480), f"window size restored, got {width}x{height}", "startup-restored")
        again.close()


class StoreOfTheEarlierVersion(Scenario):
    def test_opens_with_its_tree_and_takes_the_new_places(self):
        app = self.app().start()
        app.key("1"); app.type("Box"); app.key("Return")
        app.key("2"); app.type("First"); app.key("Return")
        app.key("2"); app.type("Second"); app.key("Return")
        tree = app.screenshot_region("startup-version-1-before", *TREE)
        app.close()
        as_version_1(app.store_path)

        again = self.app(app.dir).start()
        again.check(again.same_image(tree, again.screenshot_region("startup-version-1-after", *TREE)),
                    "the earlier version's tree differs from the one it was made from", "startup-version-1")
        again.key("alt+Down", "shift+Up")  # Second before First: a place of the new kind
        again.close()

        self.assertEqual(again.records(), [
            (1, "Box", 0, 0, "", 1, "", 0), (2, "Second", 1, 1, "", 0, "", 0), (3, "First", 1, 1, "", 0, "", 0)])
        meta, columns = schema_of(again.store_path)
        self.assertEqual((meta["format"], meta["version"]), ("tavrine-store", "2"))
        self.assertIn("parent_id", columns)
        self.assertIn("sibling_key", columns)


if __name__ == "__main__":
    unittest.main()
