"""The bouncing ball in the real viewer: seen from straight above once it has
come to rest on its plane, and hidden by a floor above that plane.

The ball drops from (1, 5, 1), above the player's start, and ends up resting
with its centre at y = -0.45 (plane -0.5 plus radius 0.05), straight below
the eye. Moving the pointer far down clamps the pitch at -89 degrees, so the
view is one degree short of straight down: the ball's disc sits a little
below the window centre. Its expected outline comes from projecting the
sphere's silhouette circle with the viewer's camera (90 degree vertical
field of view, 800 x 600).
"""

import math
import time
import unittest

from harness import (
    CLEAR_COLOUR,
    TIMEOUT,
    ViewerError,
    ViewerTestCase,
    square_room,
)
from view import View, cross, dot, normalize, sub

BALL_COLOUR = (250, 200, 20)
MAP_COLOUR = (30, 60, 200)
COLOUR_TOLERANCE = 24

BALL_RADIUS = 0.05
BALL_REST = (1.0, -0.45, 1.0)
START_YAW = -90.0
LOWEST_PITCH = -89.0
# 0.1 degree a pixel: 890 pixels reach the clamp; the rest covers the first
# cursor event, which turns nothing.
LOOK_DOWN_PIXELS = 1200

# A room around the start whose fanned floor has its diagonal edge from
# (-5, -3) to (5, 5), so that no floor edge crosses the ball in wireframe.
ROOM = dict(x0=-5.0, y0=-3.0, x1=5.0, y1=5.0, ceiling=3.0)

# The ball's outline is the same in this many screenshots in a row, spanning
# this long: it has stopped bouncing (what is left of a bounce is far below a
# pixel).
STEADY_SHOTS = 4
STEADY_SECONDS = 1.5
# The ball rests only after several seconds of viewer time, more after a long
# start-up (whose whole time is the first frame's step).
REST_TIMEOUT = max(TIMEOUT, 90)


# ----------------------------------------------------------------- geometry


def project(point, eye, yaw=START_YAW, pitch=LOWEST_PITCH):
    """Window position (column, row from the top) of a world point."""
    return View(yaw=yaw, pitch=pitch, eye=eye).pixel_of(point)


def expected_outline(eye, centre=BALL_REST, radius=BALL_RADIUS, samples=720):
    """(left, top, right, bottom, area) in window pixels of the ball's
    silhouette: the circle where the cone from the eye touches the sphere."""
    w = sub(centre, eye)
    distance = math.sqrt(dot(w, w))
    axis = tuple(x / distance for x in w)
    shrink = 1 - radius**2 / distance**2
    rim_centre = tuple(e + x * shrink for e, x in zip(eye, w))
    rim_radius = radius * math.sqrt(distance**2 - radius**2) / distance
    a = normalize(cross(axis, (1.0, 0.0, 0.0)))
    b = cross(axis, a)
    points = []
    for i in range(samples):
        angle = 2 * math.pi * i / samples
        c, s = rim_radius * math.cos(angle), rim_radius * math.sin(angle)
        points.append(project(tuple(p + c * x + s * y for p, x, y in zip(rim_centre, a, b)), eye))
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    area = abs(
        sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
    ) / 2
    return min(xs), min(ys), max(xs), max(ys), area


# ----------------------------------------------------------------- pictures


def _channel_table(value):
    return bytes(1 if abs(i - value) <= COLOUR_TOLERANCE else 0 for i in range(256))


def colour_mask(image, colour):
    """One byte a pixel, row by row: 1 where the pixel has that colour, else 0."""
    n = image.width * image.height
    bits = -1
    for channel, value in enumerate(colour):
        plane = image.data[channel::3].translate(_channel_table(value))
        bits &= int.from_bytes(plane, "little")
    return bits.to_bytes(n, "little")


class Disc:
    """Where the ball-coloured pixels of a screenshot are: their count and
    bounding box in pixel edges (right and bottom exclusive)."""

    def __init__(self, image, colour=BALL_COLOUR):
        mask = colour_mask(image, colour)
        self.count = mask.count(1)
        self.left = self.top = self.right = self.bottom = None
        w = image.width
        for y in range(image.height):
            row = mask[y * w : (y + 1) * w]
            first = row.find(1)
            if first < 0:
                continue
            last = row.rfind(1)
            if self.top is None:
                self.top = y
                self.left, self.right = first, last + 1
            self.left = min(self.left, first)
            self.right = max(self.right, last + 1)
            self.bottom = y + 1

    def key(self):
        return (self.count, self.left, self.top, self.right, self.bottom)

    def __repr__(self):
        box = f"({self.left}, {self.top})-({self.right}, {self.bottom})"
        return f"ball pixels: {self.count}, box {box}"


# ------------------------------------------------------------------- tests


