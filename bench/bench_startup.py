"""Start-up and exit of the real program under Xvfb for stores of the given sizes: the time to the
first painted main window, to the first page file, the peak memory (VmHWM) and the native windows
the main window was given (one when it is mapped once), and the exit, from the close box to the
process's end; with --after-kill, the start after a structural command was killed (unclean) and
the clean one after it; then the time from a keystroke in a 3,000-line snippet to the page file
written. Medians of --runs starts. Prints figures, asserts nothing.
    python3 bench/bench_startup.py [BUILD_DIR] [--nodes N ...] [--runs R] [--shape branch|folders]
        [--code-bytes random800|N] [--after-kill] [--no-keystroke]"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import App, Display, wait_until  # noqa: E402

START_GOAL_S = 1.0
EXIT_GOAL_S = 2.0
RSS_GOAL_MIB = 400


def children_rss_kb(pid):
    """Resident memory of the browser engine's helper processes started by the program."""
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            continue
        if int(fields.get("PPid", "0")) == pid and "VmRSS" in fields:
            total += int(fields["VmRSS"].split()[0])
    return total


class Stores:
    """One store per size, written once by make_store; each start gets a fresh copy of it."""

    def __init__(self, make_store, shape, code_bytes):
        self.make_store = make_store
        self.options = ["--shape", shape, "--code-bytes", code_bytes]
        self.made = {}
        self.root = tempfile.mkdtemp(prefix="tavrine-bench-stores-")

    def library(self, nodes, lines=0, selected=None):
        """A new library directory holding a copy of the store (none for 0 nodes), and the
        selection at `selected` when given."""
        directory = tempfile.mkdtemp(prefix="tavrine-bench-")
        if nodes or lines:
            key = (nodes, lines)
            if key not in self.made:
                made = os.path.join(self.root, f"{nodes}-{lines}")
                os.mkdir(made)
                subprocess.run([self.make_store, made, str(nodes), str(lines), *self.options], check=True)
                self.made[key] = os.path.join(made, "Tavrine.edb")
            shutil.copyfile(self.made[key], os.path.join(directory, "Tavrine.edb"))
        if selected is not None:
            with open(os.path.join(directory, "Tavrine.ini"), "wb") as f:
                f.write(f"[树型框]\r\n现行选中项={selected}\r\n".encode("gbk"))
        return directory

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def timed_start(display, binary, directory):
    """Starts the program on the library; the app, the seconds to its window and to its first
    page, and the native main windows it had."""
    app = App(display, binary, directory)
    start = time.monotonic()
    app.start(expect_window=False)
    wait_until(lambda: app._find_window() is not None, 120, 0.005)
    window = time.monotonic() - start
    windows = {app._find_window()}
    wait_until(lambda: os.path.exists(app.page_path), 60, 0.005)
    page = time.monotonic() - start
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        windows.add(app._find_window())
        time.sleep(0.05)
    windows.discard(None)
    return app, window, page, len(windows)


def timed_close(app):
    """Closes the window as its close box does; the seconds to the process's end and its peak
    memory (VmHWM, KiB) up to then, the exit's own transients included."""
    peak = [app.peak_rss_kb() or 0]
    done = threading.Event()

    def watch():
        while not done.is_set():
            try:
                peak[0] = max(peak[0], app.peak_rss_kb() or 0)
            except OSError:
                return
            time.sleep(0.01)

    watcher = threading.Thread(target=watch)
    watcher.start()
    start = time.monotonic()
    try:
        app.close(timeout=120)
    finally:
        done.set()
        watcher.join()
    return time.monotonic() - start, peak[0]


def median_line(figures, index):
    values = [f[index] for f in figures]
    return statistics.median(values), max(values)


def start_and_close(display, binary, directory):
    """One start on the library and its exit: window, page, exit, peak RSS, helpers' RSS, native
    main windows."""
    app, window, page, native = timed_start(display, binary, directory)
    helpers = children_rss_kb(app.proc.pid)
    exit_s, peak = timed_close(app)
    return window, page, exit_s, peak, helpers, native


def print_starts(name, nodes, figures):
    window, window_max = median_line(figures, 0)
    page, _ = median_line(figures, 1)
    exit_s, exit_max = median_line(figures, 2)
    rss = max(f[3] for f in figures) / 1024
    helpers = max(f[4] for f in figures) / 1024
    native = max(f[5] for f in figures)
    print(f"{name}, {nodes:>9,} nodes: window shown {window * 1000:7.0f} ms (max {window_max * 1000:.0f}, "
          f"goal < {START_GOAL_S * 1000:.0f}), first page {page * 1000:7.0f} ms, exit {exit_s * 1000:6.0f} ms "
          f"(max {exit_max * 1000:.0f}, goal < {EXIT_GOAL_S * 1000:.0f}), peak RSS {rss:6.1f} MiB "
          f"(goal < {RSS_GOAL_MIB}; browser helpers {helpers:6.1f} MiB), native main windows {native}, "
          f"median of {len(figures)}", flush=True)
    return window


