"""What sectormap does with files that are no map and with outputs that are no
file: every command refuses a map it cannot read whole (a folder, a FIFO, a
socket, a device, a file too large, one whose reads fail) with one line and
status 2, and -o and --in-place refuse what is not a regular file or is
read-only, leaving it as it was. A link is written through to its file; a
hard link is broken with a warning."""

import os
import socket
import stat
import unittest

import harness
from harness import run_sectormap, snapshot

ROOM = "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n"
# A portal without its twin: fix has something to do.
HALF_MADE = ("[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4 2\n4 4 0 4 0\n"
             "0 4 0 0 0\n4 0 8 0 0\n8 0 8 4 0\n8 4 4 4 0\n4 4 4 0 0\n")

MAP_FILE_LIMIT = 64 << 20
NOT_REGULAR = {
    "folder": "Is a directory",
    "fifo": "a FIFO, not a regular file",
    "socket": "a socket, not a regular file",
    "device": "a character device, not a regular file",
}


def make_node(kind, path):
    """Makes a folder, FIFO, socket or character device (a copy of /dev/null's
    node) at path; False when this user cannot (a device node needs root)."""
    if kind == "folder":
        os.mkdir(path)
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "socket":
        with socket.socket(socket.AF_UNIX) as s:
            s.bind(path)
    elif kind == "device":
        try:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            return False
    return True


class FilesTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "files")

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)

    def read(self, name):
        with open(self.path(name)) as f:
            return f.read()

    def assertRefused(self, args, message):
        """The command exits 2 with one line on stderr and writes nothing."""
        before = snapshot(self.folder)
        result = run_sectormap(*args)
        self.assertEqual(
            (result.returncode, result.stdout, result.stderr.decode()),
            (2, b"", f"sectormap: {message}\n"))
        self.assertEqual(snapshot(self.folder), before)


class UnreadableMapTest(FilesTestCase):
    """A map that cannot be read whole is refused by every command, at once."""

    def commands(self, map_path):
        out = self.path("out")
        return [
            ("check", map_path), ("where", map_path, "1", "1"), ("obj", map_path),
            ("obj", map_path, "-o", out + ".obj"), ("svg", map_path),
            ("shot", map_path, "-o", out + ".png"), ("fmt", map_path), ("fmt", map_path, "--check"),
            ("fmt", map_path, "-o", out + ".txt"), ("fix", map_path), ("fix", map_path, "--in-place"),
            ("walk", map_path),
        ]

    def cases(self):
        """(case, path, reason): made in the scratch folder, but /proc's."""
        found = []
        for kind, reason in NOT_REGULAR.items():
            if make_node(kind, self.path(kind)):
                found.append((kind, self.path(kind), reason))
        os.symlink("/dev/zero", self.path("zero.txt"))
        found.append(("a link to /dev/zero", self.path("zero.txt"),
                      "a character device, not a regular file"))
        with open(self.path("large.txt"), "wb") as f:
            f.truncate(MAP_FILE_LIMIT + 1)  # sparse: no room taken
        found.append(("over the limit", self.path("large.txt"),
                      "larger than 64 MiB, the most a map file may be"))
        # A regular file by its type whose first read fails.
        found.append(("/proc/self/mem", "/proc/self/mem", "Input/output error"))
        return found

    def test_every_command_refuses_what_it_cannot_read(self):
        for case, map_path, reason in self.cases():
            for args in self.commands(map_path):
                with self.subTest(case=case, args=args[:1] + args[2:]):
                    self.assertRefused(args, f"cannot read {map_path}: {reason}")

    def test_a_map_at_the_limit_is_read(self):
        # The room, then NUL bytes up to the limit (sparse), which the viewer
        # reads as blank lines.
        with open(self.path("padded.txt"), "w") as f:
            f.write(ROOM)
            f.truncate(MAP_FILE_LIMIT)
        result = run_sectormap("where", self.path("padded.txt"), "1", "1")
        self.assertEqual((result.returncode, result.stdout), (0, b"1 floor 0 ceiling 3\n"),
                         result.stderr)

    @unittest.skipIf(os.geteuid() == 0, "root reads any file")
    def test_a_map_without_read_permission_cannot_be_opened(self):
        map_path = self.write("map.txt", ROOM)
        os.chmod(map_path, 0)
        for args in self.commands(map_path):
            with self.subTest(args=args[:1] + args[2:]):
                self.assertRefused(args, f"cannot open {map_path}: Permission denied")


class NoTextTest(FilesTestCase):
    """fmt and fix keep every byte they read, so a file that is no text (a
    PNG, NUL bytes) is refused before anything is written back into it."""

    def test_fmt_and_fix_refuse_a_file_that_is_no_text(self):
        with open(os.path.join(harness.source_root(), harness.MAP_TEXTURE), "rb") as f:
            png = f.read()
        cases = [
            ("a PNG", "plan.png", png, "line 2 holds the control byte 0x1A"),
            ("a NUL byte", "nul.txt", ROOM.encode() + b"# a\0b\n", "line 8 holds a NUL byte"),
        ]
        for case, name, data, fault in cases:
            path = self.path(name)
            with open(path, "wb") as f:
                f.write(data)
            for args in [("fmt", path), ("fmt", path, "--check"), ("fmt", path, "-o", path + ".out"),
                         ("fix", path), ("fix", path, "--in-place")]:
                with self.subTest(case=case, args=args[:1] + args[2:]):
                    self.assertRefused(
                        args, f"{path}: not a text file: {fault}, so it is no map to write")
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data)


