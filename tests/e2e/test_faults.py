"""Faults the program must survive: a kill at any moment, a damaged or foreign store file, a second
instance on the same store, a directory it may not write, absurd settings."""

import os
import random
import shutil
import subprocess
import unittest

from harness import wait_until
from scenario import Scenario

UNOPENABLE = "无法打开"
CREATE_FAILED = "数据库创建失败，请检查磁盘是否可用，或您是否有写出权限！"
TREE = (0, 30, 192, 260)  # the tree's part of the window, window-relative


class KilledAtAnyMoment(Scenario):
    """SIGKILL right after a command: what was committed is there, and the tree after a restart is
    the tree that was on screen."""

    @staticmethod
    def nodes_of(records):
        """The nodes that records in pre-order describe, as nodes_as_left() gives them."""
        depth, nodes = {0: 0, -1: 0}, []
        for recno, name, parent, icon, code, expanded, remark, deleted in records:
            depth[recno] = depth[parent] + 1
            nodes.append((depth[recno], name, icon, code, expanded, remark))
        return nodes

    def kill_and_restart(self, app, step, expected, out_of_order=False):
        """`expected`: the records as a renumbering after the command would have left them. The
        killed file holds that tree in its places (and, `out_of_order`, its records no longer in
        pre-order); the restart shows it and leaves the records exactly so."""
        nodes = self.nodes_of(expected)
        app.check(wait_until(lambda: app.nodes_as_left() == nodes, 5),
                  f"after {step}: store as left by the kill is {app.nodes_as_left()}", f"faults-kill-{step}")
        tree = app.screenshot_region(f"faults-kill-{step}-before", *TREE)
        app.kill()
        self.assertEqual(app.nodes_as_left(), nodes, f"committed before the kill ({step})")
        if out_of_order:
            self.assertNotEqual(app.records_as_left(), expected, f"the killed file is in pre-order ({step})")
        again = self.app(app.dir).start()
        again.check(again.same_image(tree, again.screenshot_region(f"faults-kill-{step}-after", *TREE)),
                    f"after {step}: the tree differs from the one before the kill", f"faults-kill-{step}-restart")
        again.check(wait_until(lambda: again.records_as_left() == expected, 5),
                    f"after {step}: the restart left {again.records_as_left()}", f"faults-kill-{step}-settled")
        return again

    def test_kill_after_create_move_edit_and_paste(self):
        app = self.app().start()
        app.key("1"); app.type("Box"); app.key("Return")
        app.key("2"); app.type("First"); app.key("Return")
        app.key("2"); app.type("Second"); app.key("Return")
        app = self.kill_and_restart(app, "create", [
            (1, "Box", 0, 0, "", 1, "", 0), (2, "First", 1, 1, "", 0, "", 0), (3, "Second", 1, 1, "", 0, "", 0)])

        app.key("alt+Down", "shift+Up")  # Second before First
        app = self.kill_and_restart(app, "move", [
            (1, "Box", 0, 0, "", 1, "", 0), (2, "Second", 1, 1, "", 0, "", 0), (3, "First", 1, 1, "", 0, "", 0)],
            out_of_order=True)

        app.key("alt+Down")
        app.click(400, 200)
        app.type("edited before the kill")
        app.click(100, 280)  # the tree, below its items
        app.key("ctrl+Return")  # selection change: the text goes into the record
        app = self.kill_and_restart(app, "edit", [
            (1, "Box", 0, 0, "", 1, "", 0), (2, "Second", 1, 1, "", 0, "", 0),
            (3, "First", 1, 1, "edited before the kill", 0, "", 0)])

        code = ".版本 2\r\n\r\n.子程序 取和, 整数型\r\n.参数 a, 整数型\r\n\r\n返回 (a ＋ 1)\r\n"
        app.set_clipboard(code)
        app.key("alt+0")
        app = self.kill_and_restart(app, "paste", [
            (1, "Box", 0, 0, "", 1, "", 0), (2, "Second", 1, 1, "", 0, "", 0),
            (3, "First", 1, 1, "edited before the kill", 0, "", 0), (4, "取和", 1, 2, code, 0, "", 0)])
        app.close()


