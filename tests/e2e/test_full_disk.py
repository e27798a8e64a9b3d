"""A disk that fills up while the program runs: a command whose commit fails says so, changes
nothing, and no later write puts one node's code into another node's record."""

import errno
import os
import sqlite3
import subprocess
import unittest

from scenario import Scenario

NOT_WRITTEN = "数据库无法写入（磁盘已满或没有写出权限），操作未完成，数据保持原样。"
CHILDREN = 300


def mount_small_disk(directory, size):
    """Mounts a tmpfs of `size` over `directory`; False where that is not allowed."""
    if os.geteuid() != 0:
        return False
    return subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", directory],
                          capture_output=True).returncode == 0


def fill_disk(directory, leave):
    """Fills the file system of `directory` until `leave` bytes are free; returns the filler's path."""
    path = os.path.join(directory, "filler")
    # Unbuffered, so that no bytes are left over to fail again when the file is closed.
    with open(path, "wb", buffering=0) as f:
        chunk = b"\0" * 65536
        try:
            while True:
                f.write(chunk)
                f.flush()
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise
    os.truncate(path, max(0, os.path.getsize(path) - leave))
    return path


KEY_GAP = 1 << 32


def write_two_folders(store_path):
    """Folders A and B, each with CHILDREN code children whose code names them, with the places
    the program keeps, so that opening the store writes nothing."""
    db = sqlite3.connect(store_path)
    recno = 0

    def add(name, parent, icon, code, parent_id, row):
        nonlocal recno
        recno += 1
        cur = db.execute('insert into rows(recno, deleted, "名称", "上级", "图标", "展开", parent_id, sibling_key)'
                         ' values (?, 0, ?, ?, ?, 0, ?, ?)', (recno, name, parent, icon, parent_id, (row + 1) * KEY_GAP))
        db.execute('insert into memos(id, "代码", "备注") values (?, ?, "")', (cur.lastrowid, code))
        return cur.lastrowid

    for row, folder in enumerate(("A", "B")):
        index = recno + 1
        folder_id = add(folder, 0, 0, "", 0, row)
        for k in range(CHILDREN):
            add(f"{folder.lower()}{k}", index, 1, f"code of {folder.lower()}{k}", folder_id, k)
    db.commit()
    db.close()


class FullDisk(Scenario):
    def tearDown(self):
        super().tearDown()
        for app in self.apps:
            subprocess.run(["umount", app.dir], capture_output=True)

    def test_a_move_on_a_full_disk_changes_nothing(self):
        app = self.app()
        os.remove(app.binary)
        if not mount_small_disk(app.dir, "40m"):
            self.skipTest("mounting a small file system needs root")
        app = self.app(app.dir)
        app.start()
        app.close()
        write_two_folders(app.store_path)
        before = app.records()

        app.start()
        app.key("Down")  # A
        filler = fill_disk(app.dir, 4096)
        app.key("shift+Down")  # A after B: its place and the store's unsettled mark, more than fits
        box = app.wait_window("^信息：$", shot="fulldisk-no-message")
        text = app.message_text(box)
        app.screenshot("fulldisk-message")
        app.check(text == NOT_WRITTEN, f"message: {text!r}", "fulldisk-message")
        app.answer(box, "Return")
        app.screenshot("fulldisk-after")
        app.close()
        os.remove(filler)
        self.assertEqual(app.records(), before)


if __name__ == "__main__":
    unittest.main()