class RestingBallTest(ViewerTestCase):
    def open_looking_down(self, map_text):
        scratch = self.new_scratch()
        scratch.write_map(map_text)
        scratch.write_shaders()
        scratch.write_textures(ball=BALL_COLOUR, walls=MAP_COLOUR)
        viewer, window = self.open_window(scratch)
        window.move_mouse(0, LOOK_DOWN_PIXELS)
        return viewer, window

    def wait_for_resting_ball(self, window, what):
        """Screenshots until the ball's pixels stay the same for a while;
        returns (the last screenshot, its Disc)."""
        history = []  # (time first seen, Disc, screenshots in a row) per outline seen

        def steady(image):
            disc, now = Disc(image), time.monotonic()
            if history and history[-1][1].key() == disc.key():
                first_seen, _, shots = history[-1]
                history[-1] = (first_seen, disc, shots + 1)
            else:
                history.append((now, disc, 1))
            first_seen, _, shots = history[-1]
            return disc.count > 0 and shots >= STEADY_SHOTS and now - first_seen >= STEADY_SECONDS

        try:
            image = window.wait_until(
                steady, what, timeout=REST_TIMEOUT, name=f"{self.id()}-{what}"
            )
        except ViewerError as error:
            seen = [(disc, shots) for _, disc, shots in history[-8:]]
            raise ViewerError(
                f"{error}; the last outlines seen, with screenshots in a row: {seen}"
            ) from None
        return image, history[-1][1]

    def assertOutline(self, image, disc, eye_y, wireframe=False):
        """The ball's pixels cover the silhouette of a sphere of the ball's
        radius resting at BALL_REST, seen from (1, eye_y, 1). Lines cover
        every pixel they touch, so a wireframe's outline may reach a pixel
        further out and its inside has gaps: only its box is compared."""
        left, top, right, bottom, area = expected_outline((1.0, eye_y, 1.0))
        self.assertPicture(image, disc.count > 0, "no ball pixel at all")
        size_tolerance = 2.0 if wireframe else 1.5
        checks = [
            ("width", disc.right - disc.left, right - left, size_tolerance),
            ("height", disc.bottom - disc.top, bottom - top, size_tolerance),
            ("centre column", (disc.left + disc.right) / 2, (left + right) / 2, 1.0),
            ("centre row", (disc.top + disc.bottom) / 2, (top + bottom) / 2, 1.0),
        ]
        if not wireframe:
            checks.append(("pixel count", disc.count, area, 0.05 * area))
        for name, measured, expected, tolerance in checks:
            self.assertPicture(
                image,
                abs(measured - expected) <= tolerance,
                f"{name} {measured}, expected {expected:.2f} within {tolerance:.1f}; {disc}",
            )

    def test_seen_from_above_the_resting_ball_is_a_disc_of_its_size(self):
        cases = [
            # (case, map, eye height once settled, colour around the disc)
            (
                "floor at the plane: eye eased down to 0.5",
                square_room(**ROOM, floor=-0.5),
                0.5,
                MAP_COLOUR,
            ),
            (
                "no sector under the start: eye stays at 1",
                square_room(10.0, 10.0, 14.0, 14.0),
                1.0,
                CLEAR_COLOUR,
            ),
        ]
        for case, map_text, eye_y, background in cases:
            with self.subTest(case):
                viewer, window = self.open_looking_down(map_text)
                image, disc = self.wait_for_resting_ball(window, f"a resting ball ({case})")
                self.assertOutline(image, disc, eye_y)
                others = colour_mask(image, background).count(1)
                self.assertPicture(
                    image,
                    others + disc.count == image.width * image.height,
                    f"{image.width * image.height - others - disc.count} pixels are "
                    f"neither the ball's colour nor {background}",
                )
                self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))

    def test_floor_above_the_plane_hides_the_resting_ball(self):
        viewer, window = self.open_looking_down(square_room(**ROOM, floor=0.0))
        # In wireframe the floor's triangles are only their edges, so the
        # ball is seen lying under it; that is also how we know it has come
        # to rest before filling the floor in again.
        window.hold("h")
        image, disc = self.wait_for_resting_ball(window, "a resting ball under a wireframe floor")
        self.assertOutline(image, disc, 1.0, wireframe=True)
        window.hold("f")
        # Filled: nothing of the clear colour is left between the edges.
        image = window.wait_until(
            lambda image: colour_mask(image, MAP_COLOUR).count(1) + Disc(image).count
            == image.width * image.height,
            "the filled floor over the whole window",
            name=f"{self.id()}-filled",
        )
        for _ in range(3):
            shown = Disc(image)
            self.assertPicture(
                image, shown.count == 0, f"the ball shows through the floor; {shown}"
            )
            image = window.screenshot()
        self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))


if __name__ == "__main__":
    unittest.main()
