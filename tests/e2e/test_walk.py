"""Walking in the real viewer: W/A/S/D, the jump, the eye over raised floors,
wireframe and filled drawing, all read back from the window's pixels.

Every map here is drawn against the clear colour: sectors of one or two walls
get no floor or ceiling, so a wall's outline on screen is all there is. A
sector whose only wall runs along map x contains no point at all (the wall
never straddles the point's line), which makes a marker wall that leaves the
ground height at its default; a sector whose floor equals its ceiling draws
nothing, which makes an invisible region of floor. The last test alone is of
the repository's own map, shaders and textures.

Projection from the start pose (eye over map (1, 1), looking along map -y,
90 degrees vertically, 800 x 600): a point at world height y, depth d and
map x lands at column 400 + 300 * (x - eye_x) / d and at row
300 - 300 * (y - eye_y) / d.
"""

import time
import unittest

from harness import CLEAR_COLOUR, DATA_FILES, ViewerTestCase, close_to

WIDTH, HEIGHT = 800, 600
CENTRE_X, CENTRE_Y = WIDTH // 2, HEIGHT // 2
PIXELS_PER_UNIT_AT_DEPTH_1 = 300.0  # 400 / (4/3) across, 300 up

WALL_COLOUR = (230, 170, 40)
BALL_COLOUR = (255, 0, 0)

START = (1.0, 1.0)  # map x and y of the eye at start
EYE_AT_START = 1.0
GROUND_OUTSIDE_SECTORS = 1.0


def map_text(sectors):
    """sectors: (floor, ceiling, walls), each wall (x1, y1, x2, y2), all solid,
    in slot order; each sector's walls follow the previous sector's."""
    sector_lines, wall_lines = [], []
    for floor, ceiling, walls in sectors:
        first = len(wall_lines)
        sector_lines.append(f"{len(sector_lines) + 1} {first} {len(walls)} {floor} {ceiling}\n")
        wall_lines += [f"{x1} {y1} {x2} {y2} 0\n" for x1, y1, x2, y2 in walls]
    return "[SECTOR]\n" + "".join(sector_lines) + "[WALL]\n" + "".join(wall_lines)


def marker_wall(x0, x1, map_y, bottom, top):
    """A wall facing the start view across map x at map_y; its sector holds no point."""
    return (bottom, top, [(x0, map_y, x1, map_y)])


def floor_region(east_x, floor):
    """Invisible floor: holds every point west of east_x (for |map y| < 50) that
    no earlier sector holds."""
    return (floor, floor, [(east_x, -50, east_x, 50)])


def is_wall(colour):
    return close_to(colour, WALL_COLOUR)


def image_pixels(image):
    return [tuple(image.data[i : i + 3]) for i in range(0, len(image.data), 3)]


def run_in_row(image, y, colour_test=is_wall):
    """(first, end) columns of the pixels of row y passing colour_test, end
    exclusive; None when there are none."""
    xs = [x for x in range(image.width) if colour_test(image.pixel(x, y))]
    return (xs[0], xs[-1] + 1) if xs else None


def run_in_column(image, x, colour_test=is_wall):
    ys = [y for y in range(image.height) if colour_test(image.pixel(x, y))]
    return (ys[0], ys[-1] + 1) if ys else None


def on_screen(run, size):
    """The run lies wholly inside the picture, clear of its borders."""
    return run is not None and run[0] > 0 and run[1] < size


def stays(window, predicate, seconds=0.5, shots=3):
    """Screenshots for at least `seconds` and `shots` pictures, at least two
    frames apart; returns the first failing predicate, or None when all held.
    A picture passed on the way through (an easing eye) does not stay."""
    end = time.monotonic() + seconds
    taken = 0
    while taken < shots or time.monotonic() < end:
        window.wait_frames(2)
        image = window.screenshot()
        taken += 1
        if not predicate(image):
            return image
    return None


class WalkingCase(ViewerTestCase):
    def open_on(self, text):
        """The viewer on map text, with the plain shaders and this file's colours."""
        self.scratch.populate(text)
        self.scratch.write_textures(ball=BALL_COLOUR, walls=WALL_COLOUR)
        return self.open_window()

    def assertStays(self, window, predicate, describe):
        """describe(image) says what the failing picture showed."""
        image = stays(window, predicate)
        if image is not None:
            self.assertPicture(image, False, describe(image))


