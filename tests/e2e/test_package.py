"""The Debian package: cpack builds it from the build tree into a temporary directory, dpkg unpacks
it into an empty root with a database of its own, and apt resolves its dependencies on this machine
without installing anything."""

import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import test_install
from test_install import build_directory

PROGRAMS = ("tavrine", "tavrine-render", "tavrine-store")
# What the programs need at run time: the shell and its browser view, the SVG icon engine for the
# pictures, the toolkit's Chinese translations, the store and the regular expressions.
LIBRARIES = ("libqt6webenginewidgets6", "libqt6widgets6", "libqt6svg6", "qt6-translations-l10n",
             "libsqlite3-0", "libpcre2-8-0")
CODE = ".版本 2\r\n\r\n.子程序 取和, 整数型, 公开\r\n.参数 甲, 整数型\r\n返回 (甲 ＋ 1)\r\n"


def run(*command, **options):
    result = subprocess.run(command, capture_output=True, text=True, timeout=180, **options)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} exited with {result.returncode}:\n{result.stdout}{result.stderr}")
    return result


def without_display():
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def depended_on(depends):
    """The package names in a Depends field, alternatives included, without their versions."""
    return {re.match(r"\s*([^\s(]+)", choice).group(1)
            for relation in depends.split(",") for choice in relation.split("|")}


def setUpModule():
    global scratch, package, root, version
    scratch = tempfile.mkdtemp(prefix="tavrine-deb-")
    unittest.addModuleCleanup(shutil.rmtree, scratch, True)
    version = run(os.environ["TAVRINE_BINARY"], "--version", env=without_display()).stdout.split()[-1]
    run("cpack", "--config", os.path.join(build_directory(), "CPackConfig.cmake"), "-B", scratch)
    architecture = run("dpkg", "--print-architecture").stdout.strip()
    package = os.path.join(scratch, f"tavrine_{version}_{architecture}.deb")
    root = os.path.join(scratch, "root")
    database = os.path.join(root, "var", "lib", "dpkg")
    for directory in ("updates", "info"):
        os.makedirs(os.path.join(database, directory))
    open(os.path.join(database, "status"), "w").close()
    os.makedirs(os.path.join(root, "var", "log"))
    # The libraries are not in the empty root: whether they resolve is apt's part, below.
    run("dpkg", f"--root={root}", f"--log={os.path.join(root, 'var', 'log', 'dpkg.log')}",
        "--force-not-root", "--force-depends", "-i", package)


class ThePackage(unittest.TestCase):
    def field(self, name):
        return run("dpkg-deb", "-f", package, name).stdout.strip()

    def test_its_control_fields_name_the_program_and_its_libraries(self):
        self.assertEqual(self.field("Package"), "tavrine")
        self.assertEqual(self.field("Version"), version)
        self.assertEqual(self.field("Section"), "devel")
        self.assertRegex(self.field("Maintainer"), r"^Tavrine developers <[^@\s]+@[^@\s]+>$")
        self.assertIn("Easy Language", self.field("Description").splitlines()[0])
        depends = self.field("Depends")
        self.assertLessEqual(set(LIBRARIES), depended_on(depends), depends)

    def test_everything_lies_under_usr_and_the_programs_carry_no_debug_information(self):
        paths = [line.split()[-1] for line in run("dpkg-deb", "-c", package).stdout.splitlines()]
        self.assertTrue(paths)
        self.assertEqual([p for p in paths if not p.startswith("./usr/")], [])
        for program in PROGRAMS:
            sections = run("readelf", "-S", "-W", os.path.join(root, "usr", "bin", program)).stdout
            self.assertEqual(re.findall(r"\.debug_\w+", sections), [], program)

    def test_the_empty_root_holds_it_as_installed_with_its_files(self):
        status = run("dpkg", f"--root={root}", "-s", "tavrine").stdout
        self.assertIn("Status: install ok installed", status)
        files = run("dpkg", f"--root={root}", "-L", "tavrine").stdout.splitlines()
        for program in PROGRAMS:
            self.assertIn(f"/usr/bin/{program}", files)

    def test_the_packaged_command_tools_answer_as_the_built_ones(self):
        built = build_directory()
        for program, args, given in (("tavrine-render", ["--utf8"], CODE),
                                     ("tavrine-store", ["--help"], "")):
            with self.subTest(program=program):
                expected = run(os.path.join(built, program), *args, input=given).stdout
                packaged = run(os.path.join(root, "usr", "bin", program), *args, input=given).stdout
                self.assertTrue(expected)
                self.assertEqual(packaged, expected)

    def test_it_carries_the_copyright_changelog_and_readme_of_this_version(self):
        doc = os.path.join(root, "usr", "share", "doc", "tavrine")
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            copyright = f.read()
        self.assertTrue(copyright.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"), copyright)
        self.assertRegex(copyright, r"(?m)^Files: \*\nCopyright: .+\nLicense: MIT$")
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as f:
            self.assertTrue(f.readline().startswith(f"tavrine ({version}) "))
        with open(os.path.join(doc, "README.md"), encoding="utf-8") as f:
            self.assertIn("Tavrine", f.readline())

    def test_each_program_has_a_manual_page_naming_every_option_of_its_help(self):
        pages = os.path.join(root, "usr", "share", "man", "man1")
        for program in PROGRAMS:
            with self.subTest(program=program):
                helped = run(os.path.join(root, "usr", "bin", program), "--help", env=without_display()).stdout
                page = run("man", "-l", os.path.join(pages, f"{program}.1.gz"),
                           env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200", MAN_KEEP_FORMATTING="")).stdout
                self.assertIn(f"{program} - ", page)
                options = set(re.findall(r"--[a-z0-9-]+", helped))
                self.assertTrue(options, helped)
                self.assertEqual({o for o in options if o not in page}, set())

    def test_lintian_finds_no_error(self):
        self.assertIsNotNone(shutil.which("lintian"), "lintian missing: run scripts/install-deps.sh test")
        checked = subprocess.run(["lintian", "--fail-on", "error", package], capture_output=True, text=True,
                                 timeout=300)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_apt_resolves_its_dependencies_on_this_machine(self):
        simulated = run("apt-get", "install", "--simulate", "--no-install-recommends", package).stdout
        self.assertRegex(simulated, rf"(?m)^Inst tavrine \({re.escape(version)} ")


class InstalledFromThePackage(test_install.Installed):
    """What an install into a prefix must hold, checked on what the package put under /usr."""

    @classmethod
    def setUpClass(cls):
        cls.look_under(os.path.join(root, "usr"))

    @classmethod
    def tearDownClass(cls):
        """The root stays for the other tests; it goes with the module's scratch directory."""


if __name__ == "__main__":
    unittest.main()
