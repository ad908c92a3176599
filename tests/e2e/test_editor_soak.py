"""sectoredit under seeded random input on the plan: clicks, drags, wheel
steps and the tools' keys, with a save now and then. It must stay up, each
Ctrl+S must save (the file written anew and the title's mark of unsaved
changes gone), and every file it saved must be a map the viewer loads
(`sectormap check` finds no error).

SECTOREDIT_SOAK_SECONDS (default 30) sets the length, SECTOREDIT_SOAK_SEED
repeats the input of a printed seed.
"""

import os
import random
import shutil
import time
import unittest

import harness
from editor_app import PLAN_ORIGIN, PLAN_SIZE, EditorTestCase, sectormap_check

SECONDS = float(os.environ.get("SECTOREDIT_SOAK_SECONDS", "30"))
# Keys that act on the plan and never open a dialog that waits for a path.
KEYS = [
    "s", "d", "w", "j", "Delete", "Escape", "Return", "BackSpace",
    "Left", "Right", "Up", "Down", "ctrl+z", "ctrl+y", "ctrl+shift+z", "F1", "f",
    "r", "bracketleft", "bracketright",
]


def written(path):
    """What tells one writing of the file from the next: a save renames a new
    file over it, or at least writes it again."""
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return None
    return info.st_ino, info.st_mtime_ns, info.st_size


class EditorSoakTest(EditorTestCase):
    def save(self, editor, path, seed):
        """Ctrl+S (after an Escape that ends a drag or a tool's step) and the
        wait for the save itself: the map was there before the first one."""
        before = written(path)
        editor.key("Escape", "ctrl+s")
        try:
            editor.wait_title(
                lambda title: "*" not in title and written(path) != before, "the save"
            )
        except harness.ViewerError as error:
            self.fail(f"seed {seed}: Ctrl+S saved nothing: {error}")

    def test_random_input_keeps_it_up_and_every_save_loads(self):
        seed = int(os.environ.get("SECTOREDIT_SOAK_SEED", str(random.SystemRandom().randrange(1 << 30))))
        print(f"seed {seed}")
        rng = random.Random(seed)
        editor = self.open_editor("map.txt", harness.square_room(0, 0, 4, 4))
        map_path = self.scratch.path("map.txt")
        saved = []
        end = time.monotonic() + SECONDS
        wx, wy = editor.window.geometry()[:2]

        def point():
            """A screen position on the plan, on a 16-pixel lattice so that
            clicks often meet points and walls."""
            return (
                wx + PLAN_ORIGIN[0] + 16 * rng.randrange(1, PLAN_SIZE[0] // 16),
                wy + PLAN_ORIGIN[1] + 16 * rng.randrange(1, PLAN_SIZE[1] // 16),
            )

        def drag(start, stop):
            editor.display.xdotool("mousemove", *start)
            editor.display.xdotool("mousedown", 1)
            for i in range(1, 5):
                editor.display.xdotool(
                    "mousemove", *(a + (b - a) * i // 4 for a, b in zip(start, stop))
                )
                time.sleep(0.02)
                # Now and then a key that changes the document mid-drag.
                if rng.random() < 0.1:
                    editor.key(rng.choice(["ctrl+z", "ctrl+y", "Delete", "Left", "Escape"]))
            editor.display.xdotool("mouseup", 1)

        while time.monotonic() < end:
            self.assertTrue(editor.process.running(), editor.process.describe())
            roll = rng.random()
            if roll < 0.35:
                editor.display.xdotool("mousemove", *point())
                editor.display.xdotool("click", 1)
            elif roll < 0.5:
                drag(point(), point())
            elif roll < 0.53:
                # A rectangle by clicks, closed with Enter: beside the
                # others, across them, or sharing their edges.
                x0, y0 = point()
                x1, y1 = x0 + 16 * rng.randrange(1, 8), y0 + 16 * rng.randrange(1, 8)
                editor.key("d")
                for corner in [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]:
                    editor.display.xdotool("mousemove", *corner)
                    editor.display.xdotool("click", 1)
                editor.key("Return", "s")
            elif roll < 0.58:
                editor.display.xdotool("mousemove", *point())
                editor.window.scroll(rng.choice([-1, 1]))
            elif roll < 0.95:
                editor.key(rng.choice(KEYS))
            else:
                self.save(editor, map_path, seed)
                copy = self.scratch.path(f"saved-{len(saved)}.txt")
                shutil.copyfile(map_path, copy)
                saved.append(copy)
        self.assertTrue(editor.process.running(), editor.process.describe())
        self.save(editor, map_path, seed)
        saved.append(map_path)
        print(f"{len(saved)} saves")
        for path in saved:
            status, out, err = sectormap_check(path)
            self.assertEqual(status, 0, f"seed {seed}: {path}:\n{out}{err}")


if __name__ == "__main__":
    unittest.main()
