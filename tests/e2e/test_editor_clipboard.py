"""sectoredit's clipboard end to end: sectors copied as map text onto the
X clipboard (read back with xclip), pasted and duplicated at the cursor
(showing the portals they would get, or cancelled with Ctrl+Z) and placed
with a click, paired with the sectors they meet; map text put
on the clipboard by xclip pasted as sectors, and text that is no map, or
a map past the limits, refused with nothing changed."""

import subprocess
import unittest

import harness
from editor_app import LEFT_WIDTH, WINDOW_SIZE, EditorTestCase

STATUS_LINE = (LEFT_WIDTH, WINDOW_SIZE[1] - 22, WINDOW_SIZE[0], WINDOW_SIZE[1])
ERROR_INK = (255, 115, 102)
# What follows the cursor: as it will be placed, or refused.
DRAWING_INK = (120, 255, 140)
REFUSED_INK = (255, 70, 60)
PORTAL_INK = (255, 196, 40)
SELECTED_INK = (255, 120, 30)
ROOM = harness.square_room(0, 0, 4, 4)


def ink_pixels(image, box, ink):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if harness.close_to(image.pixel(x, y), ink, 2))


def sector_records(text):
    """The sector records and the wall records of a map text, as lists of numbers."""
    sectors, walls, section = [], [], None
    for line in text.splitlines():
        if line.startswith("["):
            section = line
        elif line.strip() and not line.startswith("#"):
            values = [float(v) for v in line.split()[:5]]
            (sectors if section == "[SECTOR]" else walls).append(values)
    return sectors, walls


