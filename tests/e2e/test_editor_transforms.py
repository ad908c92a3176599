"""sectoredit's transforms end to end: a room turned with Q and two rooms
mirrored with Shift+M, with real input, each seen on the plan, saved and
checked."""

import unittest

import harness
from editor_app import BACKGROUND, EditorTestCase, sectormap_check

# A room around the start point and a separate 4 x 2 room east of it.
TWO_ROOMS = """[SECTOR]
1 0 4 0 3
2 4 4 0 3
[WALL]
0 0 4 0 0
4 0 4 4 0
4 4 0 4 0
0 4 0 0 0
6 0 10 0 0
10 0 10 2 0
10 2 6 2 0
6 2 6 0 0
"""

# A room around the start point and a higher one below it on the plan,
# joined by a portal pair.
ROOM_AND_STEP = """[SECTOR]
1 0 4 0 3
2 4 4 0.5 3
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


def differs(a, b, tolerance=12):
    return not harness.close_to(a, b, tolerance)


class EditorTransformsTest(EditorTestCase):
    def test_a_room_turned_a_quarter_turn_left_is_saved_and_passes_the_check(self):
        editor = self.open_editor("map.txt", TWO_ROOMS)
        editor.key("s")
        editor.click_map(8, 1)
        editor.key("q")
        # About its middle (8, 1): the room now runs from (7, -1) to (9, 3).
        editor.window.wait_until(
            lambda image: differs(editor.sample(image, 8, 2.5), BACKGROUND)
            and harness.close_to(editor.sample(image, 6.5, 0.5), BACKGROUND, 12),
            "the room turned upright",
        )
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "the saved title")
        text = self.read("map.txt")
        for wall in ("7 3 7 -1 0", "7 -1 9 -1 0", "9 -1 9 3 0", "9 3 7 3 0"):
            self.assertIn(wall, text)
        status, out, err = sectormap_check(self.scratch.path("map.txt"))
        self.assertEqual((status, out.strip()), (0, "0 errors, 0 warnings"), err)

    def test_two_rooms_mirrored_top_to_bottom_keep_their_portals(self):
        editor = self.open_editor("map.txt", ROOM_AND_STEP)
        before = editor.window.screenshot()
        upper, lower = editor.sample(before, 2, 1), editor.sample(before, 2, 5)
        self.assertTrue(differs(upper, lower), "the two floors are drawn alike")
        editor.key("s")
        editor.click_map(2, 1)
        editor.display.xdotool("keydown", "shift")
        editor.click_map(2, 5)
        editor.display.xdotool("keyup", "shift")
        editor.key("shift+m", "Escape")
        editor.window.wait_until(
            lambda image: harness.close_to(editor.sample(image, 2, 1), lower, 12)
            and harness.close_to(editor.sample(image, 2, 5), upper, 12),
            "the rooms swapped top and bottom",
        )
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "the saved title")
        text = self.read("map.txt")
        # Reversed outlines: the shared edge still runs both ways, paired.
        self.assertIn("0 2 4 2 2", text)
        self.assertIn("4 2 0 2 1", text)
        status, out, err = sectormap_check(self.scratch.path("map.txt"))
        self.assertEqual((status, out.strip()), (0, "0 errors, 0 warnings"), err)


if __name__ == "__main__":
    unittest.main()
