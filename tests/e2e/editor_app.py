"""Drives the real sectoredit in a real window on a private Xvfb, with the
harness's display, scratch folders and process handling.

- `EditorTestCase`: a harness test case whose `open_editor(map)` starts the
  editor on a map of the scratch folder and waits for its first frame.
- `Editor`: the window with the editor's layout: `at(x, y)` is the screen
  position of a map point on the plan, `click_map`, `drag_map`, `key`
  (xdotool key, real input to the focused window), `sample(x, y)` the
  plan's colour at a map point.

The plan's layout follows the editor's: the menu bar on top (the default
font's 13 pixels and 3 of frame padding each side), the left panel 250
pixels wide, the right 340, the status line at the bottom (the frame height
and 4 of item spacing). The first view frames the map at a power-of-two scale
(80 % of the plan at most) centred on it, or 32 pixels a unit around the
origin when the map is empty. With no window manager the window sits at the
screen's top-left corner and the window under the pointer has the focus;
under one (`window_manager = True`) it sits where the window manager put
it, inside a frame, and a click gives it the focus: positions on the screen
come from the window's geometry, never from the layout alone.
"""

import math
import os
import time

import harness

WINDOW_SIZE = (1280, 800)
SCREEN_SIZE = (1600, 1000)
MENU_HEIGHT = 19
STATUS_HEIGHT = 23
LEFT_WIDTH = 250
RIGHT_WIDTH = 340
PLAN_ORIGIN = (LEFT_WIDTH, MENU_HEIGHT)
# Between the side panels: the plan on the left, the 3D preview on the right,
# half each at first, with a 6-pixel bar between them; the preview's picture
# sits under a row of buttons.
SPLITTER_WIDTH = 6
_AREA_WIDTH = WINDOW_SIZE[0] - LEFT_WIDTH - RIGHT_WIDTH
PLAN_SIZE = (
    (_AREA_WIDTH - SPLITTER_WIDTH) // 2,
    WINDOW_SIZE[1] - MENU_HEIGHT - STATUS_HEIGHT,
)
BUTTON_ROW = 23  # the buttons (the frame height) and the spacing under them
PREVIEW_PICTURE = (  # x, y, width, height in the window
    LEFT_WIDTH + PLAN_SIZE[0] + SPLITTER_WIDTH,
    MENU_HEIGHT + BUTTON_ROW,
    _AREA_WIDTH - PLAN_SIZE[0] - SPLITTER_WIDTH,
    PLAN_SIZE[1] - BUTTON_ROW,
)
# The plan's background, where neither grid nor map is drawn.
BACKGROUND = (24, 26, 30)
# A sector's fill (alpha 200 of 255 over the background): one floor height
# alone takes the middle of the ramp.
SINGLE_FLOOR_FILL = (55, 141, 100)


def plan_pixels(image):
    """Every pixel of the plan, row by row."""
    return [image.pixel(x, y)
            for y in range(PLAN_ORIGIN[1], PLAN_ORIGIN[1] + PLAN_SIZE[1])
            for x in range(PLAN_ORIGIN[0], PLAN_ORIGIN[0] + PLAN_SIZE[0])]


def plan_background_share(image, step=16):
    """The share of the plan's pixels, sampled every `step`, that show the background."""
    seen = hits = 0
    for y in range(PLAN_ORIGIN[1] + 2, PLAN_ORIGIN[1] + PLAN_SIZE[1] - 2, step):
        for x in range(PLAN_ORIGIN[0] + 2, PLAN_ORIGIN[0] + PLAN_SIZE[0] - 2, step):
            seen += 1
            hits += harness.close_to(image.pixel(x, y), BACKGROUND, 4)
    return hits / max(seen, 1)


def set_screen_dpi(display, dpi):
    """Sets Xft.dpi in the display's resource database (the root window's
    RESOURCE_MANAGER), from which GLFW takes the content scale (dpi / 96) of
    the windows made after it. The harness's Xvfb runs with -noreset, so the
    property outlives this connection."""
    with harness.x_connection(display.name) as (x11, dpy):
        data = f"Xft.dpi:\t{dpi}\n".encode()
        resources = x11.XInternAtom(dpy, b"RESOURCE_MANAGER", 0)
        string = x11.XInternAtom(dpy, b"STRING", 0)
        root = x11.XDefaultRootWindow(dpy)
        x11.XChangeProperty(dpy, root, resources, string, 8, 0, data, len(data))  # PropModeReplace
        x11.XSync(dpy, 0)


def sectormap_check(path):
    """Runs `sectormap check` on the file: (exit status, stdout, stderr) as text."""
    result = harness.run_sectormap("check", path)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def preview_start_pixel(x, y, z, eye=(1.0, 0.5, 1.0)):
    """The window pixel of the world point (x, y, z) in the preview's start
    view: the eye (the bundled map's by default) looking level along -z, 90
    degrees of view from the picture's top to its bottom."""
    x0, y0, w, h = PREVIEW_PICTURE
    depth = eye[2] - z
    return (int(x0 + w / 2.0 + (x - eye[0]) / depth * h / 2.0),
            int(y0 + h / 2.0 - (y - eye[1]) / depth * h / 2.0))


def sector_heights(text):
    """(floor, ceiling) of each sector record of a map text."""
    records = text.split("[WALL]")[0].split("[SECTOR]")[-1].splitlines()
    return [(float(r.split()[3]), float(r.split()[4])) for r in records
            if r.strip() and not r.lstrip().startswith("#")]