class DamagedStore(Scenario):
    """A file at the store's place that is no readable store: a message, the file untouched, the
    program usable without a store."""

    def run_with_store_bytes(self, name, content):
        app = self.app()
        with open(app.store_path, "wb") as f:
            f.write(content)
        app.start(expect_window=False)
        box = app.wait_window("^信息：$", shot=f"faults-{name}-no-message")
        text = app.message_text(box)
        app.screenshot(f"faults-{name}-message")
        app.check(UNOPENABLE in text and "Tavrine.edb" in text, f"message for a {name} store: {text!r}",
                  f"faults-{name}-message")
        app.answer(box, "Return")
        app.wait_main_window()
        self.check_usable_without_store(app, name)
        with open(app.store_path, "rb") as f:
            self.assertEqual(f.read(), content, f"the {name} store file changed")
        self.assertFalse(os.path.exists(app.store_path + "-wal"))

    def check_usable_without_store(self, app, name):
        app.focus()
        app.key("1")  # nothing to create into
        app.key("Escape")
        app.key("F1")
        about = app.wait_window("^信息：$", shot=f"faults-{name}-about")
        app.check(app.message_text(about).startswith("本工具是专为管理易语言代码而编写的"), "about box", f"faults-{name}-about")
        app.answer(about, "Return")
        app.key("ctrl+f")
        app.answer(app.wait_window("^查找$", shot=f"faults-{name}-find"), "Escape")
        app.close()
        self.assertNotEqual(app.settings().get("布局", "宽度", fallback=None), None, "layout written at exit")

    def test_truncated_store(self):
        maker = self.app().start()
        for name in ("Alpha", "Beta", "Gamma"):
            maker.key("2"); maker.type(name); maker.key("Return")
        maker.close()
        with open(maker.store_path, "rb") as f:
            whole = f.read()
        self.run_with_store_bytes("truncated", whole[: len(whole) // 2])

    def test_random_bytes(self):
        self.run_with_store_bytes("random", random.Random(7).randbytes(20000))

    def test_text_file(self):
        self.run_with_store_bytes("text", "这是一个文本文件，不是数据库。\r\n".encode("gbk") * 40)


class SecondInstance(Scenario):
    def test_second_instance_leaves_the_first_alone(self):
        first = self.app().start()
        first.key("1"); first.type("Kept"); first.key("Return")
        second = self.app(first.dir).start(expect_window=False)
        box = second.wait_window("^信息：$", shot="faults-second-no-message")
        text = second.message_text(box)
        second.check(UNOPENABLE in text, f"message of the second instance: {text!r}", "faults-second-message")
        second.answer(box, "Return")
        second.wait_main_window()
        second.close()

        first.focus()
        first.key("2"); first.type("After"); first.key("Return")
        first.close()
        self.assertEqual(first.records(), [(1, "Kept", 0, 0, "", 1, "", 0), (2, "After", 1, 1, "", 0, "", 0)])


def read_only_launcher(directory):
    """A command prefix that runs the program with its directory read-only, or None. As root a
    private read-only bind mount does it (chmod does not stop root); otherwise the mode does."""
    if os.geteuid() != 0:
        os.chmod(directory, 0o555)
        return ()
    script = 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"'
    probe = subprocess.run(["unshare", "-m", "sh", "-c", script + ' ; exit 1', directory, "true"],
                           capture_output=True)
    if probe.returncode != 0:
        return None
    return ("unshare", "-m", "sh", "-c", script, directory)


class ReadOnlyDirectory(Scenario):
    def test_read_only_program_directory(self):
        app = self.app()
        launcher = read_only_launcher(app.dir)
        if launcher is None:
            self.skipTest("no way to make a directory read-only for root here (no mount namespace)")
        # The per-user data directory would take the store; inside the read-only one it cannot.
        app.env["XDG_DATA_HOME"] = os.path.join(app.dir, "data")
        app.start(expect_window=False, launcher=launcher)
        box = app.wait_window("^信息：$", shot="faults-readonly-no-message")
        text = app.message_text(box)
        app.screenshot("faults-readonly-message")
        app.check(text == CREATE_FAILED, f"creation message: {text!r}", "faults-readonly-message")
        app.answer(box, "Return")
        app.wait_main_window()
        app.key("2")
        app.key("Escape")
        app.close()
        self.assertEqual(app.proc.returncode, 0)
        self.assertFalse(os.path.exists(app.store_path))
        if os.geteuid() != 0:
            os.chmod(app.dir, 0o755)


def gbk(text):
    return text.encode("gbk")


class AbsurdSettings(Scenario):
    def run_with_settings(self, name, content):
        app = self.app()
        with open(os.path.join(app.dir, "Tavrine.ini"), "wb") as f:
            f.write(content)
        app.start()
        app.check(app.running(), "program runs", f"faults-ini-{name}")
        x, y, width, height = app.window_geometry()
        app.screenshot(f"faults-ini-{name}")
        app.check(width >= 160 and height >= 120 and 0 <= x < 1280 and 0 <= y < 800,
                  f"window within reach, got {width}x{height} at {x},{y}", f"faults-ini-{name}")
        app.xdotool("windowsize", app.window, "640", "420")
        app.focus()
        app.key("alt+Up")
        app.key("1"); app.type("Works"); app.key("Return")
        app.close()
        self.assertEqual(app.records(), [(1, "Works", 0, 0, "", 0, "", 0)])
        return (x, y, width, height)

    def test_absurd_values(self):
        huge = b"9" * 20480
        content = b"\r\n".join([
            gbk("[布局]"),
            gbk("左边=-99999999999"), gbk("顶边=99999999999999999999"), gbk("宽度=-5"),
            gbk("高度=2147483648"), gbk("分隔条左边=99999999"), gbk("位置=-3"),
            gbk("工具栏=") + b"x" * 20480, gbk("状态栏=") + b"\x81\x20\xff\xfe",
            gbk("保持前端=") + huge,
            gbk("[查找]"),
            gbk("查找对象=-7"), gbk("查找模式=999999999999"), gbk("查找内容=") + b"\xff\x80\x81" * 7000,
            gbk("区分大小写=") + b"\x80", gbk("匹配多行=真真"),
            gbk("[树型框]"), gbk("现行选中项=123456789"),
            gbk("[选择夹]"), gbk("现行选中项=-1"),
        ]) + b"\r\n"
        self.run_with_settings("absurd", content)

    def test_missing_sections_and_garbage(self):
        content = (b"\xff\xfe\x00garbage without a section\r\n=value without key\r\n[\r\n"
                   + gbk("[布局\r\n宽度=300\r\n") + b"[]\r\n" + gbk("[布局]\r\n高度\r\n顶边=abc\r\n"))
        self.run_with_settings("garbage", content)


if __name__ == "__main__":
    unittest.main()
