"""The editor's frame, end to end: a change shows in the frame that handles
its input, or, when a list drawn in a frame asked for it, in the next one;
and once it shows, the editor draws nothing more until the next input. The
frame log (SECTOREDIT_FRAME_TIMES) says which revision of the shown document
each frame drew."""

import time
import unittest

import harness
from editor_app import RIGHT_WIDTH, WINDOW_SIZE, EditorTestCase

TWO_ROOMS = """[SECTOR]
1 0 4 0 3
2 4 4 0.5 3
[WALL]
0 0 4 0 0
4 0 4 4 2
4 4 0 4 0
0 4 0 0 0
4 0 8 0 0
8 0 8 4 0
8 4 4 4 0
4 4 4 0 1
"""
# The History panel's first step, "open", in the window (under its title
# and the line of keys).
FIRST_STEP = (WINDOW_SIZE[0] - RIGHT_WIDTH + 40, 524)
QUIET = 1.0  # seconds with no frame drawn: the editor is idle


class EditorFrameTest(EditorTestCase):
    def revisions(self):
        """The shown document's revision in each frame drawn so far."""
        with open(self.log) as f:
            return [int(line.split()[4]) for line in f if line.endswith("\n")]

    def settle(self):
        """Waits until no frame has been drawn for QUIET seconds; the frames so far."""
        frames = self.revisions()
        quiet_since = time.monotonic()
        deadline = quiet_since + harness.TIMEOUT
        while time.monotonic() - quiet_since < QUIET:
            time.sleep(0.05)
            now = self.revisions()
            if len(now) != len(frames):
                frames, quiet_since = now, time.monotonic()
            self.assertLess(time.monotonic(), deadline, "the editor never stops drawing")
        return frames

    def test_a_change_shows_in_its_frame_or_the_next_and_nothing_settles_after(self):
        self.log = self.scratch.path("frames.txt")
        env = self.display.env()
        env["SECTOREDIT_FRAME_TIMES"] = self.log
        editor = self.open_editor(map_text=TWO_ROOMS, env=env)
        editor.click_map(2, 2)  # the first room selected: no step
        before = self.settle()

        # A key's command runs as its event is routed: the first frame after
        # it shows the nudge; its release draws at most one frame more.
        editor.key("Up")
        after = self.settle()[len(before):]
        self.assertGreater(after[0], before[-1], f"frames after the key: {after}")
        self.assertLessEqual(len(after), 2, f"frames after the key: {after}")

        # A step clicked in the History panel is asked for while the panel is
        # drawn and applied at the start of the next frame: the change shows
        # in a frame right after one that drew the old document, and nothing
        # more is drawn once it shows.
        wx, wy = editor.window.geometry()[:2]
        editor.display.xdotool("mousemove", wx + FIRST_STEP[0], wy + FIRST_STEP[1])
        time.sleep(0.3)
        before = self.settle()
        editor.display.xdotool("click", 1)
        after = self.settle()[len(before):]
        changed = [i for i, revision in enumerate(after) if revision != before[-1]]
        self.assertTrue(changed, f"the step never showed: {after}")
        first = changed[0]
        self.assertGreaterEqual(first, 1, f"frames after the click: {after}")
        self.assertEqual(after[first - 1], before[-1])
        self.assertLessEqual(len(after) - first, 2, f"frames after the click: {after}")


if __name__ == "__main__":
    unittest.main()
