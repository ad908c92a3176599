"""The page of sectormap page in a real browser: headless chromium drawing
WebGL 2 with SwiftShader, driven through the DevTools protocol with real
input events, its pictures against sectormap shot's of the same views."""

import time
import unittest

import browser
import harness


class StartView(browser.PageTestCase):
    def test_the_start_view_is_the_viewers(self):
        page_path = self.make_page()
        self.open_page(page_path)
        picture = self.settled_picture()
        start = self.shot()
        self.assertLooksLike(picture, start, "the start view")
        # The tolerance tells these apart from the start view.
        width, height = self.viewport()
        self.assertDiffers(browser.black(width, height), start, "a black page")
        self.assertDiffers(picture, self.shot("--facing", "5"), "a view turned by 5 degrees")

    def test_a_page_missing_its_texture_is_told_apart(self):
        page_path = self.make_page()
        with open(page_path, encoding="utf-8") as f:
            text = f.read()
        at = text.index('"mapTexture":"') + len('"mapTexture":"')
        end = text.index('"', at)
        self.write("untextured.html", text[:at] + text[end:])
        self.open_page(self.path("untextured.html"))
        self.assertDiffers(self.settled_picture(), self.shot(), "the map without its texture")

    def test_the_controls_show_until_the_first_click(self):
        self.open_page(self.make_page())
        words = self.page.evaluate("document.getElementById('controls').textContent")
        self.assertIn("W A S D", words)
        self.assertTrue(self.page.evaluate("!document.getElementById('controls').hidden"))
        width, height = self.viewport()
        self.page.click(width // 2, height // 3)
        self.page.wait_for("document.getElementById('controls').hidden", "the controls hidden")


class Input(browser.PageTestCase):
    def setUp(self):
        super().setUp()
        self.open_page(self.make_page())
        self.start = self.settled_picture()
        self.width, self.height = self.viewport()

    def test_a_click_locks_the_pointer_and_the_mouse_turns_the_view(self):
        x, y = self.width // 2, self.height // 3
        # Before the lock, moving the mouse turns nothing.
        self.page.mouse("mouseMoved", x + 100, y)
        self.page.frames(5)
        self.assertLooksLike(self.page.screenshot(), self.start, "the view before the lock")
        self.page.click(x, y)
        self.page.wait_for("document.pointerLockElement === Module.canvas", "the pointer locked")
        # The page hears of the lock a moment after the document has it.
        self.page.frames(5)
        # The first move only starts the look; 50 pixels more turn it 5 degrees right.
        self.page.mouse("mouseMoved", x + 10, y)
        self.page.frames(3)
        self.page.mouse("mouseMoved", x + 60, y)
        self.assertLooksLike(self.settled_picture(), self.shot("--facing", "5"),
                             "the view turned by the mouse")

    def test_the_wheel_zooms(self):
        for _ in range(10):
            self.page.wheel(self.width // 2, self.height // 3, -100)
        self.assertLooksLike(self.settled_picture(), self.shot("--fov", "80"),
                             "ten notches of the wheel")

    def test_holding_w_walks_forward(self):
        held = 0.6
        self.page.hold("w", held)
        picture = self.settled_picture()
        self.assertDiffers(picture, self.start, "the view after walking")
        # At 5 units a second: about 3 units up the plan. The nearest of
        # views half a unit apart, then a tenth apart around it, is the
        # walked one (and a fiftieth apart around that), far nearer than the
        # start view and well forward of it.
        def nearest(distances):
            return min((browser.difference(picture, self.shot("--at", f"1,{1 - d:.3f}"),
                                           self.masks()), d) for d in distances)

        _, coarse = nearest([0.5 * k for k in range(1, 11)])
        _, fine = nearest([coarse + 0.1 * k for k in range(-4, 5)])
        best, distance = nearest([fine + 0.02 * k for k in range(-4, 5)])
        away = browser.difference(picture, self.start, self.masks())
        self.assertLess(best, away / 3, f"{distance} units up the plan")
        self.assertGreaterEqual(distance, 5 * held - 1.5)
        self.assertLessEqual(distance, 5 * held + 2.0)

    def test_space_jumps_and_lands(self):
        self.page.key("keyDown", "space")
        risen = harness.wait_for(
            lambda: browser.difference(self.page.screenshot(), self.start, self.masks())
            > browser.MEAN_TOLERANCE, timeout=10, interval=0)
        self.page.key("keyUp", "space")
        self.assertTrue(risen, "the view never rose")
        self.assertLooksLike(self.settled_picture(), self.start, "the view after landing")

    def test_h_shows_lines_and_f_fills_again(self):
        self.page.tap("h")
        self.page.frames(3)
        lines = self.page.screenshot()
        masks = self.masks()

        def outside(x, y):
            return not any(mx <= x < mx + mw and my <= y < my + mh for mx, my, mw, mh in masks)

        samples = [lines.pixel(x, y) for y in range(0, lines.height, 4)
                   for x in range(0, lines.width, 4) if outside(x, y)]
        clear = sum(1 for c in samples if harness.close_to(c, harness.CLEAR_COLOUR, 4))
        self.assertGreater(clear, len(samples) * 0.6, "the wireframe shows the clear colour between")
        self.assertLess(clear, len(samples) * 0.99, "the wireframe draws lines")
        self.page.tap("f")
        self.assertLooksLike(self.settled_picture(), self.start, "filled again")

    def test_a_resize_keeps_the_picture_undistorted(self):
        self.browser.resize(560, 700)
        self.page.wait_for("innerWidth < 600 && Module.canvas.width == innerWidth && "
                           "Module.canvas.height == innerHeight", "the canvas filling the page")
        picture = self.settled_picture()
        self.assertEqual((picture.width, picture.height), self.viewport())
        self.assertLooksLike(picture, self.shot(), "the start view in a narrow window")


if __name__ == "__main__":
    unittest.main()
