"""What the real viewer draws: walls and steps where the perspective puts
them, mouse look, zoom, resizing, and how textures land on the walls.

Every scene here uses the plain shaders and solid-colour textures, so each
pixel is either the clear colour or a texture's colour, and the expected
picture is computed from the camera alone. The maps keep every sector below
three walls: no sector then contains the start point, so the eye stays at
(1, 1, 1) and no floor or ceiling is drawn. The ball's texture is the clear
colour: the ball moves on the vertical line through the eye, and in the views
that can show it (looking nearly straight down or up) it must not spoil the
picture.

A pixel counts as covered when its centre lies inside a projected shape;
pixels within EDGE_MARGIN of an expected edge are not judged, so the edges
are checked to that accuracy.
"""

import math
import unittest

import harness
from harness import BALL_TEXTURE, CLEAR_COLOUR, MAP_TEXTURE, ViewerError, ViewerTestCase
from view import View

EDGE_MARGIN = 1.5
COLOUR_TOLERANCE = 8
WALL_COLOUR = (230, 120, 20)


def quad(start, end, bottom, top):
    """The world corners of a wall piece between two map points and two heights."""
    (x0, y0), (x1, y1) = start, end
    return [(x0, bottom, y0), (x1, bottom, y1), (x1, top, y1), (x0, top, y0)]


# ------------------------------------------------------------ the picture


def _row_span(polygon, y):
    """The x interval where the horizontal line at y crosses a convex polygon, or None."""
    xs = []
    for i, (ax, ay) in enumerate(polygon):
        bx, by = polygon[(i + 1) % len(polygon)]
        if ay == by:
            if ay == y:
                xs += [ax, bx]
        elif min(ay, by) <= y <= max(ay, by):
            xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
    return (min(xs), max(xs)) if xs else None


def _columns(span, width):
    """The columns whose centres lie in a continuous x interval, as a slice range."""
    first = max(0, math.ceil(span[0] - 0.5))
    end = min(width, math.floor(span[1] - 0.5) + 1)
    return first, max(first, end)


def expected_rows(view, shapes, colour, margin=EDGE_MARGIN):
    """Per row, a list of the expected colour per column (None: too near an edge).

    Every shape is drawn in `colour`; everything else is the clear colour.
    """
    rows = []
    for row in range(view.height):
        y = row + 0.5
        expect = [CLEAR_COLOUR] * view.width
        sure = []
        for polygon in shapes:
            if not polygon:
                continue
            spans = [_row_span(polygon, y + dy) for dy in (-margin, 0.0, margin)]
            hit = [s for s in spans if s]
            if hit:
                lo, hi = _columns(
                    (min(s[0] for s in hit) - margin, max(s[1] for s in hit) + margin),
                    view.width,
                )
                expect[lo:hi] = [None] * (hi - lo)
            if all(spans):
                inner = (max(s[0] for s in spans) + margin, min(s[1] for s in spans) - margin)
                if inner[0] < inner[1]:
                    sure.append(_columns(inner, view.width))
        for lo, hi in sure:
            expect[lo:hi] = [colour] * (hi - lo)
        rows.append(expect)
    return rows


def picture_faults(image, view, shapes, colour, limit=6):
    """How the image differs from the expected picture: [] when it matches."""
    if (image.width, image.height) != (view.width, view.height):
        return [f"the picture is {image.width}x{image.height}, expected {view.width}x{view.height}"]
    faults = []
    wrong = 0
    for row, expect in enumerate(expected_rows(view, shapes, colour)):
        data = image.data[row * image.width * 3 : (row + 1) * image.width * 3]
        for col, want in enumerate(expect):
            if want is None:
                continue
            got = tuple(data[col * 3 : col * 3 + 3])
            if got != want and not harness.close_to(got, want, COLOUR_TOLERANCE):
                wrong += 1
                if len(faults) < limit:
                    faults.append(f"({col}, {row}) is {got}, expected {want}")
    if wrong:
        faults.append(f"{wrong} pixels wrong in all")
    return faults


