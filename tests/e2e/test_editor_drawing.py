"""Drawing rooms in one go in the real sectoredit, with real input: a
rectangle dragged (and a square beside it, with Shift), an L-shaped room in
one outline, corners placed by typed lengths and points, and the grid step
that [ and ] set and zooming leaves alone. What is drawn is saved and read
back with sectormap."""

import os
import time
import unittest

import harness
from editor_app import SINGLE_FLOOR_FILL, EditorTestCase

# The empty map's first view: 16 pixels a unit around the origin, the grid 1.
WHEEL_ZOOM = 1.25


def sectors_and_walls(text):
    """(sector records, wall records) of a map text, each split into fields."""
    sectors, walls, section = [], [], None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line
        elif line and not line.startswith("#"):
            (sectors if section == "[SECTOR]" else walls).append(line.split())
    return sectors, walls


def outline_of(sector, walls):
    """The corners of a sector record's walls, as floats."""
    first, count = int(sector[1]), int(sector[2])
    return [(float(w[0]), float(w[1])) for w in walls[first:first + count]]


class EditorDrawingTest(EditorTestCase):
    def save(self, editor, name):
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == f"{name} - sectoredit", "the saved title")
        path = self.scratch.path(name)
        result = harness.run_sectormap("check", "--strict", path)
        self.assertEqual((result.returncode, result.stdout.decode(), result.stderr.decode()),
                         (0, "0 errors, 0 warnings\n", ""))
        return sectors_and_walls(self.read(name))

    def test_a_dragged_rectangle_is_one_sector_and_shift_makes_a_square_beside_it(self):
        editor = self.open_editor("rect.txt")
        editor.key("r")
        editor.drag_map((0.2, -0.1), (3.9, 3.2))
        editor.wait_colour(2.25, 1.25, SINGLE_FLOOR_FILL, "the rectangle's fill")
        # With Shift: the longer side of the box, toward the pointer; it meets
        # the first along part of its east wall.
        editor.display.xdotool("keydown", "shift")
        try:
            editor.drag_map((4, 0), (7.1, 3.8))
        finally:
            editor.display.xdotool("keyup", "shift")
        editor.wait_colour(6.25, 3.5, SINGLE_FLOOR_FILL, "the square's fill")
        sectors, walls = self.save(editor, "rect.txt")
        self.assertEqual(len(sectors), 2)
        self.assertEqual(sorted(set(outline_of(sectors[0], walls))),
                         [(0, 0), (0, 3), (4, 0), (4, 3)])
        self.assertEqual(int(sectors[0][2]), 4, "the rectangle's walls")
        self.assertEqual(sorted(set(outline_of(sectors[1], walls))),
                         [(4, 0), (4, 3), (4, 4), (8, 0), (8, 4)])
        portals = sorted(w[4] for w in walls if w[4] != "0")
        self.assertEqual(portals, ["1", "2"], "the shared stretch is one portal pair")

    def test_an_l_shaped_room_drawn_in_one_outline_is_convex_sectors_joined_by_portals(self):
        editor = self.open_editor("ell.txt")
        editor.key("d")
        for corner in [(0, 0), (6, 0), (6, 2), (2, 2), (2, 6), (0, 6), (0, 0)]:
            editor.click_map(*corner)
        for inside in [(5.25, 1.25), (1.25, 5.25), (1.25, 3.25)]:
            editor.wait_colour(*inside, SINGLE_FLOOR_FILL, f"the room's fill at {inside}")
        sectors, walls = self.save(editor, "ell.txt")
        self.assertGreaterEqual(len(sectors), 2)
        self.assertTrue(any(w[4] != "0" for w in walls), "no portal joins the pieces")
        corners = {c for s in sectors for c in outline_of(s, walls)}
        self.assertEqual(corners, {(0, 0), (6, 0), (6, 2), (2, 2), (2, 6), (0, 6)})

    def test_typed_lengths_and_points_place_the_corners(self):
        editor = self.open_editor("typed.txt")
        editor.key("d")
        editor.click_map(0, 0)
        # East of the last corner, five along; then three down the plan;
        # then a point; Enter with nothing typed closes.
        for toward, typed in [((2, 0.2), "5"), ((5, 1.2), "3"), (None, "0,3")]:
            if toward:
                editor.move_to(*toward)
                time.sleep(0.1)
            editor.type_text(typed)
            editor.key("Return")
        editor.key("Return")
        editor.wait_colour(2.25, 1.75, SINGLE_FLOOR_FILL, "the room's fill")
        sectors, walls = self.save(editor, "typed.txt")
        self.assertEqual(len(sectors), 1)
        self.assertEqual(sorted(outline_of(sectors[0], walls)),
                         [(0, 0), (0, 3), (5, 0), (5, 3)])

    def saved_until(self, editor, name, holds, what):
        """Saves until the saved map's (sectors, walls) hold `holds`."""
        deadline = time.monotonic() + 30
        while True:
            editor.key("ctrl+s")
            time.sleep(0.3)
            saved = sectors_and_walls(self.read(name)) if os.path.isfile(
                self.scratch.path(name)) else ([], [])
            if holds(*saved):
                return saved
            if time.monotonic() > deadline:
                self.fail(f"{what}: saved {saved[0]}")

    def test_heights_are_typed_as_the_shape_closes_and_a_rectangle_takes_a_typed_size(self):
        editor = self.open_editor("heights.txt")
        # A rectangle typed as w,h from the cursor.
        editor.key("r")
        editor.move_to(0, 0)
        time.sleep(0.1)
        editor.type_text("4,3")
        editor.key("Return")
        self.saved_until(editor, "heights.txt", lambda sectors, walls: len(sectors) == 1,
                         "the typed rectangle")
        # Closed: the floor field has the keyboard; Tab keeps what was typed
        # and goes on to the ceiling, Enter applies.
        editor.type_text("0.5")
        editor.key("Tab")
        self.saved_until(editor, "heights.txt",
                         lambda sectors, walls: sectors[0][3:5] == ["0.5", "4"], "the floor typed")
        editor.type_text("3")
        # The field reads Enter as ImGui does, from the keys held at a frame's
        # start: a press and release within one frame, as xdotool's are in a
        # sanitized build under load, would go unseen. Held as a hand holds it.
        editor.hold_key("Return", 0.5)
        sectors, walls = self.saved_until(
            editor, "heights.txt", lambda sectors, walls: sectors[0][3:5] == ["0.5", "3"],
            "the ceiling typed")
        self.assertEqual(sorted(outline_of(sectors[0], walls)), [(0, 0), (0, 3), (4, 0), (4, 3)])
        # Another shape: the field has the keyboard again, and a key that is
        # no part of a height (D, the draw tool) leaves it and acts.
        editor.move_to(4, 0)
        time.sleep(0.1)
        editor.type_text("2,3")
        editor.key("Return")
        self.saved_until(editor, "heights.txt", lambda sectors, walls: len(sectors) == 2,
                         "the second rectangle")
        editor.key("d")
        for corner in [(0, 3), (4, 3), (2, 5), (0, 3)]:
            editor.click_map(*corner)
        sectors, _ = self.saved_until(editor, "heights.txt",
                                      lambda sectors, walls: len(sectors) == 3, "the triangle")
        self.assertEqual([s[3:5] for s in sectors], [["0.5", "3"], ["0", "4"], ["0", "4"]])

    def test_the_grid_step_is_set_by_brackets_and_zooming_leaves_it_alone(self):
        editor = self.open_editor("grid.txt")
        # 1, then 2, down to 0.25 and back up to 2.
        for key in ["bracketright", "bracketleft", "bracketleft", "bracketleft",
                    "bracketright", "bracketright", "bracketright"]:
            editor.key(key)
            editor.window.wait_until(lambda image: True, "a frame")
        # Zooming in at the plan's centre (the origin) would have made the
        # old grid finer: 0.5 at this scale.
        editor.move_to(0, 0)
        time.sleep(0.1)
        for _ in range(3):
            editor.display.xdotool("click", 4)
            editor.window.wait_until(lambda image: True, "a frame")
        editor.scale *= WHEEL_ZOOM ** 3
        editor.key("r")
        editor.drag_map((0.9, -1.2), (5.2, 4.7))
        editor.wait_colour(3.25, 3.25, SINGLE_FLOOR_FILL, "the rectangle's fill")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "grid.txt - sectoredit", "the saved title")
        sectors, walls = sectors_and_walls(self.read("grid.txt"))
        self.assertEqual(sorted(outline_of(sectors[0], walls)),
                         [(0, -2), (0, 4), (6, -2), (6, 4)])


# Again under a window manager: drags with a modifier held.
EditorDrawingTestUnderWindowManager = harness.also_under_window_manager(
    EditorDrawingTest,
    "test_a_dragged_rectangle_is_one_sector_and_shift_makes_a_square_beside_it",
)


if __name__ == "__main__":
    unittest.main()
