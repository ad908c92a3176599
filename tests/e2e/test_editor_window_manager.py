"""sectoredit under a real window manager (openbox): its close asks about
unsaved changes, a click gives a window the keys, a resize lays the panels
out again, and two editors work side by side. The windows sit in openbox's
frames, wherever it puts them; the tests read each window's place from X."""

import os
import unittest

import harness
from editor_app import (
    BACKGROUND,
    LEFT_WIDTH,
    MENU_HEIGHT,
    RIGHT_WIDTH,
    SINGLE_FLOOR_FILL,
    SPLITTER_WIDTH,
    STATUS_HEIGHT,
    EditorTestCase,
    sectormap_check,
)
from test_editor import dialog_shown

ROOM = harness.square_room(0, 0, 4, 4)
# Between the grid lines (16 pixels apart at this map's first scale), inside
# the room, and outside it on the plan, where a click selects nothing.
INSIDE = (2.125, 2.125)
EMPTY = (3.125, -0.625)
# The edges ImGui draws round each panel, and the bar between plan and preview.
PANEL_EDGE = (63, 63, 72)
SPLITTER = (60, 62, 70)


def runs(image, y, colour, tolerance):
    """Where runs of `colour` start along row y, and how long each is."""
    found = []
    for x in range(image.width):
        if harness.close_to(image.pixel(x, y), colour, tolerance):
            if found and found[-1][0] + found[-1][1] == x:
                found[-1][1] += 1
            else:
                found.append([x, 1])
    return [tuple(run) for run in found]


def layout_seen(image):
    """The panel edges and the splitter along a row near the bottom, and the
    status line's top edge down the left panel: where the layout put them."""
    y = image.height - STATUS_HEIGHT - 40
    # An edge is a pixel wide, a little darker over a panel's scroll bar.
    edges = [x for x, length in runs(image, y, PANEL_EDGE, 4) if length == 1]
    bars = [run for run in runs(image, y, SPLITTER, 1) if run[1] == SPLITTER_WIDTH]
    column = [y for y in range(image.height) if harness.close_to(image.pixel(10, y), PANEL_EDGE, 1)]
    return edges, bars, column[-1] if column else None


def layout_expected(width, height):
    """The same for a window of this size, from the editor's layout: the side
    panels give up room, in proportion, before the middle has less than 320
    pixels."""
    panels = LEFT_WIDTH + RIGHT_WIDTH
    room = min(max(width - 320, 0), panels)
    left, right = LEFT_WIDTH * room // panels, RIGHT_WIDTH * room // panels
    plan = (width - left - right - SPLITTER_WIDTH) // 2
    return ([0, left - 1, width - right, width - 1],
            [(left + plan, SPLITTER_WIDTH)], height - STATUS_HEIGHT)


