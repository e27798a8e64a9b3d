"""Drives the real tavrine binary under Xvfb, as a user would: keys and clicks through xdotool,
the clipboard through xclip, screenshots through ImageMagick's import.

A Windows build (TAVRINE_BINARY names tavrine.exe) runs under Wine, in a Wine prefix of its own
for the whole test run, with Qt's DLLs from TAVRINE_WINDOWS_QT and the Chinese system fonts
mapped to an installed CJK font."""

import atexit
import configparser
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time

WINDOW_TITLE = "Tavrine 1.3"
SCREENSHOT_DIR = os.environ.get("TAVRINE_E2E_SHOTS", os.path.join(tempfile.gettempdir(), "tavrine-e2e-shots"))
UNDER_WINE = os.environ.get("TAVRINE_BINARY", "").endswith(".exe")
# How long a window may take to appear or go. Wine is slower at it, most of all just after a
# program of the prefix was killed, while its server still tidies up.
WINDOW_TIMEOUT = 30 if UNDER_WINE else 10
WINE = os.environ.get("TAVRINE_WINE", "/usr/lib/wine/wine64")
# What the Chinese Windows fonts the program asks for are drawn with under Wine: a face whose small
# sizes Wine draws with every stroke (it draws WenQuanYi Zen Hei's at 9 pt without some, so
# wine-fonts.conf hides that one from Wine).
CJK_FONT = "Droid Sans Fallback"
WINE_FONTCONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine-fonts.conf")
WINDOWS_CHINESE_FONTS = ("SimSun", "宋体", "NSimSun", "新宋体", "Microsoft YaHei", "Microsoft YaHei UI", "微软雅黑")


class E2EFailure(AssertionError):
    pass


class Display:
    """A private X server with a window manager for one test run, so windows get a close box,
    focus and stacking as on a desktop."""

    def __init__(self):
        self.number = None
        self.proc = None
        self.wm = None

    def __enter__(self):
        for number in range(90, 190):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.proc = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.number = number
            if wait_until(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}"), 10):
                self.wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=self.name),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(0.5)
                return self
            self.proc.kill()
        raise E2EFailure("could not start Xvfb")

    def __exit__(self, *exc):
        if self.wm:
            self.wm.terminate()
            self.wm.wait(10)
        if self.proc:
            self.proc.terminate()
            self.proc.wait(10)

    @property
    def name(self):
        return f":{self.number}"


