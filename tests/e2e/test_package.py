"""The Debian package, as a user gets it: `cpack -G DEB` of the build tree
under test (into a scratch folder), its control fields and files, and the
programs unpacked from it with `dpkg -x` into another, run from there: their
versions, and `sectormap check` and `shot` on the bundled map with the data
of the package's own share/ (a copy without share/ finds none: the programs
never fall back on the repository they were built from).
"""

import os
import shutil
import subprocess
import tempfile
import unittest

import harness
from harness import BALL_TEXTURE, FRAGMENT_SHADER, MAP_FILE, MAP_TEXTURE, VERTEX_SHADER
from test_sectormap_shot import read_png

PROGRAMS = ("sectorwalk", "sectormap", "sectoredit")
DATA = (MAP_FILE, VERTEX_SHADER, FRAGMENT_SHADER, BALL_TEXTURE, MAP_TEXTURE)
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
DESKTOP_ENTRY = "usr/share/applications/sectoredit.desktop"
# What the package installs, and nothing else (no test program, no build file).
FILES = sorted(
    [f"usr/bin/{program}" for program in PROGRAMS]
    + [f"usr/share/sectorwalk/{relative}" for relative in DATA]
    + ["usr/share/sectorwalk/web/page.html", "usr/share/sectorwalk/web/sectorwalk.js"]
    + [DESKTOP_ENTRY, "usr/share/icons/hicolor/scalable/apps/sectoredit.svg"]
    + [f"usr/share/icons/hicolor/{n}x{n}/apps/sectoredit.png" for n in ICON_SIZES]
)


def build_folder():
    return os.path.dirname(harness.sectormap_binary())