def startup(display, binary, stores, nodes, runs):
    """The first start of a store copied in (checked in full, as after any change from outside),
    then the everyday start: the last run ended cleanly and sealed the store."""
    directory = stores.library(nodes)
    first = [start_and_close(display, binary, directory)]
    again = [start_and_close(display, binary, directory) for _ in range(runs)]
    shutil.rmtree(directory, ignore_errors=True)
    print_starts("first start of a copied store", nodes, first)
    return print_starts("start-up after a clean exit", nodes, again)


def wal_size(app):
    wal = app.store_path + "-wal"
    return os.path.getsize(wal) if os.path.exists(wal) else 0


def wal_settled(app, before, quiet=1.0, timeout=600):
    """Waits until the store's journal has grown past `before`, its size before the command, and
    then stayed the same for `quiet` seconds: the command's commit has reached it."""
    size = lambda: wal_size(app)  # noqa: E731
    wait_until(lambda: size() != before, timeout, 0.01)
    last, since = size(), time.monotonic()
    while time.monotonic() - since < quiet:
        time.sleep(0.05)
        if size() != last:
            last, since = size(), time.monotonic()


def after_kill(display, binary, stores, nodes, runs):
    """A node created at 60 % of the tree and the program killed once it committed; the start
    after that (unclean: checks, the tree from the file as the kill left it) and the clean start
    after its exit."""
    unclean, clean = [], []
    for _ in range(runs):
        directory = stores.library(nodes, selected=nodes * 6 // 10)
        app, *_ = timed_start(display, binary, directory)
        app.focus()
        before = wal_size(app)
        app.key("2", settle=0)
        wal_settled(app, before)
        app.kill()
        app, window, page, _ = timed_start(display, binary, directory)
        unclean.append((window, page))
        timed_close(app)
        app, window, page, _ = timed_start(display, binary, directory)
        clean.append((window, page))
        timed_close(app)
        shutil.rmtree(directory, ignore_errors=True)
    for name, figures in (("unclean start after a kill", unclean), ("clean start after that", clean)):
        window, window_max = median_line(figures, 0)
        page, _ = median_line(figures, 1)
        print(f"{name}, {nodes:>9,} nodes: window shown {window * 1000:7.0f} ms (max {window_max * 1000:.0f}), "
              f"first page {page * 1000:7.0f} ms, median of {runs}", flush=True)


def keystroke(display, binary, stores, lines):
    app, *_ = timed_start(display, binary, stores.library(0, lines, selected=1))
    app.wait_main_window()
    app.click(400, 200)  # into the text page
    app.key("ctrl+End")
    times = []
    for _ in range(7):
        before = app.page_stamp()
        pressed = time.monotonic()
        app.xdotool("key", "x")
        times.append(app.wait_page_change(before, timeout=30, since=pressed))
    print(f"keystroke in a {lines:,}-line snippet to page file written: median {statistics.median(times) * 1000:.0f} ms, "
          f"max {max(times) * 1000:.0f} ms ({len(times)} keys; page {os.path.getsize(app.page_path) / 1e6:.1f} MB)")
    app.close(timeout=60)
    shutil.rmtree(app.dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--nodes", type=int, nargs="+", default=[0, 100_000, 1_000_000])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--shape", choices=["branch", "folders"], default="branch")
    parser.add_argument("--code-bytes", default="random800")
    parser.add_argument("--after-kill", action="store_true")
    parser.add_argument("--no-keystroke", action="store_true")
    args = parser.parse_args()
    binary = os.path.join(args.build, "tavrine")
    stores = Stores(os.path.join(args.build, "bench", "make_store"), args.shape, args.code_bytes)
    print(f"stores: --shape {args.shape} --code-bytes {args.code_bytes}; load {os.getloadavg()[0]:.1f}", flush=True)
    try:
        with Display() as display:
            times = {nodes: startup(display, binary, stores, nodes, args.runs) for nodes in args.nodes}
            if 0 in times:
                for nodes, seconds in times.items():
                    if nodes:
                        print(f"start-up ratio {nodes:,} nodes / empty store: {seconds / times[0]:.2f}")
            if args.after_kill:
                for nodes in args.nodes:
                    if nodes:
                        after_kill(display, binary, stores, nodes, args.runs)
            if not args.no_keystroke:
                keystroke(display, binary, stores, 3000)
    finally:
        stores.remove()


if __name__ == "__main__":
    main()
