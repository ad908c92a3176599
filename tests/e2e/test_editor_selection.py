"""sectoredit's selection end to end: a step a quarter of a unit deep is
picked by a click in its middle at the zoom that frames the map, and the
filter (K) narrows clicks to one kind."""

import unittest

import harness
from editor_app import EditorTestCase

# A hall of 8 by 8 and a step 0.25 deep along its east side: framed, 32
# pixels a unit, so the step is 8 pixels wide, as near as the editor picks
# a wall.
HALL_AND_STEP = """[SECTOR]
1 0 4 0 4
2 4 4 0.25 4
[WALL]
0 0 8 0 0
8 0 8 8 2
8 8 0 8 0
0 8 0 0 0
8 0 8.25 0 0
8.25 0 8.25 8 0
8.25 8 8 8 0
8 8 8 0 1
"""


class EditorSelectionTest(EditorTestCase):
    def delete_and_save(self, editor):
        editor.key("Delete")
        editor.wait_title(lambda t: t == "map.txt * - sectoredit", "the deletion as a step")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "the saved title")
        with open(self.scratch.path("map.txt")) as f:
            sectors, walls = f.read().split("[WALL]")
        return ([line.split() for line in sectors.splitlines()[1:]],
                [line.split() for line in walls.splitlines()[1:]])

    def test_a_click_in_a_narrow_step_picks_the_step(self):
        editor = self.open_editor("map.txt", HALL_AND_STEP)
        self.assertEqual(editor.scale, 32)
        editor.click_map(8.125, 4)
        # Not a wall of it: deleting the shared one would join the two, the
        # east one would take a corner away.
        self.assertEqual(self.delete_and_save(editor), (
            [["1", "0", "4", "0", "4"]],
            [["0", "0", "8", "0", "0"], ["8", "0", "8", "8", "0"], ["8", "8", "0", "8", "0"],
             ["0", "8", "0", "0", "0"]]))

    def test_the_filter_picks_the_sector_beside_its_wall(self):
        editor = self.open_editor("map.txt", HALL_AND_STEP)
        # Three pixels inside the hall's west wall: the wall, unless only
        # sectors are picked.
        editor.key("k", "k", "k")
        editor.click_map(0.1, 4)
        sectors, walls = self.delete_and_save(editor)
        self.assertEqual(sectors, [["2", "0", "4", "0.25", "4"]])
        self.assertEqual(walls[0], ["8", "0", "8.25", "0", "0"])


# Again under a window manager: a click that must land on the pixel.
EditorSelectionTestUnderWindowManager = harness.also_under_window_manager(
    EditorSelectionTest,
    "test_a_click_in_a_narrow_step_picks_the_step",
)


if __name__ == "__main__":
    unittest.main()
