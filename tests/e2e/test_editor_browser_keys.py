"""The file browser in a long folder and with names the default font cannot
draw, driven as an author drives it: in a folder of 5,000 maps, Home, End,
Page Up and Down and a name's first letters typed reach any of them, and the
map being edited is where the browser starts; a name in a script the
default font lacks is drawn from the system's font (fontconfig) where one
has it, and as its code (U+5730) where none does; a name with a newline is
one row, and opens.

The layout is test_editor_browser.py's: the rows 17 pixels apart from the
first one's middle at y 242, text from x 336, ImGui's default font 7 pixels
a character.
"""

import os
import time
import unittest

import harness
from editor_app import WINDOW_SIZE, EditorTestCase
from test_editor_browser import FAR, FIRST_ROW_Y, ROW_PITCH, BrowserSteps, CHARACTER_WIDTH

MAPS = 5000
TEXT_LEFT = 330
TEXT_RIGHT = 940
CJK_NAME = "\u5730\u56fe.map.txt"
NEWLINE_NAME = "two\nlines.map.txt"


def ink_extent(image, row):
    """The first and last column of the row's text (bright on the dark rows)."""
    y_middle = FIRST_ROW_Y + row * ROW_PITCH
    columns = [x for x in range(TEXT_LEFT, TEXT_RIGHT)
               if any(sum(image.pixel(x, y)) > 300 for y in range(y_middle - 6, y_middle + 7))]
    return (columns[0], columns[-1]) if columns else (0, -1)


class BrowserKeysTest(BrowserSteps, EditorTestCase):
    def open_and_wait(self, editor, name, *steps):
        """Ctrl+O, the keys or text of `steps`, Return: `name` is open."""
        self.open_browser(editor)
        for step in steps:
            if step.startswith("text:"):
                editor.type_text(step[len("text:"):])
                time.sleep(0.3)
            else:
                editor.key(step)
        editor.key("Return")
        editor.wait_title(lambda t: t == f"{name} - sectoredit", f"{name} open after {steps}")
        self.wait_told(editor, f"Opened {self.scratch.path('many/' + name)}.")

    def test_home_end_pages_and_typed_letters_reach_any_of_5000_maps(self):
        for i in range(MAPS):
            self.scratch.write(f"many/m{i:04}.map.txt", FAR)
        editor = self.open_editor("many/m2500.map.txt")
        # Rows: ../, m0000 to m4999, then the recent files; the map being
        # edited is highlighted.
        self.open_and_wait(editor, "m2501.map.txt", "Down")
        # The last row is the oldest recent file; above the recent files,
        # m2501 and m2500 now, the folder's last.
        self.open_and_wait(editor, "m2500.map.txt", "End")
        self.open_and_wait(editor, "m4999.map.txt", "End", "Up", "Up")
        self.open_and_wait(editor, "m0000.map.txt", "Home", "Down")
        # Two pages down and one up from m0000 is one page on.
        self.open_browser(editor)
        editor.key("Page_Down", "Page_Down", "Page_Up", "Return")
        editor.wait_title(lambda t: t != "m0000.map.txt - sectoredit", "a page down")
        page = int(editor.window.title()[1:5])
        self.assertTrue(10 <= page <= 25, editor.window.title())
        # Typed letters, in any case, jump to the first name that starts so,
        # and the field is completed with it.
        self.open_and_wait(editor, "m4300.map.txt", "text:M43")
        self.open_and_wait(editor, "m4321.map.txt", "text:m4321")
        self.close(editor)

    def names_folder(self):
        for name in ("a.map.txt", NEWLINE_NAME, CJK_NAME):
            self.scratch.write(f"names/{name}", FAR)
        return self.scratch.path("names")

    def rows_shown(self, editor):
        """The browser open on names/: the ink of its rows ../, a.map.txt,
        two\\nlines.map.txt and 地图.map.txt once the font has settled."""
        self.open_browser(editor)
        # Off the rows (no hover highlight), still in the window (its focus).
        wx, wy = editor.window.geometry()[:2]
        editor.display.xdotool("mousemove", wx + 20, wy + WINDOW_SIZE[1] - 20)
        time.sleep(0.5)
        image = editor.window.screenshot()
        return [ink_extent(image, row) for row in range(5)]

    def test_names_the_font_lacks_are_drawn_from_the_system_s_font_or_as_codes(self):
        self.names_folder()
        code_width = CHARACTER_WIDTH * len("U+5730U+56FE.map.txt")
        for case, fonts in [("a system font with the script", None),
                            ("no font with it", "<fontconfig></fontconfig>\n")]:
            with self.subTest(case):
                env = None
                if fonts is not None:
                    env = dict(self.display.env(),
                               FONTCONFIG_FILE=self.scratch.write("fonts.conf", fonts))
                editor = self.open_editor("names/a.map.txt", env=env)
                rows = self.rows_shown(editor)
                left, right = rows[3]
                width = right - left + 1
                self.assertTrue(abs(left - rows[1][0]) <= 2, rows)  # the rows start alike
                if fonts is None:
                    # Two glyphs of about 13 pixels and .map.txt: far narrower than the codes.
                    self.assertTrue(50 < width < code_width - 40, rows)
                else:
                    # "U+5730U+56FE.map.txt", never "??.map.txt".
                    self.assertTrue(abs(width - code_width) <= CHARACTER_WIDTH, rows)
                # The newline is escaped: one row as wide as two\nlines.map.txt.
                nl_left, nl_right = rows[2]
                self.assertTrue(abs(nl_right - nl_left + 1 - CHARACTER_WIDTH * 18) <= CHARACTER_WIDTH,
                                rows)
                editor.key("Escape")
                self.close(editor)

    def test_a_name_with_a_newline_opens_from_its_row(self):
        folder = self.names_folder()
        editor = self.open_editor("names/a.map.txt")
        self.open_browser(editor)
        editor.key("Down", "Return")
        self.wait_told(editor, f"Opened {os.path.join(folder, NEWLINE_NAME)}.")
        self.close(editor)


if __name__ == "__main__":
    unittest.main()
