"""sectormap shot: the viewer's picture rendered with no window system at all.

Every run here has neither DISPLAY nor WAYLAND_DISPLAY (nor EGL_PLATFORM) in
its environment. The scenes use the plain shaders and solid-colour textures
in a scratch data folder, so each pixel is either the clear colour or a
texture's colour, and the expected picture comes from the viewer's camera
model (view.py) with the same edge margin as the window's render tests. The
maps keep every sector below three walls, so no floor or ceiling is drawn,
and the ball is painted the clear colour except where it is the subject.
"""

import math
import os
import struct
import unittest
import zlib
from unittest import mock

import harness
from harness import BALL_TEXTURE, CLEAR_COLOUR, FRAGMENT_SHADER, MAP_TEXTURE, VERTEX_SHADER
from harness import ViewerTestCase
from test_render import WALL_COLOUR, map_text, one_wall_map, picture_faults, quad
from view import View

BALL_COLOUR = (250, 200, 20)
BALL_DROP_POINT = (1.0, 5.0, 1.0)
BALL_RADIUS = 0.05
# Sampling a texture that has no image gives opaque black.
NO_IMAGE = (0, 0, 0)
TEXTURE_FAILURE = b"Failed to load texture\n"

# At depth 3 straight ahead of the start eye: columns 300-500, rows 250-350.
WALL = ((0, -2), (2, -2), 0.5, 1.5)


def setUpModule():
    # The context must come without the user naming the EGL platform.
    os.environ.pop("EGL_PLATFORM", None)


# ------------------------------------------------------------------- PNG


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(kind, line, prior, bpp):
    if kind == 0:
        return bytes(line)
    if kind == 2:
        return bytes((x + b) & 255 for x, b in zip(line, prior))
    out = bytearray(line)
    for i in range(len(out)):
        a = out[i - bpp] if i >= bpp else 0
        if kind == 1:
            out[i] = (out[i] + a) & 255
        elif kind == 3:
            out[i] = (out[i] + ((a + prior[i]) >> 1)) & 255
        elif kind == 4:
            c = prior[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + _paeth(a, prior[i], c)) & 255
        else:
            raise ValueError(f"unknown PNG filter {kind}")
    return bytes(out)