class OutputTargetTest(FilesTestCase):
    """-o and --in-place write only a regular file that may be written."""

    def setUp(self):
        super().setUp()
        self.map = self.write("map.txt", HALF_MADE)

    def outputs(self, target):
        return [
            ("check", self.map, "-o", target), ("where", self.map, "1", "1", "-o", target),
            ("obj", self.map, "-o", target), ("svg", self.map, "-o", target),
            ("shot", self.map, "-o", target), ("fmt", self.map, "-o", target),
            ("fix", self.map, "-o", target),
        ]

    def targets(self):
        found = []
        for kind, reason in NOT_REGULAR.items():
            if make_node(kind, self.path(kind)):
                found.append((kind, self.path(kind), reason))
        if not any(kind == "device" for kind, _, _ in found):
            # Not root: /dev/null itself, which this user could not replace anyway.
            found.append(("/dev/null", "/dev/null", NOT_REGULAR["device"]))
        found.append(("a folder named with a slash", self.path("folder") + "/",
                      "Is a directory"))
        os.symlink("/dev/zero", self.path("zero"))
        found.append(("a link to /dev/zero", self.path("zero"), NOT_REGULAR["device"]))
        self.write("read-only.txt", "kept\n")
        os.chmod(self.path("read-only.txt"), 0o444)
        found.append(("a read-only file", self.path("read-only.txt"), "the file is read-only"))
        return found

    def test_what_is_not_a_regular_file_or_is_read_only_is_refused_and_left_alone(self):
        for case, target, reason in self.targets():
            for args in self.outputs(target):
                with self.subTest(case=case, command=args[0]):
                    self.assertRefused(args, f"cannot write {target}: {reason}")
        self.assertEqual(self.read("read-only.txt"), "kept\n")

    def test_a_missing_folder_is_told_as_such(self):
        self.assertRefused(("fmt", self.map, "-o", self.path("new") + "/"),
                           f"cannot write {self.path('new')}/: No such file or directory")

    def test_a_read_only_map_is_not_fixed_in_place(self):
        os.chmod(self.map, 0o444)
        self.assertRefused(("fix", self.map, "--in-place"),
                           f"cannot write {self.map}: the file is read-only")
        self.assertEqual(self.read("map.txt"), HALF_MADE)


class LinkTest(FilesTestCase):
    """A link is saved through to its file, beside it; a hard link is broken
    with a warning, the other name keeping the old text whole."""

    def setUp(self):
        super().setUp()
        os.mkdir(self.path("maps"))
        self.map = self.write("maps/map.txt", HALF_MADE)
        os.chmod(self.map, 0o640)
        self.fixed = run_sectormap("fix", self.map).stdout.decode()
        self.assertNotEqual(self.fixed, HALF_MADE)

    def test_fix_in_place_through_a_link_fixes_the_file_it_names(self):
        os.symlink("maps/map.txt", self.path("link.txt"))
        result = run_sectormap("fix", self.path("link.txt"), "--in-place")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"portal 0 -> 1", result.stderr)
        self.assertEqual(self.read("maps/map.txt"), self.fixed)
        self.assertEqual(os.readlink(self.path("link.txt")), "maps/map.txt")
        self.assertEqual(stat.S_IMODE(os.stat(self.map).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(self.folder)), ["link.txt", "maps"])
        self.assertEqual(os.listdir(self.path("maps")), ["map.txt"])

    def test_an_output_through_a_link_writes_the_file_it_names(self):
        os.symlink("maps/fixed.txt", self.path("out.txt"))
        result = run_sectormap("fix", self.map, "-o", self.path("out.txt"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("maps/fixed.txt"), self.fixed)
        self.assertTrue(os.path.islink(self.path("out.txt")))

    def test_fix_in_place_breaks_a_hard_link_and_says_so(self):
        os.link(self.map, self.path("other-name.txt"))
        result = run_sectormap("fix", self.map, "--in-place")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(
            f"sectormap: warning: {self.map} had 1 other name (a hard link), which keeps the old "
            f"text; {self.map} is now a file of its own\n", result.stderr.decode())
        self.assertEqual(self.read("maps/map.txt"), self.fixed)
        self.assertEqual(self.read("other-name.txt"), HALF_MADE)
        again = run_sectormap("fix", self.map, "--in-place")
        self.assertNotIn(b"warning: ", again.stderr)

    def test_a_map_named_as_long_as_the_system_allows_is_saved(self):
        name = "m" * 251 + ".txt"
        long_map = self.write(name, HALF_MADE)
        result = run_sectormap("fix", long_map, "--in-place")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read(name), self.fixed)
        result = run_sectormap("fmt", self.map, "-o", self.path("n" * 255))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)), ["maps", name, "n" * 255])


if __name__ == "__main__":
    unittest.main()
