"""The manual's courtyard walk-through (docs/walkthroughs.md), end to end
with real input: its steps as the page writes them (the same corners in the same order, and as
many clicks as it says), the map saved and checked with `check --strict`:
the pillar a hole in the courtyard, the window between the two rooms, the
stairs going down."""

import os
import time
import unittest

import harness
from test_editor_level import (SPLIT_INTO_STEPS_BUTTON, WalkThroughTestCase, sector_records,
                               walk_through)

SECTION = "## A courtyard with a pillar and a window"
# The left panel's "stair step" field, on the line above its "Split into
# steps" button, with the select tool on and a wall selected, at content
# scale 1.
STAIR_STEP_FIELD = (30, SPLIT_INTO_STEPS_BUTTON[1] - 23)


def readme_walk_through():
    return walk_through(SECTION, r"In (\d+) clicks")


class EditorCourtyardTest(WalkThroughTestCase):
    def sectors(self, editor, count, what):
        """Waits until the left panel's count of sectors is `count`, by the
        saved map: saving is the one way out the test reads the document."""
        deadline = time.monotonic() + 30
        while True:
            editor.key("ctrl+s")
            time.sleep(0.3)
            records = sector_records(self.read("courtyard.txt")) if os.path.isfile(
                self.scratch.path("courtyard.txt")) else []
            if len(records) == count:
                return records
            if time.monotonic() > deadline:
                self.fail("%s: %d sectors saved, not %d" % (what, len(records), count))

    def test_the_readme_builds_the_courtyard_in_the_clicks_it_says(self):
        editor = self.open_editor("courtyard.txt")
        # 1. The courtyard; 2. the pillar cut from it.
        editor.key("r")
        self.drag(editor, (-4, -4), (6, 6))
        self.sectors(editor, 1, "the courtyard")
        self.drag(editor, (2, 2), (4, 4))
        self.sectors(editor, 4, "the pillar cut out")
        # 3. The stairs' room; 4. its north wall split into steps going down.
        self.drag(editor, (-2, 12), (4, 16))
        self.sectors(editor, 5, "the stairs' room")
        editor.key("s")
        self.click(editor, (1, 12))
        self.click_window(editor, *STAIR_STEP_FIELD)
        editor.key("ctrl+a")
        editor.type_text("-0.25")
        editor.key("Return")
        self.click_window(editor, *SPLIT_INTO_STEPS_BUTTON)
        steps = self.sectors(editor, 8, "the steps")
        self.assertEqual(sorted(floor for floor, _ in steps)[:4], [-0.75, -0.5, -0.25, 0])
        # 5. The room between the courtyard and the stairs.
        editor.key("r")
        self.drag(editor, (-2, 8), (4, 12))
        self.sectors(editor, 9, "the room between")
        # 6. The window in the courtyard's south wall.
        editor.key("s")
        self.click(editor, (1, 6))
        time.sleep(0.2)
        editor.key("o")
        records = self.sectors(editor, 10, "the window")
        self.assertIn((1.0, 3.0), records)  # the window: sill 1, top 3
        # 7. Clean.
        check = harness.run_sectormap("check", "--strict", self.scratch.path("courtyard.txt"))
        self.assertEqual((check.returncode, check.stdout.decode()), (0, "0 errors, 0 warnings\n"))
        # The pillar is solid: nothing stands at its middle.
        where = harness.run_sectormap("where", self.scratch.path("courtyard.txt"), "3", "3")
        self.assertEqual((where.returncode, where.stdout.decode()), (0, "-1\n"))
        self.assertEqual(len(records), 10)

        # The page says the same: the corners in this order, and the clicks.
        self.assertEqual((self.clicks, self.corners), readme_walk_through())


if __name__ == "__main__":
    unittest.main()