class Pose:
    """The eye's map position, worked out from where a square wall appears.

    The wall is SIDE units wide and high, centred on map x WALL_X and on the
    eye's resting height, at map y WALL_Y; its width and its height in pixels
    are each 300 * SIDE / d at depth d.
    """

    SIDE = 6.0
    WALL_X = 1.0
    WALL_Y = -13.0  # 14 units ahead: room for a held key to overshoot

    def __init__(self, columns, rows):
        self.columns, self.rows = columns, rows
        self.width = columns[1] - columns[0]
        self.height = rows[1] - rows[0]
        size = (self.width + self.height) / 2
        self.depth = PIXELS_PER_UNIT_AT_DEPTH_1 * self.SIDE / size
        offset = (columns[0] + columns[1]) / 2 - CENTRE_X
        self.x = self.WALL_X - offset * self.depth / PIXELS_PER_UNIT_AT_DEPTH_1
        self.y = self.WALL_Y + self.depth
        self.centre_row = (rows[0] + rows[1]) / 2

    @classmethod
    def of(cls, image):
        """The pose, or None while the wall is not wholly on screen."""
        columns = run_in_row(image, CENTRE_Y)
        if not on_screen(columns, image.width):
            return None
        # A quarter of the way in: clear of the ball, should it be in view.
        rows = run_in_column(image, columns[0] + (columns[1] - columns[0]) // 4)
        if not on_screen(rows, image.height):
            return None
        return cls(columns, rows)

    @classmethod
    def map(cls):
        half = cls.SIDE / 2
        return map_text(
            [
                marker_wall(
                    cls.WALL_X - half,
                    cls.WALL_X + half,
                    cls.WALL_Y,
                    EYE_AT_START - half,
                    EYE_AT_START + half,
                )
            ]
        )

    def __str__(self):
        return (
            f"eye at map ({self.x:.2f}, {self.y:.2f}): wall columns {self.columns}, "
            f"rows {self.rows}"
        )


class WalkTest(WalkingCase):
    # (key, its direction on the map, the units to hold it for): the view
    # looks along map -y, so right is +x. W goes furthest so that S leaves the
    # eye ahead of the ball's drop line, out of the ball's way.
    MOVES = [
        ("w", (0.0, -1.0), 3.0),
        ("s", (0.0, 1.0), 1.5),
        ("d", (1.0, 0.0), 1.5),
        ("a", (-1.0, 0.0), 1.5),
    ]
    MAX_DRIFT = 0.25  # units off the key's direction, allowing for the pixel grid

    def assertSquare(self, pose, image):
        # Width and height give one depth, and the wall stays centred on the eye.
        self.assertPicture(
            image,
            abs(pose.width - pose.height) <= 2 and abs(pose.centre_row - CENTRE_Y) <= 1.5,
            f"the square wall is not square and level with the eye: {pose}",
        )

    def test_held_keys_walk_the_eye_across_the_map(self):
        viewer, window = self.open_on(Pose.map())
        image = window.wait_until(Pose.of, "the wall straight ahead")
        pose = Pose.of(image)
        self.assertSquare(pose, image)
        self.assertLess(abs(pose.x - START[0]), 0.05, str(pose))
        self.assertLess(abs(pose.y - START[1]), 0.3, str(pose))

        for key, (dx, dy), distance in self.MOVES:
            with self.subTest(key=key):
                image = window.screenshot()
                before = Pose.of(image)
                self.assertPicture(
                    image, before is not None, f"the wall is not on screen before {key!r}"
                )

                def travel(p):
                    along = (p.x - before.x) * dx + (p.y - before.y) * dy
                    across = abs((p.x - before.x) * dy - (p.y - before.y) * dx)
                    return along, across

                def moved(image):
                    p = Pose.of(image)
                    if p is None:
                        raise self.failureException(
                            f"holding {key!r} took the wall off screen "
                            f"(started {before}; {self.save_screenshot(image, key)})"
                        )
                    along, _ = travel(p)
                    if along < -1.0:
                        raise self.failureException(
                            f"holding {key!r} moved the eye the wrong way: from {before} to {p} "
                            f"({self.save_screenshot(image, key)})"
                        )
                    return along >= distance

                window.key_down(key)
                try:
                    window.wait_until(moved, f"{key!r} to move the eye", name=f"{self.id()}-{key}")
                finally:
                    window.key_up(key)
                window.wait_frames(2)
                image = window.screenshot()
                pose = Pose.of(image)
                self.assertPicture(
                    image, pose is not None, f"the wall left the screen after {key!r}"
                )
                self.assertSquare(pose, image)
                along, across = travel(pose)
                # The pixel grid blurs each estimate by a few hundredths of a unit.
                self.assertGreaterEqual(along, distance - 0.1, f"{before} -> {pose}")
                self.assertLessEqual(across, self.MAX_DRIFT, f"{before} -> {pose}")

        self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))


