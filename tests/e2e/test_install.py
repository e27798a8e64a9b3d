"""A real install under a temporary prefix: what it puts where, that the desktop validators accept
its desktop entry and metainfo, and where the installed program keeps its files."""

import configparser
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from harness import wait_until
from scenario import Scenario
from test_faults import read_only_launcher

APP_ID = "org.tavrine.Tavrine"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
UNOPENABLE_TAIL = "”无法打开"


def build_directory():
    """The build tree of the program under test: the first parent of the binary with a CMake cache."""
    directory = os.path.dirname(os.path.abspath(os.environ["TAVRINE_BINARY"]))
    while not os.path.exists(os.path.join(directory, "CMakeCache.txt")):
        parent = os.path.dirname(directory)
        if parent == directory:
            raise AssertionError("TAVRINE_BINARY lies in no CMake build tree")
        directory = parent
    return directory


def install(prefix):
    subprocess.run(["cmake", "--install", build_directory(), "--prefix", prefix],
                   check=True, capture_output=True)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", header[16:24])


class Installed(unittest.TestCase):
    """One install for the whole class; every test reads it."""

    @classmethod
    def setUpClass(cls):
        cls.look_under(tempfile.mkdtemp(prefix="tavrine-prefix-"))
        install(cls.prefix)

    @classmethod
    def look_under(cls, prefix):
        """Points every test at the install under prefix."""
        cls.prefix = prefix
        cls.share = os.path.join(prefix, "share")
        cls.desktop_file = os.path.join(cls.share, "applications", APP_ID + ".desktop")
        cls.metainfo = os.path.join(cls.share, "metainfo", APP_ID + ".metainfo.xml")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def test_programs_entry_icons_and_metainfo_are_in_place(self):
        for program in ("tavrine", "tavrine-render", "tavrine-store"):
            self.assertTrue(os.access(os.path.join(self.prefix, "bin", program), os.X_OK), program)
        icons = os.path.join(self.share, "icons", "hicolor")
        self.assertTrue(os.path.isfile(os.path.join(icons, "scalable", "apps", APP_ID + ".svg")))
        for size in ICON_SIZES:
            png = os.path.join(icons, f"{size}x{size}", "apps", APP_ID + ".png")
            self.assertEqual(png_size(png), (size, size), png)

    def test_the_desktop_entry_names_what_was_installed(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.desktop_file, encoding="utf-8")
        section = entry["Desktop Entry"]
        self.assertEqual(section["Name"], "Tavrine")
        self.assertIn("易语言", section["Name[zh_CN]"])
        self.assertTrue(section["Comment"])
        self.assertEqual(section["Categories"], "Development;")
        self.assertEqual(section["Icon"], APP_ID)
        self.assertTrue(os.path.exists(os.path.join(self.prefix, "bin", section["Exec"].split()[0])))
        launchable = ElementTree.parse(self.metainfo).getroot().find("launchable").text
        self.assertEqual(launchable, os.path.basename(self.desktop_file))

    def test_the_metainfo_names_the_licence_the_three_programs_and_this_version(self):
        component = ElementTree.parse(self.metainfo).getroot()
        self.assertEqual(component.find("project_license").text, "MIT")
        self.assertEqual(sorted(b.text for b in component.iter("binary")),
                         ["tavrine", "tavrine-render", "tavrine-store"])
        program = os.path.join(self.prefix, "bin", "tavrine")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        version = subprocess.run([program, "--version"], env=env, capture_output=True, text=True,
                                 timeout=30).stdout.split()[-1]
        self.assertEqual(component.find("releases/release").get("version"), version)

    def test_the_validators_accept_the_desktop_entry_and_the_metainfo(self):
        for command in (["desktop-file-validate", self.desktop_file],
                        ["appstreamcli", "validate", "--no-net", "--strict", self.metainfo]):
            self.assertIsNotNone(shutil.which(command[0]), f"{command[0]} missing: run scripts/install-deps.sh")
            result = subprocess.run(command, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, f"{' '.join(command)}:\n{result.stdout}{result.stderr}")

    def test_help_version_and_a_wrong_option_answer_without_a_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        program = os.path.join(self.prefix, "bin", "tavrine")
        run = lambda *args: subprocess.run([program, *args], env=env, capture_output=True, text=True, timeout=30)
        version = run("--version")
        self.assertEqual((version.returncode, version.stdout), (0, "Tavrine 1.3\n"))
        helped = run("--help")
        self.assertEqual(helped.returncode, 0)
        self.assertIn("--store", helped.stdout)
        wrong = run("--no-such-option")
        self.assertEqual(wrong.returncode, 2)
        self.assertEqual(wrong.stdout, "")
        self.assertEqual(len(wrong.stderr.splitlines()), 1, wrong.stderr)
        self.assertIn("--no-such-option", wrong.stderr)


def is_tavrine_store(path):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        return db.execute("select value from meta where key = 'format'").fetchone() == ("tavrine-store",)
    finally:
        db.close()


