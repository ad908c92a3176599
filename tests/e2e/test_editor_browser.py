"""The editor's file browser, recent files and preferences, driven as an
author drives them: a map three folders away opened by keyboard and by
mouse, Save As into a new name, the recent files in the File menu and the
browser, the preferences kept across a restart, and a damaged preferences
file ignored. Every editor here keeps its preferences in the scratch's own
XDG_CONFIG_HOME (the harness gives it one).

The browser's dialog has a fixed layout: 640 pixels wide and 476 tall,
centred in the window, its rows 17 pixels apart from the first one's middle
at y 242 (window coordinates), the field's middle at y 598 and the Open
button at (345, 621); File is at (25, 9) and its entries 17 pixels
apart, Recent files at y 67, its list opening to the right at x 258.
"""

import os
import time
import unittest

import harness
from editor_app import WINDOW_SIZE, EditorTestCase, plan_background_share
from test_editor import dialog_shown

ROW_X = 500
FIRST_ROW_Y = 242
ROW_PITCH = 17
FIELD_Y = 598
OPEN_BUTTON = (345, 621)
FILE_MENU = (25, 9)
RECENT_ENTRY_Y = 67
RECENT_LIST_X = 258
# ImGui's default font is 7 pixels a character.
CHARACTER_WIDTH = 7

NEAR = harness.square_room(-5, -5, 5, 5)
FAR = harness.square_room(0, 0, 2, 2)  # another size: another first view and title


def prefs_path(scratch):
    return os.path.join(scratch.config, "sectoredit", "preferences")


def prefs_lines(scratch):
    with open(prefs_path(scratch)) as f:
        return f.read().splitlines()


class BrowserSteps:
    """What the browser's tests do with an editor (a mixin of EditorTestCase)."""

    def wait_told(self, editor, text):
        if not harness.wait_for(lambda: text in editor.process.stderr.decode(errors="replace")):
            self.fail(f"the editor did not say {text!r}; {editor.process.describe()}")

    def click_window(self, editor, x, y):
        wx, wy = editor.window.geometry()[:2]
        editor.display.xdotool("mousemove", wx + x, wy + y)
        time.sleep(0.1)
        editor.display.xdotool("click", 1)
        time.sleep(0.1)

    def rows_picture(self, editor):
        """The browser's first rows, from the dialog's left edge."""
        image = editor.window.screenshot()
        return [image.pixel(x, y) for y in range(FIRST_ROW_Y - 8, FIRST_ROW_Y + 5 * ROW_PITCH)
                for x in range(ROW_X - 180, ROW_X + 100)]

    def field_picture(self, editor):
        """The browser's field, under the rows."""
        image = editor.window.screenshot()
        return [image.pixel(x, y) for y in range(FIELD_Y - 5, FIELD_Y + 5)
                for x in range(ROW_X - 170, ROW_X + 100)]

    def open_browser(self, editor, keys="ctrl+o"):
        editor.key(keys)
        editor.window.wait_until(dialog_shown, "the file browser")
        # The field has the keys once the dialog has faded in.
        time.sleep(0.6)

    def close(self, editor):
        editor.window.request_close()
        status, _ = editor.process.wait_exit()
        self.assertEqual(status, 0, editor.process.describe())


