"""Maps opened on the page of sectormap page, in a real browser: dropped
onto it or chosen with its button, walked when the viewer takes them, their
problems shown when it refuses them; and the page with no WebGL 2, and
without the network."""

import os
import unittest

import browser
import harness

# A room of its own, with a step up ahead, looking nothing like the bundled map.
OTHER_MAP = """# Two rooms
[SECTOR]
1 0 4 0 4
2 4 4 1 3
[WALL]
-2 -4 3 -4 0
3 -4 3 3 0
3 3 -2 3 0
-2 3 -2 -4 0
-2 -8 3 -8 0
3 -8 3 -4 0
3 -4 -2 -4 1
-2 -4 -2 -8 0
"""

BROKEN_MAP = """# Two rooms with their mistakes
[SECTOR]
1 0 4 0 3
2 4 4 0.5 0.5
3 8 4 0
[WALL]
0 0 4 0 0
4 0 4 4 0
4 4 0 4 2
0 4 0 1 0
"""


class OpenedMaps(browser.PageTestCase):
    def setUp(self):
        super().setUp()
        self.open_page(self.make_page())
        self.start = self.settled_picture()
        self.width, self.height = self.viewport()

    def test_a_dropped_map_is_walked_from_its_start(self):
        dropped = self.write("rooms.txt", OTHER_MAP)
        self.page.drop_file(self.width // 2, self.height // 2, dropped)
        self.page.wait_for("document.body.dataset.opened == 'rooms.txt'", "the dropped map")
        self.assertLooksLike(self.settled_picture(), self.shot(map_path=dropped),
                             "the dropped map's start view")
        self.assertIn("rooms.txt", self.page.evaluate("document.title"))

    def test_the_open_button_opens_a_map(self):
        chosen = self.write("chosen.txt", OTHER_MAP)
        self.page.call("Page.setInterceptFileChooserDialog", enabled=True)
        x, y, w, h = self.page.evaluate(
            "(r => [r.x, r.y, r.width, r.height])"
            "(document.getElementById('open').getBoundingClientRect())")
        self.page.click(x + w / 2, y + h / 2)
        opened = harness.wait_for(lambda: next(
            (e for e in self.page.events if e["method"] == "Page.fileChooserOpened"), None)
            or self.page.evaluate("false"))
        self.assertTrue(opened, "the button opened no file chooser")
        self.page.call("DOM.setFileInputFiles", files=[chosen],
                       backendNodeId=opened["params"]["backendNodeId"])
        self.page.wait_for("document.body.dataset.opened == 'chosen.txt'", "the chosen map")
        self.assertLooksLike(self.settled_picture(), self.shot(map_path=chosen),
                             "the chosen map's start view")

    def test_a_refused_map_shows_its_problems_and_the_walk_goes_on(self):
        broken = self.write("broken.txt", BROKEN_MAP)
        self.page.drop_file(self.width // 2, self.height // 2, broken)
        self.page.wait_for("!document.getElementById('problems').hidden", "the problems")
        shown = self.page.evaluate("document.querySelector('#problems pre').textContent")
        check = harness.run_sectormap("check", "broken.txt", cwd=self.folder)
        self.assertEqual(check.returncode, 1)
        self.assertEqual(shown, check.stdout.decode())
        self.assertIn("broken.txt cannot be walked",
                      self.page.evaluate("document.getElementById('refused').textContent"))
        # The walk is the bundled map's still, and the keys still walk it.
        self.assertLooksLike(self.settled_picture(), self.start, "the walk after the refusal")
        self.page.hold("w", 0.3)
        self.assertDiffers(self.settled_picture(), self.start, "the view after walking on")


class Pages(browser.PageTestCase):
    def test_the_page_asks_the_network_for_nothing(self):
        page_path = self.make_page()
        self.browser = browser.Browser(self.folder)
        self.page = self.browser.page
        self.page.call("Network.enable")
        self.page.navigate("file://" + page_path)
        self.page.wait_for("document.body && document.body.dataset.state == 'walking'", "the walk")
        self.page.frames(10)
        urls = [e["params"]["request"]["url"] for e in self.page.events
                if e["method"] == "Network.requestWillBeSent"]
        self.assertEqual([u for u in urls if not u.startswith("data:")], ["file://" + page_path])
        errors = [e for e in self.page.events if e["method"] == "Runtime.exceptionThrown"]
        self.assertEqual(errors, [])

    def test_the_title_is_the_authors(self):
        self.open_page(self.make_page(None, "titled.html", "--title", "Tom & Jerry's <house>"))
        self.assertEqual(self.page.evaluate("document.title"), "Tom & Jerry's <house>")


class WithoutWebGL2(browser.PageTestCase):
    browser_arguments = ("--disable-webgl2",)

    def test_the_page_says_webgl_2_is_missing(self):
        self.open_page(self.make_page(), walking=False)
        self.assertEqual(self.page.evaluate("document.body.dataset.state"), "message")
        words = self.page.evaluate("document.getElementById('message').textContent")
        self.assertIn("WebGL 2", words)
        self.assertTrue(self.page.evaluate("!document.getElementById('message').hidden"))


if __name__ == "__main__":
    unittest.main()
