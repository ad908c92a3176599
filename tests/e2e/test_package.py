"""The Debian package, as a user gets it: `cpack -G DEB` of the build tree
under test (into a scratch folder), its control fields and files, and the
programs unpacked from it with `dpkg -x` into another, run from there: their
versions, and `sectormap check` and `shot` on the bundled map with the data
of the package's own share/ (a copy without share/ finds none: the programs
never fall back on the repository they were built from).

As a maintainer checks it: lintian (no error, no warning), hardening-check
on each program, the copyright, the changelog and the manual pages, and the
map type as GIO sees it once the package's file is installed. Last, the same
package built in two other folders is the same bytes.
"""

import gzip
import os
import re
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
MIME_PACKAGE = "usr/share/mime/packages/sectorwalk.xml"
MAP_TYPE = "text/x-sectorwalk-map"
DOC = "usr/share/doc/sectorwalk"
# What the package installs, and nothing else (no test program, no build file).
FILES = sorted(
    [f"usr/bin/{program}" for program in PROGRAMS]
    + [f"usr/share/man/man1/{program}.1.gz" for program in PROGRAMS]
    + [f"usr/share/sectorwalk/{relative}" for relative in DATA]
    + ["usr/share/sectorwalk/web/page.html", "usr/share/sectorwalk/web/sectorwalk.js"]
    + [f"{DOC}/copyright", f"{DOC}/changelog.gz", MIME_PACKAGE]
    + [DESKTOP_ENTRY, "usr/share/icons/hicolor/scalable/apps/sectoredit.svg"]
    + [f"usr/share/icons/hicolor/{n}x{n}/apps/sectoredit.png" for n in ICON_SIZES]
)
# The information tags lintian may still give, each for a reason the README
# gives; the others, hardening's among them, are fixed.
FIXED_INFORMATION_TAGS = ("hardening-no-bindnow", "hardening-no-fortify-functions",
                          "hardening-no-relro", "hardening-no-pie", "binary-has-unneeded-section",
                          "extended-description-is-probably-too-short")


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