class EditorBrowserTest(BrowserSteps, EditorTestCase):
    def setUp(self):
        super().setUp()
        self.far = self.scratch.write("a/b/c/far.txt", FAR)
        self.scratch.write("a/notes.md", "not a map\n")

    def test_a_map_three_folders_away_opens_by_keyboard_and_by_mouse(self):
        # The rows of every folder on the way: ../ first, then the one folder
        # (or, at the end, the map) to go into: the second row each time. At
        # the top: ../ a/ build/ sources/ map.txt, the map highlighted.
        def by_keys(editor):
            for _ in range(4):
                before = self.rows_picture(editor)
                editor.key("Home", "Down", "Return")
                harness.wait_for(lambda: self.rows_picture(editor) != before)

        def by_typed_path(editor):
            editor.type_text("a/b/c/far.txt")
            editor.key("Return")

        def by_mouse(editor):
            # A click puts the row in the field, the Open button takes it.
            # (A double click does both, but two clicks of a slow frame's
            # time can come as one.)
            for _ in range(4):
                before = self.rows_picture(editor)
                field = self.field_picture(editor)
                self.click_window(editor, ROW_X, FIRST_ROW_Y + ROW_PITCH)
                harness.wait_for(lambda: self.field_picture(editor) != field)
                self.click_window(editor, *OPEN_BUTTON)
                harness.wait_for(lambda: self.rows_picture(editor) != before)

        def up_and_back(editor):
            # Into a/b/, Backspace in the empty field back to a/, then on.
            editor.type_text("a/b/")
            editor.key("Return")
            time.sleep(0.2)
            editor.key("BackSpace")
            time.sleep(0.2)
            editor.type_text("b/c/far.txt")
            editor.key("Return")

        for name, steps in [("keys", by_keys), ("typed path", by_typed_path),
                            ("mouse", by_mouse), ("backspace", up_and_back)]:
            with self.subTest(way=name):
                editor = self.open_editor("map.txt", NEAR)
                self.open_browser(editor)
                steps(editor)
                editor.wait_title(lambda t: t == "far.txt - sectoredit", "the far map open")
                self.wait_told(editor, f"Opened {self.far}.")
                self.close(editor)

    def test_save_as_into_a_new_name_in_another_folder(self):
        os.makedirs(self.scratch.path("saved"))
        editor = self.open_editor("map.txt", NEAR)
        self.open_browser(editor, "ctrl+shift+s")
        # The rows: ../ a/ build/ saved/ sources/ map.txt; the field keeps
        # the name while a folder is shown.
        editor.key("Home", "Down", "Down", "Down", "Return")
        time.sleep(0.3)
        editor.hold_key("ctrl+a")
        editor.type_text("new.txt")
        editor.key("Return")
        editor.wait_title(lambda t: t == "new.txt - sectoredit", "the map saved as new.txt")
        saved = self.scratch.path("saved/new.txt")
        self.wait_told(editor, f"Saved {saved}.")
        self.assertEqual(self.read("map.txt"), NEAR)
        self.assertEqual(harness.run_sectormap("check", saved).returncode, 0)
        self.close(editor)
        self.assertEqual(prefs_lines(self.scratch)[-2:],
                         [f"recent {saved}", f"recent {self.scratch.path('map.txt')}"])

    def recent_lines(self):
        return [line[len("recent "):] for line in prefs_lines(self.scratch)
                if line.startswith("recent ")]

    def recent_menu_entry(self, editor, entry):
        """Opens File, Recent files and moves onto its entry (0 the first)."""
        self.click_window(editor, *FILE_MENU)
        time.sleep(0.3)
        wx, wy = editor.window.geometry()[:2]
        # Along Recent files into its list, then down to the entry.
        for x in range(60, RECENT_LIST_X + 60, 40):
            editor.display.xdotool("mousemove", wx + x, wy + RECENT_ENTRY_Y)
            time.sleep(0.05)
        time.sleep(0.3)
        y = RECENT_ENTRY_Y + entry * ROW_PITCH
        editor.display.xdotool("mousemove", wx + RECENT_LIST_X + 60, wy + y)
        time.sleep(0.3)
        return RECENT_LIST_X + 60, y

    def test_recent_files_open_from_the_file_menu_and_a_missing_one_goes(self):
        names = ["gone.txt", "lost.txt", "other.txt"]
        for name in names:
            self.scratch.write(name, FAR)
        editor = self.open_editor("map.txt", NEAR)
        for name in names:
            self.open_browser(editor)
            editor.type_text(name)
            editor.key("Return")
            editor.wait_title(lambda t, n=name: t == f"{n} - sectoredit", f"{name} open")
        self.close(editor)
        full = {n: self.scratch.path(n) for n in names + ["map.txt"]}
        self.assertEqual(self.recent_lines(),
                         [full[n] for n in ["other.txt", "lost.txt", "gone.txt", "map.txt"]])

        # After a restart: map.txt first; the two removed are shown as missing.
        os.remove(full["gone.txt"])
        os.remove(full["lost.txt"])
        editor = self.open_editor("map.txt")
        at = self.recent_menu_entry(editor, 1)
        self.click_window(editor, *at)
        editor.wait_title(lambda t: t == "other.txt - sectoredit", "other.txt open from the menu")
        self.wait_told(editor, f"Opened {full['other.txt']}.")
        self.assertEqual(self.recent_lines(),
                         [full[n] for n in ["other.txt", "map.txt", "lost.txt", "gone.txt"]])

        # A missing entry opens a list of its own: Remove from the list. The
        # menu is as wide as its longest entry, a missing one's.
        x, y = self.recent_menu_entry(editor, 2)
        menu_end = RECENT_LIST_X + 16 + CHARACTER_WIDTH * len(full["lost.txt"] + " (missing)") + 30
        wx, wy = editor.window.geometry()[:2]
        for step in range(x, menu_end + 60, 40):
            editor.display.xdotool("mousemove", wx + step, wy + y)
            time.sleep(0.05)
        time.sleep(0.3)
        self.click_window(editor, menu_end + 60, y)
        harness.wait_for(lambda: full["lost.txt"] not in self.recent_lines())
        self.assertEqual(self.recent_lines(),
                         [full[n] for n in ["other.txt", "map.txt", "gone.txt"]])
        self.assertEqual(editor.window.title(), "other.txt - sectoredit")

        # In the browser the recent files follow the folder's rows: other.txt,
        # map.txt, gone.txt. End highlights the last, which Delete takes off
        # the list.
        self.open_browser(editor)
        editor.key("End", "Delete")
        harness.wait_for(lambda: full["gone.txt"] not in self.recent_lines())
        self.assertEqual(self.recent_lines(), [full["other.txt"], full["map.txt"]])
        editor.key("Escape")
        self.close(editor)
        self.assertEqual(self.recent_lines(), [full["other.txt"], full["map.txt"]])

    def test_the_preferences_are_kept_across_a_restart(self):
        editor = self.open_editor("map.txt", NEAR)
        editor.key("bracketright", "bracketright")  # the grid step, chosen
        self.click_window(editor, 103, 258)  # the height step's +: 0.3
        editor.move_to(0, 0)
        editor.key("p")  # the preview hidden
        editor.window.wait_until(lambda image: plan_background_share(image) > 0.3, "the plan")
        editor.display.xdotool("windowsize", editor.window.id, 1100, 700)
        editor.display.xdotool("windowmove", editor.window.id, 40, 30)
        harness.wait_for(lambda: editor.window.geometry() == (40, 30, 1100, 700))
        time.sleep(0.3)
        self.close(editor)
        first = prefs_lines(self.scratch)
        self.assertEqual(first[0], "# sectoredit preferences 1")
        for line in ["window 40 30 1100 700", "preview_shown 0", "height_step 0.3"]:
            self.assertIn(line, first)
        self.assertEqual(len([line for line in first if line.startswith("grid_step ")]), 1)

        editor = self.open_editor("map.txt", wait=False)
        harness.wait_for(lambda: editor.window.geometry() == (40, 30, 1100, 700))
        self.assertEqual(editor.window.geometry(), (40, 30, 1100, 700))
        # The plan takes the preview's room as well: its background at the
        # window's right, left of the problems panel.
        editor.window.wait_until(
            lambda image: harness.close_to(image.pixel(1100 - 340 - 20, 300), (24, 26, 30), 4),
            "the plan where the preview was",
        )
        self.close(editor)
        self.assertEqual(prefs_lines(self.scratch), first)
        self.assertNotIn("ignoring", editor.process.stderr.decode())

    def test_a_damaged_preferences_file_is_ignored_and_replaced(self):
        path = prefs_path(self.scratch)
        for name, content, reason in [
            ("no preferences", b"\x89PNG\r\n\x1a\n\0\0", 'line 1: not "# sectoredit preferences 1"'),
            ("a bad value", b"# sectoredit preferences 1\nwindow 0 0 -5 10\n",
             'line 2: the window is not "X Y WIDTH HEIGHT" with a size from 1 to 32768'),
        ]:
            with self.subTest(name):
                self.scratch.write(path, content)
                editor = self.open_editor("map.txt", NEAR)
                told = editor.process.stderr.decode()
                self.assertEqual(
                    [line for line in told.splitlines() if "preferences" in line],
                    [f"sectoredit: ignoring the preferences: {path}: {reason} "
                     "(the file is replaced at the next write)"],
                )
                self.assertEqual(editor.window.size(), WINDOW_SIZE)
                self.close(editor)
                self.assertEqual(prefs_lines(self.scratch)[0], "# sectoredit preferences 1")
                self.assertIn(f"recent {self.scratch.path('map.txt')}", prefs_lines(self.scratch))


if __name__ == "__main__":
    unittest.main()
