"""Snippets in and out through the tree's menu: a branch exported as plain files, one of them edited
as under version control, the directory imported back as a new branch (one step to undo and redo),
and a page saved as a standalone HTML file."""

import json
import os
import sqlite3
import time
import unittest

from harness import UNDER_WINE, wait_until
from scenario import Scenario

TREE_BLANK = (100, 300)  # inside the tree, below its items
GET_HANDLE = ".版本 2\r\n\r\n.子程序 取窗口句柄, 整数型\r\n返回 (0)\r\n"
CONSTANTS = ".常量 圆周率, \"3.14\"\r\n"


def write_branch(store_path):
    """A folder 工具 with a code and a constant in it, expanded, in pre-order."""
    db = sqlite3.connect(store_path)
    rows = [("工具", 0, 0, "", 1, "常用的代码"), ("取窗口句柄", 1, 1, GET_HANDLE, 0, ""),
            ("常量表", 1, 6, CONSTANTS, 0, "")]
    for recno, (name, parent, icon, code, expanded, remark) in enumerate(rows, 1):
        cur = db.execute('insert into rows(recno, deleted, "名称", "上级", "图标", "展开") values (?, 0, ?, ?, ?, ?)',
                         (recno, name, parent, icon, expanded))
        db.execute('insert into memos(id, "代码", "备注") values (?, ?, ?)', (cur.lastrowid, code, remark))
    db.commit()
    db.close()


