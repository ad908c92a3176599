"""sectoredit's 3D preview, walking from anywhere and the real viewer, end to
end: real pointer and key input under Xvfb, the pictures read back pixel by
pixel and compared with what `sectormap shot` renders."""

import ctypes
import ctypes.util
import os
import subprocess
import time
import unittest

import harness
import editor_app
from editor_app import EditorTestCase

CLEAR = harness.CLEAR_COLOUR
WALL_COLOUR = (230, 170, 40)
PANEL = (16, 16, 16)  # a window's background, where the picture is not yet


def is_wall(colour):
    return harness.close_to(colour, WALL_COLOUR)


def preview_pixels(image):
    """The preview's picture: (x0, y0, width, height) in the window, and its pixels."""
    x0, y0, w, h = editor_app.PREVIEW_PICTURE
    return [image.pixel(x0 + x, y0 + y) for y in range(h) for x in range(w)]


def png_pixels(path):
    """A PNG's pixels, row by row, through ImageMagick."""
    result = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                            check=True, timeout=harness.TIMEOUT)
    image = harness.Image.from_ppm(result.stdout)
    return [image.pixel(x, y) for y in range(image.height) for x in range(image.width)]


def dialog_shown(image):
    """A dialog's title bar across the middle of the window."""
    title = (0x29, 0x4A, 0x7A)
    y0, y1 = editor_app.WINDOW_SIZE[1] // 2 - 80, editor_app.WINDOW_SIZE[1] // 2 + 20
    return sum(1 for y in range(y0, y1, 2) for x in range(0, editor_app.WINDOW_SIZE[0], 4)
               if harness.close_to(image.pixel(x, y), title, 2)) > 50


def differing(a, b, tolerance=8):
    return sum(1 for p, q in zip(a, b) if max(abs(x - y) for x, y in zip(p, q)) > tolerance)


def shot(test, map_path, *args):
    """sectormap shot of the map, from the preview's first camera and size."""
    out = os.path.join(os.path.dirname(map_path), "shot.png")
    w, h = editor_app.PREVIEW_PICTURE[2:]
    result = harness.run_sectormap("shot", map_path, "-o", out, "--size", f"{w}x{h}", *args)
    test.assertEqual(result.returncode, 0, result.stderr)
    pixels = png_pixels(out)
    os.remove(out)
    return pixels


# ---- drag and drop, as a file manager does it (XDND, version 5) ----


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong),
                ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class _Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage),
                ("xselectionrequest", _SelectionRequest), ("xselection", _Selection),
                ("pad", ctypes.c_long * 24)]


