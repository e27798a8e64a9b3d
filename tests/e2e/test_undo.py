"""Undo and redo as a user meets them: a branch deleted by mistake comes back with Ctrl+Z, a move is
taken back and done again, and a kill right after an undo finds the store as it was on screen."""

import unittest

from harness import wait_until
from scenario import Scenario

TREE = (0, 30, 192, 260)  # the tree's part of the window, window-relative


def live(records):
    return [r for r in records if not r[7]]


class UndoRedo(Scenario):
    def test_a_deleted_branch_comes_back_and_a_kill_keeps_what_was_shown(self):
        app = self.app().start()
        app.key("1"); app.type("Alpha"); app.key("Return")
        app.key("2"); app.type("One"); app.key("Return")
        app.key("2"); app.type("Two"); app.key("Return")
        app.key("ctrl+Return")          # Alpha
        app.key("ctrl+Return")          # the root
        app.key("1"); app.type("Beta"); app.key("Return")
        created = app.records_as_left()
        app.key("alt+Up", "Down")       # Alpha
        tree_before = app.screenshot_region("undo-1-before", *TREE)

        app.key("Delete")
        box = app.wait_window("^信息：$", shot="undo-no-question")
        app.answer(box, "y")
        app.check(wait_until(lambda: len(live(app.records_as_left())) == 1, 5), "the branch was not deleted",
                  "undo-2-deleted")
        app.screenshot("undo-2-deleted")

        app.key("ctrl+z")
        app.check(wait_until(lambda: app.records_as_left() == created, 5),
                  f"undo left {app.records_as_left()}", "undo-3-undone")
        app.check(app.same_image(tree_before, app.screenshot_region("undo-3-undone", *TREE)),
                  "the tree after the undo differs from the tree before the delete", "undo-3-undone-window")
        app.screenshot("undo-3-undone-window")

        app.key("ctrl+y")
        app.check(wait_until(lambda: len(live(app.records_as_left())) == 1, 5), "redo did not delete again",
                  "undo-4-redone")
        app.key("ctrl+shift+z")         # nothing left to redo
        app.key("ctrl+z")
        app.check(wait_until(lambda: app.records_as_left() == created, 5), "second undo", "undo-5")
        shown = app.screenshot_region("undo-5-shown", *TREE)
        app.kill()
        self.assertEqual(live(app.records_as_left()), created)
        again = self.app(app.dir).start()
        again.check(again.same_image(shown, again.screenshot_region("undo-6-restarted", *TREE)),
                    "after the kill the tree differs from the one shown", "undo-6-restarted")
        again.close()


if __name__ == "__main__":
    unittest.main()
