"""Editing in sectoredit's 3D preview and while walking, end to end on the
bundled map: real pointer and key input under Xvfb, the plan's pixels read
back and the saved file read."""

import time
import unittest

import harness
import editor_app
from editor_app import EditorTestCase, sector_heights
from test_editor_preview import differing, preview_pixels

# The plan's outline of a selected item.
SELECTED = (255, 120, 30)
HALL, STEP_4, PLATFORM = 0, 4, 6  # sector records, 0 first


def preview_point(test, editor, x, y, z):
    """The screen pixel of the world point (x, y, z) in the preview's start view."""
    px, py = editor_app.preview_start_pixel(x, y, z)
    x0, y0, w, h = editor_app.PREVIEW_PICTURE
    test.assertTrue(x0 <= px < x0 + w and y0 <= py < y0 + h, "a point in the picture")
    wx, wy = editor.window.geometry()[:2]
    return wx + px, wy + py


def selected_pixels(image):
    return sum(1 for y in range(editor_app.PLAN_ORIGIN[1],
                                editor_app.PLAN_ORIGIN[1] + editor_app.PLAN_SIZE[1], 2)
               for x in range(editor_app.PLAN_ORIGIN[0],
                              editor_app.PLAN_ORIGIN[0] + editor_app.PLAN_SIZE[0], 2)
               if harness.close_to(image.pixel(x, y), SELECTED, 10))


