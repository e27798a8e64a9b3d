"""The Windows packages as a Windows user gets them, each in a fresh Wine prefix: the portable zip
unpacked into a folder whose name has Chinese characters and spaces keeps its library beside
itself and leaves no page file or log behind; the installer, run silently, puts the program under
Program Files with a Start-menu entry and an uninstaller, and the installed copy keeps its library
in the user's application data. TAVRINE_WINDOWS_ZIP and TAVRINE_WINDOWS_INSTALLER name them."""

import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from harness import UNDER_WINE, WINE, WinePrefix, wait_until, wineserver
from scenario import Scenario

LIBRARY = {"Tavrine.edb", "Tavrine.ini"}


@unittest.skipUnless(UNDER_WINE, "the Windows packages run under Wine")
class WindowsPackages(Scenario):
    def setUp(self):
        super().setUp()
        self.prefix = WinePrefix()
        self.addCleanup(self.prefix.end)
        self.logs = tempfile.mkdtemp(prefix="tavrine-e2e-logs-")
        self.addCleanup(shutil.rmtree, self.logs, ignore_errors=True)

    def run_once(self, directory, name):
        """Starts the copy in `directory`, waits for its window, closes it as the close box does;
        its standard error goes outside the directory."""
        app = self.app(directory, wine_prefix=self.prefix)
        app.log_path = os.path.join(self.logs, f"{name}.log")
        app.start()
        app.screenshot(f"windows-package-{name}")
        app.close(timeout=60)
        return app

    def user_data(self):
        users = self.prefix.drive_c("users")
        names = [n for n in os.listdir(users) if n != "Public"]
        self.assertEqual(len(names), 1, f"one user in the prefix: {names}")
        return os.path.join(users, names[0], "AppData", "Roaming", "Tavrine")

    def test_portable_zip_keeps_its_library_beside_itself(self):
        base = tempfile.mkdtemp(prefix="tavrine-e2e-zip-")
        self.addCleanup(shutil.rmtree, base, ignore_errors=True)
        folder = os.path.join(base, "我的 工具", "Tavrine 便携")
        with zipfile.ZipFile(os.environ["TAVRINE_WINDOWS_ZIP"]) as packed:
            packed.extractall(folder)
            top = {name.split("/")[0] for name in packed.namelist()}
        self.assertEqual(len(top), 1, f"one folder in the zip: {top}")
        directory = os.path.join(folder, top.pop())
        shipped = set(os.listdir(directory))

        self.run_once(directory, "zip")

        left = set(os.listdir(directory)) - shipped
        self.assertTrue(LIBRARY <= left, f"library beside the program: {sorted(left)}")
        stray = {n for n in left - LIBRARY if n.endswith((".log", ".Html", "-wal", "-shm"))}
        self.assertEqual(stray, set(), "no page file, journal or log left at exit")
        self.assertFalse(os.path.exists(self.user_data()), "nothing in the user's application data")

    def test_installer_puts_the_program_under_program_files_and_its_library_in_app_data(self):
        setup = os.environ["TAVRINE_WINDOWS_INSTALLER"]
        env = dict(os.environ, **self.prefix.environment(with_qt=False))
        env.pop("DISPLAY", None)
        subprocess.run([WINE, setup, "/S"], env=env, capture_output=True, timeout=300)
        subprocess.run([wineserver(), "-w"], env=env, capture_output=True, timeout=300)
        installed = self.prefix.drive_c("Program Files", "Tavrine")
        menu = self.prefix.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Tavrine")
        for path in (os.path.join(installed, "tavrine.exe"), os.path.join(installed, "uninstall.exe"),
                     os.path.join(menu, "Tavrine.lnk")):
            self.assertTrue(os.path.exists(path), f"installed: {path}")

        self.run_once(installed, "installed")

        self.assertTrue(LIBRARY <= set(os.listdir(self.user_data())), "library in the user's application data")
        self.assertEqual(LIBRARY & set(os.listdir(installed)), set(), "no library under Program Files")

        subprocess.run([WINE, os.path.join(installed, "uninstall.exe"), "/S"], env=env, capture_output=True,
                       timeout=300)
        subprocess.run([wineserver(), "-w"], env=env, capture_output=True, timeout=300)
        # The uninstaller runs from a copy of itself, which removes the folder a moment later.
        self.assertTrue(wait_until(lambda: not os.path.exists(installed), 30), "uninstalled")
        self.assertFalse(os.path.exists(menu), "Start-menu entry removed")
        self.assertTrue(LIBRARY <= set(os.listdir(self.user_data())), "the library stays")


if __name__ == "__main__":
    unittest.main()
