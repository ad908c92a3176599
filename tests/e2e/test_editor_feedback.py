"""What sectoredit tells the author, end to end: Ctrl+Z takes back one
thing at a time, text that would not fit is wrapped or shown whole on hover,
the History panel keeps the current step in view, and a number field says
why it refuses what is no number."""

import unittest

import harness
from editor_app import (
    BACKGROUND,
    LEFT_WIDTH,
    MENU_HEIGHT,
    PLAN_ORIGIN,
    PLAN_SIZE,
    RIGHT_WIDTH,
    SINGLE_FLOOR_FILL,
    STATUS_HEIGHT,
    WINDOW_SIZE,
    EditorTestCase,
)

ERROR_INK = (255, 115, 102)  # refusals in the panels and the status line
REFUSED_INK = (255, 70, 60)  # a shape on the plan that would be refused, and its label
TEXT_INK = (255, 255, 255)
STATUS_LINE = (LEFT_WIDTH, WINDOW_SIZE[1] - STATUS_HEIGHT, WINDOW_SIZE[0], WINDOW_SIZE[1])
# The History panel, under the Problems panel on the right.
HISTORY_BOX = (WINDOW_SIZE[0] - RIGHT_WIDTH, MENU_HEIGHT + int((WINDOW_SIZE[1] - MENU_HEIGHT - STATUS_HEIGHT) * 0.6) + 20,
               WINDOW_SIZE[0] - 10, WINDOW_SIZE[1] - STATUS_HEIGHT)
# A step's row, selected, over the panel.
CURRENT_STEP = (32, 58, 89)
# The draw tool's "new floor" field: its text, left of its "-" and "+" buttons.
NEW_FLOOR_TEXT = (30, 287)
# The draw tool's "split concave outlines" check box, under the heights.
SPLIT_CONCAVE_BOX = (17, 334)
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


def ink_pixels(image, box, ink, tolerance=2):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if harness.close_to(image.pixel(x, y), ink, tolerance))


