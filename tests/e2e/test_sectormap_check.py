"""`sectormap check` on real files: its report, its exit status, and that it
fails exactly when the real viewer refuses the same map."""

import os
import unittest

import harness
from harness import MAP_FILE, ViewerTestCase

ROOM_SECTOR = "[SECTOR]\n1 0 4 0 3\n"
ROOM_WALLS = "[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n"
ROOM = ROOM_SECTOR + ROOM_WALLS

TWO_ROOMS = (
    "[SECTOR]\n1 0 4 0 3\n2 4 4 0.5 2.5\n"
    "[WALL]\n0 0 4 0 0\n4 0 4 4 2\n4 4 0 4 0\n0 4 0 0 0\n"
    "4 0 8 0 0\n8 0 8 4 0\n8 4 4 4 0\n4 4 4 0 1\n"
)


def run_check(map_path, cwd, *options):
    """Runs `sectormap check MAP [OPTIONS]` in cwd; returns (status, stdout, stderr) as text."""
    result = harness.run_sectormap("check", map_path, *options, cwd=cwd)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


class CheckReportTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "check")

    def check_text(self, text, *options):
        with open(os.path.join(self.folder, "map.txt"), "wb") as f:
            f.write(text.encode())
        return run_check("map.txt", self.folder, *options)

    def test_strict_fails_on_warnings_too_with_the_same_report(self):
        cases = [
            # (case, map text, exit status without --strict, with it)
            ("clean", TWO_ROOMS, 0, 0),
            ("a warning", "[SECTOR]\n1 0 4 0 0.5\n" + ROOM_WALLS, 0, 1),
            ("an error", "[SECTOR]\n1 0 4 0\n" + ROOM_WALLS, 1, 1),
            # What fix and the editor report: two solid walls 0.005 apart.
            ("walls nearly coinciding",
             "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n"
             "0 2 0 0 0\n2.005 0 4 0 0\n4 0 4 2 0\n4 2 2.005 2 0\n2.005 2 2.005 0 0\n", 0, 1),
        ]
        for case, text, status, strict_status in cases:
            with self.subTest(case):
                plain = self.check_text(text)
                self.assertEqual(plain[0], status, plain)
                self.assertEqual(self.check_text(text, "--strict"), (strict_status,) + plain[1:])

    def test_report_lines_and_status(self):
        cases = [
            # (case, map text, exit status, stdout)
            ("clean", TWO_ROOMS, 0, "0 errors, 0 warnings\n"),
            (
                "warnings only",
                "[SECTOR]\n1 0 6 0 3\n[WALL]\n"
                "0 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 4 0\n2 4 0 4 0\n0 4 0 0 0\n"
                "9 9 9 8 99\n",
                0,
                "map.txt:2: warning: sector 1's outline is not convex at (2, 2), but the floor "
                "and ceiling fan from its first corner (0, 0) still covers it exactly\n"
                "map.txt:10: warning: wall 6 is in no sector's range: the viewer ignores it\n"
                "0 errors, 2 warnings\n",
            ),
            (
                "errors and a warning, in line order",
                "[SECTOR]\n1 0 4 3 1\n2 0 0 nan 3\n"
                "[WALL]\n0 0 4 0 0\n4 0 4 4 32\n4 4 0 4 0\n0 4 0 0\n",
                1,
                "map.txt:2: warning: sector 1's ceiling 1 is at or below its floor 3\n"
                "map.txt:3: error: sector record: floor_height is not a finite number\n"
                "map.txt:6: error: wall portal 32 names no sector slot\n"
                "map.txt:8: error: wall record: portal is missing or not a number\n"
                "3 errors, 1 warning\n",
            ),
        ]
        for case, text, status, out in cases:
            with self.subTest(case):
                self.assertEqual(self.check_text(text), (status, out, ""))

    def test_map_that_cannot_be_read_is_one_line_on_stderr_and_status_2(self):
        os.mkdir(os.path.join(self.folder, "folder"))
        cases = [
            ("missing", "nothing.txt", "sectormap: cannot open nothing.txt: No such file or directory\n"),
            ("directory", "folder", "sectormap: cannot read folder: Is a directory\n"),
        ]
        for case, path, err in cases:
            with self.subTest(case):
                self.assertEqual(run_check(path, self.folder), (2, "", err))


class ViewerAgreesTest(ViewerTestCase):
    """check exits 1 exactly when the viewer exits 255 on the same file."""

    CASES = [
        # (case, map text, check's exit status)
        ("clean", TWO_ROOMS, 0),
        ("stray wall with portal 99", ROOM + "5 5 6 6 99\n", 0),
        ("start point in no sector", "[SECTOR]\n1 0 4 0 3\n[WALL]\n2 2 6 2 0\n6 2 6 6 0\n"
         "6 6 2 6 0\n2 6 2 2 0\n", 0),
        ("trailing spaces past 1023 characters", ROOM + "9 9 9 8 0" + " " * 1100 + "\n", 0),
        ("sector with four numbers", "[SECTOR]\n1 0 4 0\n" + ROOM_WALLS, 1),
        ("height not finite", "[SECTOR]\n1 0 4 0 inf\n" + ROOM_WALLS, 1),
        ("walls past the table", ROOM + "[SECTOR]\n2 126 4 0 3\n", 1),
        ("portal 32 in a sector's range", ROOM_SECTOR + "[WALL]\n0 0 4 0 32\n4 0 4 4 0\n"
         "4 4 0 4 0\n0 4 0 0 0\n", 1),
        ("129 walls", ROOM + "9 9 9 8 0\n" * 125, 1),
        ("long comment split into a record", ROOM + "#" + "x" * 1500 + "\n", 1),
    ]

    def test_check_fails_exactly_when_the_viewer_refuses(self):
        for case, text, check_status in self.CASES:
            with self.subTest(case):
                scratch = self.new_scratch()
                scratch.populate(text)
                status, out, err = run_check(scratch.path(MAP_FILE), scratch.root)
                self.assertEqual((status, err), (check_status, ""), out)
                if status == 1:
                    viewer_status, viewer_out = self.start_viewer(scratch).wait_exit()
                    self.assertEqual(viewer_status, 255, viewer_out)
                    self.assertTrue(viewer_out.endswith(b"Failed to parse map file!\n"), viewer_out)
                else:
                    viewer, window = self.open_window(scratch)
                    self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))


if __name__ == "__main__":
    unittest.main()