def run(*command, cwd=None, timeout=None, env=None):
    """The finished process, output as text, with no window system in reach
    (and `env` added to the environment)."""
    env = {**{k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")},
           **(env or {})}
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
        # The menu starts the editor on the file it is given, with its own
        # icon, and file managers offer it for maps.
        self.assertEqual(entry["Exec"], "sectoredit %f")
        self.assertEqual(entry["MimeType"], f"{MAP_TYPE};")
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

    def test_lintian_finds_no_error_and_no_warning(self):
        checked = run("lintian", "--display-info", "--pedantic", self.deb,
                      timeout=5 * harness.TIMEOUT)
        tags = checked.stdout.splitlines()
        self.assertEqual([t for t in tags if not t.startswith(("I:", "P:"))], [], checked.stdout)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        if cache_value("SECTORWALK_HARDENING") == "ON":
            named = {t.split()[2] for t in tags}
            self.assertEqual(named & set(FIXED_INFORMATION_TAGS), set(), checked.stdout)

    def test_hardening_check_passes_on_each_program(self):
        if cache_value("SECTORWALK_HARDENING") != "ON":
            self.skipTest("this build is not hardened (sanitized builds never are)")
        for program in PROGRAMS:
            with self.subTest(program):
                checked = run("hardening-check", self.unpacked(f"usr/bin/{program}"))
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                for line in ("Position Independent Executable: yes", "Stack protected: yes",
                             "Fortify Source functions: yes", "Read-only relocations: yes",
                             "Immediate binding: yes", "Control flow integrity: yes"):
                    self.assertIn(line, checked.stdout)

    def test_the_copyright_is_machine_readable_and_says_where_the_textures_come_from(self):
        with open(self.unpacked(f"{DOC}/copyright"), encoding="utf-8") as f:
            paragraphs = [p for p in f.read().split("\n\n") if p.strip()]
        fields = [dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", p, re.M)) for p in paragraphs]
        self.assertEqual(
            fields[0]["Format"], "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        files = {f["Files"]: f for f in fields if "Files" in f}
        self.assertIn("*", files)
        textures = files["sources/textures/brks_y.png sources/textures/w65b_2.png"]
        self.assertIn("tools/gen_textures.cpp", paragraphs[fields.index(textures)])
        # Every licence a Files paragraph names has its text in one of its own.
        texts = {f["License"] for f in fields if set(f) == {"License"}}
        for name, paragraph in files.items():
            with self.subTest(name):
                for licence in re.split(r"\s+(?:and|or)\s+", paragraph["License"].strip("()")):
                    self.assertIn(licence.strip("()"), texts)

    def test_the_changelog_gives_the_package_s_version(self):
        changelog = os.path.join(self.scratch, "changelog")
        with gzip.open(self.unpacked(f"{DOC}/changelog.gz"), "rb") as packed, \
                open(changelog, "wb") as f:
            f.write(packed.read())
        parsed = run("dpkg-parsechangelog", "-l", changelog, "-S", "Version")
        self.assertEqual((parsed.returncode, parsed.stdout, parsed.stderr),
                         (0, f"{self.version}\n", ""))

    def manual(self, program):
        """The page as man shows it, and what man warned of."""
        shown = run("man", "--warnings", "-l", self.unpacked(f"usr/share/man/man1/{program}.1.gz"),
                    env={"MANWIDTH": "200", "LC_ALL": "C.UTF-8"})
        self.assertEqual((shown.returncode, shown.stderr), (0, ""), program)
        return shown.stdout

    def test_each_program_has_a_manual_page_and_sectormap_s_has_every_command_and_option(self):
        for program in PROGRAMS:
            with self.subTest(program):
                page = self.manual(program)
                self.assertIn(f"{program} {self.version}", page)
                self.assertIn("--version", page)
        page = self.manual("sectormap")
        sectormap = self.unpacked("usr/bin/sectormap")
        listed = run(sectormap, "--help").stdout
        commands = re.findall(r"^  (\S+) ", listed.split("Subcommands:")[1], re.M)
        self.assertGreaterEqual(len(commands), 8, listed)
        sections = re.split(r"^   (\S+)$", page.split("\nCOMMANDS\n")[1], flags=re.M)
        described = dict(zip(sections[1::2], sections[2::2]))
        self.assertEqual(list(described), commands)
        for command in commands:
            with self.subTest(command):
                helped = run(sectormap, command, "--help").stdout
                options = set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", helped.split("Options:")[1]))
                options -= {"-h", "--help"}
                for option in options:
                    self.assertIn(option, described[command])

    def test_the_editor_says_its_help_and_version_without_a_display(self):
        sectoredit = self.unpacked("usr/bin/sectoredit")
        helped = run(sectoredit, "--help")
        self.assertEqual((helped.returncode, helped.stderr), (0, ""))
        self.assertTrue(helped.stdout.startswith("Usage: sectoredit [MAP]\n"), helped.stdout)
        for option in ("--list-commands", "--help", "--version"):
            self.assertIn(f"  {option} ", helped.stdout)
        unknown = run(sectoredit, "--helpp")
        self.assertEqual((unknown.returncode, unknown.stdout, unknown.stderr),
                         (2, "", "sectoredit: unknown option --helpp\n"
                                 "usage: sectoredit [MAP] (sectoredit --help)\n"))

    def test_gio_knows_maps_by_name_once_the_map_type_is_installed(self):
        data_home = harness.scratch_folder(self, "mime")
        os.makedirs(os.path.join(data_home, "mime", "packages"))
        shutil.copy(self.unpacked(MIME_PACKAGE), os.path.join(data_home, "mime", "packages"))
        env = {"XDG_DATA_HOME": data_home, "XDG_DATA_DIRS": "/usr/share", "GIO_USE_VFS": "local"}
        updated = run("update-mime-database", os.path.join(data_home, "mime"), env=env)
        self.assertEqual(updated.returncode, 0, updated.stderr)
        files = os.path.join(data_home, "files")
        os.makedirs(files)
        with open(os.path.join(harness.source_root(), MAP_FILE), "rb") as f:
            bundled = f.read()
        cases = [
            # (file, content, the type GIO gives)
            ("map.txt", bundled, MAP_TYPE),
            ("level.map.txt", bundled, MAP_TYPE),
            ("LEVEL.MAP.TXT", bundled, MAP_TYPE),
            ("notes.txt", b"shopping: bread, milk\n", "text/plain"),
            # A name that says nothing: the content does, past the comments.
            ("level", b"# a map\n" * 100 + b"[SECTOR]\n", MAP_TYPE),
            ("words", b"[SECTION]\nplain words\n", "text/plain"),
        ]
        for name, content, expected in cases:
            with self.subTest(name):
                path = os.path.join(files, name)
                with open(path, "wb") as f:
                    f.write(content)
                shown = run("gio", "info", "-a", "standard::content-type", path, env=env)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertIn(f"standard::content-type: {expected}\n", shown.stdout)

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


class ReproducibleTest(unittest.TestCase):
    """The same source built into two folders, with SOURCE_DATE_EPOCH, makes
    the same package byte for byte: no path of the build's own is in it."""

    def test_two_build_folders_make_the_same_package(self):
        if os.environ.get("SECTORWALK_SANITIZED"):
            self.skipTest("the release build's test: these builds are not sanitized")
        scratch = harness.scratch_folder(self, "reproducible")
        cmake = cache_value("CMAKE_COMMAND")
        # The Maintainer comes from DEBFULLNAME and DEBEMAIL at the first configure.
        env = {"SOURCE_DATE_EPOCH": "1766306471", "DEBFULLNAME": "Ada Lovelace",
               "DEBEMAIL": "ada@example.org"}
        jobs = str(min(4, os.cpu_count() or 1))
        packages = []
        for folder in ("first", "second/deeper"):
            build = os.path.join(scratch, folder)
            for step in ([cmake, "-S", harness.source_root(), "-B", build,
                          "-DCMAKE_BUILD_TYPE=Release", "-DSECTORWALK_TESTS=OFF"],
                         [cmake, "--build", build, "-j", jobs],
                         [cache_value("CMAKE_CPACK_COMMAND"), "-G", "DEB",
                          "--config", os.path.join(build, "CPackConfig.cmake"),
                          "-B", os.path.join(build, "out")]):
                done = run(*step, env=env, timeout=30 * harness.TIMEOUT)
                self.assertEqual(done.returncode, 0, f"{step}:\n{done.stdout}{done.stderr}")
            [deb] = [os.path.join(build, "out", name) for name in os.listdir(os.path.join(build, "out"))
                     if name.endswith(".deb")]
            packages.append(deb)
        maintainer = run("dpkg-deb", "-f", packages[0], "Maintainer").stdout.strip()
        self.assertEqual(maintainer, "Ada Lovelace <ada@example.org>")
        with open(packages[0], "rb") as first, open(packages[1], "rb") as second:
            self.assertTrue(first.read() == second.read(),
                            f"{packages[0]} and {packages[1]} differ")


if __name__ == "__main__":
    unittest.main()
