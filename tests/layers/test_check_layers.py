"""The layer check itself: what it lets through, what it names."""
import io
import tempfile
import unittest
from contextlib import redirect_stdout
from pathlib import Path

import check_layers


class LayerCheck(unittest.TestCase):
    def run_check(self, table, sources):
        """The check's exit code and printed lines over `sources` ({path: text}) and `table`."""
        with tempfile.TemporaryDirectory() as top:
            top = Path(top)
            (top / "layers.txt").write_text(table, encoding="utf-8")
            for path, text in sources.items():
                (top / "src" / path).parent.mkdir(parents=True, exist_ok=True)
                (top / "src" / path).write_text(text, encoding="utf-8")
            out = io.StringIO()
            with redirect_stdout(out):
                code = check_layers.main(["check", str(top / "layers.txt"), str(top / "src")])
            return code, out.getvalue().splitlines()

    TABLE = "# bottom first\nbase:\nmiddle: base\ntop:    middle\n"

    def test_includes_down_the_table_pass_also_through_a_layer(self):
        code, _ = self.run_check(self.TABLE, {
            "top/A.cpp": '#include "top/A.h"\n#include "middle/B.h"\n#include "base/C.h"\n',
            "middle/B.h": '#include <vector>\n#include "Local.h"\n',
        })
        self.assertEqual(code, 0)

    def test_an_upward_include_is_named_with_its_file_and_line(self):
        code, lines = self.run_check(self.TABLE, {
            "base/C.cpp": '#include "base/C.h"\n\n#include "top/A.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn('src/base/C.cpp:3: #include "top/A.h" (base may not include top)', lines)

    def test_a_folder_outside_the_table_is_named(self):
        code, lines = self.run_check(self.TABLE, {"extra/D.cpp": "int d;\n"})
        self.assertEqual(code, 1)
        self.assertIn("src/extra/D.cpp: folder extra is not in the table", lines)

    def test_a_cycle_in_the_table_is_named(self):
        code, lines = self.run_check(self.TABLE.replace("base:", "base: top"), {})
        self.assertEqual(code, 1)
        self.assertIn("table: cycle base -> top -> middle -> base", lines)

    def test_an_edge_to_an_unlisted_folder_is_named(self):
        code, lines = self.run_check(self.TABLE + "tools: nowhere\n", {})
        self.assertEqual(code, 1)
        self.assertIn("table: tools may include nowhere, which the table does not list", lines)


if __name__ == "__main__":
    unittest.main()