def read_png(path):
    """(RGB image, alpha bytes) of an 8-bit RGBA, non-interlaced PNG file."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, header, idat = 8, None, b""
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos : pos + 8])
        data = blob[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data)
        elif kind == b"IDAT":
            idat += data
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 6, 0):
        raise ValueError(f"{path}: depth {depth}, colour type {colour_type}, not 8-bit RGBA")
    raw = zlib.decompress(idat)
    stride = width * 4
    prior = bytes(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        prior = _unfilter(raw[start], raw[start + 1 : start + 1 + stride], prior, 4)
        rows.append(prior)
    rgba = b"".join(rows)
    rgb = bytearray(width * height * 3)
    for channel in range(3):
        rgb[channel::3] = rgba[channel::4]
    return harness.Image(width, height, bytes(rgb)), rgba[3::4]


# ---------------------------------------------------------------- fixture


class ShotTestCase(ViewerTestCase):
    def scene(self, map_source, ball=CLEAR_COLOUR, walls=WALL_COLOUR):
        """A scratch data folder: the map, the plain shaders, solid textures."""
        scratch = self.new_scratch()
        scratch.write_map(map_source)
        scratch.write_shaders()
        scratch.write_texture(BALL_TEXTURE, ball)
        scratch.write_texture(MAP_TEXTURE, walls)
        return scratch

    def shoot(self, scratch, *options, map_path=None, cwd=None):
        """Runs `shot` on the scratch map; returns (process, picture path)."""
        picture = scratch.path("shot.png")
        result = harness.run_sectormap(
            "shot", map_path or scratch.path(harness.MAP_FILE), "-o", picture, *options, cwd=cwd
        )
        return result, picture

    def assertShot(self, picture, view, shapes, colour):
        """The PNG shows exactly `shapes` in `colour` on the clear colour, opaque."""
        image, alpha = read_png(picture)
        faults = picture_faults(image, view, shapes, colour)
        self.assertPicture(image, not faults, "\n".join(faults))
        self.assertEqual(len(alpha) - alpha.count(255), 0, "pixels that are not opaque")

    def assertQuiet(self, result):
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))


def ball_outline(view, samples=180):
    """The ball's silhouette seen along the view direction from straight
    ahead of it: a circle of angular radius asin(r / distance)."""
    _, _, depth = view.to_eye(BALL_DROP_POINT)
    centre_x, centre_y = view.pixel_of(BALL_DROP_POINT)
    radius = BALL_RADIUS / (depth**2 - BALL_RADIUS**2) ** 0.5 / view.t * view.height / 2
    return [
        (
            centre_x + radius * math.cos(2 * math.pi * i / samples),
            centre_y + radius * math.sin(2 * math.pi * i / samples),
        )
        for i in range(samples)
    ]


# ------------------------------------------------------------------ tests


class ViewTest(ShotTestCase):
    def test_every_view_option_moves_the_picture_as_the_camera_computes(self):
        scratch = self.scene(one_wall_map(*WALL))
        cases = [
            # (case, options, the viewer's camera for them)
            ("defaults: the viewer's start view, 800x600", [], View()),
            ("--eye nearer, left and higher", ["--eye=0.5,1.25,0"], View(eye=(0.5, 1.25, 0))),
            ("--yaw -80: the wall moves left", ["--yaw=-80"], View(yaw=-80)),
            ("--pitch 8: the wall moves down", ["--pitch=8"], View(pitch=8)),
            ("--fov 60: the wall 1.73 times as large", ["--fov=60"], View(zoom=60)),
            ("--size 1000x500: wider, not stretched", ["--size=1000x500"], View(size=(1000, 500))),
            (
                "all of them at once",
                ["--eye=2,0.8,0.5", "--yaw=-100", "--pitch=-5", "--fov=70", "--size=640x480"],
                View(eye=(2, 0.8, 0.5), yaw=-100, pitch=-5, zoom=70, size=(640, 480)),
            ),
        ]
        for case, options, view in cases:
            with self.subTest(case):
                result, picture = self.shoot(scratch, *options)
                self.assertQuiet(result)
                self.assertShot(picture, view, [view.outline(quad(*WALL))], WALL_COLOUR)

    def test_ball_hangs_at_its_drop_point_whatever_the_eye(self):
        # No map at all: only the ball. It drops from above the player's start
        # (1, 5, 1), not from above the shot's eye.
        scratch = self.scene(map_text([], []), ball=BALL_COLOUR)
        cases = [
            (
                "2 units behind it, looking along -z",
                ["--eye=1,5,3", "--fov=20"],
                View(eye=(1, 5, 3), zoom=20),
            ),
            (
                "3 units to its +x side, looking along -x",
                ["--eye=4,5,1", "--yaw=180", "--fov=15"],
                View(eye=(4, 5, 1), yaw=180, zoom=15),
            ),
        ]
        for case, options, view in cases:
            with self.subTest(case):
                result, picture = self.shoot(scratch, *options)
                self.assertQuiet(result)
                self.assertShot(picture, view, [ball_outline(view)], BALL_COLOUR)


class DataFilesTest(ShotTestCase):
    def test_data_is_found_and_its_problems_reported_as_the_viewer_does(self):
        def beside_the_map(scratch):
            return {}

        def relative_from_elsewhere(scratch):
            # The viewer's own way: from build/, the map is ../map.txt.
            return {"map_path": "../map.txt", "cwd": scratch.build}

        def map_elsewhere_with_data(scratch):
            scratch.write("maps/level.txt", one_wall_map(*WALL))
            return {"map_path": scratch.path("maps/level.txt"), "data": scratch.root}

        def half_transparent_walls(scratch):
            scratch.write_texture(MAP_TEXTURE, WALL_COLOUR + (128,))
            return {}

        def missing(*files):
            def remove(scratch):
                scratch.remove(*files)
                return {}

            return remove

        quiet = b""
        cases = [
            # (case, set-up, the wall's colour or None when not judged)
            ("data beside the map", beside_the_map, WALL_COLOUR),
            ("map given relative to another folder", relative_from_elsewhere, WALL_COLOUR),
            ("map elsewhere, --data names the folder", map_elsewhere_with_data, WALL_COLOUR),
            # A window shows no transparency; nor does the picture.
            ("half-transparent map texture", half_transparent_walls, WALL_COLOUR),
            # What is not beside the map comes with the program: the repository's files.
            ("no ball texture: the repository's", missing(BALL_TEXTURE), WALL_COLOUR),
            ("no map texture: the repository's", missing(MAP_TEXTURE), None),
            ("no data at all: the repository's", missing(VERTEX_SHADER, FRAGMENT_SHADER,
                                                         *harness.TEXTURES), None),
        ]
        for case, set_up, colour in cases:
            with self.subTest(case):
                scratch = self.scene(one_wall_map(*WALL))
                where = set_up(scratch)
                data = ["--data", where.pop("data")] if "data" in where else []
                result, picture = self.shoot(scratch, *data, **where)
                self.assertQuiet(result)
                image, _ = read_png(picture)
                self.assertEqual((image.width, image.height), (800, 600))
                if colour is not None:
                    view = View()
                    self.assertShot(picture, view, [view.outline(quad(*WALL))], colour)

    def test_a_picture_it_cannot_make_exits_2_naming_what_is_wrong_and_writes_nothing(self):
        def lines(*texts):
            return "".join(f"sectormap: {text}\n" for text in texts).encode()

        def looked_for(scratch, relative):
            return f"no {relative}: looked for {scratch.path(relative)}"

        cases = [
            # (case, set-up of the scratch, stdout, stderr for the scratch)
            (
                "no map texture in --data",
                lambda scratch: scratch.remove(MAP_TEXTURE),
                b"",
                lambda scratch: lines(looked_for(scratch, MAP_TEXTURE)),
            ),
            (
                "no shaders and no ball texture in --data, one line each",
                lambda scratch: scratch.remove(VERTEX_SHADER, FRAGMENT_SHADER, BALL_TEXTURE),
                b"",
                lambda scratch: lines(
                    looked_for(scratch, VERTEX_SHADER),
                    looked_for(scratch, FRAGMENT_SHADER),
                    looked_for(scratch, BALL_TEXTURE),
                ),
            ),
            (
                "a map texture that is no PNG",
                lambda scratch: scratch.write(MAP_TEXTURE, b"no picture"),
                TEXTURE_FAILURE,
                lambda scratch: lines(f"the texture {scratch.path(MAP_TEXTURE)} has no image"),
            ),
            (
                "a fragment shader that does not compile",
                lambda scratch: scratch.write(FRAGMENT_SHADER, "#version 330 core\nnot glsl\n"),
                None,
                lambda scratch: lines(
                    f"the shader program of {scratch.path(VERTEX_SHADER)} and "
                    f"{scratch.path(FRAGMENT_SHADER)} does not link"
                ),
            ),
        ]
        for case, set_up, out, err in cases:
            with self.subTest(case):
                scratch = self.scene(one_wall_map(*WALL))
                set_up(scratch)
                result, picture = self.shoot(scratch, "--data", scratch.root)
                self.assertEqual((result.returncode, result.stderr), (2, err(scratch)))
                if out is None:
                    self.assertIn(b"ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT", result.stdout)
                else:
                    self.assertEqual(result.stdout, out)
                self.assertFalse(os.path.exists(picture))


def differing_pixels(a, b, tolerance=16):
    """How many pixels of two pictures of one size differ by more than `tolerance` in a channel."""
    if (a.width, a.height) != (b.width, b.height):
        raise ValueError(f"{a.width}x{a.height} against {b.width}x{b.height}")
    return sum(
        1
        for i in range(0, len(a.data), 3)
        if max(abs(x - y) for x, y in zip(a.data[i : i + 3], b.data[i : i + 3])) > tolerance
    )


# A room whose floor is 0.5 under the start point, with a raised sector
# north of it (up the plan).
PLACED_MAP = map_text(
    [(0, 4, 0.5, 3), (4, 4, 1.5, 3)],
    [
        ((0, 0), (4, 0), 2), ((4, 0), (4, 4), 0), ((4, 4), (0, 4), 0), ((0, 4), (0, 0), 0),
        ((4, 0), (0, 0), 1), ((0, 0), (0, -4), 0), ((0, -4), (4, -4), 0), ((4, -4), (4, 0), 0),
    ],
)


class MapTermsTest(ShotTestCase):
    def test_at_and_facing_stand_the_eye_on_the_floor_there(self):
        # The textures and the distance darkening show where the eye is.
        scratch = self.new_scratch()
        scratch.populate(PLACED_MAP, repo_files=True)
        cases = [
            # (case, map-term options, the same view in the camera's world terms)
            ("the default: the start point, facing up the plan", [], ["--eye=1,1.5,1", "--yaw=-90"]),
            ("--at the start point", ["--at=1,1"], ["--eye=1,1.5,1"]),
            ("--at elsewhere in the room", ["--at=3,2.5"], ["--eye=3,1.5,2.5"]),
            ("--facing 90: along +x", ["--facing=90"], ["--eye=1,1.5,1", "--yaw=0"]),
            ("--facing 180: down the plan", ["--at=2,1", "--facing=180"], ["--eye=2,1.5,1", "--yaw=90"]),
            ("--at outside every sector: the eye at 1", ["--at=9,9"], ["--eye=9,1,9"]),
        ]
        for case, options, world in cases:
            with self.subTest(case):
                result, picture = self.shoot(scratch, *options)
                self.assertQuiet(result)
                expected, _ = read_png(picture)
                result, picture = self.shoot(scratch, *world)
                self.assertQuiet(result)
                image, _ = read_png(picture)
                self.assertEqual(differing_pixels(image, expected, tolerance=0), 0)

    def test_at_and_eye_or_facing_and_yaw_together_are_refused(self):
        scratch = self.scene(PLACED_MAP)
        for options, err in [
            (["--at=1,1", "--eye=1,1,1"], b"sectormap: shot: --at excludes --eye\n"),
            (["--facing=10", "--yaw=0"], b"sectormap: shot: --facing excludes --yaw\n"),
            (["--at=1"], b"sectormap: --at takes two numbers: X,Y\n"),
        ]:
            with self.subTest(options=options):
                result, picture = self.shoot(scratch, *options)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (2, b"", err))
                self.assertFalse(os.path.exists(picture))

    def test_default_shot_is_the_viewers_window_once_the_eye_has_settled(self):
        # The bundled map, whose floor under the start point is -0.5: the
        # viewer's eye starts at 1 and eases down to 0.5.
        scratch = self.new_scratch()
        scratch.populate(open(os.path.join(harness.source_root(), harness.MAP_FILE)).read(),
                         repo_files=True)
        result, picture = self.shoot(scratch)
        self.assertQuiet(result)
        shot, _ = read_png(picture)
        _, window = self.open_window(scratch)
        # Every pixel alike but for rounding at the edges of the texture's texels.
        window.wait_until(
            lambda image: differing_pixels(image, shot) < image.width * image.height // 500,
            "the settled view of the default shot",
            name="settled-view",
        )


class FailureTest(ShotTestCase):
    def test_bad_size_exits_2_with_one_line_and_writes_nothing(self):
        scratch = self.scene(one_wall_map(*WALL))
        sizes = ["0x600", "800x0", "-5x10", "800", "800x", "x600", "800x600x2", "800*600", "wide"]
        for size in sizes + ["16385x10"]:
            with self.subTest(size=size):
                result, picture = self.shoot(scratch, f"--size={size}")
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(
                    result.stderr,
                    f"sectormap: --size takes WIDTHxHEIGHT, each 1 to 16384: {size}\n".encode(),
                )
                self.assertFalse(os.path.exists(picture))

    def test_no_opengl_to_render_with_exits_2_with_one_line_and_writes_nothing(self):
        scratch = self.scene(one_wall_map(*WALL))
        # The EGL dispatcher then finds no driver at all.
        with mock.patch.dict(os.environ, {"__EGL_VENDOR_LIBRARY_FILENAMES": "/nonexistent.json"}):
            result, picture = self.shoot(scratch)
        self.assertEqual(
            (result.returncode, result.stdout, result.stderr),
            (2, b"", b"sectormap: no surfaceless EGL display\n"),
        )
        self.assertFalse(os.path.exists(picture))


if __name__ == "__main__":
    unittest.main()
