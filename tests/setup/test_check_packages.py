"""tools/check_packages.py itself: given a set-up list that lacks a package
only one of its stages sees, it names that package, and given a package whose
Recommends lacks one the programs open, it names that one.

Run by ctest as setup.check_packages_names_what_is_missing, with
SECTORWALK_BUILD naming a built tree."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECKER = os.path.join(SOURCE, "tools", "check_packages.py")
SETUP = os.path.join(SOURCE, "tools", "setup.sh")


class CheckPackagesTest(unittest.TestCase):
    def setUp(self):
        self.build = os.environ["SECTORWALK_BUILD"]
        self.folder = tempfile.mkdtemp(prefix="sectorwalk-check-packages-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def check(self, *args):
        return subprocess.run([sys.executable, CHECKER, "--build", self.build, *args],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=600, cwd=self.folder)

    def setup_without(self, packages):
        """A set-up script whose list is the real one less `packages`."""
        path = os.path.join(self.folder, f"setup-without-{packages[0]}.sh")
        with open(path, "w") as f:
            f.write(f'source "{SETUP}"\n'
                    "kept=()\n"
                    'for p in "${SECTORWALK_PACKAGES[@]}"; do\n'
                    f'    case "$p" in {"|".join(packages)}) ;; *) kept+=("$p") ;; esac\n'
                    "done\n"
                    'SECTORWALK_PACKAGES=("${kept[@]}")\n')
        return path

    def test_a_package_only_one_stage_sees_is_named(self):
        # (packages taken off the list, the one named, the stage that alone
        # sees it, what it says needs it). Only openbox and chromium bring in
        # the X cursor library that GLFW opens by name, which ldd does not show.
        cases = [
            (["libglm-dev"], "libglm-dev", "the compiler's dependency files",
             "a header the build compiled against"),
            (["xclip"], "xclip", "the programs the tests start",
             "a program started by tests/e2e/test_editor_clipboard.py"),
            (["libxcursor1", "openbox", "chromium"], "libxcursor1", "what the viewer opens in a window",
             "loaded by sectorwalk in a window"),
            (["python3-numpy"], "python3-numpy", "the tests' Python modules",
             "the Python module numpy"),
        ]
        for removed, package, stage, why in cases:
            with self.subTest(package=package, stage=stage):
                setup = self.setup_without(removed)
                result = self.check("--setup", setup)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"\n  {package}:\n    {why}", result.stdout)
                self.assertRegex(result.stdout,
                                 rf"add to SECTORWALK_PACKAGES in {setup}: .*\b{removed[-1]}\b")

    def test_a_recommends_that_lacks_a_library_the_viewer_opens_is_named(self):
        config = os.path.join(self.folder, "CPackConfig.cmake")
        with open(os.path.join(self.build, "CPackConfig.cmake")) as f:
            text = f.read()
        self.assertIn(", libxi6", text)
        with open(config, "w") as f:
            f.write(text.replace(", libxi6", ""))
        result = self.check("--package-config", config)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertRegex(
            result.stdout,
            rf"check_packages: the package's Recommends \(in {config}\) lacks libxi6: "
            r"\S*libXi\.so\.6, opened by sectorwalk in a window\n")


if __name__ == "__main__":
    unittest.main()
