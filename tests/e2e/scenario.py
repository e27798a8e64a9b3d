"""Common set-up of the end-to-end scenarios: one X server and one program directory per test."""

import os
import shutil
import unittest

from harness import App, Display


class Scenario(unittest.TestCase):
    def setUp(self):
        self.binary = os.environ.get("TAVRINE_BINARY")
        if not self.binary or not os.path.exists(self.binary):
            self.fail("TAVRINE_BINARY must name the built tavrine program")
        self.display = Display().__enter__()
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            if app.running():
                app.kill()
        self.display.__exit__(None, None, None)
        for app in self.apps:
            if not self._outcome_failed():
                shutil.rmtree(app.dir, ignore_errors=True)

    def _outcome_failed(self):
        result = getattr(self._outcome, "result", None)
        errors = getattr(result, "errors", []) + getattr(result, "failures", [])
        return any(test is self for test, _ in errors)

    def app(self, directory=None, wine_prefix=None):
        """A program copy in a fresh (or the given) directory; not started yet. A packed copy
        under Wine runs in the given prefix, with the DLLs it brings."""
        app = App(self.display, self.binary, directory, wine_prefix)
        self.apps.append(app)
        return app
