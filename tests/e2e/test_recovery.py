"""A damaged store comes back from a snapshot: the program takes a snapshot after the window is shown,
the store file is damaged by hand, and the next start offers the snapshot; the damaged file is kept."""

import glob
import os
import shutil
import tempfile
import unittest

from harness import wait_until
from scenario import Scenario


class Recovery(Scenario):
    def test_a_damaged_store_comes_back_from_its_snapshot(self):
        app = self.app().start()
        app.key("1"); app.type("Kept"); app.key("Return")
        app.key("2"); app.type("Snippet"); app.key("Return")
        app.close()
        stored = app.records()

        app.start()  # the store changed since the last start: a snapshot is taken
        snapshots = os.path.join(app.dir, "Tavrine.backup", "Tavrine-*.edb")
        app.check(wait_until(lambda: glob.glob(snapshots), 10), "no snapshot was taken", "recovery-no-snapshot")
        app.close()
        with open(app.store_path, "wb") as f:
            f.write(b"SQLite format 3\0" + b"\xff" * 4000)

        app.start(expect_window=False)
        box = app.wait_window("^信息：$", shot="recovery-no-question")
        text = app.message_text(box)
        app.screenshot("recovery-question")
        app.check("的快照恢复？" in text, f"question: {text!r}", "recovery-question")
        app.answer(box, "y")
        app.wait_main_window()
        app.screenshot("recovery-restored")
        app.close()
        self.assertEqual(app.records(), stored)
        damaged = glob.glob(app.store_path + ".damaged-*")
        self.assertEqual(len(damaged), 1)
        with open(damaged[0], "rb") as f:
            self.assertTrue(f.read().startswith(b"SQLite format 3\0\xff"))


class SnapshotDirectoryOfOtherFiles(Scenario):
    def test_files_that_only_look_like_snapshots_are_never_removed(self):
        """Tavrine.backup linked to a directory of twelve text files named as snapshots: a start that
        takes a snapshot there counts none of them and removes none."""
        elsewhere = tempfile.mkdtemp(prefix="tavrine-e2e-notes-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        notes = {f"Tavrine-202601{day:02d}-120000.edb": f"notes of day {day}\n" for day in range(1, 13)}
        for name, text in notes.items():
            with open(os.path.join(elsewhere, name), "w") as f:
                f.write(text)
        app = self.app()
        os.symlink(elsewhere, os.path.join(app.dir, "Tavrine.backup"))
        app.start()
        app.key("1"); app.type("Kept"); app.key("Return")
        app.close()
        app.start()  # the store changed since the newest snapshot: one is taken into the directory
        taken = lambda: [n for n in os.listdir(elsewhere) if n not in notes and n.endswith(".edb")]
        app.check(wait_until(taken, 10), f"no snapshot was taken: {os.listdir(elsewhere)}", "notes-no-snapshot")
        app.screenshot("notes-snapshot-taken")
        app.close()
        for name, text in notes.items():
            with open(os.path.join(elsewhere, name)) as f:
                self.assertEqual(f.read(), text, name)
        self.assertFalse([n for n in os.listdir(elsewhere) if n.endswith(".part")], os.listdir(elsewhere))


if __name__ == "__main__":
    unittest.main()