def rows_for_eye(eye, bottom, top, depth):
    """The rows, end exclusive, a wall from bottom to top at depth covers with the eye at eye."""
    scale = PIXELS_PER_UNIT_AT_DEPTH_1 / depth
    return CENTRE_Y - (top - eye) * scale, CENTRE_Y + (eye - bottom) * scale


def eye_from_rows(rows, bottom, top, depth):
    """The eye height each edge of the wall gives: (from the top, from the bottom)."""
    scale = PIXELS_PER_UNIT_AT_DEPTH_1 / depth
    return top - (CENTRE_Y - rows[0]) / scale, bottom + (rows[1] - CENTRE_Y) / scale


class JumpTest(WalkingCase):
    # A square wall 4 units ahead, its top edge 2 units above the resting eye.
    DEPTH, BOTTOM, TOP = 4.0, -1.0, 3.0
    APEX = 1.6  # 8 * 8 / (2 * 20), the most any frame rate can reach
    LIFT = 0.25  # units that count as airborne

    def top_edge(self, image):
        rows = run_in_column(image, CENTRE_X - 100)
        return None if rows is None else rows[0]

    def test_space_lifts_the_eye_and_it_lands_where_it_started(self):
        _, window = self.open_on(
            map_text([marker_wall(-1, 3, START[1] - self.DEPTH, self.BOTTOM, self.TOP)])
        )
        resting = rows_for_eye(EYE_AT_START, self.BOTTOM, self.TOP, self.DEPTH)[0]
        scale = PIXELS_PER_UNIT_AT_DEPTH_1 / self.DEPTH

        def at_rest(image):
            top = self.top_edge(image)
            return top is not None and abs(top - resting) <= 1.5

        window.wait_until(at_rest, "the wall's top edge at the resting eye's row")
        highest = [0.0]

        def lift(image):
            top = self.top_edge(image)
            rise = 0.0 if top is None else (top - resting) / scale
            highest[0] = max(highest[0], rise)
            return rise

        window.key_down("space")
        try:
            # The eye rises, so the edge moves down the screen.
            window.wait_until(lambda image: lift(image) >= self.LIFT, "the eye in the air")
        finally:
            window.key_up("space")

        def landed(image):
            lift(image)
            return at_rest(image)

        window.wait_until(landed, "the eye back on the ground")
        self.assertStays(
            window,
            at_rest,
            lambda image: f"the eye did not stay down: top edge at {self.top_edge(image)}",
        )
        self.assertLessEqual(highest[0], self.APEX + 2 / scale, "the jump rose above its apex")


class FloorTest(WalkingCase):
    """Strafing right across invisible floor regions, the eye follows each
    floor, measured on a wide marker wall that stays ahead at one depth."""

    DEPTH, BOTTOM, TOP = 5.0, 0.0, 2.0
    # (east edge of the region, its floor, the eye's change is instant), west
    # to east, the start point in the first; None: east of every sector.
    REGIONS = [
        (3.0, 0.5, None),
        (15.0, 1.5, True),  # a step up: at once
        (35.0, -0.5, False),  # a step down: eases
        (None, None, True),  # outside every sector, the eye at 0.5 is set to 1
    ]
    TOLERANCE = 1.5  # pixels for an edge

    def eye(self, image):
        """The eye height the marker wall's edges give, or None when they disagree."""
        rows = run_in_column(image, CENTRE_X)
        if not on_screen(rows, image.height):
            return None
        from_top, from_bottom = eye_from_rows(rows, self.BOTTOM, self.TOP, self.DEPTH)
        scale = PIXELS_PER_UNIT_AT_DEPTH_1 / self.DEPTH
        if abs(from_top - from_bottom) * scale > 2:
            return None
        return (from_top + from_bottom) / 2

    def at_eye(self, image, eye):
        rows = run_in_column(image, CENTRE_X)
        expected = rows_for_eye(eye, self.BOTTOM, self.TOP, self.DEPTH)
        return rows is not None and all(
            abs(a - b) <= self.TOLERANCE for a, b in zip(rows, expected)
        )

    def test_eye_stands_one_unit_above_the_floor_underfoot(self):
        sectors = [marker_wall(-40, 100, START[1] - self.DEPTH, self.BOTTOM, self.TOP)]
        sectors += [floor_region(east, floor) for east, floor, _ in self.REGIONS if east]
        _, window = self.open_on(map_text(sectors))

        # One walk: each stop starts where the one before it ended.
        expected = None
        for _, floor, at_once in self.REGIONS:
            previous = expected
            expected = GROUND_OUTSIDE_SECTORS if floor is None else floor + 1.0
            if previous is not None:

                def left_the_floor(image):
                    eye = self.eye(image)
                    if eye is None:
                        return False
                    low, high = sorted((previous, expected))
                    if at_once and low + 0.1 < eye < high - 0.1:
                        raise self.failureException(
                            f"the eye passed through {eye:.2f} on its way from {previous} "
                            f"to {expected} ({self.save_screenshot(image, 'between')})"
                        )
                    return abs(eye - previous) >= 0.3

                window.key_down("d")
                try:
                    window.wait_until(left_the_floor, f"the eye to leave {previous}")
                finally:
                    window.key_up("d")
            window.wait_until(
                lambda image: self.at_eye(image, expected), f"the eye at {expected}, floor {floor}"
            )
            self.assertStays(
                window,
                lambda image: self.at_eye(image, expected),
                lambda image: f"the eye did not stay at {expected}: the wall's rows "
                f"{run_in_column(image, CENTRE_X)}, expected "
                f"{rows_for_eye(expected, self.BOTTOM, self.TOP, self.DEPTH)}",
            )