class Edit3DTest(EditorTestCase):
    def open_bundled(self):
        self.scratch.copy_from_repo(harness.MAP_FILE)
        self.scratch.use_repo_shaders()
        self.scratch.use_repo_textures()
        self.original = self.read(harness.MAP_FILE)
        editor = self.open_editor()
        x0, y0, w, h = editor_app.PREVIEW_PICTURE
        editor.window.wait_until(
            lambda image: not harness.close_to(image.pixel(x0 + w // 2, y0 + h // 2),
                                               (16, 16, 16), 4),
            "the preview's first picture",
        )
        return editor

    def save(self, editor):
        editor.wait_title(lambda t: t.startswith("map.txt *"), "the unsaved mark")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "the saved title")
        return sector_heights(self.read(harness.MAP_FILE))

    def expect_changed(self, heights, changes):
        """The saved heights: the original ones with `changes` {record: (floor, ceiling)}."""
        expected = sector_heights(self.original)
        for record, values in changes.items():
            expected[record] = values
        self.assertEqual(heights, expected)

    def test_the_camera_stays_put_when_the_selection_changes_and_l_looks_at_it(self):
        editor = self.open_bundled()
        before = preview_pixels(editor.window.screenshot())
        # Two corners on the map's edge, clicked on the plan.
        for corner in [(5, -3), (19, 5)]:
            editor.click_map(*corner)
        editor.move_to(-14, 12)  # off the map, where the selected corner shows
        editor.window.wait_until(lambda image: selected_pixels(image) > 0, "the corner selected")
        self.assertEqual(differing(preview_pixels(editor.window.screenshot()), before), 0)
        # L looks at the last one from inside the map: walls and floors, hardly any sky.
        editor.key("l")
        image = editor.window.wait_until(
            lambda image: differing(preview_pixels(image), before) > len(before) // 10,
            "the preview looking at the corner",
        )
        clear = sum(1 for p in preview_pixels(image) if harness.close_to(p, harness.CLEAR_COLOUR))
        self.assertLess(clear, len(before) // 10, "the preview shows mostly the clear colour")

    def test_a_click_on_the_floor_selects_its_sector_and_page_up_raises_it(self):
        editor = self.open_bundled()
        self.assertEqual(selected_pixels(editor.window.screenshot()), 0)
        floor = preview_point(self, editor, 1.0, -0.5, -1.0)  # the hall's floor, 2 ahead
        editor.display.xdotool("mousemove", *floor)
        time.sleep(0.1)
        editor.display.xdotool("click", 1)
        editor.window.wait_until(lambda image: selected_pixels(image) > 40,
                                 "the hall selected on the plan")
        editor.key("Prior")
        self.expect_changed(self.save(editor), {HALL: (-0.25, 7.5)})

    def test_a_ceiling_dragged_with_ctrl_is_one_step_in_the_history(self):
        editor = self.open_bundled()
        ceiling = preview_point(self, editor, 1.0, 5.5, -10.0)  # the platform's, past the stairs
        editor.display.xdotool("mousemove", *ceiling)
        time.sleep(0.1)
        editor.display.xdotool("keydown", "ctrl")
        try:
            editor.display.xdotool("mousedown", 1)
            # Up 12 pixels a height step: three steps, passing through more.
            for dy in (6, 14, 22, 30, 38, 36):
                editor.display.xdotool("mousemove", ceiling[0], ceiling[1] - dy)
                time.sleep(0.05)
            editor.window.wait_until(lambda image: True, "a frame of the drag")
            editor.display.xdotool("mouseup", 1)
        finally:
            editor.display.xdotool("keyup", "ctrl")
        self.expect_changed(self.save(editor), {PLATFORM: (1.3, 6.25)})
        # One undo takes the whole drag back.
        editor.key("ctrl+z")
        self.assertEqual(self.save(editor), sector_heights(self.original))

    def test_page_up_while_walking_raises_the_step_at_the_crosshair(self):
        editor = self.open_bundled()
        editor.move_to(1, 1)  # the start, facing up the plan at the main stairs
        time.sleep(0.1)
        editor.key("g")
        editor.window.wait_until(
            lambda image: not harness.close_to(image.pixel(5, image.height - 5),
                                               editor_app.BACKGROUND, 4)
            and not harness.close_to(image.pixel(20, 10), (16, 16, 16), 4),
            "the walk's view in the whole window",
        )
        time.sleep(0.5)  # the eye settles at the floor plus the eye height
        editor.key("Prior")
        editor.key("Escape")
        # The crosshair is on the rise of the fourth step: the fifth's floor goes up.
        self.expect_changed(self.save(editor), {STEP_4: (0.95, 4.9)})

    def test_ctrl_z_and_escape_during_a_height_drag_give_up_the_drag_only(self):
        editor = self.open_bundled()
        floor = preview_point(self, editor, 1.0, -0.5, -1.0)  # the hall's floor, 2 ahead
        for steps, give_up in [(1, "z"), (2, "Escape")]:
            editor.display.xdotool("mousemove", *floor)
            time.sleep(0.1)
            editor.key("Prior")  # the hall's floor up a step
            editor.wait_title(lambda t: t.startswith("map.txt *"), "the unsaved mark")
            editor.display.xdotool("keydown", "ctrl")
            try:
                editor.display.xdotool("mousedown", 1)
                for dy in (6, 14, 22, 30, 38, 36):
                    editor.display.xdotool("mousemove", floor[0], floor[1] - dy)
                    time.sleep(0.05)
                editor.window.wait_until(lambda image: True, "a frame of the drag")
                editor.key(give_up)  # with Ctrl still held
                time.sleep(0.2)
                editor.display.xdotool("mouseup", 1)
            finally:
                editor.display.xdotool("keyup", "ctrl")
            self.expect_changed(self.save(editor), {HALL: (-0.5 + 0.25 * steps, 7.5)})
        # The history is as it was: an undo takes back the last PgUp.
        editor.key("ctrl+z")
        self.expect_changed(self.save(editor), {HALL: (-0.25, 7.5)})

    def test_shift_click_adds_and_the_keys_and_wheel_move_the_right_heights(self):
        editor = self.open_bundled()
        floor = preview_point(self, editor, 1.0, -0.5, -1.0)  # the hall's floor
        ceiling = preview_point(self, editor, 1.0, 5.5, -10.0)  # the platform's ceiling
        # Ctrl+wheel at the floor: down lowers it, up raises it.
        editor.display.xdotool("mousemove", *floor)
        time.sleep(0.1)
        editor.display.xdotool("keydown", "ctrl")
        try:
            editor.display.xdotool("click", 5)
        finally:
            editor.display.xdotool("keyup", "ctrl")
        self.expect_changed(self.save(editor), {HALL: (-0.75, 7.5)})
        editor.display.xdotool("keydown", "ctrl")
        try:
            editor.display.xdotool("click", 4)
            time.sleep(0.2)
            editor.display.xdotool("click", 4)
        finally:
            editor.display.xdotool("keyup", "ctrl")
        self.expect_changed(self.save(editor), {HALL: (-0.25, 7.5)})
        # A click selects the hall, a Shift+click adds the platform.
        editor.display.xdotool("click", 1)
        editor.display.xdotool("mousemove", *ceiling)
        time.sleep(0.1)
        editor.display.xdotool("keydown", "shift")
        try:
            editor.display.xdotool("click", 1)
        finally:
            editor.display.xdotool("keyup", "shift")
        time.sleep(0.2)
        editor.move_to(-14, 12)  # off the map: the keys move the selection's heights
        time.sleep(0.2)
        editor.key("shift+Prior")  # their ceilings
        hall, platform = sector_heights(self.original)[HALL], sector_heights(self.original)[PLATFORM]
        self.expect_changed(self.save(editor), {HALL: (-0.25, 7.75),
                                                PLATFORM: (platform[0], platform[1] + 0.25)})
        editor.key("ctrl+Prior")  # the sectors whole
        self.expect_changed(self.save(editor), {HALL: (0.0, 8.0),
                                                PLATFORM: (platform[0] + 0.25,
                                                           platform[1] + 0.5)})

if __name__ == "__main__":
    unittest.main()