class WindowManagerTest(EditorTestCase):
    window_manager = True

    def close_by_window_manager(self, editor, how):
        if how == "wmctrl -c":
            self.manager.wmctrl("-i", "-c", editor.window.id)
        else:
            # openbox's own binding for its Close.
            harness.wait_for(editor.window.focused)
            editor.display.xdotool("key", how)

    def test_the_window_managers_close_asks_about_unsaved_changes(self):
        # An unsaved change: the room deleted, or its floor raised and then a
        # walk through it, the whole window the walk's.
        for how, change, shown, walk in [
            ("wmctrl -c", "Delete", BACKGROUND, False),
            ("alt+F4", "Delete", BACKGROUND, False),
            ("wmctrl -c", "Prior", SINGLE_FLOOR_FILL, True),
        ]:
            with self.subTest(how=how, walk=walk):
                self.scratch = self.new_scratch()
                editor = self.open_editor("map.txt", ROOM)
                editor.key("ctrl+a", change)
                editor.wait_title(lambda t: t == "map.txt * - sectoredit", "the unsaved mark")
                editor.wait_colour(*INSIDE, shown, "the change on the plan")
                if walk:
                    editor.move_to(*INSIDE)
                    editor.key("g")
                    editor.window.wait_until(lambda image: layout_seen(image)[0] == [],
                                             "the walk in the whole window, no panel")

                self.close_by_window_manager(editor, how)
                editor.window.wait_until(dialog_shown, "the unsaved-changes dialog")
                editor.key("Escape")  # its Cancel
                editor.window.wait_until(lambda image: not dialog_shown(image), "the dialog gone")
                self.assertTrue(editor.process.running(), editor.process.describe())
                editor.wait_colour(*INSIDE, shown, "the change kept, on the plan")
                self.assertEqual(editor.window.title(), "map.txt * - sectoredit")
                self.assertEqual(self.read("map.txt"), ROOM)

                # Saved, there is nothing to ask: the window closes.
                editor.key("ctrl+s")
                editor.wait_title(lambda t: t == "map.txt - sectoredit", "the saved title")
                self.close_by_window_manager(editor, how)
                status, _ = editor.process.wait_exit()
                self.assertEqual(status, 0, editor.process.describe())
                self.assertNotEqual(self.read("map.txt"), ROOM)
                self.assertEqual(sorted(os.listdir(self.scratch.root)), ["build", "map.txt", "sources"])

    def test_a_resize_by_the_window_manager_lays_the_panels_out_again(self):
        editor = self.open_editor("map.txt", ROOM)
        x, y, width, height = editor.window.geometry()
        self.assertEqual(layout_seen(editor.window.screenshot()), layout_expected(width, height))
        # The pointer off the window: nothing but the resize tells the editor.
        editor.display.xdotool("mousemove", self.screen[0] - 1, self.screen[1] - 1)
        # Smaller than 640 x 480 the window manager is not let make it.
        for asked, size in [((960, 640), (960, 640)), ((1400, 900), (1400, 900)),
                            ((300, 200), (640, 480)), ((1100, 700), (1100, 700))]:
            with self.subTest(size=asked):
                self.manager.wmctrl("-i", "-r", editor.window.id, "-e", f"0,0,0,{asked[0]},{asked[1]}")
                if not harness.wait_for(lambda: editor.window.size() == size):
                    self.fail(f"the window is {editor.window.size()}, not {size}")
                expected = layout_expected(*size)
                image = editor.window.wait_until(
                    lambda image: layout_seen(image) == expected,
                    f"the panels laid out for {size}", name=f"{self.id()}-{size}",
                )
                # The plan keeps its scale (16 pixels a grid step) about the
                # same middle: the room's middle, on grid lines.
                edges, bars, _ = expected
                middle = ((edges[1] + 1 + bars[0][0]) // 2 + 8,
                          (MENU_HEIGHT + size[1] - STATUS_HEIGHT) // 2 + 8)
                self.assertTrue(harness.close_to(image.pixel(*middle), SINGLE_FLOOR_FILL, 12),
                                f"{image.pixel(*middle)} at {middle}")


class TwoWindowsTest(EditorTestCase):
    """Two editors beside each other on a screen wide enough for both."""

    window_manager = True
    screen = (2600, 1000)

    def open_two(self):
        first = self.open_editor("first.txt", ROOM)
        second = self.open_editor("second.txt", ROOM)
        # Side by side, as the user would put them.
        for editor, x in [(first, 0), (second, 1300)]:
            self.manager.wmctrl("-i", "-r", editor.window.id, "-e", f"0,{x},0,-1,-1")
            harness.wait_for(lambda: abs(editor.window.geometry()[0] - x) < 10)
        a, b = first.window.geometry(), second.window.geometry()
        self.assertLessEqual(a[0] + a[2], b[0], f"the windows overlap: {a} {b}")
        return first, second

    def click_into(self, editor, point):
        editor.click_map(*point)
        if not harness.wait_for(editor.window.focused):
            self.fail(f"the click did not focus {editor.window.title()!r}")

    def test_a_click_in_a_window_gives_it_the_keys(self):
        first, second = self.open_two()
        for clicked, other in [(first, second), (second, first), (first, second)]:
            with self.subTest(clicked=clicked.window.title()):
                self.click_into(clicked, EMPTY)
                self.assertFalse(other.window.focused())
                # Select all and delete, undone: the keys act here only.
                clicked.key("ctrl+a", "Delete")
                clicked.wait_colour(*INSIDE, BACKGROUND, "the room deleted where clicked")
                other.wait_colour(*INSIDE, SINGLE_FLOOR_FILL, "the room kept in the other window")
                self.assertNotIn(" * ", other.window.title())
                clicked.key("ctrl+z")
                clicked.wait_colour(*INSIDE, SINGLE_FLOOR_FILL, "the room back")
                clicked.wait_title(lambda t: " * " not in t, "nothing to save")

    def test_two_windows_each_edit_and_save_their_own_map(self):
        first, second = self.open_two()
        # A rectangle dragged in each, one below the room, one above it.
        for editor, corners in [(first, ((0, 5), (2, 7))), (second, ((0, -3), (2, -1)))]:
            self.click_into(editor, EMPTY)
            editor.key("r")
            editor.drag_map(*corners)
            middle = tuple((a + b) / 2 + 0.125 for a, b in zip(*corners))
            editor.wait_colour(*middle, SINGLE_FLOOR_FILL, "the dragged rectangle")
            editor.key("ctrl+s")
            editor.wait_title(lambda t: " * " not in t, "the saved title")
        for name, inside, outside in [("first.txt", (1, 6), (1, -2)), ("second.txt", (1, -2), (1, 6))]:
            with self.subTest(name=name):
                path = self.scratch.path(name)
                self.assertEqual(sectormap_check(path), (0, "0 errors, 0 warnings\n", ""))
                where = [harness.run_sectormap("where", path, *map(str, point)).stdout.decode()
                         for point in (inside, outside)]
                self.assertTrue(where[0].startswith("2 "), where)
                self.assertEqual(where[1], "-1\n")

if __name__ == "__main__":
    unittest.main()
