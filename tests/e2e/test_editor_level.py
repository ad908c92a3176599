"""The manual's level walk-through (docs/walkthroughs.md), end to end with real input: its steps
as the page writes them (the same corners in the same order, and as many
clicks as it says), the map saved and checked with `check --strict`, the
start moved to the top of the stairs."""

import os
import re
import time
import unittest

import harness
from editor_app import PLAN_ORIGIN, PLAN_SIZE, BACKGROUND, EditorTestCase

SECTION = "## Ten more minutes: a level in "
# The left panel's "Split into steps" button with the select tool on, at
# content scale 1.
SPLIT_INTO_STEPS_BUTTON = (66, 350)


def walk_through(heading, clicks_said):
    """(clicks, corners) of the walk-through under `heading` on its page: the
    number of clicks its text states (the first group of the pattern
    `clicks_said`), and every map point it names, in order."""
    text = harness.manual_text("docs/walkthroughs.md")
    start = text.index(heading)
    end = start + 1 + re.search(r"\n#|\n<!--|\Z", text[start + 1:]).start()
    section = text[start:end]
    clicks = int(re.search(clicks_said, section).group(1))
    corners = [(float(x), float(y))
               for x, y in re.findall(r"\((-?\d+(?:\.\d+)?), (-?\d+(?:\.\d+)?)\)", section)]
    return clicks, corners


def readme_walk_through():
    return walk_through(SECTION, r"a level in (\d+) clicks")


def sector_records(text):
    """The floor and ceiling of each sector record of a map text."""
    records = text.split("[WALL]")[0].splitlines()[1:]
    return [tuple(float(v) for v in r.split()[3:5])
            for r in records if r.strip() and not r.startswith("#")]


class WalkThroughTestCase(EditorTestCase):
    """Counts the clicks and the map points a walk-through's test makes, to
    set beside what its page says."""

    def setUp(self):
        super().setUp()
        self.clicks = 0
        self.corners = []

    def click(self, editor, at):
        self.corners.append(at)
        self.clicks += 1
        editor.click_map(*at)

    def drag(self, editor, start, end):
        self.corners += [start, end]
        self.clicks += 1
        editor.drag_map(start, end)

    def click_window(self, editor, x, y):
        wx, wy = editor.window.geometry()[:2]
        editor.display.xdotool("mousemove", wx + x, wy + y)
        time.sleep(0.1)
        editor.display.xdotool("click", 1)
        self.clicks += 1


class EditorLevelTest(WalkThroughTestCase):
    def save(self, editor):
        editor.wait_title(lambda t: t.startswith("level.txt *"), "the unsaved mark")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "level.txt - sectoredit", "the saved title")
        return self.read("level.txt")

    def assert_clean(self):
        check = harness.run_sectormap("check", "--strict", self.scratch.path("level.txt"))
        self.assertEqual((check.returncode, check.stdout.decode()), (0, "0 errors, 0 warnings\n"))

    def test_the_readme_builds_the_level_in_the_clicks_it_says(self):
        editor = self.open_editor("level.txt")
        # 1. The staircase's room.
        editor.key("r")
        self.drag(editor, (-3, -10), (1, -2))
        editor.wait_title(lambda t: t.startswith("level.txt *"), "the staircase's room drawn")
        # 2. Its south wall selected and split into four steps.
        editor.key("s")
        self.click(editor, (-1, -2))
        self.click_window(editor, *SPLIT_INTO_STEPS_BUTTON)
        # ImGui reads the pointer once a frame: the steps are seen (their
        # floors filled apart) before it moves on.
        editor.window.wait_until(
            lambda image: not harness.close_to(editor.sample(image, -1, -9),
                                               editor.sample(image, -1, -3), 8),
            "the room split into steps")
        # 3. The hall; 4. the corridor.
        editor.key("r")
        self.drag(editor, (-4, -2), (2, 4))
        self.drag(editor, (2, 0), (6, 2))
        # 5. The L-shaped room in one outline.
        editor.key("d")
        for corner in [(6, -4), (9, -4), (9, 8), (2, 8), (2, 5), (6, 5)]:
            self.click(editor, corner)
        editor.key("Return")
        # 6. Saved and clean: four steps, the hall, the corridor and the two
        # pieces of the L.
        records = sector_records(self.save(editor))
        self.assertEqual(sorted(floor for floor, _ in records),
                         [0, 0, 0, 0, 0, 0.25, 0.5, 0.75], records)
        self.assert_clean()

        # 7. A walk, and back on the plan.
        editor.move_to(1, 1)
        time.sleep(0.1)
        editor.key("g")
        editor.window.wait_until(
            lambda image: not harness.close_to(image.pixel(PLAN_ORIGIN[0] + 2,
                                                           PLAN_ORIGIN[1] + PLAN_SIZE[1] - 2),
                                               BACKGROUND, 4),
            "the walk view over the plan")
        editor.hold_key("w", 0.3)
        editor.key("Escape")
        editor.window.wait_until(
            lambda image: harness.close_to(image.pixel(PLAN_ORIGIN[0] + 2,
                                                       PLAN_ORIGIN[1] + PLAN_SIZE[1] - 2),
                                           BACKGROUND, 4),
            "the plan again")

        # 8. The start at the top of the stairs, facing down them.
        editor.key("t", "Down")
        self.click(editor, (-1, -9))
        self.save(editor)
        self.assert_clean()
        where = harness.run_sectormap("where", self.scratch.path("level.txt"), "1", "1")
        self.assertRegex(where.stdout.decode(), r"^\d+ floor 0.75 ceiling 4\n$")

        # The page says the same: the corners in this order, and the clicks.
        self.assertEqual((self.clicks, self.corners), readme_walk_through())


if __name__ == "__main__":
    unittest.main()