def mirrored(coordinate):
    """Where a texture coordinate samples under mirrored repeat, in [0, 1]."""
    c = coordinate % 2.0
    return c if c <= 1.0 else 2.0 - c


def map_text(sectors, walls):
    """sectors: (first_wall, wall_count, floor, ceiling); walls: (start, end, portal)."""
    lines = ["[SECTOR]"]
    for slot, (first, count, floor, ceiling) in enumerate(sectors, start=1):
        lines.append(f"{slot} {first} {count} {floor} {ceiling}")
    lines.append("[WALL]")
    lines += [f"{sx} {sy} {ex} {ey} {portal}" for (sx, sy), (ex, ey), portal in walls]
    return "\n".join(lines) + "\n"


def one_wall_map(start, end, floor, ceiling):
    return map_text([(0, 1, floor, ceiling)], [(start, end, 0)])


# ---------------------------------------------------------------- fixture


class RenderTestCase(ViewerTestCase):
    def open_scene(self, map_source, texture=WALL_COLOUR, texture_png=None):
        """Starts the viewer on a map with the plain shaders and a solid map
        texture (or the given PNG bytes); returns (viewer, window)."""
        scratch = self.new_scratch()
        scratch.write_map(map_source)
        scratch.write_shaders()
        scratch.write_texture(BALL_TEXTURE, CLEAR_COLOUR)
        if texture_png is None:
            scratch.write_texture(MAP_TEXTURE, texture)
        else:
            scratch.write(MAP_TEXTURE, texture_png)
        return self.open_window(scratch)

    def wait_for_picture(self, window, view, shapes, colour=WALL_COLOUR, what="the picture"):
        """Waits until the window shows exactly `shapes` in `colour` on the clear colour."""
        last = [[]]

        def matches(image):
            last[0] = picture_faults(image, view, shapes, colour)
            return not last[0]

        try:
            return window.wait_until(matches, what, name=f"{self.id()}-{what}")
        except ViewerError as error:
            self.fail(f"{error}\n" + "\n".join(last[0]))


# ------------------------------------------------------------------ tests


class WallTest(RenderTestCase):
    def test_wall_straight_ahead_covers_its_projected_rectangle(self):
        cases = [
            # (case, start, end, floor, ceiling): at depth d a map point x lands
            # at column 400 + 300 (x - 1) / d, a height y at row 300 - 300 (y - 1) / d
            ("centred, depth 3: columns 300-500, rows 250-350", (0, -2), (2, -2), 0.5, 1.5),
            ("off to the right and above, depth 1.5", (1.5, -0.5), (2.8, -0.5), 1.25, 2.25),
            ("reaching past the left edge and below the eye", (-9, -4), (0.5, -4), -3, 0.75),
            ("drawn from its back (end to the left of start)", (2, -2), (0, -2), 0.5, 1.5),
        ]
        for case, start, end, floor, ceiling in cases:
            with self.subTest(case):
                viewer, window = self.open_scene(one_wall_map(start, end, floor, ceiling))
                view = View()
                shape = view.outline(quad(start, end, floor, ceiling))
                self.wait_for_picture(window, view, [shape], what=case)
                self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))

    def test_texture_of_any_channel_count_draws_its_colour(self):
        cases = [
            # (case, file colour, size, colour drawn)
            ("one-channel grey", (200,), (4, 4), (200, 200, 200)),
            ("grey and alpha", (90, 255), (4, 4), (90, 90, 90)),
            ("RGB with unaligned rows", (40, 180, 90), (5, 3), (40, 180, 90)),
            ("RGBA", (180, 40, 160, 255), (4, 4), (180, 40, 160)),
        ]
        start, end = (0, -2), (2, -2)
        for case, colour, size, drawn in cases:
            with self.subTest(case):
                png = harness.png_bytes(size[0], size[1], len(colour), colour)
                viewer, window = self.open_scene(
                    one_wall_map(start, end, 0.5, 1.5), texture_png=png
                )
                view = View()
                shape = view.outline(quad(start, end, 0.5, 1.5))
                self.wait_for_picture(window, view, [shape], drawn, what=case)
                self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))


