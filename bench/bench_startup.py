"""Start-up of the real program under Xvfb for stores of the given sizes: the time to the first
painted main window, to the first page file, the peak memory and the native windows the main
window was given (one when it is mapped once); then the time from a keystroke in a 3,000-line
snippet to the page file written. Prints figures, asserts nothing.
    python3 bench/bench_startup.py [BUILD_DIR] [--nodes N ...] [--runs R] [--no-keystroke]"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import App, Display, wait_until  # noqa: E402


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


def one_start(display, binary, make_store, nodes, lines=0):
    directory = tempfile.mkdtemp(prefix="tavrine-bench-")
    if nodes:
        subprocess.run([make_store, directory, str(nodes), str(lines)], check=True)
    if lines:
        with open(os.path.join(directory, "Tavrine.ini"), "wb") as f:
            f.write("[树型框]\r\n现行选中项=1\r\n".encode("gbk"))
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
    return app, window, page, app.peak_rss_kb(), children_rss_kb(app.proc.pid), len(windows)


def startup(display, binary, make_store, nodes, runs):
    figures = []
    for _ in range(runs):
        app, *measured = one_start(display, binary, make_store, nodes)
        figures.append(measured)
        app.close(timeout=120)
        shutil.rmtree(app.dir, ignore_errors=True)
    window = statistics.median(f[0] for f in figures)
    page = statistics.median(f[1] for f in figures)
    rss = max(f[2] for f in figures)
    helpers = max(f[3] for f in figures)
    native = max(f[4] for f in figures)
    print(f"start-up, {nodes:>9,} nodes: window shown {window * 1000:7.0f} ms, first page {page * 1000:7.0f} ms, "
          f"peak RSS {rss / 1024:6.1f} MiB (browser helpers {helpers / 1024:6.1f} MiB), "
          f"native main windows {native}, median of {runs}", flush=True)
    return window


def keystroke(display, binary, make_store, lines):
    app, *_ = one_start(display, binary, make_store, 2, lines)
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
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--no-keystroke", action="store_true")
    args = parser.parse_args()
    binary = os.path.join(args.build, "tavrine")
    make_store = os.path.join(args.build, "bench", "make_store")
    with Display() as display:
        times = {nodes: startup(display, binary, make_store, nodes, args.runs) for nodes in args.nodes}
        if 0 in times:
            for nodes, seconds in times.items():
                if nodes:
                    print(f"start-up ratio {nodes:,} nodes / empty store: {seconds / times[0]:.2f}")
        if not args.no_keystroke:
            keystroke(display, binary, make_store, 3000)


if __name__ == "__main__":
    main()
