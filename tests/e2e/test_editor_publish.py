"""The editor's File › Publish as web page…: the map being edited written,
through the file browser, as the page `sectormap page` makes of it.

The File menu opens at (25, 9) with its entries 17 pixels apart: New,
Open..., Recent files, Save, Save as..., then Publish as web page... at
y 118 (window coordinates). The browser's dialog is test_editor_browser's.
"""

import os
import time
import unittest

import harness
from editor_app import EditorTestCase
from test_editor import dialog_shown

FILE_MENU = (25, 9)
PUBLISH_ENTRY = (60, 118)

ROOMS = harness.square_room(-5, -5, 5, 5)


class EditorPublishTest(EditorTestCase):
    def click_window(self, editor, x, y):
        wx, wy = editor.window.geometry()[:2]
        editor.display.xdotool("mousemove", wx + x, wy + y)
        time.sleep(0.2)
        editor.display.xdotool("click", 1)
        time.sleep(0.2)

    def wait_told(self, editor, text):
        if not harness.wait_for(lambda: text in editor.process.stderr.decode(errors="replace")):
            self.fail(f"the editor did not say {text!r}; {editor.process.describe()}")

    def publish(self, editor):
        self.click_window(editor, *FILE_MENU)
        self.click_window(editor, *PUBLISH_ENTRY)
        editor.window.wait_until(dialog_shown, "the file browser")
        # The field has the keys once the dialog has faded in.
        time.sleep(0.6)

    def canonical(self, text):
        self.scratch.write("raw.txt", text)
        formatted = harness.run_sectormap("fmt", self.scratch.path("raw.txt"))
        self.assertEqual(formatted.returncode, 0, formatted.stderr)
        return formatted.stdout.decode()

    def test_publish_writes_the_page_sectormap_makes_of_the_map(self):
        editor = self.open_editor("hall.txt", self.canonical(ROOMS))
        self.publish(editor)
        # The field offers hall.html beside the map.
        editor.key("Return")
        page = self.scratch.path("hall.html")
        self.wait_told(editor, f"Published {page}")
        made = harness.run_sectormap("page", self.scratch.path("hall.txt"), "-o",
                                     self.scratch.path("made.html"))
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(page, "rb") as published, open(self.scratch.path("made.html"), "rb") as expected:
            self.assertTrue(published.read() == expected.read(),
                            "the published page differs from sectormap page's")
        self.assertEqual(self.read("hall.txt"), self.canonical(ROOMS), "the map was written")

    def test_the_page_is_never_written_over_the_map(self):
        editor = self.open_editor("hall.txt", self.canonical(ROOMS))
        self.publish(editor)
        editor.hold_key("ctrl+a")
        editor.type_text("hall.txt")
        editor.key("Return")
        self.wait_told(editor, "Not published: the page would be written over")
        self.assertEqual(self.read("hall.txt"), self.canonical(ROOMS))
        self.assertFalse(os.path.exists(self.scratch.path("hall.html")))


if __name__ == "__main__":
    unittest.main()