class PortalTest(RenderTestCase):
    # Sector 1 is one portal wall across the view at depth 3, floor 0 and
    # ceiling 3; sector 2 behind it has no walls of its own, only heights.
    PORTAL = ((0, -2), (2, -2))

    def test_steps_frame_an_empty_opening(self):
        a, b = self.PORTAL
        cases = [
            # (case, neighbour floor and ceiling, more sectors and walls, pieces drawn)
            (
                "higher floor, lower ceiling: lower step rows 350-400, upper 100-250, "
                "clear between",
                (0.5, 1.5),
                [],
                [quad(a, b, 0, 0.5), quad(a, b, 1.5, 3)],
            ),
            (
                "a wall 0 to 1.3 high at depth 6 behind: its top edge at row 285 in the opening",
                (0.5, 1.5),
                [((1, 1, 0, 1.3), ((-3, -5), (5, -5), 0))],
                [quad(a, b, 0, 0.5), quad(a, b, 1.5, 3), quad((-3, -5), (5, -5), 0, 1.3)],
            ),
            ("lower floor, higher ceiling: no steps at all", (-1, 4), [], []),
        ]
        for case, (floor, ceiling), more, pieces in cases:
            with self.subTest(case):
                sectors = [(0, 1, 0, 3), (1, 0, floor, ceiling)] + [s for s, _ in more]
                walls = [(a, b, 2)] + [w for _, w in more]
                viewer, window = self.open_scene(map_text(sectors, walls))
                view = View()
                shapes = [view.outline(piece) for piece in pieces]
                self.wait_for_picture(window, view, shapes, what=case)
                self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))


class CameraTest(RenderTestCase):
    WALL = ((0, -2), (2, -2), 0.5, 1.5)

    def test_mouse_look_turns_the_view_by_the_motion(self):
        viewer, window = self.open_scene(one_wall_map(*self.WALL))
        wall = quad(*self.WALL)
        # With the pointer parked, GLFW's report of it entering the window at
        # start-up is the first cursor event; two nudges to and fro (net zero)
        # make sure it has been handled. It must have turned nothing.
        window.wait_frames(2)
        steps = [
            # (case, pointer motion in pixels, yaw and pitch after it): 0.1 degree a pixel
            ("before any motion", (0, 0), -90.0, 0.0),
            ("100 right: yaw -80, the wall moves left", (100, 0), -80.0, 0.0),
            ("250 left: yaw -105, the wall moves right", (-250, 0), -105.0, 0.0),
            ("80 up: pitch 8, the wall moves down", (0, -80), -105.0, 8.0),
            ("1500 down: pitch stops at -89", (0, 1500), -105.0, -89.0),
            ("890 up from the limit: pitch 0 again", (0, -890), -105.0, 0.0),
            ("1500 up: pitch stops at 89", (0, -1500), -105.0, 89.0),
            ("890 down from the limit: pitch 0 again", (0, 890), -105.0, 0.0),
        ]
        for case, (dx, dy), yaw, pitch in steps:
            with self.subTest(case):
                window.move_mouse(dx, dy)
                view = View(yaw=yaw, pitch=pitch)
                self.wait_for_picture(window, view, [view.outline(wall)], what=case)
        self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))

    def test_wheel_narrows_the_field_of_view_within_1_to_90_degrees(self):
        # Depth 10: at 90 degrees the wall spans 60 x 30 pixels; it grows by
        # 1 / tan(zoom / 2).
        wall = ((0, -9), (2, -9), 0.5, 1.5)
        viewer, window = self.open_scene(one_wall_map(*wall))
        steps = [
            # (case, wheel steps, forward positive; zoom after them)
            ("backward at the start changes nothing", -3, 90.0),
            ("30 forward: 60 degrees, the wall 1.73 times as large", 30, 60.0),
            ("200 forward stop at 1 degree: the wall fills the window", 200, 1.0),
            ("10 back from the limit: 11 degrees", -10, 11.0),
            ("100 back stop at 90 degrees", -100, 90.0),
        ]
        for case, clicks, zoom in steps:
            with self.subTest(case):
                window.scroll(clicks)
                view = View(zoom=zoom)
                self.wait_for_picture(window, view, [view.outline(quad(*wall))], what=case)
        self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))

    def test_resized_window_keeps_the_picture_undistorted(self):
        viewer, window = self.open_scene(one_wall_map(*self.WALL))
        wall = quad(*self.WALL)
        # The vertical field of view stays 90 degrees: a world unit at depth 3
        # is height / 6 pixels both ways, and the view is centred in the window.
        # Each new size still holds the previous centre, where the captured
        # pointer rests: a window shrinking past the pointer pushes it inside,
        # and GLFW reports that as an absolute jump of the cursor, a turn.
        sizes = [(1000, 500), (640, 480), (400, 600), (800, 600)]
        for size in sizes:
            with self.subTest(size=size):
                window.resize(*size)
                view = View(size=size)
                self.wait_for_picture(
                    window, view, [view.outline(wall)], what=f"{size[0]}x{size[1]}"
                )
        self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))


