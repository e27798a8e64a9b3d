import os
import unittest

from scenario import Scenario


class FirstRunAndLayout(Scenario):
    def test_first_run_creates_store_and_keeps_layout(self):
        app = self.app().start()
        app.screenshot("startup-first-run")
        self.assertTrue(os.path.exists(app.store_path))
        app.xdotool("windowsize", app.window, "700", "480")
        app.xdotool("windowmove", app.window, "120", "90")
        app.close()

        self.assertEqual(app.records(), [])
        layout = app.settings()["布局"]
        self.assertEqual(layout["工具栏"], "真")
        self.assertEqual(layout["状态栏"], "真")
        self.assertEqual(layout["位置"], "0")
        self.assertEqual((layout["宽度"], layout["高度"]), ("700", "480"))
        self.assertFalse(os.path.exists(app.page_path), "the page file is deleted at exit")

        again = self.app(app.dir).start()
        x, y, width, height = again.window_geometry()
        again.check((width, height) == (700, 480), f"window size restored, got {width}x{height}", "startup-restored")
        again.close()


if __name__ == "__main__":
    unittest.main()