def write_many(store_path, count):
    """About `count` nodes in one collapsed folder, in folders of 100, so the tree shows two items."""
    db = sqlite3.connect(store_path)

    def add(recno, name, parent, icon, code):
        cur = db.execute('insert into rows(recno, deleted, "名称", "上级", "图标", "展开") values (?, 0, ?, ?, ?, 0)',
                         (recno, name, parent, icon))
        db.execute('insert into memos(id, "代码", "备注") values (?, ?, "")', (cur.lastrowid, code))

    add(1, "all", 0, 0, "")
    recno = 1
    for folder in range(count // 100):
        recno += 1
        folder_recno = recno
        add(recno, f"folder{folder}", 1, 0, "")
        for _ in range(99):
            recno += 1
            add(recno, f"item{recno}", folder_recno, 1, GET_HANDLE)
    db.commit()
    db.close()
    return recno


class Exchange(Scenario):
    def menu_command(self, app, letter, dialog_title):
        """Opens the tree's menu, its submenu 导出导入 and the command of `letter`; returns its dialog."""
        app.click(*TREE_BLANK, button=3)
        time.sleep(0.5)
        app.key("e", letter)
        return app.wait_window(f"^{dialog_title}$", shot=f"exchange-no-{letter}-dialog")

    def answer_path(self, app, dialog, path):
        app.xdotool("windowactivate", "--sync", dialog, check=False)
        app.key("ctrl+a")
        app.type(path)
        app.key("Return")
        app.wait_window_gone(dialog)

    def test_export_edit_import_and_save_page(self):
        app = self.app()
        app.start()
        app.close()
        write_branch(app.store_path)
        out = os.path.join(app.dir, "exported")

        app.start()
        app.key("Down")  # 工具
        dialog = self.menu_command(app, "e", "导出分支")
        app.screenshot("exchange-export-dialog")
        self.answer_path(app, dialog, out)
        app.check(wait_until(lambda: os.path.exists(os.path.join(out, "tavrine-export.json")), 10),
                  "no manifest after the export", "exchange-export-missing")
        with open(os.path.join(out, "tavrine-export.json"), encoding="utf-8") as f:
            manifest = json.load(f)
        self.assertEqual([(n["name"], n["kind"], n["parent"]) for n in manifest["nodes"]],
                         [("工具", 0, -1), ("取窗口句柄", 1, 0), ("常量表", 6, 0)])
        self.assertEqual(manifest["nodes"][0]["remark"], "常用的代码")
        # The branch goes into the chosen directory itself, not into one of its name below it.
        self.assertFalse(os.path.exists(os.path.join(out, "工具")))
        code_file = os.path.join(out, "取窗口句柄.txt")
        with open(code_file, "rb") as f:
            self.assertEqual(f.read(), GET_HANDLE.encode("utf-8"))

        # Edited as a Unix editor would leave it: LF line ends.
        with open(code_file, "w", encoding="utf-8", newline="\n") as f:
            f.write(".版本 2\n\n.子程序 取窗口句柄, 整数型\n返回 (42)\n")

        app.key("alt+Up")  # the root
        dialog = self.menu_command(app, "i", "导入目录")
        self.answer_path(app, dialog, out)
        # The imported 工具 follows the first one's branch: root, 工具, its two, then the import.
        app.check(wait_until(lambda: app.selected_index() == 4, 10), "the import was not selected",
                  "exchange-import-not-selected")
        app.screenshot("exchange-imported")
        app.key("ctrl+z")
        app.check(wait_until(lambda: app.selected_index() == 0, 10), "the import was not undone",
                  "exchange-import-not-undone")
        app.key("ctrl+y")
        app.check(wait_until(lambda: app.selected_index() == 4, 10), "the import was not redone",
                  "exchange-import-not-redone")

        app.key("Down")  # the imported 取窗口句柄
        page = os.path.join(app.dir, "page.html")
        dialog = self.menu_command(app, "s", "保存网页")
        self.answer_path(app, dialog, page)
        app.check(wait_until(lambda: os.path.exists(page), 10), "no page file", "exchange-page-missing")
        app.close()

        records = [(name, parent, icon, code, expanded, remark)
                   for _, name, parent, icon, code, expanded, remark, _ in app.records()]
        self.assertEqual(records, [
            ("工具", 0, 0, "", 1, "常用的代码"),
            ("取窗口句柄", 1, 1, GET_HANDLE, 0, ""),
            ("常量表", 1, 6, CONSTANTS, 0, ""),
            ("工具", 0, 0, "", 1, "常用的代码"),
            ("取窗口句柄", 4, 1, ".版本 2\r\n\r\n.子程序 取窗口句柄, 整数型\r\n返回 (42)\r\n", 0, ""),
            ("常量表", 4, 6, CONSTANTS, 0, ""),
        ])
        with open(page, encoding="utf-8") as f:
            html = f.read()
        self.assertTrue(html.startswith("<!DOCTYPE html>"))
        self.assertIn('<meta charset="utf-8">', html)
        self.assertIn("取窗口句柄", html)
        self.assertIn("42", html)

    @unittest.skipIf(UNDER_WINE, "a Unix symbolic link is no Windows link")
    def test_replacing_and_importing_never_pass_through_links(self):
        app = self.app()
        app.start()
        app.close()
        write_branch(app.store_path)
        target = os.path.join(app.dir, "target")
        elsewhere = os.path.join(app.dir, "elsewhere")
        os.makedirs(os.path.join(elsewhere, "sub"))
        outside = {"important.txt": "重要的文件", os.path.join("sub", "x.txt"): "x"}
        for name, text in outside.items():
            with open(os.path.join(elsewhere, name), "w", encoding="utf-8") as f:
                f.write(text)

        app.start()
        app.key("Down")  # 工具
        self.answer_path(app, self.menu_command(app, "e", "导出分支"), target)
        manifest_path = os.path.join(target, "tavrine-export.json")
        app.check(wait_until(lambda: os.path.exists(manifest_path), 10),
                  "no manifest after the export", "exchange-links-no-export")
        # A hand-edited manifest that names what lies behind a link in the target.
        os.symlink(elsewhere, os.path.join(target, "link"))
        with open(manifest_path, encoding="utf-8") as f:
            manifest = json.load(f)
        manifest["nodes"] += [
            {"parent": -1, "kind": 1, "name": "i", "remark": "", "expanded": False,
             "file": "link/important.txt", "encoding": "utf-8"},
            {"parent": -1, "kind": 0, "name": "s", "remark": "", "expanded": False, "directory": "link/sub"},
            {"parent": 4, "kind": 1, "name": "x", "remark": "", "expanded": False,
             "file": "link/sub/x.txt", "encoding": "utf-8"},
        ]
        manifest["nodes"][0].pop("directory")  # only the first node may own the top
        with open(manifest_path, "w", encoding="utf-8") as f:
            json.dump(manifest, f, ensure_ascii=False)

        self.answer_path(app, self.menu_command(app, "e", "导出分支"), target)
        question = app.wait_window("^信息：$", shot="exchange-links-no-question")
        app.answer(question, "y")
        kept = app.wait_window("^信息：$", shot="exchange-links-no-kept")
        app.screenshot("exchange-links-kept")
        # The box lists the entries under its first line (see the screenshot).
        self.assertIn("未删除", app.message_text(kept))
        app.answer(kept, "Return")
        app.check(wait_until(lambda: os.path.exists(manifest_path), 10),
                  "no manifest after the replacing export", "exchange-links-no-replace")
        for name, text in outside.items():
            with open(os.path.join(elsewhere, name), encoding="utf-8") as f:
                self.assertEqual(f.read(), text, name)
        self.assertTrue(os.path.islink(os.path.join(target, "link")))

        plain = os.path.join(app.dir, "plain")
        os.makedirs(plain)
        with open(os.path.join(plain, "own.txt"), "w", encoding="utf-8") as f:
            f.write(CONSTANTS)
        os.symlink(os.path.join(elsewhere, "important.txt"), os.path.join(plain, "leak.txt"))
        os.symlink(elsewhere, os.path.join(plain, "linked"))
        app.key("alt+Up")
        self.answer_path(app, self.menu_command(app, "i", "导入目录"), plain)
        listed = app.wait_window("^信息：$", shot="exchange-links-no-import-list")
        app.screenshot("exchange-links-import-listed")
        self.assertIn("以下文件未导入", app.message_text(listed))
        app.answer(listed, "Return")
        app.close()
        codes = [code for _, _, _, _, code, _, _, _ in app.records()]
        self.assertIn(CONSTANTS, codes)
        self.assertFalse(any("重要的文件" in code or code == "x" for code in codes))

    def test_a_long_run_shows_its_progress_and_stops_when_cancelled(self):
        app = self.app()
        app.start()
        app.close()
        nodes = write_many(app.store_path, 60000)
        before = app.records()
        out = os.path.join(app.dir, "exported")

        app.start()
        app.key("alt+Up")
        dialog = self.menu_command(app, "e", "导出分支")  # the root: the whole tree
        self.answer_path(app, dialog, out)
        progress = app.wait_window("^请稍候$", shot="exchange-no-export-progress")
        app.screenshot("exchange-export-progress")
        app.answer(progress, "Escape")
        written = sum(len(files) for _, _, files in os.walk(out))
        self.assertGreater(written, 0)
        self.assertLess(written, nodes)
        self.assertFalse(os.path.exists(os.path.join(out, "tavrine-export.json")))

        plain = os.path.join(app.dir, "plain")
        os.makedirs(plain)
        for k in range(nodes):
            with open(os.path.join(plain, f"n{k}.txt"), "w", encoding="utf-8") as f:
                f.write(CONSTANTS)
        dialog = self.menu_command(app, "i", "导入目录")
        self.answer_path(app, dialog, plain)
        progress = app.wait_window("^请稍候$", shot="exchange-no-import-progress")
        app.answer(progress, "Escape")
        time.sleep(1)  # the tree is loaded again from the store, which was rolled back
        app.screenshot("exchange-import-cancelled")
        app.close()
        self.assertEqual(app.records(), before)


if __name__ == "__main__":
    unittest.main()