class TextureCoordinateTest(RenderTestCase):
    # Quadrants of the picture as an image viewer shows it (row 0 at the top).
    QUADRANTS = {
        ("left", "top"): (220, 40, 40),
        ("right", "top"): (40, 200, 60),
        ("left", "bottom"): (40, 60, 220),
        ("right", "bottom"): (230, 210, 40),
    }
    SIZE = 16

    def quadrant_png(self):
        half = self.SIZE // 2

        def colour(x, y):
            side = "left" if x < half else "right"
            return self.QUADRANTS[(side, "top" if y < half else "bottom")]

        return harness.png_bytes(self.SIZE, self.SIZE, 3, colour)

    def test_texture_bottom_left_lands_at_the_walls_lower_start_corner(self):
        # u runs along the wall from its start, v up from its bottom, one
        # texture copy a world unit, mirrored beyond it. All walls at depth 3.
        walls = [
            # (case, start, end, bottom, top)
            ("1 x 1, start on the left", (-2.5, -2), (-1.5, -2), 0.5, 1.5),
            ("1 x 1, start on the right", (0.5, -2), (-0.5, -2), 0.5, 1.5),
            ("2 x 2, mirrored beyond the first copy", (1.5, -2), (3.5, -2), 0, 2),
        ]
        sectors = [(i, 1, bottom, top) for i, (_, _, _, bottom, top) in enumerate(walls)]
        viewer, window = self.open_scene(
            map_text(sectors, [(start, end, 0) for _, start, end, _, _ in walls]),
            texture_png=self.quadrant_png(),
        )
        view = View()
        samples = []
        for case, start, end, bottom, top in walls:
            length = math.dist(start, end)
            # Quadrant centres, so that linear filtering never blends in a neighbour.
            for u in [0.25 + 0.5 * i for i in range(round(length * 2))]:
                for v in [0.25 + 0.5 * i for i in range(round((top - bottom) * 2))]:
                    k = u / length
                    point = (
                        start[0] + k * (end[0] - start[0]),
                        bottom + v,
                        start[1] + k * (end[1] - start[1]),
                    )
                    col, row = view.pixel_of(point)
                    samples.append((case, u, v, int(col), int(row)))

        def textured(image):
            colours = self.QUADRANTS.values()
            return all(
                any(harness.close_to(image.pixel(c, r), q, COLOUR_TOLERANCE) for q in colours)
                for _, _, _, c, r in samples
            )

        image = window.wait_until(textured, "the textured walls")
        for case, u, v, col, row in samples:
            with self.subTest(case, u=u, v=v):
                s, t = mirrored(u), mirrored(v)
                # t = 0 is the picture's bottom row.
                want = self.QUADRANTS[
                    ("left" if s < 0.5 else "right", "bottom" if t < 0.5 else "top")
                ]
                got = image.pixel(col, row)
                self.assertPicture(
                    image,
                    harness.close_to(got, want, COLOUR_TOLERANCE),
                    f"at (u {u}, v {v}), pixel ({col}, {row}) is {got}, expected {want}",
                )
        self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))


if __name__ == "__main__":
    unittest.main()
