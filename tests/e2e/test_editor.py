"""sectoredit end to end: the real editor under Xvfb, driven with real
pointer and key input, its files checked with sectormap and its plan read
back pixel by pixel."""

import os
import signal
import unittest

import harness
from editor_app import (
    BACKGROUND,
    LEFT_WIDTH,
    MENU_HEIGHT,
    RIGHT_WIDTH,
    SINGLE_FLOOR_FILL,
    WINDOW_SIZE,
    EditorTestCase,
    sectormap_check,
    set_screen_dpi,
)

# Where problems are listed: the right panel's upper part.
PROBLEMS_BOX = (WINDOW_SIZE[0] - RIGHT_WIDTH, MENU_HEIGHT, WINDOW_SIZE[0], MENU_HEIGHT + 400)
ERROR_INK = (255, 115, 102)
WARNING_INK = (255, 204, 77)
# The History panel's first step (x, y) and the distance between steps, in
# the window: below the panel's title and its line of keys.
HISTORY_ROWS = (WINDOW_SIZE[0] - RIGHT_WIDTH + 40, 524, 17)
# The sector being drawn: fine, or refused.
DRAWING_INK = (120, 255, 140)
REFUSED_INK = (255, 70, 60)
# A panel's background over the cleared window.
PANEL = (16, 16, 16)
# A dialog: its title bar, centred in the window (the file browser's, the
# tallest, some 240 pixels above the middle).
DIALOG_TITLE = (0x29, 0x4A, 0x7A)
DIALOG_BOX = (WINDOW_SIZE[0] // 2 - 150, WINDOW_SIZE[1] // 2 - 260,
              WINDOW_SIZE[0] // 2 + 150, WINDOW_SIZE[1] // 2 + 20)


def dialog_shown(image):
    return ink_pixels(image, DIALOG_BOX, DIALOG_TITLE) > 200


def dialog_width(image):
    """The width of the dialog's title bar, which tells the dialogs apart."""
    middle = WINDOW_SIZE[1] // 2
    return max(
        sum(1 for x in range(WINDOW_SIZE[0]) if harness.close_to(image.pixel(x, y), DIALOG_TITLE, 2))
        for y in range(middle - 260, middle + 20, 2)
    )

# A 4 x 3 room drawn by clicks from the origin, and a point inside it that
# lies between the grid lines at the empty map's 32 pixels a unit.
ROOM = [(0, 0), (4, 0), (4, 3), (0, 3)]
INSIDE = (2.25, 2.25)


# Two rooms side by side: the first opens onto the second, whose wall back
# is solid: a portal without its twin, which the problems list offers to fix.
HALF_PORTAL_MAP = """[SECTOR]
1 0 4 0 3
2 4 4 0 3
[WALL]
0 0 4 0 0
4 0 4 4 2
4 4 0 4 0
0 4 0 0 0
4 0 8 0 0
8 0 8 4 0
8 4 4 4 0
4 4 4 0 0
"""
# The "+" of the draw tool's "new floor" field, in the window.
NEW_FLOOR_PLUS = (102, 287)
# ImGui's button face over the panel, as Xvfb shows it.
BUTTON_FACE = (0x24, 0x46, 0x6E)


def ink_pixels(image, box, ink):
    x0, y0, x1, y1 = box
    return sum(
        1
        for y in range(y0, y1)
        for x in range(x0, x1, 1)
        if harness.close_to(image.pixel(x, y), ink, 2)
    )


class EditorTest(EditorTestCase):
    def draw_room(self, editor):
        editor.key("d")
        for corner in ROOM + ROOM[:1]:
            editor.click_map(*corner)
        editor.wait_colour(*INSIDE, SINGLE_FLOOR_FILL, "the drawn room's fill")

    def wait_file(self, name):
        path = self.scratch.path(name)
        if not harness.wait_for(lambda: os.path.exists(path)):
            self.fail(f"{name} was not written")
        return path

    def test_a_sector_drawn_by_clicks_is_saved_and_passes_the_check(self):
        editor = self.open_editor("room.txt")
        self.assertIn("room.txt - sectoredit", editor.window.title())
        self.draw_room(editor)
        editor.wait_title(lambda t: t.startswith("room.txt *"), "the unsaved mark")
        self.assertFalse(os.path.exists(self.scratch.path("room.txt")), "written before a save")

        editor.key("ctrl+s")
        path = self.wait_file("room.txt")
        editor.wait_title(lambda t: t == "room.txt - sectoredit", "the mark gone")
        status, out, err = sectormap_check(path)
        self.assertEqual((status, out, err), (0, "0 errors, 0 warnings\n", ""))
        text = self.read("room.txt")
        walls = [line.split() for line in text.split("[WALL]")[1].splitlines() if line.strip()]
        starts = sorted((float(w[0]), float(w[1])) for w in walls)
        self.assertEqual(starts, sorted((float(x), float(y)) for x, y in ROOM))

    def test_undo_and_redo_with_keys_and_the_history_panel(self):
        editor = self.open_editor("room.txt")
        self.draw_room(editor)
        for key, shown, what in [
            ("ctrl+z", BACKGROUND, "the room undone"),
            ("ctrl+shift+z", SINGLE_FLOOR_FILL, "the room redone with Ctrl+Shift+Z"),
            ("ctrl+z", BACKGROUND, "the room undone again"),
            ("ctrl+y", SINGLE_FLOOR_FILL, "the room redone with Ctrl+Y"),
        ]:
            editor.key(key)
            editor.wait_colour(*INSIDE, shown, what)
        # A click on a step of the History panel goes back to it, and forth.
        wx, wy = editor.window.geometry()[:2]
        for step, shown, what in [
            (0, BACKGROUND, "the first step, from the history"),
            (1, SINGLE_FLOOR_FILL, "the drawn room, from the history"),
        ]:
            x, y = HISTORY_ROWS[0], HISTORY_ROWS[1] + step * HISTORY_ROWS[2]
            editor.display.xdotool("mousemove", wx + x, wy + y)
            editor.display.xdotool("click", 1)
            editor.wait_colour(*INSIDE, shown, what)
        # Back at the opened (empty) document there is nothing to save.
        editor.key("ctrl+z")
        editor.wait_title(lambda t: t == "room.txt - sectoredit", "no unsaved mark")

    def test_a_dragged_point_is_saved(self):
        room = harness.square_room(0, 0, 4, 4)
        editor = self.open_editor("map.txt", room)
        moved = (4.5, 4.5)
        newly_inside = (4.1875, 4.0625)
        image = editor.window.screenshot()
        self.assertTrue(harness.close_to(editor.sample(image, *newly_inside), BACKGROUND, 12))

        editor.key("s")
        editor.drag_map((4, 4), moved)
        editor.wait_colour(*newly_inside, SINGLE_FLOOR_FILL, "the room stretched to the point")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "the saved title")
        text = self.read("map.txt")
        self.assertIn("4.5 4.5", text)
        self.assertNotIn("4 4 ", text)
        self.assertEqual(sectormap_check(self.scratch.path("map.txt"))[0], 0)

    def test_a_shape_that_would_be_refused_is_drawn_red_with_the_reason(self):
        editor = self.open_editor("map.txt", harness.square_room(0, 0, 16, 16))
        status_line = (LEFT_WIDTH, WINDOW_SIZE[1] - 22, WINDOW_SIZE[0], WINDOW_SIZE[1])
        editor.key("d")
        editor.click_map(-2, 2)
        editor.click_map(-1, 2)
        # The corners' dots take the shape's colour: green while it would do,
        # red with the reason in the status line once it would overlap the room.
        for pointer, dot, reason in [((-1, 5), DRAWING_INK, False), ((6, 6), REFUSED_INK, True)]:
            editor.move_to(*pointer)
            image = editor.wait_colour(-2, 2, dot, f"the drawing's colour with the pointer at {pointer}")
            red = editor.window.wait_until(
                lambda image: (ink_pixels(image, status_line, ERROR_INK) > 20) == reason,
                "the status line",
            )
            self.assertTrue(red)
        editor.key("Escape")
        editor.wait_colour(-2, 2, BACKGROUND, "the drawing given up", tolerance=30)
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "nothing drawn")

    def test_an_undo_in_the_middle_of_a_drag_cancels_the_drag_only(self):
        editor = self.open_editor("room.txt")
        self.draw_room(editor)
        editor.key("s")
        moved_only, kept_only = (5.5, 4.5), (3.5, 0.5)
        editor.move_to(2.25, 1.25)
        editor.display.xdotool("mousedown", 1)
        for step in range(1, 5):
            editor.move_to(2.25 + step * 0.5, 1.25 + step * 0.5)
        editor.wait_colour(*moved_only, SINGLE_FLOOR_FILL, "the room where the drag takes it")
        # One key, one effect: the drag goes, the room stays as drawn.
        editor.key("ctrl+z")
        editor.wait_colour(*kept_only, SINGLE_FLOOR_FILL, "the room back where it was drawn")
        editor.move_to(4.5, 3.5)
        editor.display.xdotool("mouseup", 1)
        image = editor.window.screenshot()
        self.assertTrue(harness.close_to(editor.sample(image, *moved_only), BACKGROUND, 12))
        self.assertTrue(editor.window.title().startswith("room.txt *"), editor.window.title())
        # The next one undoes the drawing.
        editor.key("ctrl+z")
        editor.wait_colour(*INSIDE, BACKGROUND, "the room undone")
        editor.wait_title(lambda t: t == "room.txt - sectoredit", "nothing to save")
        self.assertTrue(editor.process.running(), editor.process.describe())

    def test_select_all_then_delete_then_save_writes_a_map_with_no_sectors(self):
        editor = self.open_editor("map.txt", HALF_PORTAL_MAP)
        editor.key("ctrl+a", "Delete")
        editor.wait_colour(2.25, 2.25, BACKGROUND, "every sector gone")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "the saved title")
        text = self.read("map.txt")
        sectors = text.split("[SECTOR]")[1].split("[WALL]")[0]
        self.assertEqual([line for line in sectors.splitlines() if line.strip()], [], text)
        self.assertEqual(harness.run_sectormap("where", self.scratch.path("map.txt"), "1", "1")
                         .stdout.decode(), "-1\n")
        # Ctrl+Shift+A selects nothing: Delete then has nothing to take.
        editor.key("ctrl+z")
        editor.wait_colour(2.25, 2.25, SINGLE_FLOOR_FILL, "the sectors back")
        editor.key("ctrl+a", "ctrl+shift+a", "Delete")
        editor.window.wait_until(lambda image: True, "a frame")
        editor.wait_colour(2.25, 2.25, SINGLE_FLOOR_FILL, "the sectors kept")
        self.assertTrue(editor.window.title().startswith("map.txt *"), editor.window.title())

    def test_a_key_right_after_the_escape_that_closes_the_help_is_the_editors(self):
        # The help shows until the frame draws it closed: a Ctrl+S that comes
        # with the Escape, in the same frame, still saves.
        editor = self.open_editor("map.txt", HALF_PORTAL_MAP)
        editor.key("ctrl+a", "Delete")
        editor.wait_colour(2.25, 2.25, BACKGROUND, "every sector gone")
        editor.key("F1")
        # The help is as tall as its rows: its title bar is near the top.
        editor.window.wait_until(
            lambda image: ink_pixels(image, (0, 0) + WINDOW_SIZE, DIALOG_TITLE) > 500, "the help")
        editor.display.xdotool("key", "--delay", "0", "Escape", "ctrl+s")
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "the save after the help")
        self.assertNotIn("[WALL]\n0", self.read("map.txt"))

    def test_closing_with_unsaved_changes_asks_and_cancel_keeps_the_window(self):
        editor = self.open_editor("room.txt")
        self.draw_room(editor)
        empty_spot = (-3.25, -3.25)
        editor.window.request_close()
        shown = editor.window.wait_until(dialog_shown, "the unsaved-changes dialog")
        unsaved_width = dialog_width(shown)
        editor.key("Escape")
        editor.window.wait_until(lambda image: not dialog_shown(image), "the dialog gone")
        editor.wait_colour(*empty_spot, BACKGROUND, "nothing dimmed", tolerance=4)
        self.assertTrue(editor.process.running())
        editor.wait_colour(*INSIDE, SINGLE_FLOOR_FILL, "the room still there")

        # Opening another map asks too; cancelling keeps this one.
        editor.key("ctrl+o")
        editor.window.wait_until(
            lambda image: dialog_width(image) > unsaved_width + 50, "the open dialog"
        )
        editor.hold_key("ctrl+a")
        editor.type_text("other.txt")
        editor.key("Return")
        editor.window.wait_until(
            lambda image: abs(dialog_width(image) - unsaved_width) <= 2,
            "the unsaved-changes dialog on open",
        )
        editor.key("Escape")
        editor.window.wait_until(lambda image: not dialog_shown(image), "the dialog gone")
        editor.wait_colour(*INSIDE, SINGLE_FLOOR_FILL, "the room still there")
        self.assertTrue(editor.window.title().startswith("room.txt *"))

        # Asked again, discarding ends the editor and writes nothing.
        editor.window.request_close()
        editor.window.wait_until(dialog_shown, "the dialog again")
        editor.key("d")
        status, _ = editor.process.wait_exit()
        self.assertEqual(status, 0)
        self.assertEqual(sorted(os.listdir(self.scratch.root)), ["build", "sources"])

    def test_a_recovery_file_is_offered_back_after_a_kill(self):
        editor = self.open_editor("room.txt")
        self.draw_room(editor)
        recovery = self.scratch.path("room.txt.recovery")
        # Written every 30 seconds while there are unsaved changes.
        if not harness.wait_for(lambda: os.path.exists(recovery), timeout=harness.TIMEOUT + 40):
            self.fail("no recovery file was written")
        editor.process.process.send_signal(signal.SIGKILL)
        editor.process.wait_exit()
        self.assertFalse(os.path.exists(self.scratch.path("room.txt")))

        # The offer dims the plan: no plain first frame to wait for.
        again = self.open_editor("room.txt", wait=False)
        again.window.wait_until(dialog_shown, "the offer to recover")
        again.key("r")
        again.wait_colour(*INSIDE, SINGLE_FLOOR_FILL, "the recovered room")
        again.wait_title(lambda t: t.startswith("room.txt *"), "the recovered work unsaved")
        again.key("ctrl+s")
        self.wait_file("room.txt")
        harness.wait_for(lambda: not os.path.exists(recovery))
        self.assertFalse(os.path.exists(recovery), "a clean save removes the recovery file")
        self.assertEqual(sectormap_check(self.scratch.path("room.txt"))[0], 0)

    def test_a_loaded_problem_is_listed_and_its_fix_clears_it(self):
        editor = self.open_editor("map.txt", HALF_PORTAL_MAP)
        wx, wy = editor.window.geometry()[:2]
        # Keep the pointer on the plan: a hovered button has another colour.
        editor.display.xdotool("mousemove", wx + WINDOW_SIZE[0] // 3, wy + WINDOW_SIZE[1] // 2)
        x0, y0, x1, y1 = PROBLEMS_BOX

        def fix_button(image):
            return [
                (x, y)
                for y in range(y0, y1)
                for x in range(x0, x1)
                if harness.close_to(image.pixel(x, y), BUTTON_FACE, 3)
            ]

        # The list's text and its button may reach the screen in different
        # frames: wait for both.
        image = editor.window.wait_until(
            lambda image: ink_pixels(image, PROBLEMS_BOX, WARNING_INK) > 20 and fix_button(image),
            "the problem listed with its fix button",
        )
        face = fix_button(image)
        fx = sum(p[0] for p in face) // len(face)
        fy = sum(p[1] for p in face) // len(face)
        editor.display.xdotool("mousemove", wx + fx, wy + fy)
        editor.display.xdotool("click", 1)
        editor.window.wait_until(
            lambda image: ink_pixels(image, PROBLEMS_BOX, WARNING_INK) == 0
            and ink_pixels(image, PROBLEMS_BOX, ERROR_INK) == 0,
            "the problem gone",
        )
        editor.wait_title(lambda t: t == "map.txt * - sectoredit", "the fix as an unsaved step")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "map.txt - sectoredit", "the saved title")
        self.assertEqual(
            sectormap_check(self.scratch.path("map.txt")), (0, "0 errors, 0 warnings\n", "")
        )

    def test_the_readme_walk_through_two_rooms_with_a_step(self):
        editor = self.open_editor("rooms.txt")
        editor.key("d")
        for corner in [(0, 0), (4, 0), (4, 4), (0, 4), (0, 0)]:
            editor.click_map(*corner)
        editor.wait_colour(2.25, 2.25, SINGLE_FLOOR_FILL, "the first room")
        # The draw tool's "new floor" field: its "+" button (a quarter up)
        # sits at this place of the left panel at content scale 1.
        wx, wy = editor.window.geometry()[:2]
        for _ in range(2):
            editor.display.xdotool("mousemove", wx + NEW_FLOOR_PLUS[0], wy + NEW_FLOOR_PLUS[1])
            editor.display.xdotool("click", 1)
            # A frame for each click: ImGui sees one press a frame.
            editor.window.wait_until(lambda image: True, "a frame")
        for corner in [(4, 0), (8, 0), (8, 4), (4, 4), (4, 0)]:
            editor.click_map(*corner)
        # Two floors now: the rooms take the two ends of the ramp.
        editor.window.wait_until(
            lambda image: not harness.close_to(editor.sample(image, 6.25, 2.25), BACKGROUND, 12)
            and not harness.close_to(editor.sample(image, 6.25, 2.25), editor.sample(image, 2.25, 2.25), 12),
            "the second room, higher",
        )
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "rooms.txt - sectoredit", "the saved title")
        self.assertEqual(
            sectormap_check(self.scratch.path("rooms.txt")), (0, "0 errors, 0 warnings\n", "")
        )
        sectors, walls = self.read("rooms.txt").split("[WALL]")
        records = [line.split() for line in sectors.splitlines()[1:] if line.strip()]
        self.assertEqual([r[3] for r in records], ["0", "0.5"])
        portals = [line.split()[4] for line in walls.splitlines() if line.strip()]
        self.assertEqual(sorted(portals), ["0"] * 6 + ["1", "2"], "one portal pair")

    def test_a_dense_screen_gets_a_larger_interface(self):
        # Content scale 2: the window, the panels and the font twice the size.
        self._display = harness.Display(screen=(2600, 1700))
        self.addCleanup(self._display.stop)
        set_screen_dpi(self._display, 192)
        self.scratch.write("map.txt", harness.square_room(0, 0, 4, 4))
        self.display.xdotool("mousemove", 2599, 1699)
        process = harness.Viewer(
            self.scratch, self.display, command=[harness.editor_binary(), "map.txt"],
            cwd=self.scratch.root,
        )
        self.addCleanup(self.assertNoSanitizerReport, process)
        self.addCleanup(process.kill)
        window = process.wait_window(focus=False)
        width, height = window.size()
        self.assertGreater(width, 1.5 * WINDOW_SIZE[0])
        self.assertGreater(height, 1.5 * WINDOW_SIZE[1])
        # The plan starts where the left panel ends: at 500 pixels, not 250.
        image = window.wait_until(
            lambda image: harness.close_to(image.pixel(LEFT_WIDTH + 40, height // 2), PANEL, 3)
            and not harness.close_to(image.pixel(2 * LEFT_WIDTH + 40, height // 2), PANEL, 3),
            "the plan beside a panel twice as wide",
        )
        # The limits' text, at twice the font size, reaches further down.
        self.assertTrue(any(sum(image.pixel(x, 100)) > 600 for x in range(0, 2 * LEFT_WIDTH)))

    def test_a_map_the_viewer_refuses_is_listed_and_never_saved_over(self):
        broken = "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4\n"
        editor = self.open_editor("map.txt", broken)
        editor.window.wait_until(
            lambda image: ink_pixels(image, PROBLEMS_BOX, ERROR_INK) > 20, "the refusal listed"
        )
        status_line = (LEFT_WIDTH, WINDOW_SIZE[1] - 22, WINDOW_SIZE[0], WINDOW_SIZE[1])
        before = ink_pixels(editor.window.screenshot(), status_line, ERROR_INK)
        editor.key("ctrl+s")
        # The status line says why (a longer text, in red); the file is as it was.
        editor.window.wait_until(
            lambda image: ink_pixels(image, status_line, ERROR_INK) > before + 20,
            "the refusal to save in the status line",
        )
        self.assertEqual(self.read("map.txt"), broken)

        # Nor under another name of the same file; a new file is written.
        for name in ["./map.txt", "copy.txt"]:
            editor.key("ctrl+shift+s")
            editor.window.wait_until(dialog_shown, "the save-as dialog")
            editor.hold_key("ctrl+a")
            editor.type_text(name)
            editor.key("Return")
            editor.window.wait_until(lambda image: not dialog_shown(image), "the dialog gone")
            self.assertEqual(self.read("map.txt"), broken)
        self.wait_file("copy.txt")
        self.assertEqual(sectormap_check(self.scratch.path("copy.txt"))[0], 0)


# Again under a window manager: drawing and saving, a click on the history panel, the close
# question and typing in the open and save-as dialogs.
EditorTestUnderWindowManager = harness.also_under_window_manager(
    EditorTest,
    "test_a_sector_drawn_by_clicks_is_saved_and_passes_the_check",
    "test_undo_and_redo_with_keys_and_the_history_panel",
    "test_closing_with_unsaved_changes_asks_and_cancel_keeps_the_window",
    "test_a_map_the_viewer_refuses_is_listed_and_never_saved_over",
)


if __name__ == "__main__":
    unittest.main()