def cache_value(name):
    with open(os.path.join(build_folder(), "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    raise AssertionError(f"{name} is not in the build's cache")


def restore(path, content):
    """Puts back the file as it was: `content`, or no file when None."""
    if content is None:
        if os.path.exists(path):
            os.remove(path)
    else:
        with open(path, "wb") as f:
            f.write(content)


def run(*command, cwd=None, timeout=None):
    """The finished process, output as text, with no window system in reach."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True,
                          timeout=harness.TIMEOUT if timeout is None else timeout)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="sectorwalk-package-")
        cls.addClassCleanup(harness.remove_scratch, cls.scratch)
        cls.version = harness.project_version()
        # cpack's install step leaves its list of files in the build folder.
        manifest = os.path.join(build_folder(), "install_manifest.txt")
        before = None
        if os.path.exists(manifest):
            with open(manifest, "rb") as f:
                before = f.read()
        cls.addClassCleanup(restore, manifest, before)
        # cpack first brings the build up to date: on a busy machine a while.
        made = run(cache_value("CMAKE_CPACK_COMMAND"), "-G", "DEB",
                   "--config", os.path.join(build_folder(), "CPackConfig.cmake"),
                   "-B", os.path.join(cls.scratch, "out"), timeout=20 * harness.TIMEOUT)
        if made.returncode != 0:
            raise AssertionError(f"cpack failed:\n{made.stdout}{made.stderr}")
        arch = run("dpkg", "--print-architecture").stdout.strip()
        cls.deb = os.path.join(cls.scratch, "out", f"sectorwalk_{cls.version}_{arch}.deb")
        cls.root = os.path.join(cls.scratch, "root")
        unpacked = run("dpkg", "-x", cls.deb, cls.root)
        if unpacked.returncode != 0:
            raise AssertionError(f"dpkg -x {cls.deb} failed: {unpacked.stderr}")

    def unpacked(self, relative):
        return os.path.join(self.root, relative)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_the_control_fields_give_the_project_s_version_and_the_libraries_packages(self):
        self.assertEqual(self.field("Package"), "sectorwalk")
        self.assertEqual(self.field("Version"), self.version)
        # Worked out by dpkg-shlibdeps from what the programs link.
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for package in ("libc6", "libstdc++6", "libglfw3", "libegl1", "zlib1g"):
            self.assertIn(package, depends)

    def test_it_installs_the_programs_their_data_the_menu_entry_and_the_icons(self):
        found = sorted(
            os.path.relpath(os.path.join(folder, name), self.root)
            for folder, _, names in os.walk(self.root) for name in names
        )
        self.assertEqual(found, FILES)
        for relative in DATA:
            with open(self.unpacked(f"usr/share/sectorwalk/{relative}"), "rb") as packed, \
                    open(os.path.join(harness.source_root(), relative), "rb") as source:
                self.assertEqual(packed.read(), source.read(), relative)
        for program in PROGRAMS:
            self.assertTrue(os.access(self.unpacked(f"usr/bin/{program}"), os.X_OK), program)

        validated = run("desktop-file-validate", self.unpacked(DESKTOP_ENTRY))
        self.assertEqual((validated.returncode, validated.stdout + validated.stderr), (0, ""))
        with open(self.unpacked(DESKTOP_ENTRY), encoding="utf-8") as f:
            entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        # The menu starts the editor on the file it is given, with its own icon.
        self.assertEqual(entry["Exec"], "sectoredit %f")
        self.assertEqual(entry["Icon"], "sectoredit")
        self.assertEqual(entry["StartupWMClass"], "sectoredit")

        for n in ICON_SIZES:
            with self.subTest(size=n):
                image, alpha = read_png(
                    self.unpacked(f"usr/share/icons/hicolor/{n}x{n}/apps/sectoredit.png"))
                self.assertEqual((image.width, image.height), (n, n))
                # Opaque in the middle, clear in the corners: an icon, not a square.
                self.assertEqual(alpha[(n // 2) * n + n // 2], 255)
                self.assertEqual(alpha[0], 0)
        with open(self.unpacked("usr/share/icons/hicolor/scalable/apps/sectoredit.svg"),
                  encoding="utf-8") as f:
            svg = f.read()
        self.assertTrue(svg.startswith('<svg xmlns="http://www.w3.org/2000/svg"'), svg[:80])
        self.assertTrue(svg.endswith("</svg>\n"))

    def test_each_unpacked_program_says_the_project_s_version(self):
        for program in PROGRAMS:
            with self.subTest(program):
                said = run(self.unpacked(f"usr/bin/{program}"), "--version")
                self.assertEqual((said.returncode, said.stdout, said.stderr),
                                 (0, f"{program} {self.version}\n", ""))

    def test_the_unpacked_sectormap_checks_and_renders_the_bundled_map_with_the_package_s_data(self):
        sectormap = self.unpacked("usr/bin/sectormap")
        share = self.unpacked("usr/share/sectorwalk")
        checked = run(sectormap, "check", "--strict", os.path.join(share, MAP_FILE))
        self.assertEqual((checked.returncode, checked.stdout, checked.stderr),
                         (0, "0 errors, 0 warnings\n", ""))

        # The map away from the data, which must then come from share/.
        elsewhere = harness.scratch_folder(self, "package-map")
        shutil.copyfile(os.path.join(share, MAP_FILE), os.path.join(elsewhere, MAP_FILE))
        map_file = os.path.join(elsewhere, MAP_FILE)
        shot = run(sectormap, "shot", map_file, "-o", os.path.join(elsewhere, "packaged.png"))
        self.assertEqual((shot.returncode, shot.stdout, shot.stderr), (0, "", ""))
        built = run(harness.sectormap_binary(), "shot", os.path.join(harness.source_root(), MAP_FILE),
                    "-o", os.path.join(elsewhere, "built.png"))
        self.assertEqual((built.returncode, built.stderr), (0, ""))
        packaged_image, _ = read_png(os.path.join(elsewhere, "packaged.png"))
        built_image, _ = read_png(os.path.join(elsewhere, "built.png"))
        self.assertEqual((packaged_image.width, packaged_image.height), (800, 600))
        self.assertTrue(packaged_image.data == built_image.data,
                        "the packaged sectormap's picture differs from the build tree's")

        # Without the package's share/, nothing else is looked in.
        hidden = share + ".hidden"
        os.rename(share, hidden)
        self.addCleanup(os.rename, hidden, share)
        missing = run(sectormap, "shot", map_file, "-o", os.path.join(elsewhere, "none.png"))
        expected = "".join(
            f"sectormap: no {relative}: looked for {os.path.join(elsewhere, relative)}, "
            f"{os.path.join(share, relative)}\n"
            for relative in (VERTEX_SHADER, FRAGMENT_SHADER, BALL_TEXTURE, MAP_TEXTURE)
        )
        self.assertEqual((missing.returncode, missing.stdout, missing.stderr), (2, "", expected))
        self.assertFalse(os.path.exists(os.path.join(elsewhere, "none.png")))

    def test_the_unpacked_sectormap_makes_the_build_tree_s_page(self):
        sectormap = self.unpacked("usr/bin/sectormap")
        share = self.unpacked("usr/share/sectorwalk")
        elsewhere = harness.scratch_folder(self, "package-page")
        pages = []
        for program, map_file in ((sectormap, os.path.join(share, MAP_FILE)),
                                  (harness.sectormap_binary(),
                                   os.path.join(harness.source_root(), MAP_FILE))):
            out = os.path.join(elsewhere, f"page{len(pages)}.html")
            made = run(program, "page", map_file, "-o", out)
            self.assertEqual((made.returncode, made.stdout, made.stderr), (0, "", ""))
            with open(out, "rb") as f:
                pages.append(f.read())
        self.assertTrue(pages[0] == pages[1], "the packaged page differs from the build tree's")

        # Without the package's web viewer, nothing else is looked in.
        hidden = os.path.join(share, "web.hidden")
        os.rename(os.path.join(share, "web"), hidden)
        self.addCleanup(os.rename, hidden, os.path.join(share, "web"))
        missing = run(sectormap, "page", os.path.join(share, MAP_FILE), "-o",
                      os.path.join(elsewhere, "none.html"))
        self.assertEqual(missing.returncode, 2)
        self.assertIn(f"no web/page.html: looked for {os.path.join(share, 'web/page.html')}\n",
                      missing.stderr)
        self.assertFalse(os.path.exists(os.path.join(elsewhere, "none.html")))


if __name__ == "__main__":
    unittest.main()
