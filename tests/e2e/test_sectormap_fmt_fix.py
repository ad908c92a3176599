"""`sectormap fmt` and `sectormap fix` on real files, as a map author uses
them: the canonical form on standard output or in a file, --check naming the
first line that differs, the repairs written with a line per change, and
--in-place replacing the map whole with its mode kept."""

import os
import stat
import unittest

import harness
from harness import run_sectormap

# Two rooms with a half-made portal against part of a longer wall, a ceiling
# under its floor (for the author), aligned columns and comments.
HALF_MADE = """# two rooms
[SECTOR]
1   0   4   0   4   # west room
2   4   4   0  -1   # east room, its ceiling under its floor
[WALL]
# west room
0 0 2 0 0
2 0 2 2 2   # into the east room
2 2 0 2 0
0 2 0 0 0
# east room: one long wall against the portal
2 -2 4 -2 0
4 -2 4 4 0
4 4 2 4 0
2 4 2 -2 0
"""

HALF_MADE_CANONICAL = """# two rooms
[SECTOR]
1 0 4 0 4  # west room
2 4 4 0 -1  # east room, its ceiling under its floor
[WALL]
# west room
0 0 2 0 0
2 0 2 2 2  # into the east room
2 2 0 2 0
0 2 0 0 0
# east room: one long wall against the portal
2 -2 4 -2 0
4 -2 4 4 0
4 4 2 4 0
2 4 2 -2 0
"""

FIXED = """# two rooms
[SECTOR]
1 0 4 0 4  # west room
2 4 6 0 -1  # east room, its ceiling under its floor
[WALL]
# west room
0 0 2 0 0
2 0 2 2 2  # into the east room
2 2 0 2 0
0 2 0 0 0
# east room: one long wall against the portal
2 -2 4 -2 0
4 -2 4 4 0
4 4 2 4 0
2 4 2 2 0
2 2 2 0 1
2 0 2 -2 0
"""

# The map file page's two rooms, with comments: a 4 x 4 room, a raised alcove to the north.
README_ROOMS = """[SECTOR]
1 0 4 0 3  # the room
2 4 4 0.5 2.5  # the alcove
[WALL]
0 0 4 0 0
4 0 4 4 0
4 4 0 4 2
0 4 0 0 0
0 4 4 4 1
4 4 4 6 0
4 6 0 6 0
0 6 0 4 0
"""


class FmtFixTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "fmt")
        self.map = self.write("map.txt", HALF_MADE)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def read(self, name):
        with open(os.path.join(self.folder, name)) as f:
            return f.read()

    def test_fmt_prints_and_writes_the_canonical_form(self):
        result = run_sectormap("fmt", self.map)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode(), HALF_MADE_CANONICAL)

        out = os.path.join(self.folder, "canonical.txt")
        result = run_sectormap("fmt", self.map, "-o", out)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(self.read("canonical.txt"), HALF_MADE_CANONICAL)
        # The canonical form is a fixed point.
        result = run_sectormap("fmt", out)
        self.assertEqual(result.stdout.decode(), HALF_MADE_CANONICAL)

    def test_fmt_check_names_the_first_line_that_differs(self):
        result = run_sectormap("fmt", "--check", self.map)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(
            result.stdout.decode(),
            f'{self.map}:3: not in canonical form: the line is written "1 0 4 0 4  # west room"\n',
        )
        canonical = self.write("canonical.txt", HALF_MADE_CANONICAL)
        result = run_sectormap("fmt", "--check", canonical)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))

    def test_fmt_keeps_every_character_the_author_wrote(self):
        room = "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"
        # One read of the viewer takes 1022 characters and the newline: the
        # record's line fits whole, its comment running into the last number.
        long_record = "[SECTOR]\n1 0 4 0 3#" + "c" * 1009 + "END\n" + room[19:]
        repeated = room.replace("2 2 0 2 0\n", "[WALL] # the alcove\n2 2 0 2 0\n")
        # Wall 2 ends at (0, 0) where wall 3 starts at (-0.0, 0).
        signed = "[SECTOR]\n1 0 4 0 3\n[WALL]\n2 0 2 2 0\n2 2 -2 2 0\n-2 2 0 0 0\n-0.0 0 2 0 0\n"
        cases = [
            # name, file, what fmt prints
            ("a long comment on a record line", long_record, long_record),
            ("the text after a repeated section line", repeated,
             room.replace("2 2 0 2 0\n", "# the alcove\n2 2 0 2 0\n")),
            ("an end that is the next start but for the sign of a zero", signed,
             signed.replace("-0.0", "-0")),
            # The loader keeps the low 32 bits, 1215752191; the viewer uses no id.
            ("ids wider than 32 bits", room.replace("1 0 4 0 3", "99999999999 0 4 0 3\n"
                                                                  "-4294967297 0 0 0 3"),
             room.replace("1 0 4 0 3", "99999999999 0 4 0 3\n-4294967297 0 0 0 3")),
        ]
        for name, text, canonical in cases:
            with self.subTest(name):
                path = self.write("case.txt", text)
                result = run_sectormap("fmt", path)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(result.stdout.decode(), canonical)
                fixed = run_sectormap("fix", path)
                self.assertEqual((fixed.returncode, fixed.stdout), (0, result.stdout))
                # What the viewer draws of the file and of the output is the same.
                written = self.write("written.txt", canonical)
                meshes = [run_sectormap("obj", p).stdout for p in (path, written)]
                self.assertEqual(meshes[0], meshes[1])
                self.assertIn(b"\nv ", meshes[0])

    def test_fmt_check_names_a_difference_that_does_not_show(self):
        crlf = HALF_MADE_CANONICAL.replace("\n", "\r\n")
        spaces = HALF_MADE_CANONICAL.replace("[SECTOR]\n", "[SECTOR]  \t\n")
        cases = [
            ("carriage returns", crlf, 1,
             'the line ends in a carriage return ("\\r\\n"), and canonical lines end in "\\n" '
             "alone"),
            ("trailing spaces", spaces, 2, "the line ends in spaces or tabs"),
        ]
        for name, text, line, message in cases:
            with self.subTest(name):
                path = self.write("case.txt", text)
                result = run_sectormap("fmt", "--check", path)
                self.assertEqual((result.returncode, result.stderr), (1, b""))
                self.assertEqual(
                    result.stdout.decode(), f"{path}:{line}: not in canonical form: {message}\n"
                )

    def test_fix_writes_the_repairs_and_says_what_it_changed_and_left(self):
        out = os.path.join(self.folder, "fixed.txt")
        result = run_sectormap("fix", self.map, "-o", out)
        self.assertEqual((result.returncode, result.stdout), (0, b""))
        self.assertEqual(
            result.stderr.decode(),
            "split wall 7 at (2, 2) and (2, 0) for the portal pair of wall 1\n"
            "wall 7 (the piece from (2, 2) to (2, 0)): portal 0 -> 1, twin of wall 1\n"
            f"left for the author: {self.map}:4: warning: sector 2's ceiling -1 is at or below "
            "its floor 0\n",
        )
        self.assertEqual(self.read("fixed.txt"), FIXED)
        self.assertEqual(self.read("map.txt"), HALF_MADE)
        result = run_sectormap("check", out)
        self.assertEqual(result.returncode, 0)
        self.assertNotIn(b"portal", result.stdout)

        # To standard output, the changes on standard error.
        result = run_sectormap("fix", self.map)
        self.assertEqual((result.returncode, result.stdout.decode()), (0, FIXED))

    def test_fix_changes_only_what_it_can_justify_and_says_so(self):
        rooms = README_ROOMS
        shared = rooms.replace("# the alcove\n", "# the alcove\n3 0 4 0 3\n")
        shifted = rooms.replace("0 0 4 0 0\n", "0 0 2 0 0\n2 0 4 0 0\n")
        thin = ("[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n3 8 4 0 3\n[WALL]\n"
                "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"
                "2.005 0 4 0 0\n4 0 4 2 0\n4 2 2.005 2 0\n2.005 2 2.005 0 0\n"
                "2 0 2.005 0 0\n2.005 0 2.005 2 0\n2.005 2 2 2 0\n2 2 2 0 0\n")
        cases = [
            # name, file, what fix says (PATH for the map's), the fixed map
            # (None: as fmt writes the file)
            ("wall 3 starting at (0, 3): closing keeps wall 2's portal",
             rooms.replace("0 4 0 0 0\n", "0 3 0 0 0\n"),
             "close sector 1's outline\nwall 3: (0, 3) to (0, 0) -> (0, 4) to (0, 0)\n", rooms),
            ("two sectors claiming one twin: it ends", shared,
             "left for the author: PATH:4: warning: sector 3 overlaps sector 1 over an area of "
             "16: the lower slot, 1, wins where they overlap\n"
             "left for the author: PATH:8: warning: wall 2 is a portal from sector 3 to sector "
             "2, but no wall of sector 2 runs back from (0, 4) to (4, 4) with portal 3\n", None),
            ("a shifted range is no triangle", shifted,
             "left for the author: PATH:3: warning: sector 2's walls start at 5? its first wall 4 "
             "does not join its outline: the rest of this report reads its walls one later\n"
             "left for the author: PATH:8: warning: wall 3 ends at (0, 4), but the first wall "
             "of sector 1 starts at (0, 0): the outline is not closed\n"
             "left for the author: PATH:9: warning: wall 4 is in no sector's range: the viewer "
             "ignores it\n", None),
            ("a map check --strict passes, a thin room between two", thin, "", None),
            # The east room's records come first in the file: its zero-length
            # wall is the file's wall 2, which the output renumbers.
            ("a zero-length wall, told by the file's record",
             "[SECTOR]\n1 5 4 0 3\n2 0 5 0 3\n[WALL]\n4 0 8 0 0\n8 0 8 4 0\n8 4 8 4 0\n"
             "8 4 4 4 0\n4 4 4 0 0\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n",
             "wall 2 (line 7): zero length at (8, 4), dropped\n",
             "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n"
             "0 4 0 0 0\n4 0 8 0 0\n8 0 8 4 0\n8 4 4 4 0\n4 4 4 0 0\n"),
            # The file's long line is told as check tells it, not the
            # lines its pieces are written as.
            ("a long comment line", "# " + "x" * 2044 + "\n" + rooms,
             "left for the author: PATH:1: warning: line of 2047 characters (its line end "
             "included) is read in 3 pieces of at most 1023, each handled as a line of its own\n"
             "left for the author: PATH:1: warning: record line before any section: the viewer "
             "skips it\n", None),
        ]
        for name, text, said, fixed in cases:
            with self.subTest(name):
                path = self.write("case.txt", text)
                formatted = run_sectormap("fmt", path).stdout.decode()
                result = run_sectormap("fix", path)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr.decode(), said.replace("PATH", path))
                self.assertEqual(result.stdout.decode(), formatted if fixed is None else fixed)

    def test_fix_in_place_replaces_the_map_and_keeps_its_mode(self):
        os.chmod(self.map, 0o640)
        result = run_sectormap("fix", self.map, "--in-place")
        self.assertEqual((result.returncode, result.stdout), (0, b""))
        self.assertEqual(self.read("map.txt"), FIXED)
        self.assertEqual(stat.S_IMODE(os.stat(self.map).st_mode), 0o640)
        self.assertEqual(os.listdir(self.folder), ["map.txt"])
        # Nothing more to do the second time.
        result = run_sectormap("fix", self.map, "--in-place")
        self.assertEqual(
            result.stderr.decode(),
            f"left for the author: {self.map}:4: warning: sector 2's ceiling -1 is at or below "
            "its floor 0\n",
        )
        self.assertEqual(self.read("map.txt"), FIXED)

    def test_what_cannot_be_done_is_one_line_with_status_2(self):
        broken = self.write("broken.txt", "[SECTOR]\n1 0 4 0\n")
        other = os.path.join(self.folder, "other.txt")
        cases = [
            (("fmt", broken), f"{broken}:2: error: sector record: ceiling_height is missing or "
                              "not a number"),
            (("fix", broken), f"{broken}:2: error: sector record: ceiling_height is missing or "
                              "not a number"),
            (("fmt", os.path.join(self.folder, "none.txt")),
             f"cannot open {os.path.join(self.folder, 'none.txt')}: No such file or directory"),
            (("fmt", self.map, "-o", self.map), f"refusing to write {self.map} over the input {self.map}"),
            (("fix", self.map, "-o", self.map), f"refusing to write {self.map} over the input {self.map}"),
            (("fmt", self.map, "--check", "-o", other), "fmt: --output excludes --check"),
            (("fix", self.map, "--in-place", "-o", other), "fix: --output excludes --in-place"),
        ]
        for args, reason in cases:
            with self.subTest(args=args):
                result = run_sectormap(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(), f"sectormap: {reason}\n")
        self.assertEqual(self.read("map.txt"), HALF_MADE)
        self.assertEqual(sorted(os.listdir(self.folder)), ["broken.txt", "map.txt"])


if __name__ == "__main__":
    unittest.main()