class EditorClipboardTest(EditorTestCase):
    def xclip_out(self):
        """The X clipboard's text, as xclip reads it (the editor owns it)."""
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                                env=self.display.env(), capture_output=True,
                                timeout=harness.TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode()

    def xclip_in(self, data):
        """Puts bytes on the X clipboard: xclip owns it, in the foreground
        (-quiet), until the test ends it."""
        owner = subprocess.Popen(["xclip", "-i", "-quiet", "-selection", "clipboard"],
                                 env=self.display.env(), stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(owner.wait)
        self.addCleanup(owner.kill)
        owner.stdin.write(data)
        owner.stdin.close()
        # It owns the clipboard once it serves it.
        self.assertTrue(harness.wait_for(lambda: subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], env=self.display.env(),
            capture_output=True, timeout=harness.TIMEOUT).stdout == data), "xclip's text")
        return owner

    def save(self, editor, name="map.txt"):
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == f"{name} - sectoredit", "the saved title")
        with open(self.scratch.path(name)) as f:
            return f.read()

    def place(self, editor, at, count, pair):
        """Places what follows the cursor with a click at the map point, saves,
        and checks the map: `count` sectors, the walls of `pair` among them
        (start x, y, end x, y, portal), and `check --strict` clean."""
        editor.click_map(*at)
        editor.wait_title(lambda t: t == "map.txt * - sectoredit", "the placing as a step")
        sectors, walls = sector_records(self.save(editor))
        self.assertEqual(len(sectors), count)
        for wall in pair:
            self.assertIn(wall, walls)
        result = harness.run_sectormap("check", "--strict", self.scratch.path("map.txt"))
        self.assertEqual((result.returncode, result.stdout), (0, b"0 errors, 0 warnings\n"))
        return sectors

    def assert_refused(self, editor):
        editor.window.wait_until(lambda image: ink_pixels(image, STATUS_LINE, ERROR_INK) > 20,
                                 "the refusal in the status line")
        self.assertEqual(editor.window.title(), "map.txt - sectoredit")

    def test_a_room_copied_is_map_text_and_pasted_beside_itself_joins_it(self):
        editor = self.open_editor("map.txt", ROOM)
        editor.click_map(2, 2)  # selects the room
        editor.key("ctrl+c")
        copied = harness.wait_for(lambda: "[SECTOR]" in self.xclip_out())
        self.assertTrue(copied, "the copy on the clipboard")
        self.assertEqual(self.xclip_out(), "[SECTOR]\n1 0 4 0 3\n[WALL]\n"
                         "0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n")

        # Over the room it is drawn red, and refused: the click places nothing.
        editor.key("ctrl+v")
        editor.move_to(1, 0)
        editor.wait_colour(1, 2, REFUSED_INK, "the paste drawn red over the room", tolerance=30)
        editor.click_map(1, 0)
        self.assert_refused(editor)
        # Beside it, snapped by its first corner (the pointer a little off
        # it): drawn as it will be, placed, and the edge they share is a
        # portal pair.
        editor.move_to(4.1, 0.05)
        editor.wait_colour(4.5, 0, DRAWING_INK, "the paste drawn beside the room", tolerance=30)
        self.place(editor, (4, 0), 2, [[4, 0, 4, 4, 2], [4, 4, 4, 0, 1]])

        # Duplicated under the first: another pair where they meet.
        editor.click_map(2, 2)
        editor.key("ctrl+d")
        self.place(editor, (0, 4), 3, [[4, 4, 0, 4, 3], [0, 4, 4, 4, 1]])

    def test_a_duplicate_following_the_cursor_shows_its_portals_and_ctrl_z_cancels_it(self):
        editor = self.open_editor("map.txt", ROOM)
        # The room's east wall, (4, 0.5) to (4, 3.5), a few pixels either side.
        x0, y0 = editor.in_window(4, 0.5)
        y1 = editor.in_window(4, 3.5)[1]
        east_wall = (x0 - 2, y0, x0 + 3, y1)

        def portal_ink(image):
            return ink_pixels(image, east_wall, PORTAL_INK)

        editor.click_map(2, 2)  # selects the room
        editor.window.wait_until(lambda image: portal_ink(image) == 0, "the wall solid")
        editor.key("ctrl+d")
        editor.move_to(4.1, 0.05)
        editor.window.wait_until(
            lambda image: portal_ink(image) > 20
            and harness.close_to(editor.sample(image, 4.5, 0), DRAWING_INK, 30),
            "the copy beside the room, the portal it would get dashed on the shared wall")
        # Ctrl+Z gives the paste up: nothing follows the cursor, and the
        # history is as it was (no step undone, the map unmodified).
        editor.key("ctrl+z")
        editor.window.wait_until(
            lambda image: portal_ink(image) == 0
            and not harness.close_to(editor.sample(image, 4.5, 0), DRAWING_INK, 30),
            "the copy gone from the cursor")
        # A click where it was places nothing: it selects nothing, and the
        # map has no unsaved change.
        editor.click_map(4.5, 2)
        editor.window.wait_until(
            lambda image: not harness.close_to(editor.sample(image, 2, 0), SELECTED_INK, 30),
            "the room no longer selected")
        self.assertEqual(editor.window.title(), "map.txt - sectoredit")

    def test_map_text_put_there_by_xclip_pastes_as_sectors(self):
        editor = self.open_editor("map.txt", ROOM)
        self.xclip_in(b"# a step, written by hand\n[SECTOR]\n7 0 4 0.5 3\n[WALL]\n"
                      b"100 100 104 100 0\n104 100 104 101 0\n104 101 100 101 0\n"
                      b"100 101 100 100 0\n")
        editor.move_to(1, 1)
        editor.key("ctrl+v")
        sectors = self.place(editor, (0, 4), 2, [[4, 4, 0, 4, 2], [0, 4, 4, 4, 1]])
        self.assertEqual(sectors[1], [7, 4, 4, 0.5, 3])

    def test_text_that_cannot_be_pasted_is_refused_and_nothing_changes(self):
        many = "[SECTOR]\n" + "".join(f"{i + 1} {4 * i} 4 0 4\n" for i in range(32)) + "[WALL]\n"
        for i in range(32):
            x, x2 = 3 * i, 3 * i + 2
            many += f"{x} 0 {x2} 0 0\n{x2} 0 {x2} 2 0\n{x2} 2 {x} 2 0\n{x} 2 {x} 0 0\n"
        editor = self.open_editor("map.txt", ROOM)
        for text in [b"no map, just words\n", b"[SECTOR]\n1 0 4 zero 3\n[WALL]\n",
                     many.encode()]:
            with self.subTest(text=text[:30]):
                # A status line that is no refusal first.
                editor.click_map(2, 2)
                editor.key("shift+f")
                editor.window.wait_until(
                    lambda image: ink_pixels(image, STATUS_LINE, ERROR_INK) <= 20,
                    "a status line that is no refusal")
                owner = self.xclip_in(text)
                editor.move_to(1, 1)
                editor.key("ctrl+v")
                self.assert_refused(editor)
                # Nothing follows the cursor: a click outside only selects nothing.
                editor.click_map(6, 6)
                self.assertEqual(editor.window.title(), "map.txt - sectoredit")
                owner.kill()
                owner.wait()
        with open(self.scratch.path("map.txt")) as f:
            self.assertEqual(f.read(), ROOM)


if __name__ == "__main__":
    unittest.main()