def framed_view(points):
    """(centre, scale) of the editor's first view of a map with these corners."""
    if not points:
        scale = min(PLAN_SIZE) / 16.0
        return (0.0, 0.0), 2.0 ** math.floor(math.log2(scale))
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    wide = max(max(xs) - min(xs), 1e-9)
    tall = max(max(ys) - min(ys), 1e-9)
    scale = min(PLAN_SIZE[0] * 0.8 / wide, PLAN_SIZE[1] * 0.8 / tall)
    scale = min(max(2.0 ** math.floor(math.log2(scale)), 0.5), 4096.0)
    return ((min(xs) + max(xs)) / 2.0, (min(ys) + max(ys)) / 2.0), scale


def map_corners(text):
    """The wall start points of a map text, for framed_view."""
    points = []
    section = None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            section = "sector" if "[SECTOR]" in line else "wall" if "[WALL]" in line else section
            continue
        if section == "wall":
            values = line.split()
            points.append((float(values[0]), float(values[1])))
    return points


class Editor:
    def __init__(self, process, window, centre, scale):
        self.process = process
        self.window = window
        self.display = window.display
        self.centre = centre
        self.scale = scale

    def at(self, x, y):
        """The screen pixel of the map point (x, y) in the first view."""
        wx, wy = self.window.geometry()[:2]
        sx = PLAN_ORIGIN[0] + (x - self.centre[0]) * self.scale + PLAN_SIZE[0] / 2.0
        sy = PLAN_ORIGIN[1] + (y - self.centre[1]) * self.scale + PLAN_SIZE[1] / 2.0
        return wx + int(round(sx)), wy + int(round(sy))

    def in_window(self, x, y):
        """The map point's pixel in the window's own coordinates (for screenshots)."""
        wx, wy = self.window.geometry()[:2]
        sx, sy = self.at(x, y)
        return sx - wx, sy - wy

    def move_to(self, x, y):
        self.display.xdotool("mousemove", *self.at(x, y))

    def click_map(self, x, y):
        self.move_to(x, y)
        # Let the motion land before the press, as a hand would.
        time.sleep(0.05)
        self.display.xdotool("click", 1)
        time.sleep(0.05)

    def drag_map(self, start, end, steps=8):
        self.move_to(*start)
        time.sleep(0.05)
        self.display.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            t = i / steps
            self.move_to(start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t)
            time.sleep(0.03)
        time.sleep(0.05)
        self.display.xdotool("mouseup", 1)
        time.sleep(0.05)

    def key(self, *keys):
        """Presses and releases each key (xdotool key names, "ctrl+s")."""
        for key in keys:
            self.display.xdotool("key", key)
            time.sleep(0.05)

    def hold_key(self, key, seconds=0.15):
        """Holds a key down a while: ImGui's own widgets (text fields) see a
        key only when it is still down at the start of a frame."""
        self.display.xdotool("keydown", key)
        time.sleep(seconds)
        self.display.xdotool("keyup", key)
        time.sleep(0.05)

    def type_text(self, text):
        # "--": a text starting with "-" is typed, not read as an option.
        self.display.xdotool("type", "--delay", 30, "--", text)

    def sample(self, image, x, y):
        return image.pixel(*self.in_window(x, y))

    def wait_colour(self, x, y, colour, what, tolerance=12):
        """Waits until the plan shows `colour` at the map point (x, y)."""
        return self.window.wait_until(
            lambda image: harness.close_to(self.sample(image, x, y), colour, tolerance), what
        )

    def wait_title(self, predicate, what):
        found = harness.wait_for(lambda: predicate(self.window.title()))
        if not found:
            raise harness.ViewerError(
                f"timed out waiting for {what}; the title is {self.window.title()!r}; "
                f"{self.process.describe()}"
            )


class EditorTestCase(harness.ViewerTestCase):
    """A harness test case with a screen wide enough for the editor's window."""

    screen = SCREEN_SIZE

    @property
    def display(self):
        if self._display is None:
            self._display = harness.Display(screen=self.screen)
            self.addCleanup(self._display.stop)
            self.manage(self._display)
        return self._display

    def open_editor(self, map_name="map.txt", map_text=None, wait=True, env=None):
        """Starts sectoredit on scratch/map_name (written first when map_text
        is given) from the scratch folder, with the display's environment
        or `env`; waits for the window and its first frame (the plan's
        background at the plan's top-left corner)."""
        if map_text is not None:
            self.scratch.write(map_name, map_text)
        self.display.xdotool("mousemove", self.screen[0] - 1, self.screen[1] - 1)
        process = harness.Viewer(
            self.scratch,
            self.display,
            env=env,
            command=[harness.editor_binary(), map_name],
            cwd=self.scratch.root,
        )
        self.addCleanup(self.assertNoSanitizerReport, process)
        self.addCleanup(process.kill)
        window = process.wait_window(focus=False)
        # A file that is no map text (bytes, a PNG) frames as an empty map.
        points = map_corners(map_text) if isinstance(map_text, str) else []
        if map_text is None and os.path.isfile(self.scratch.path(map_name)):
            with open(self.scratch.path(map_name), errors="replace") as f:
                points = map_corners(f.read())
        editor = Editor(process, window, *framed_view(points))
        if wait:
            window.wait_until(
                lambda image: image.width == WINDOW_SIZE[0]
                and plan_background_share(image) > 0.3,
                "the editor's first frame",
            )
        # The pointer over the window gives it the focus.
        editor.move_to(*editor.centre)
        harness.wait_for(window.focused)
        return editor

    def read(self, name):
        with open(self.scratch.path(name)) as f:
            return f.read()
