"""sectormap walk: the real viewer on a map file anywhere, from a scratch
folder of its own, leaving the map's folder and the bundled map as they were."""

import hashlib
import os
import shutil
import signal
import unittest

import harness
from harness import TITLE, ViewerTestCase, snapshot

WALL_COLOUR = (0, 0, 255)


class SectormapWalkTest(ViewerTestCase):
    def setUp(self):
        super().setUp()
        # The map with plain shaders and solid textures beside it: the room
        # around the start shows blue wherever the viewer looks, the bundled
        # data would show bricks.
        self.scratch.populate()
        self.map = self.scratch.path(harness.MAP_FILE)
        # The walk folder is made under TMPDIR: one of the test's own shows
        # what is left behind.
        self.tmp = harness.scratch_folder(self, "walk-tmp")
        self.bundled = os.path.join(harness.source_root(), harness.MAP_FILE)

    def start_walk(self, *args, program=None, display="own"):
        if display == "own":
            display = self.display
        env = display.env() if display is not None else {
            k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["TMPDIR"] = self.tmp
        if display is not None:
            display.park_pointer()
        walk = harness.Viewer(
            self.scratch, display, env,
            command=[program or harness.sectormap_binary(), "walk", *args],
            cwd=self.scratch.root)
        self.addCleanup(self.assertNoSanitizerReport, walk)
        self.addCleanup(walk.kill)
        return walk

    def viewer_window(self, walk):
        """The viewer's window: it belongs to the viewer sectormap started."""
        def find():
            if not walk.running():
                raise harness.ViewerError(f"sectormap ended before a window showed; {walk.describe()}")
            found = self.display.xdotool("search", "--onlyvisible", "--name", TITLE,
                                         check=False).split()
            return found[0] if found else None

        window_id = harness.wait_for(find)
        self.assertIsNotNone(window_id, f"no viewer window appeared; {walk.describe()}")
        window = harness.Window(walk, int(window_id))
        if not window.focused():
            window.focus()
        self.addCleanup(window.release_keys)
        return window

    def assertFoldersAsTheyWere(self, before, bundled):
        self.assertEqual(snapshot(self.scratch.root), before)
        self.assertEqual(os.listdir(self.tmp), [], "the viewer's folder is removed")
        with open(self.bundled, "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), bundled)

    def bundled_digest(self):
        with open(self.bundled, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def test_opens_the_viewer_on_the_map_and_leaves_everything_as_it_was(self):
        before = snapshot(self.scratch.root)
        bundled = self.bundled_digest()
        walk = self.start_walk(self.map)
        window = self.viewer_window(walk)
        # The map's folder is the viewer's data: blue from the start.
        window.wait_until(
            lambda image: image.count(lambda p: harness.close_to(p, WALL_COLOUR), step=8)
            > 0.9 * (image.width // 8) * (image.height // 8),
            what="the room's blue walls and floor",
        )
        self.assertEqual(len(os.listdir(self.tmp)), 1, "one folder for the viewer while it runs")
        status, stdout = self.quit_with_escape(walk, window)
        self.assertEqual(status, 0, walk.describe())
        self.assertFoldersAsTheyWere(before, bundled)

    def test_the_viewers_exit_status_is_passed_on(self):
        refused = harness.square_room().replace("-5.0 -5.0 5.0 -5.0 0", "-5.0 -5.0 5.0 -5.0 99")
        cases = [
            ("a map the viewer refuses", refused, "own", b"Failed to parse map file!"),
            ("no window system", harness.ROOM_MAP, None, b"failed to create window"),
        ]
        for name, text, display, printed in cases:
            with self.subTest(name):
                self.scratch.write_map(text)
                before = snapshot(self.scratch.root)
                bundled = self.bundled_digest()
                walk = self.start_walk(self.map, display=display)
                status, stdout = walk.wait_exit()
                self.assertEqual(status, 255, walk.describe())
                self.assertIn(printed, stdout)
                self.assertEqual(walk.stderr, b"")
                self.assertFoldersAsTheyWere(before, bundled)

    def test_a_signal_to_sectormap_ends_the_viewer_and_the_folder_goes(self):
        before = snapshot(self.scratch.root)
        walk = self.start_walk(self.map)
        self.viewer_window(walk)
        walk.process.send_signal(signal.SIGTERM)
        status, _ = walk.wait_exit()
        self.assertEqual(status, 128 + signal.SIGTERM, walk.describe())
        self.assertFoldersAsTheyWere(before, self.bundled_digest())
        self.assertTrue(harness.wait_for(lambda: not self.display.xdotool(
            "search", "--onlyvisible", "--name", TITLE, check=False).strip()),
            "the viewer's window went with it")

    def test_what_it_cannot_run_is_told_on_stderr_with_status_2(self):
        lonely = harness.scratch_folder(self, "walk-bin")
        program = os.path.join(lonely, "sectormap")
        shutil.copy2(harness.sectormap_binary(), program)
        missing = self.scratch.path("nothing.txt")
        cases = [
            ("no such map", [missing], None,
             f"cannot open {missing}: No such file or directory"),
            ("a folder for a map", [self.scratch.build], None,
             f"cannot read {self.scratch.build}: Is a directory"),
            ("no viewer beside sectormap", [self.map], program,
             f"cannot run the viewer {os.path.join(lonely, 'sectorwalk')}: "
             "No such file or directory"),
            ("an empty data folder: a line for each file", [self.map, "--data", self.tmp], None,
             "\n".join(f"sectormap: no {relative}: looked for {self.tmp}/{relative}" for relative in (
                 harness.VERTEX_SHADER, harness.FRAGMENT_SHADER, harness.BALL_TEXTURE,
                 harness.MAP_TEXTURE))[len("sectormap: "):]),
        ]
        for name, args, binary, reason in cases:
            with self.subTest(name):
                before = snapshot(self.scratch.root)
                walk = self.start_walk(*args, program=binary, display=None)
                status, stdout = walk.wait_exit()
                self.assertEqual(status, 2)
                self.assertEqual(stdout, b"")
                self.assertEqual(walk.stderr.decode(), f"sectormap: {reason}\n")
                self.assertFoldersAsTheyWere(before, self.bundled_digest())


if __name__ == "__main__":
    unittest.main()
