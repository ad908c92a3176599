"""sectoredit's heights, steps and start, end to end: PgUp on selected
sectors, and a staircase: a corridor split into steps, walked up in the
walk view and given a start at the top, saved and read back (the walk's eye
height from its pixels, the start view against `sectormap shot`). The
README's level, stairs and all, is test_editor_level's."""

import time
import unittest

import harness
from editor_app import MENU_HEIGHT, EditorTestCase, sector_heights, sectormap_check
from test_editor_preview import differing, preview_pixels, shot

# The Map menu in the menu bar, and its "Split into steps" entry (after the
# six height commands and a line), at content scale 1.
MAP_MENU = (109, MENU_HEIGHT // 2)
SPLIT_INTO_STEPS = (150, 139)
# The inspector's floor field with two sectors selected, the select tool on.
FLOOR_FIELD = (40, 458)

# Shaders that paint every surface by its world height: red is height / 4.
# Looking level, the middle of the picture is at the eye's height.
HEIGHT_VERTEX_SHADER = """#version 330 core
layout (location = 0) in vec3 position;
uniform mat4 mvp;
out float height;
void main() {
    gl_Position = mvp * vec4(position, 1.0);
    height = position.y;
}
"""
HEIGHT_FRAGMENT_SHADER = """#version 330 core
in float height;
out vec4 colour;
void main() {
    colour = vec4(clamp(height / 4.0, 0.0, 1.0), 0.5, 0.5, 1.0);
}
"""


def map_text(sectors):
    """sectors: (floor, ceiling, [(x, y, portal), ...]), each wall from its
    corner to the next one's."""
    lines, walls = [], []
    for floor, ceiling, corners in sectors:
        lines.append(f"{len(lines) + 1} {len(walls)} {len(corners)} {floor} {ceiling}\n")
        for i, (x, y, portal) in enumerate(corners):
            nx, ny, _ = corners[(i + 1) % len(corners)]
            walls.append(f"{x} {y} {nx} {ny} {portal}\n")
    return "[SECTOR]\n" + "".join(lines) + "[WALL]\n" + "".join(walls)


def floors(text):
    """The floor of each sector record of a map text."""
    return [floor for floor, _ in sector_heights(text)]


# Two 4 x 4 rooms joined by a portal on x = 4, the start in the first.
TWO_ROOMS = map_text([
    (0, 3, [(0, 0, 0), (4, 0, 2), (4, 4, 0), (0, 4, 0)]),
    (0.5, 3, [(4, 0, 0), (8, 0, 0), (8, 4, 0), (4, 4, 1)]),
])

class EditorShapingTest(EditorTestCase):
    def save(self, editor, name="map.txt"):
        editor.wait_title(lambda t: t.startswith(name + " *"), "the unsaved mark")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == name + " - sectoredit", "the saved title")
        return self.read(name)

    def test_page_up_and_a_typed_change_raise_each_selected_floor(self):
        editor = self.open_editor(map_text=TWO_ROOMS)
        editor.click_map(2, 2)
        editor.display.xdotool("keydown", "shift")
        editor.click_map(6, 2)
        editor.display.xdotool("keyup", "shift")
        editor.key("Page_Up")
        self.assertEqual(floors(self.save(editor)), [0.25, 0.75])
        # The floors differ: the inspector's field is mixed, and a change
        # typed with its sign moves each floor by it.
        wx, wy = editor.window.geometry()[:2]
        editor.display.xdotool("mousemove", wx + FLOOR_FIELD[0], wy + FLOOR_FIELD[1])
        time.sleep(0.1)
        editor.display.xdotool("click", 1)
        editor.type_text("+0.5")
        editor.hold_key("Return")
        self.assertEqual(floors(self.save(editor)), [0.75, 1.25])

    def eye(self, image):
        """The eye's height: the world height painted at the picture's middle."""
        return image.pixel(image.width // 2, image.height // 2)[0] / 255.0 * 4.0

    def test_a_corridor_split_into_steps_is_walked_up_and_given_a_start_at_the_top(self):
        # Every surface painted by its height, in the preview, the walk and shot alike.
        self.scratch.write_shaders(HEIGHT_VERTEX_SHADER, HEIGHT_FRAGMENT_SHADER)
        self.scratch.write_textures()
        editor = self.open_editor("stairs.txt")
        editor.key("d")
        for corner in [(0, 2), (4, 2), (4, -8), (0, -8), (0, 2)]:
            editor.click_map(*corner)
        editor.key("s")
        editor.click_map(2, 2)  # the south wall: the steps climb from it, up the plan
        wx, wy = editor.window.geometry()[:2]
        for x, y in (MAP_MENU, SPLIT_INTO_STEPS):
            editor.display.xdotool("mousemove", wx + x, wy + y)
            time.sleep(0.1)
            editor.display.xdotool("click", 1)
            editor.window.wait_until(lambda image: True, "a frame")
        text = self.save(editor, "stairs.txt")
        self.assertEqual(floors(text), [0, 0.25, 0.5, 0.75])
        path = self.scratch.path("stairs.txt")
        check = harness.run_sectormap("check", "--strict", path)
        self.assertEqual((check.returncode, check.stdout.decode()), (0, "0 errors, 0 warnings\n"))

        # Walk from the first step up the plan: each step 2.5 deep, and the
        # eye a quarter higher on each. W is held in short pulses until the
        # eye is up the next step: how far a pulse goes depends on how long
        # the frames take, but none goes as far as a whole step.
        editor.move_to(2, 0.75)
        time.sleep(0.1)
        editor.key("g")
        for step, eye in enumerate([1.0, 1.25, 1.5, 1.75]):
            deadline = time.monotonic() + harness.TIMEOUT
            while step > 0 and abs(self.eye(editor.window.screenshot()) - eye) >= 0.05:
                self.assertLess(self.eye(editor.window.screenshot()), eye + 0.05,
                                f"walked past step {step + 1}")
                self.assertLess(time.monotonic(), deadline, f"no step {step + 1} ahead")
                editor.display.xdotool("keydown", "w")
                time.sleep(0.15)
                editor.display.xdotool("keyup", "w")
                time.sleep(0.3)
            editor.window.wait_until(lambda image: abs(self.eye(image) - eye) < 0.05,
                                     f"the eye at {eye} on step {step + 1}")
        editor.key("Escape")
        time.sleep(0.2)

        # The start on the top step, facing down the stairs.
        editor.key("t", "Down")
        editor.click_map(2, -7)
        self.save(editor, "stairs.txt")
        self.assertEqual(sectormap_check(path), (0, "0 errors, 0 warnings\n", ""))
        where = harness.run_sectormap("where", path, "1", "1").stdout.decode()
        self.assertEqual(where, "4 floor 0.75 ceiling 4\n")
        expected = shot(self, path)
        editor.window.wait_until(
            lambda image: differing(preview_pixels(image), expected) <= len(expected) // 200,
            "the preview showing what sectormap shot shows of the saved map",
        )


# Again under a window manager: keys and a typed number field.
EditorShapingTestUnderWindowManager = harness.also_under_window_manager(
    EditorShapingTest,
    "test_page_up_and_a_typed_change_raise_each_selected_floor",
)


if __name__ == "__main__":
    unittest.main()