class EditorFeedbackTest(EditorTestCase):
    def click_window(self, editor, x, y):
        wx, wy = editor.window.geometry()[:2]
        editor.display.xdotool("mousemove", wx + x, wy + y)
        editor.display.xdotool("click", 1)

    def test_ctrl_z_while_drawing_takes_back_the_last_corner_and_keeps_the_rest(self):
        editor = self.open_editor("room.txt")
        editor.key("d")
        for corner in [(0, 0), (4, 0), (5, 2)]:
            editor.click_map(*corner)
        editor.key("ctrl+z")  # the slip at (5, 2)
        for corner in [(4, 3), (0, 3), (0, 0)]:
            editor.click_map(*corner)
        editor.wait_colour(2.25, 1.75, SINGLE_FLOOR_FILL, "the room drawn")
        image = editor.window.screenshot()
        self.assertTrue(harness.close_to(editor.sample(image, 4.5, 1.5), BACKGROUND, 12),
                        "the corner taken back is not in the room")
        # One step was made: one undo takes it.
        editor.key("ctrl+z")
        editor.wait_colour(2.25, 1.75, BACKGROUND, "the room undone")
        editor.wait_title(lambda t: t == "room.txt - sectoredit", "nothing to save")

    def test_the_refusal_beside_the_pointer_stays_whole_inside_the_plan(self):
        editor = self.open_editor("map.txt", harness.square_room(0, 0, 16, 16))
        editor.key("d")
        editor.click_map(-2, 2)
        editor.click_map(-1, 2)
        # Near the plan's right edge, over the room: the shape would overlap it.
        editor.move_to(15.5, 8)
        right = PLAN_ORIGIN[0] + PLAN_SIZE[0]
        label_box = (PLAN_ORIGIN[0], PLAN_ORIGIN[1], right, PLAN_ORIGIN[1] + PLAN_SIZE[1])
        image = editor.window.wait_until(
            lambda image: ink_pixels(image, STATUS_LINE, ERROR_INK) > 20, "the refusal")
        self.assertGreater(ink_pixels(image, label_box, REFUSED_INK), 300, "the label and shape")
        edge = (right - 6, PLAN_ORIGIN[1], right, PLAN_ORIGIN[1] + PLAN_SIZE[1])
        self.assertEqual(ink_pixels(image, edge, REFUSED_INK), 0, "the label cut at the edge")

    def test_a_refusal_too_long_for_the_status_line_shows_whole_on_hover(self):
        editor = self.open_editor("room.txt")
        editor.key("d")
        # Concave outlines refused, not split: the reason is a long one.
        self.click_window(editor, *SPLIT_CONCAVE_BOX)
        editor.window.wait_until(lambda image: True, "a frame")
        # A dart: not convex at its third corner.
        for corner in [(-4, -4), (4, -4), (-0.5, -1.5), (-4, 4)]:
            editor.click_map(*corner)
        wx, wy = editor.window.geometry()[:2]
        editor.display.xdotool("mousemove", wx + 700, wy + WINDOW_SIZE[1] - STATUS_HEIGHT // 2)
        above = (0, WINDOW_SIZE[1] - 200, WINDOW_SIZE[0] - RIGHT_WIDTH, STATUS_LINE[1] - 1)
        editor.window.wait_until(lambda image: ink_pixels(image, above, ERROR_INK) > 200,
                                 "the whole refusal over the status line")

    def test_the_inspector_wraps_a_wall_that_does_not_fit(self):
        editor = self.open_editor("map.txt", TWO_ROOMS)
        editor.key("s")
        editor.click_map(4, 2)  # the portal pair between the rooms
        panel = (LEFT_WIDTH - 20, MENU_HEIGHT, LEFT_WIDTH - 1, WINDOW_SIZE[1] - STATUS_HEIGHT)
        image = editor.window.wait_until(
            lambda image: ink_pixels(image, (0, 220, LEFT_WIDTH, 400), TEXT_INK, 40) > 400,
            "the wall in the inspector")
        # Text is clipped 4 pixels inside the panel's edge, wrapped 8 inside.
        edge = (LEFT_WIDTH - 7, MENU_HEIGHT + 20, LEFT_WIDTH - 3, WINDOW_SIZE[1] - STATUS_HEIGHT)
        self.assertEqual(ink_pixels(image, edge, TEXT_INK, 40), 0, f"text cut at {panel}")

    def test_the_history_panel_keeps_the_current_step_in_view(self):
        editor = self.open_editor("map.txt", harness.square_room(0, 0, 4, 4))
        editor.key("s")
        editor.click_map(2, 2)
        # Thirty steps, more than the panel shows, then back to the fifth.
        editor.key(*["Right"] * 30)
        editor.key(*["ctrl+z"] * 25)
        editor.window.wait_until(lambda image: ink_pixels(image, HISTORY_BOX, CURRENT_STEP, 6) > 300,
                                 "the current step (the fifth) in view")

    def test_a_number_field_says_why_it_refuses_what_is_no_number(self):
        editor = self.open_editor("room.txt")
        editor.key("d")
        for typed in ["abc", "nan"]:
            self.click_window(editor, *NEW_FLOOR_TEXT)
            editor.window.wait_until(lambda image: True, "a frame")
            editor.type_text(typed)
            editor.hold_key("Return")
            editor.window.wait_until(lambda image: ink_pixels(image, STATUS_LINE, ERROR_INK) > 20,
                                     f"the refusal of {typed!r}")
            editor.key("Escape")


# Again under a window manager: hover, which ImGui sees in a window without the focus too.
EditorFeedbackTestUnderWindowManager = harness.also_under_window_manager(
    EditorFeedbackTest,
    "test_a_refusal_too_long_for_the_status_line_shows_whole_on_hover",
)


if __name__ == "__main__":
    unittest.main()