class WireframeTest(WalkingCase):
    # A square wall 4 units ahead covers columns 250-550, rows 150-450; its
    # quad's diagonal runs from the bottom-left corner to the top-right one.
    LEFT, TOP, SIDE = 250, 150, 300

    def diagonal_column(self, row):
        return self.LEFT + (self.TOP + self.SIDE - row)

    def interior(self):
        """Points inside the wall at least 12 pixels from its outline and its diagonal."""
        margin = 12
        for y in range(self.TOP + margin, self.TOP + self.SIDE - margin, 10):
            for x in range(self.LEFT + margin, self.LEFT + self.SIDE - margin, 10):
                if abs(x - self.diagonal_column(y)) >= margin:
                    yield x, y

    def filled(self, image):
        return all(is_wall(image.pixel(x, y)) for x, y in self.interior())

    def wireframe(self, image):
        hollow = all(close_to(image.pixel(x, y), CLEAR_COLOUR) for x, y in self.interior())

        def line_near(x, y):
            return any(is_wall(image.pixel(x + dx, y)) for dx in range(-3, 4))

        rows = range(self.TOP + 30, self.TOP + self.SIDE - 30, 30)
        diagonal = all(line_near(self.diagonal_column(y), y) for y in rows)
        sides = all(line_near(x, CENTRE_Y) for x in (self.LEFT, self.LEFT + self.SIDE))
        return hollow and diagonal and sides

    def test_h_draws_wireframe_and_f_fills_again(self):
        _, window = self.open_on(map_text([marker_wall(-1, 3, START[1] - 4, -1, 3)]))
        window.wait_until(self.filled, "the wall filled at start")
        for key, mode, check in (("h", "wireframe", self.wireframe), ("f", "filled", self.filled)):
            with self.subTest(key=key):
                window.key_down(key)
                try:
                    window.wait_until(check, f"the wall {mode} while {key!r} is held")
                finally:
                    window.key_up(key)
                self.assertStays(
                    window, check, lambda image: f"the wall not {mode} after {key!r} went up"
                )


class BundledWireframeTest(ViewerTestCase):
    def test_wireframe_lines_keep_the_colour_of_the_bundled_shaders(self):
        # The bundled shaders shade each face by the slopes of its position
        # across the screen; on a line those have no normal to give.
        self.scratch.copy_from_repo(*DATA_FILES)
        _, window = self.open_window()

        def lines(image):
            return [c for c in image_pixels(image) if not close_to(c, CLEAR_COLOUR, 2)]

        window.key_down("h")
        try:
            # The start view's lines cover about a twentieth of the window.
            image = window.wait_until(
                lambda image: 0.01 < len(lines(image)) / (image.width * image.height) < 0.3,
                "the start view in wireframe while 'h' is held",
            )
        finally:
            window.key_up("h")
        drawn = lines(image)
        black = [c for c in drawn if max(c) <= 4]
        self.assertPicture(
            image,
            len(black) <= len(drawn) // 100,
            f"{len(black)} of the {len(drawn)} pixels of the lines are black",
        )


if __name__ == "__main__":
    unittest.main()
