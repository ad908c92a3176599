"""Map files no author would write, given to the real viewer and to sectormap:
the usual messages and exit statuses, never a crash, and no input changed."""

import hashlib
import os
import unittest

from harness import MAP_FILE, ROOM_MAP, ViewerTestCase, run_sectormap

FAILED = b"Failed to parse map file!\n"

# What is no file to read, and what sectormap says of it.
NOT_FILES = {
    "directory": "Is a directory",
    "fifo": "a FIFO, not a regular file",
    "link to /dev/zero": "a character device, not a regular file",
}

# (case, map bytes or a key of NOT_FILES, the viewer's stdout, sectormap check's status)
REFUSED = [
    (
        "a directory named map.txt",
        "directory",
        b"Could not read file: ../map.txt: Is a directory\nloaded 1 sectors and 0 walls" + FAILED,
        2,
    ),
    # Neither waits for a writer nor reads without end.
    (
        "a FIFO named map.txt",
        "fifo",
        b"Could not read file: ../map.txt: a FIFO, not a regular file\n"
        b"loaded 1 sectors and 0 walls" + FAILED,
        2,
    ),
    (
        "map.txt a link to /dev/zero",
        "link to /dev/zero",
        b"Could not read file: ../map.txt: a character device, not a regular file\n"
        b"loaded 1 sectors and 0 walls" + FAILED,
        2,
    ),
    (
        "binary garbage in a section",
        b"[SECTOR]\n\x01\x02\xff\xfe\x00\x7f\n",
        b"loaded 2 sectors and 0 walls" + FAILED,
        1,
    ),
    (
        "a megabyte of digits",
        b"[WALL]\n" + b"7" * (1 << 20) + b"\n",
        b"loaded 1 sectors and 1 walls" + FAILED,
        1,
    ),
    (
        "a portal beyond the integers",
        b"[SECTOR]\n1 0 1 0 3\n[WALL]\n0 0 1 0 4294967297\n",
        b"../map.txt:4: wall portal does not fit a 32-bit integer\n"
        b"loaded 2 sectors and 1 walls" + FAILED,
        1,
    ),
    (
        "a wall count of -1",
        b"[SECTOR]\n1 3 -1 0 3\n",
        b"../map.txt:2: sector walls 3.. (18446744073709551615 of them) run past the wall table\n"
        b"loaded 2 sectors and 0 walls" + FAILED,
        1,
    ),
]

# Accepted as the viewer reads them: the room is drawn as usual.
ACCEPTED = [
    ("100,000 comment lines", b"# a comment\n" * 100000 + ROOM_MAP.encode()),
    ("a megabyte comment", b"#" + b"x" * (1 << 20) + b"\n" + ROOM_MAP.encode()),
    ("NUL bytes after the records", ROOM_MAP.encode().replace(b"\n", b"\x00junk\n")),
    ("no final newline", ROOM_MAP.encode().rstrip(b"\n")),
]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class HostileMapTest(ViewerTestCase):
    def prepare(self, content):
        scratch = self.new_scratch()
        scratch.populate()
        map_path = scratch.path(MAP_FILE)
        if content in NOT_FILES:
            os.remove(map_path)
        if content == "directory":
            os.mkdir(map_path)
        elif content == "fifo":
            os.mkfifo(map_path)
        elif content == "link to /dev/zero":
            os.symlink("/dev/zero", map_path)
        else:
            scratch.write_map(content)
        return scratch, map_path

    def test_refused_maps_end_both_programs_with_their_messages(self):
        for case, content, viewer_out, check_status in REFUSED:
            with self.subTest(case):
                scratch, map_path = self.prepare(content)
                before = None if content in NOT_FILES else digest(map_path)
                status, out = self.start_viewer(scratch).wait_exit()
                self.assertEqual(out, viewer_out)
                self.assertEqual(status, 255)

                check = run_sectormap("check", map_path)
                self.assertEqual(check.returncode, check_status, check.stderr)
                if check_status == 2:
                    self.assertEqual(check.stdout, b"")
                    self.assertEqual(
                        check.stderr.decode(),
                        f"sectormap: cannot read {map_path}: {NOT_FILES[content]}\n")
                else:
                    self.assertRegex(check.stdout, rb"(?m)^" + map_path.encode() + rb":\d+: error: ")
                if before is not None:
                    self.assertEqual(digest(map_path), before)

    def test_accepted_maps_open_the_window_and_draw_the_room(self):
        for case, content in ACCEPTED:
            with self.subTest(case):
                scratch, map_path = self.prepare(content)
                before = digest(map_path)
                viewer, window = self.open_window(scratch)
                # The room's far wall is drawn in the walls' blue.
                window.wait_until(lambda shot: shot.pixel(400, 300) == (0, 0, 255), "the room")
                status, out = self.quit_with_escape(viewer, window)
                self.assertEqual((status, out), (0, b""))

                check = run_sectormap("check", map_path)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                self.assertEqual(digest(map_path), before)


class OutputSafetyTest(ViewerTestCase):
    """sectormap never writes over its input, and never leaves half a file."""

    def test_outputs_that_would_overwrite_the_map_are_refused(self):
        scratch = self.new_scratch()
        scratch.populate()
        map_path = scratch.path(MAP_FILE)
        os.symlink(map_path, scratch.path("alias.txt"))
        before = digest(map_path)
        cases = [
            ("check", map_path, map_path),
            ("svg", map_path, scratch.path("alias.txt")),
            # Refused before the material file beside it is written.
            ("obj", map_path, scratch.path("build/../map.txt")),
        ]
        for command, source, output in cases:
            with self.subTest(command=command, output=output):
                result = run_sectormap(command, source, "-o", output)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(
                    result.stderr,
                    f"sectormap: refusing to write {output} over the input {source}\n".encode(),
                )
                self.assertEqual(digest(map_path), before)
                self.assertFalse(os.path.exists(scratch.path("map.mtl")))
        self.assertEqual(
            sorted(os.listdir(scratch.root)),
            ["alias.txt", "build", "fragmentshader.glsl", "map.txt", "sources", "vertexshader.glsl"],
        )

    def test_a_write_that_cannot_be_made_says_why_and_leaves_nothing(self):
        scratch = self.new_scratch()
        scratch.populate()
        output = scratch.path("missing/plan.svg")
        result = run_sectormap("svg", scratch.path(MAP_FILE), "-o", output)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(
            result.stderr, f"sectormap: cannot write {output}: No such file or directory\n".encode()
        )
        self.assertFalse(os.path.exists(scratch.path("missing")))

    def test_a_write_replaces_the_old_file_whole(self):
        scratch = self.new_scratch()
        scratch.populate()
        map_path = scratch.path(MAP_FILE)
        report = scratch.write("report.txt", "x" * 100000)
        result = run_sectormap("check", map_path, "-o", report)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"")
        with open(report, "rb") as f:
            written = f.read()
        self.assertNotIn(b"x" * 10, written)
        self.assertEqual(written, run_sectormap("check", map_path).stdout)
        self.assertEqual(
            sorted(os.listdir(scratch.root)),
            ["build", "fragmentshader.glsl", "map.txt", "report.txt", "sources", "vertexshader.glsl"],
        )


if __name__ == "__main__":
    unittest.main()