def drop_files(display_name, target, at, paths):
    """Drops files on the window `target` at the screen point `at`, through
    the drag-and-drop protocol, answering the window's request for the data."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [
        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                       ctypes.c_ulong]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                    ctypes.c_int]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(display_name.encode())
    if not dpy:
        raise RuntimeError(f"cannot open display {display_name}")
    atom = lambda name: x11.XInternAtom(dpy, name.encode(), 0)  # noqa: E731
    uri_list = atom("text/uri-list")
    selection = atom("XdndSelection")
    source = x11.XCreateSimpleWindow(dpy, x11.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
    data = "".join(f"file://{os.path.abspath(p)}\r\n" for p in paths).encode()

    def send(kind, *values):
        event = _Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = target
        event.xclient.message_type = atom(kind)
        event.xclient.format = 32
        for i, value in enumerate(values):
            event.xclient.data[i] = value
        x11.XSendEvent(dpy, target, 0, 0, ctypes.byref(event))
        x11.XFlush(dpy)

    try:
        x11.XSetSelectionOwner(dpy, selection, source, 0)
        send("XdndEnter", source, 5 << 24, uri_list, 0, 0)
        send("XdndPosition", source, 0, (at[0] << 16) | at[1], 0, atom("XdndActionCopy"))
        send("XdndDrop", source, 0, 0)
        deadline = time.monotonic() + harness.TIMEOUT
        finished = False
        while not finished and time.monotonic() < deadline:
            if not x11.XPending(dpy):
                time.sleep(0.02)
                continue
            event = _Event()
            x11.XNextEvent(dpy, ctypes.byref(event))
            if event.type == 30:  # SelectionRequest: the window asks for the files
                request = event.xselectionrequest
                x11.XChangeProperty(dpy, request.requestor, request.property, request.target, 8,
                                    0, data, len(data))
                reply = _Event()
                reply.xselection.type = 31  # SelectionNotify
                reply.xselection.requestor = request.requestor
                reply.xselection.selection = request.selection
                reply.xselection.target = request.target
                reply.xselection.property = request.property
                reply.xselection.time = request.time
                x11.XSendEvent(dpy, request.requestor, 0, 0, ctypes.byref(reply))
                x11.XFlush(dpy)
            elif event.type == 33 and event.xclient.message_type == atom("XdndFinished"):
                finished = True
        if not finished:
            raise RuntimeError("the window did not finish the drop")
    finally:
        x11.XDestroyWindow(dpy, source)
        x11.XCloseDisplay(dpy)


class PreviewTest(EditorTestCase):
    def open_on(self, text, repo_files=True):
        """The editor on map text, with the data the preview reads beside it."""
        self.scratch.populate(text, repo_files=repo_files)
        editor = self.open_editor(map_text=text)
        # The start view looks at the room's north wall, whatever the data.
        x0, y0, w, h = editor_app.PREVIEW_PICTURE
        editor.window.wait_until(
            lambda image: not harness.close_to(image.pixel(x0 + w // 2, y0 + h // 2),
                                               PANEL, 4),
            "the preview's first picture",
        )
        return editor

    def test_the_preview_shows_what_sectormap_shot_shows(self):
        editor = self.open_on(harness.ROOM_MAP)
        image = editor.window.screenshot()
        expected = shot(self, self.scratch.path("map.txt"))
        shown = preview_pixels(image)
        bad = differing(shown, expected)
        self.assertPicture(image, bad <= len(expected) // 200,
                           f"{bad} of {len(expected)} pixels differ from sectormap shot")

    def test_a_dragged_corner_moves_in_the_preview_while_it_is_dragged(self):
        editor = self.open_on(harness.ROOM_MAP)
        before = preview_pixels(editor.window.screenshot())
        moved = harness.ROOM_MAP.replace("5.0 -5.0 0\n5.0 -5.0", "2.0 -3.0 0\n2.0 -3.0")
        self.assertNotEqual(moved, harness.ROOM_MAP)
        expected = shot(self, self.scratch.write("moved.txt", moved))
        # The room's north-east corner, dragged and held.
        editor.move_to(5, -5)
        time.sleep(0.05)
        editor.display.xdotool("mousedown", 1)
        try:
            for i in range(1, 9):
                editor.move_to(5 - 3 * i / 8, -5 + 2 * i / 8)
                time.sleep(0.03)
            image = editor.window.wait_until(
                lambda image: differing(preview_pixels(image), expected) <= len(expected) // 200,
                "the preview of the dragged corner, while it is held",
            )
            self.assertGreater(differing(preview_pixels(image), before), len(before) // 50)
        finally:
            editor.display.xdotool("mouseup", 1)

    def test_the_preview_camera_orbits_zooms_and_flies_and_the_plan_marks_it(self):
        editor = self.open_on(harness.ROOM_MAP)
        x0, y0, w, h = editor_app.PREVIEW_PICTURE
        wx, wy = editor.window.geometry()[:2]
        middle = (wx + x0 + w // 2, wy + y0 + h // 2)

        def drag(button, dx, keys=()):
            editor.display.xdotool("mousemove", *middle)
            time.sleep(0.05)
            editor.display.xdotool("mousedown", button)
            for i in range(1, 6):
                editor.display.xdotool("mousemove", middle[0] + dx * i // 5, middle[1])
                time.sleep(0.03)
            for key in keys:
                editor.display.xdotool("keydown", key)
                time.sleep(0.3)
                editor.display.xdotool("keyup", key)
            editor.display.xdotool("mouseup", button)

        def wheel(steps):
            editor.display.xdotool("mousemove", *middle)
            time.sleep(0.05)
            editor.display.xdotool("click", "--repeat", steps, "--delay", 30, 4)

        marker = (180, 140, 255)  # the camera's mark on the plan

        def marks(image):
            return {(x, y) for y in range(editor_app.PLAN_ORIGIN[1], editor_app.PLAN_ORIGIN[1]
                                          + editor_app.PLAN_SIZE[1], 2)
                    for x in range(editor_app.PLAN_ORIGIN[0], editor_app.PLAN_ORIGIN[0]
                                   + editor_app.PLAN_SIZE[0], 2)
                    if harness.close_to(image.pixel(x, y), marker, 12)}

        steps = [
            ("a drag orbits", lambda: drag(1, 120)),
            ("the wheel comes closer", lambda: wheel(4)),
            ("a right drag looks around, W flies", lambda: drag(3, -60, keys=["w"])),
        ]
        before = editor.window.screenshot()
        self.assertTrue(marks(before), "the plan marks the preview's camera")
        for name, steer in steps:
            with self.subTest(name):
                steer()
                after = editor.window.wait_until(
                    lambda image: differing(preview_pixels(image), preview_pixels(before))
                    > len(preview_pixels(before)) // 20
                    and marks(image) != marks(before),
                    f"the preview and its mark on the plan after: {name}",
                )
                # Steering the camera is no edit.
                self.assertEqual(editor.window.title(), "map.txt - sectoredit")
                before = after

    def walk_map(self):
        """A marker wall 10 units up the plan from y = 0, against the clear
        colour, over two invisible floors: 2 west of x = 0, 0.5 east of it."""
        sectors = [
            (0.0, 4.0, [(-40, -10, 40, -10)]),
            (2.0, 2.0, [(0, -50, 0, 50)]),
            (0.5, 0.5, [(100, -50, 100, 50)]),
        ]
        lines, walls = [], []
        for floor, ceiling, outline in sectors:
            lines.append(f"{len(lines) + 1} {len(walls)} {len(outline)} {floor} {ceiling}\n")
            walls += [f"{a} {b} {c} {d} 0\n" for a, b, c, d in outline]
        return "[SECTOR]\n" + "".join(lines) + "[WALL]\n" + "".join(walls)

    def eye_height(self, image):
        """From the marker wall's rows at the middle column: it spans heights
        0 to 4 at depth 10, the eye looking level."""
        middle = image.width // 2
        rows = [y for y in range(image.height) if is_wall(image.pixel(middle, y))]
        if not rows:
            return None
        top, bottom = rows[0], rows[-1] + 1
        per_unit = (bottom - top) / 4.0
        return 4.0 - (image.height / 2.0 - top) / per_unit

    def test_walking_from_a_point_stands_on_its_floor_and_escape_returns(self):
        text = self.walk_map()
        self.scratch.populate(text)
        self.scratch.write_textures(ball=(255, 0, 0), walls=WALL_COLOUR)
        editor = self.open_editor(map_text=text)
        plan = editor_app.plan_pixels(editor.window.screenshot())
        for name, point, eye in [("west: floor 2", (-20, 0), 3.0), ("east: floor 0.5", (20, 0), 1.5)]:
            with self.subTest(name):
                editor.move_to(*point)
                time.sleep(0.1)
                editor.key("g")
                image = editor.window.wait_until(
                    lambda image: self.eye_height(image) is not None
                    and abs(self.eye_height(image) - eye) < 0.05
                    and harness.close_to(image.pixel(5, 5), CLEAR),
                    f"the walk's view with the eye at {eye}",
                )
                self.assertTrue(harness.close_to(image.pixel(image.width - 5, image.height - 5), CLEAR),
                                "the walk fills the window")
                editor.key("Escape")
                editor.window.wait_until(
                    lambda image: editor_app.plan_pixels(image) == plan,
                    "the plan where it was",
                )

    def test_open_in_the_viewer_runs_a_copy_and_leaves_the_file(self):
        # The viewer's folder is made under TMPDIR: one of the test's own
        # shows that it goes when the viewer closes.
        tmp = harness.scratch_folder(self, "viewer-tmp")
        saved = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = tmp
        self.addCleanup(lambda: os.environ.__setitem__("TMPDIR", saved) if saved is not None
                        else os.environ.pop("TMPDIR", None))
        editor = self.open_on(harness.ROOM_MAP, repo_files=False)
        with open(self.scratch.path("map.txt"), "rb") as f:
            before = f.read()
        editor.key("ctrl+r")
        found = harness.wait_for(lambda: editor.display.xdotool(
            "search", "--onlyvisible", "--name", harness.TITLE, check=False).split())
        self.assertTrue(found, f"no viewer window; {editor.process.describe()}")
        viewer = harness.Window(editor.process, int(found[0]))
        viewer.wait_until(
            lambda image: image.count(lambda p: harness.close_to(p, (0, 0, 255)), step=8)
            > 0.9 * (image.width // 8) * (image.height // 8),
            "the map in the viewer, with the data beside it",
        )
        viewer.focus()
        viewer.key_down("Escape")
        try:
            self.assertTrue(harness.wait_for(lambda: not editor.display.xdotool(
                "search", "--onlyvisible", "--name", harness.TITLE, check=False).strip()),
                "the viewer closes on Escape")
        finally:
            viewer.key_up("Escape")
        with open(self.scratch.path("map.txt"), "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertTrue(harness.wait_for(lambda: os.listdir(tmp) == []),
                        f"the viewer's folder is left: {os.listdir(tmp)}")

    def test_a_dropped_map_opens_asking_first_when_there_are_changes(self):
        editor = self.open_on(harness.ROOM_MAP, repo_files=False)
        self.scratch.write("other.txt", harness.square_room(-2, -2, 2, 2))
        other = self.scratch.path("other.txt")
        at = editor.at(0, 0)
        # An unsaved change (a corner nudged): the drop asks first; Escape
        # keeps the map and its change, Discard opens the dropped one.
        editor.click_map(5, 5)
        editor.key("Right")
        editor.wait_title(lambda title: title == "map.txt * - sectoredit", "an unsaved change")
        drop_files(editor.display.name, editor.window.id, at, [other])
        editor.window.wait_until(dialog_shown, "the question about the unsaved change")
        editor.key("Escape")
        editor.window.wait_until(lambda image: not dialog_shown(image), "the question gone")
        self.assertEqual(editor.window.title(), "map.txt * - sectoredit")
        drop_files(editor.display.name, editor.window.id, at, [other])
        editor.window.wait_until(dialog_shown, "the question again")
        editor.key("d")
        editor.wait_title(lambda title: title == "other.txt - sectoredit", "the dropped map")
        self.assertEqual(self.read("map.txt"), harness.ROOM_MAP, "the discarded change")


# Again under a window manager: the preview's picture, a walk with the cursor captured and the
# real viewer's window beside the editor's.
PreviewTestUnderWindowManager = harness.also_under_window_manager(
    PreviewTest,
    "test_the_preview_shows_what_sectormap_shot_shows",
    "test_walking_from_a_point_stands_on_its_floor_and_escape_returns",
    "test_open_in_the_viewer_runs_a_copy_and_leaves_the_file",
)


if __name__ == "__main__":
    unittest.main()