class WinePrefix:
    """A Wine prefix of its own, made on creation and ended with the test run (or by end()).
    Scenarios share one, `shared()`; a test of a fresh installation makes its own."""

    MADE = "tavrine-prefix-made"

    _shared = None

    @classmethod
    def shared(cls):
        """The scenarios' prefix: the one TAVRINE_WINE_PREFIX names, made by the first scenario
        and kept for the next ones (making a prefix costs seconds), else one of this run's own."""
        if cls._shared is None:
            cls._shared = cls(os.environ.get("TAVRINE_WINE_PREFIX"))
        return cls._shared

    def __init__(self, kept=None):
        self.kept = kept
        if kept and os.path.exists(os.path.join(kept, self.MADE)):
            self.dir = kept
            atexit.register(self.stop)
            return
        if kept:
            shutil.rmtree(kept, ignore_errors=True)
            os.makedirs(kept)
        self.dir = kept or tempfile.mkdtemp(prefix="tavrine-e2e-wine-")
        atexit.register(self.stop if kept else self.end)
        # Wine takes the font names in the locale's encoding.
        env = dict(os.environ, WINEPREFIX=self.dir, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                   LC_ALL="C.UTF-8", FONTCONFIG_FILE=WINE_FONTCONFIG)
        env.pop("DISPLAY", None)
        subprocess.run([WINE, "wineboot", "--init"], env=env, capture_output=True, timeout=300)
        for font in WINDOWS_CHINESE_FONTS:
            subprocess.run([WINE, "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", font,
                            "/t", "REG_SZ", "/d", CJK_FONT, "/f"], env=env, capture_output=True, timeout=120)
        subprocess.run([wineserver(), "-w"], env=env, capture_output=True, timeout=120)
        open(os.path.join(self.dir, self.MADE), "w").close()

    def environment(self, with_qt=True):
        """The variables a program under this prefix runs with; `with_qt` puts the build's Qt
        DLLs on its search path (a packed copy brings its own)."""
        env = {"WINEPREFIX": self.dir, "WINEDEBUG": "-all", "FONTCONFIG_FILE": WINE_FONTCONFIG,
               # No .NET or browser engine installers, no menu entries on the build machine.
               "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
        if with_qt:
            env["WINEPATH"] = windows_path(os.path.join(os.environ["TAVRINE_WINDOWS_QT"], "bin"))
        return env

    def drive_c(self, *parts):
        return os.path.join(self.dir, "drive_c", *parts)

    def stop(self):
        """Ends what still runs in the prefix."""
        if os.path.isdir(self.dir):
            env = dict(os.environ, WINEPREFIX=self.dir)
            subprocess.run([wineserver(), "-k"], env=env, capture_output=True, timeout=60)

    def end(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


def wineserver():
    return shutil.which("wineserver") or "/usr/lib/wine/wineserver64"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_until(predicate, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(interval)
    return predicate()


class App:
    """One copy of the program in its own directory, started and stopped on a Display."""

    def __init__(self, display, binary, directory=None, wine_prefix=None):
        self.display = display
        self.dir = directory or tempfile.mkdtemp(prefix="tavrine-e2e-")
        self.binary = os.path.join(self.dir, "tavrine.exe" if UNDER_WINE else "tavrine")
        if not os.path.exists(self.binary):
            shutil.copy2(binary, self.binary)
        self.proc = None
        self.log_path = os.path.join(self.dir, "stderr.log")  # the program's standard error
        self.env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")
        self.env.pop("QT_QPA_PLATFORMTHEME", None)
        if UNDER_WINE:
            self.wine_prefix = wine_prefix or WinePrefix.shared()
            self.env.update(self.wine_prefix.environment(with_qt=wine_prefix is None))

    # -- life
    def start(self, expect_window=True, launcher=()):
        """Starts the program, through `launcher` (a command prefix) when given."""
        program = [WINE, self.binary] if UNDER_WINE else [self.binary]
        with open(self.log_path, "a") as log:
            self.proc = subprocess.Popen([*launcher, *program], cwd=self.dir, env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=log)
        if expect_window:
            self.wait_main_window()
        return self

    def wait_main_window(self):
        """Waits for the main window; a message box during start-up holds it back until answered."""
        if not wait_until(lambda: self._find_window() is not None, 30, 0.2):
            raise E2EFailure(self.fail_text("main window did not appear"))
        # The browser engine comes up just after the first paint and may give the window a
        # new native handle; wait for it so input reaches the window that stays. An instance
        # that runs without a store writes no page.
        if self.holds_a_store():
            wait_until(lambda: os.path.exists(self.page_path), 10)
        time.sleep(1.5)
        self.focus()

    def holds_a_store(self):
        """Whether the program has a store file open (it opens its store before its window shows)."""
        fds = f"/proc/{self.proc.pid}/fd"
        for fd in os.listdir(fds):
            try:
                if os.readlink(os.path.join(fds, fd)).endswith(".edb"):
                    return True
            except OSError:
                continue
        return False

    @property
    def window(self):
        window = self._find_window()
        if window is None:
            raise E2EFailure(self.fail_text("main window not found"))
        return window

    def _find_window(self):
        # By process: a second instance on the same display has a window of the same title.
        out = self.xdotool("search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name",
                           "^" + WINDOW_TITLE + "$", check=False)
        ids = out.split()
        return ids[0] if ids else None

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def close(self, timeout=20, retry_after=5):
        """Closes the main window as its close box does and waits for the program to end. On a
        busy display the window manager may lose the key: it is sent again while the main window
        is still the active one, never into a box the program opened."""
        deadline = time.monotonic() + timeout
        while True:
            self.focus()
            self.xdotool("key", "--clearmodifiers", "alt+F4", check=False)
            wait = max(0.0, min(retry_after, deadline - time.monotonic()))
            if wait_until(lambda: not self.running(), wait, 0.1):
                return self.check_exit_status()
            active = self.xdotool("getactivewindow", check=False).strip()
            if time.monotonic() >= deadline or active != self._find_window():
                break
        if not wait_until(lambda: not self.running(), max(0.0, deadline - time.monotonic()), 0.1):
            raise E2EFailure(self.fail_text("program did not end after closing its window"))
        self.check_exit_status()

    def check_exit_status(self):
        """A program that ended other than with status 0 (a sanitizer's report, say) fails the
        scenario, with the end of what it wrote to standard error."""
        if self.proc.returncode == 0:
            return
        with open(os.path.join(self.dir, "stderr.log"), errors="replace") as log:
            tail = log.read()[-4000:]
        raise E2EFailure(f"program ended with status {self.proc.returncode}:\n{tail}")

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(10)

    # -- input
    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise E2EFailure(f"xdotool {' '.join(args)} failed: {result.stderr}")
        return result.stdout

    def focus(self):
        self.xdotool("windowactivate", "--sync", self.window, check=False)

    def key(self, *keys, settle=0.25):
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(settle)

    def type(self, text, settle=0.3):
        self.xdotool("type", "--delay", "15", text)
        time.sleep(settle)

    def click(self, x, y, button=1, double=False, settle=0.3):
        """Clicks at window-relative coordinates."""
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        self.xdotool("click", *(["--repeat", "2"] if double else []), str(button))
        time.sleep(settle)

    def drag(self, x, y, dx, dy=0, steps=4, cancel=False, rest=0.0):
        """Drags with the left button from window-relative (x, y) by (dx, dy) pixels, in steps, as
        a hand would: a press, motion with the button held, `rest` seconds at the end, a release;
        with `cancel`, Escape is pressed before the release."""
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.2)
        self.xdotool("mousedown", "1")
        time.sleep(0.2)
        for _ in range(steps):
            self.xdotool("mousemove_relative", "--", str(dx // steps), str(dy // steps))
            time.sleep(0.1)
        time.sleep(rest)
        if cancel:
            self.xdotool("key", "Escape")
            time.sleep(0.2)
        self.xdotool("mouseup", "1")
        time.sleep(0.3)

    def window_geometry(self):
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def native_path(self, path):
        """A path as the program's file dialogs take it typed: Wine's want a Windows path."""
        return windows_path(path) if UNDER_WINE else path

    def set_clipboard(self, text):
        proc = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE, env=self.env)
        proc.communicate(text.encode("utf-8"))
        time.sleep(0.2)

    def clipboard(self):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env, capture_output=True, timeout=10)
        text = result.stdout.decode("utf-8", "replace")
        # Wine hands Windows' CR LF line breaks to X as LF.
        return re.sub(r"\r?\n", "\r\n", text) if UNDER_WINE else text

    def windows_named(self, title):
        """This program's visible windows whose title matches the pattern."""
        out = self.xdotool("search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name", title, check=False)
        return out.split()

    def wait_window(self, title, timeout=WINDOW_TIMEOUT, shot="no-window"):
        """The first visible window whose title matches the pattern, once it has appeared."""
        if not wait_until(lambda: self.windows_named(title), timeout, 0.1):
            raise E2EFailure(self.fail_text(f"no window titled {title!r} within {timeout} s", shot))
        time.sleep(0.3)  # mapped is not yet painted and focused
        return self.windows_named(title)[0]

    def wait_window_gone(self, window, timeout=WINDOW_TIMEOUT, shot="window-stays"):
        ids = lambda: window in self.xdotool("search", "--onlyvisible", "--name", ".", check=False).split()
        if not wait_until(lambda: not ids(), timeout, 0.1):
            raise E2EFailure(self.fail_text(f"window {window} did not close", shot))

    def window_origin(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def message_text(self, box):
        """The text of a message box: its label is selectable, so a triple click puts the text
        into the primary selection. Under Wine, which sets no primary selection, Ctrl+C copies
        the box as text to the clipboard."""
        if UNDER_WINE:
            return self._message_text_by_copy(box)
        width = self.window_origin(box)[2]
        subprocess.run(["xclip", "-selection", "primary", "-i"], input=b"", env=self.env, timeout=10)
        for dy in (20, 30, 12, 40):
            for dx in (90, width // 2):
                self.xdotool("mousemove", "--window", box, str(dx), str(dy))
                self.xdotool("click", "--repeat", "3", "--delay", "60", "1")
                time.sleep(0.15)
                result = subprocess.run(["xclip", "-selection", "primary", "-o"], env=self.env,
                                        capture_output=True, timeout=10)
                text = result.stdout.decode("utf-8", "replace")
                if text:
                    return text
        return ""

    def _message_text_by_copy(self, box):
        """The box as the toolkit copies it: dashed lines around the title, the text and the
        buttons; the text is the second part."""
        self.set_clipboard("")
        for _ in range(3):
            self.xdotool("windowactivate", "--sync", box, check=False)
            time.sleep(0.2)
            self.xdotool("key", "--clearmodifiers", "ctrl+c")
            if wait_until(lambda: self.clipboard().strip(), 3, 0.1):
                break
        parts, part = [], []
        for line in self.clipboard().replace("\r\n", "\n").split("\n"):
            if line and set(line) == {"-"}:
                parts.append("\n".join(part).strip())
                part = []
            else:
                part.append(line)
        return parts[2] if len(parts) > 2 else ""

    def answer(self, box, key):
        """Presses a key in a message box (Return, Escape, y, n …) and waits until it has gone."""
        self.xdotool("windowactivate", "--sync", box, check=False)
        time.sleep(0.2)
        self.xdotool("key", "--clearmodifiers", key)
        self.wait_window_gone(box)
        time.sleep(0.2)

    # -- evidence
    def screenshot(self, name, window="root"):
        os.makedirs(SCREENSHOT_DIR, exist_ok=True)
        path = os.path.join(SCREENSHOT_DIR, f"{name}.png")
        subprocess.run(["import", "-window", window, path], env=self.env, capture_output=True)
        return path

    def screenshot_region(self, name, x, y, width, height):
        """A screenshot of a rectangle of the main window, in window-relative coordinates."""
        os.makedirs(SCREENSHOT_DIR, exist_ok=True)
        path = os.path.join(SCREENSHOT_DIR, f"{name}.png")
        subprocess.run(["import", "-window", self.window, "-crop", f"{width}x{height}+{x}+{y}", "+repage", path],
                       env=self.env, capture_output=True)
        return path

    @staticmethod
    def same_image(a, b):
        result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
        return result.stderr.strip() == "0"

    def fail_text(self, what, shot="failure"):
        return f"{what} (screenshot: {self.screenshot(shot)})"

    def check(self, condition, what, shot="failure"):
        if not condition:
            raise E2EFailure(self.fail_text(what, shot))

    # -- files beside the program
    @property
    def store_path(self):
        return os.path.join(self.dir, "Tavrine.edb")

    @property
    def page_path(self):
        return os.path.join(self.dir, "$ide.Html")

    def records(self):
        """The store's records in record order, read with SQLite (the program must have ended)."""
        db = sqlite3.connect(f"file:{self.store_path}?mode=ro", uri=True)
        try:
            return db.execute('select recno, "名称", "上级", "图标", "代码", "展开", "备注", deleted from records').fetchall()
        finally:
            db.close()

    def records_as_left(self):
        """The records of a copy of the store and its journal, as a killed program left them; the
        files themselves stay untouched."""
        return self._query_copy('select recno, "名称", "上级", "图标", "代码", "展开", "备注", deleted from records')

    def nodes_as_left(self):
        """The live nodes of a copy of the store and its journal in the tree's order, as the
        places of a running or killed program say it: (depth, 名称, 图标, 代码, 展开, 备注), with the
        items under the root at depth 1 and those beside it after them."""
        return self._query_copy(
            "with recursive tree(id, depth, path) as ("
            " select id, 1, (case parent_id when 0 then '0' else '1' end) ||"
            "  printf('/%020d.%020d', sibling_key, id)"
            " from rows where deleted = 0 and parent_id in (0, -1)"
            " union all"
            " select r.id, t.depth + 1, t.path || printf('/%020d.%020d', r.sibling_key, r.id)"
            " from rows r join tree t on r.parent_id = t.id where r.deleted = 0)"
            ' select t.depth, r."名称", r."图标", m."代码", r."展开", m."备注"'
            " from tree t join rows r on r.id = t.id join memos m on m.id = t.id order by t.path")

    def _query_copy(self, sql):
        copy = tempfile.mkdtemp(prefix="tavrine-e2e-copy-")
        try:
            for suffix in ("", "-wal"):
                if os.path.exists(self.store_path + suffix):
                    shutil.copy2(self.store_path + suffix, os.path.join(copy, "Tavrine.edb" + suffix))
            db = sqlite3.connect(os.path.join(copy, "Tavrine.edb"))
            try:
                return db.execute(sql).fetchall()
            finally:
                db.close()
        finally:
            shutil.rmtree(copy, ignore_errors=True)

    def settings(self):
        parser = configparser.ConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        path = os.path.join(self.dir, "Tavrine.ini")
        if os.path.exists(path):
            with open(path, encoding="gb18030", errors="replace") as f:
                parser.read_string(f.read())
        return parser

    def selected_index(self):
        """The tree's selected index as the program last wrote it to its settings file."""
        value = self.settings().get("树型框", "现行选中项", fallback=None)
        return int(value) if value is not None and value.lstrip("-").isdigit() else None

    def page_stamp(self):
        try:
            st = os.stat(self.page_path)
            return st.st_mtime_ns, st.st_size, st.st_ino
        except FileNotFoundError:
            return None

    def wait_page_change(self, before, timeout=10, shot="page-unchanged", since=None):
        """Waits until the page file differs from the stamp `before` and has stopped growing;
        returns the seconds from `since` (a time.monotonic(), default now) to its last change."""
        start = since if since is not None else time.monotonic()
        if not wait_until(lambda: self.page_stamp() != before, timeout, 0.01):
            raise E2EFailure(self.fail_text(f"page file not rewritten within {timeout} s", shot))
        last, changed = self.page_stamp(), time.monotonic()
        while time.monotonic() - changed < 0.3:
            time.sleep(0.01)
            if self.page_stamp() != last:
                last, changed = self.page_stamp(), time.monotonic()
        return changed - start

    def peak_rss_kb(self):
        """Peak resident memory of the program's own process (VmHWM), in KiB."""
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def page(self):
        with open(self.page_path, "rb") as f:
            return f.read().decode("gb18030", "replace")