class OffscreenRun:
    """The installed program started offscreen, ended with SIGTERM (nothing is asked of it)."""

    def __init__(self, program, args=(), env=None, cwd=None, launcher=()):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([*launcher, program, *args], cwd=cwd, stdout=subprocess.DEVNULL,
                                     stderr=self.log, env=dict(env or os.environ, QT_QPA_PLATFORM="offscreen"))

    def wait_for(self, *paths, timeout=30):
        return wait_until(lambda: all(os.path.exists(p) for p in paths) or self.proc.poll() is not None, timeout) \
            and all(os.path.exists(p) for p in paths)

    def stop(self):
        """Ends the program if it still runs; returns what it wrote on standard error."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(20)
        if not self.log.closed:
            self.log.seek(0)
            self.errors = self.log.read().decode("utf-8", "replace")
            self.log.close()
        return self.errors


class WhereTheFilesLive(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="tavrine-prefix-")
        install(self.prefix)
        self.bin = os.path.join(self.prefix, "bin")
        self.program = os.path.join(self.bin, "tavrine")
        self.data_home = tempfile.mkdtemp(prefix="tavrine-xdg-")
        self.env = dict(os.environ, XDG_DATA_HOME=self.data_home)
        self.env.pop("DISPLAY", None)
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            run.stop()
        if os.geteuid() != 0:
            os.chmod(self.bin, 0o755)
        shutil.rmtree(self.prefix, ignore_errors=True)
        shutil.rmtree(self.data_home, ignore_errors=True)

    def start(self, *args, **options):
        run = OffscreenRun(self.program, args, self.env, **options)
        self.runs.append(run)
        return run

    def test_an_installed_copy_keeps_its_library_in_the_user_data_directory(self):
        launcher = read_only_launcher(self.bin)
        if launcher is None:
            self.skipTest("no way to make a directory read-only for root here (no mount namespace)")
        library = os.path.join(self.data_home, "Tavrine")
        run = self.start(launcher=launcher)
        shown = run.wait_for(os.path.join(library, "Tavrine.edb"), os.path.join(library, "$ide.Html"))
        log = run.stop()
        self.assertTrue(shown, f"no library in {library}: {os.listdir(self.data_home)}\n{log}")
        self.assertTrue(is_tavrine_store(os.path.join(library, "Tavrine.edb")))
        self.assertEqual(sorted(os.listdir(self.bin)), ["tavrine", "tavrine-render", "tavrine-store"])

    def test_an_installed_copy_that_may_write_beside_itself_still_uses_the_user_data_directory(self):
        """As root runs it, or from a prefix of the user's: the install decides, not the rights."""
        self.assertTrue(os.access(self.bin, os.W_OK))
        library = os.path.join(self.data_home, "Tavrine")
        run = self.start()
        shown = run.wait_for(os.path.join(library, "Tavrine.edb"), os.path.join(library, "$ide.Html"))
        log = run.stop()
        self.assertTrue(shown, f"no library in {library}: {os.listdir(self.data_home)}\n{log}")
        self.assertTrue(is_tavrine_store(os.path.join(library, "Tavrine.edb")))
        self.assertEqual(sorted(os.listdir(self.bin)), ["tavrine", "tavrine-render", "tavrine-store"])

    def test_a_copy_outside_an_install_keeps_its_library_beside_it(self):
        portable = tempfile.mkdtemp(prefix="tavrine-portable-")
        self.addCleanup(shutil.rmtree, portable, True)
        program = shutil.copy2(self.program, os.path.join(portable, "tavrine"))
        run = OffscreenRun(program, (), self.env)
        self.runs.append(run)
        shown = run.wait_for(os.path.join(portable, "Tavrine.edb"), os.path.join(portable, "$ide.Html"))
        log = run.stop()
        self.assertTrue(shown, log)
        self.assertEqual(os.listdir(self.data_home), [])

    def test_a_store_named_on_the_command_line_has_its_files_beside_it(self):
        launcher = read_only_launcher(self.bin) or ()
        for args in (["--store", "work.edb"], ["second.edb"]):
            with self.subTest(args=args):
                working = tempfile.mkdtemp(prefix="tavrine-library-")
                self.addCleanup(shutil.rmtree, working, True)
                run = self.start(*args, cwd=working, launcher=launcher)
                store = os.path.join(working, args[-1])
                shown = run.wait_for(store, os.path.join(working, "$ide.Html"))
                log = run.stop()
                self.assertTrue(shown, f"{os.listdir(working)}\n{log}")
                self.assertTrue(is_tavrine_store(store))
                self.assertFalse(os.path.exists(os.path.join(self.bin, "Tavrine.edb")))
                self.assertEqual(os.listdir(self.data_home), [])


class ReadOnlyProgramDirectoryWithAStore(Scenario):
    """A store beside a copy that is not installed keeps it portable even where nothing may be
    written; a store that cannot be opened is named by its full path."""

    def test_the_store_beside_the_program_is_the_one_used(self):
        bin_dir = tempfile.mkdtemp(prefix="tavrine-portable-")
        self.addCleanup(shutil.rmtree, bin_dir, True)
        app = self.app(bin_dir)  # copies the program in while the directory may be written
        with open(os.path.join(bin_dir, "Tavrine.edb"), "wb") as f:
            f.write("这不是数据库。\r\n".encode("gbk") * 20)
        open(os.path.join(bin_dir, "stderr.log"), "w").close()  # the harness's log, made while it may
        launcher = read_only_launcher(bin_dir)
        if launcher is None:
            self.skipTest("no way to make a directory read-only for root here (no mount namespace)")
        if os.geteuid() != 0:
            self.addCleanup(os.chmod, bin_dir, 0o755)
        data_home = tempfile.mkdtemp(prefix="tavrine-xdg-")
        self.addCleanup(shutil.rmtree, data_home, True)
        app.env["XDG_DATA_HOME"] = data_home
        app.start(expect_window=False, launcher=launcher)
        box = app.wait_window("^信息：$", shot="install-readonly-no-message")
        text = app.message_text(box)
        app.screenshot("install-readonly-message")
        expected = "数据库文件“" + os.path.join(bin_dir, "Tavrine.edb") + UNOPENABLE_TAIL
        app.check(text.startswith(expected), f"message: {text!r}", "install-readonly-message")
        app.answer(box, "Return")
        app.wait_main_window()
        app.close()
        self.assertEqual(os.listdir(data_home), [])


if __name__ == "__main__":
    unittest.main()
