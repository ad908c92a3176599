"""The mesh's wall lengths and the sector lookup's crossings, pinned bit for bit
against a single-precision model of their formulas written here with numpy's
float32, on maps whose walls are slanted and whose corners lie off any grid.

- A wall quad's u at its end is len = sqrt((end.y - start.y)^2 + (end.x -
  start.x)^2), each step rounded to float: sectormap obj's "vt" lines must
  give it exactly (a hypot, rounded once, differs in the last bit of many).
- The lookup's ray meets a wall at xc, computed d = x2 - x1; t = (z - y1) * d;
  t = t / (y2 - y1); xc = t + x1, each step rounded to float, and a point is
  left of the wall when x < xc. `sectormap where` is asked at xc and at the
  float below it for z across every wall: a crossing computed in another
  order moves xc by a bit and turns one of those answers.

Run by ctest as model.float32 with Debian's python3 (python3-numpy), with
SECTORMAP_BIN naming the program."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

f32 = np.float32
SECTORS = 12  # slots 1..12 of the 31, the last some 10,000 units out
WALLS = 128


def text(value):
    """A float32 as a decimal that reads back as exactly it, through a double
    or straight to a float."""
    return repr(float(value))


def room(rng, centre, radius, corners):
    """A convex outline of float32 corners around centre, counter-clockwise,
    its angles far enough apart that rounding keeps it convex."""
    while True:
        angles = sorted(rng.uniform(0, 2 * np.pi) for _ in range(corners))
        gaps = [b - a for a, b in zip(angles, angles[1:] + [angles[0] + 2 * np.pi])]
        if min(gaps) > 0.35 and max(gaps) < np.pi * 0.9:
            break
    return [(f32(centre[0] + radius * np.cos(a)), f32(centre[1] + radius * np.sin(a)))
            for a in angles]


def make_map(seed):
    """(text, sectors): rooms apart from each other, each [(x, y)] of corners;
    the first around the start point (1, 1). Each room is about as far from
    the origin as it is wide, so that a crossing's last step, t + x1, adds
    numbers of one size and keeps the bits in which orders of the steps
    before it differ. The rooms grow outwards, each in a ring of its own."""
    rng = random.Random(seed)
    sectors = []
    walls = 0
    scale = 2.5
    for s in range(SECTORS):
        corners = rng.randint(3, 6)
        if walls + corners > WALLS:
            break
        walls += corners
        if s == 0:
            centre, radius = (1.0 + rng.uniform(-0.3, 0.3), 1.0 + rng.uniform(-0.3, 0.3)), 2.7
        else:
            angle = rng.uniform(0, 2 * np.pi)
            centre = (3 * scale * np.cos(angle), 3 * scale * np.sin(angle))
            radius = scale * rng.uniform(0.6, 0.95)
            scale *= 2.1
        sectors.append(room(rng, centre, radius, corners))
    lines = ["[SECTOR]"]
    first = 0
    for i, corners in enumerate(sectors):
        lines.append(f"{i + 1} {first} {len(corners)} 0 3")
        first += len(corners)
    lines.append("[WALL]")
    for corners in sectors:
        for k, (x, y) in enumerate(corners):
            ex, ey = corners[(k + 1) % len(corners)]
            lines.append(f"{text(x)} {text(y)} {text(ex)} {text(ey)} 0")
    return "\n".join(lines) + "\n", sectors


# ------------------------------------------------------------------ the model


def wall_length(start, end):
    dy = f32(end[1] - start[1])
    dx = f32(end[0] - start[0])
    return np.sqrt(f32(f32(dy * dy) + f32(dx * dx)))


def crossing(start, end, z):
    """The x where the wall meets the line through z, or None where it does
    not straddle it."""
    (x1, y1), (x2, y2) = start, end
    if (y1 > z) == (y2 > z):
        return None
    d = f32(x2 - x1)
    t = f32(f32(z - y1) * d)
    t = f32(t / f32(y2 - y1))
    return f32(t + x1)


def sector_at(sectors, x, z):
    """The slot of the first sector holding the point, or -1."""
    for slot, corners in enumerate(sectors, start=1):
        inside = False
        for k, start in enumerate(corners):
            xc = crossing(start, corners[(k + 1) % len(corners)], z)
            if xc is not None and x < xc:
                inside = not inside
        if inside:
            return slot
    return -1


# ------------------------------------------------------------- the program


def sectormap(*args):
    return subprocess.run([os.environ["SECTORMAP_BIN"], *args], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)


def obj_wall_lengths(obj_text):
    """{slot: [the u at the end of each wall quad]}: with every wall solid, a
    sector's first 6 x walls vertices are its quads, the second of each at
    (len, 0)."""
    uvs = {}
    slot = None
    for line in obj_text.splitlines():
        if line.startswith("g sector_"):
            slot = int(line[len("g sector_"):])
            uvs[slot] = []
        elif line.startswith("vt "):
            u, v = line.split()[1:]
            uvs[slot].append((f32(float(u)), f32(float(v))))
    return uvs


class Float32ModelTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="sectorwalk-model-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def write_map(self, seed):
        text_, sectors = make_map(seed)
        path = os.path.join(self.folder, f"map-{seed}.txt")
        with open(path, "w") as f:
            f.write(text_)
        checked = sectormap("check", path)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        return path, sectors

    def test_every_wall_length_is_the_modelled_float(self):
        slanted = differs_from_hypot = 0
        for seed in (1, 2, 3):
            path, sectors = self.write_map(seed)
            result = sectormap("obj", path)
            self.assertEqual(result.returncode, 0, result.stderr)
            uvs = obj_wall_lengths(result.stdout.decode())
            for slot, corners in enumerate(sectors, start=1):
                for k, start in enumerate(corners):
                    end = corners[(k + 1) % len(corners)]
                    expected = wall_length(start, end)
                    with self.subTest(seed=seed, slot=slot, wall=k):
                        u, v = uvs[slot][6 * k + 1]
                        self.assertEqual((u.tobytes(), v), (expected.tobytes(), 0),
                                         f"{start} -> {end}: {u!r}, modelled {expected!r}")
                        self.assertEqual(uvs[slot][6 * k + 2], (expected, f32(3)))
                    slanted += start[0] != end[0] and start[1] != end[1]
                    exact = np.hypot(np.float64(end[0] - start[0]), np.float64(end[1] - start[1]))
                    differs_from_hypot += f32(exact) != expected
        # The maps are the ones that tell the two apart.
        self.assertGreater(slanted, 120)
        self.assertGreater(differs_from_hypot, 10)

    def test_every_crossing_is_the_modelled_float(self):
        rng = random.Random(7)
        probes = 0
        for seed in (4, 5):
            path, sectors = self.write_map(seed)
            for slot, corners in enumerate(sectors, start=1):
                for k, start in enumerate(corners):
                    end = corners[(k + 1) % len(corners)]
                    low, high = sorted((start[1], end[1]))
                    if low == high or start[0] == end[0]:
                        continue
                    for _ in range(3):
                        z = f32(rng.uniform(float(low), float(high)))
                        xc = crossing(start, end, z)
                        if xc is None:
                            continue
                        # The answer turns between these two.
                        for x in (np.nextafter(xc, f32(-np.inf)), xc):
                            expected = sector_at(sectors, x, z)
                            result = sectormap("where", path, text(x), text(z))
                            with self.subTest(seed=seed, slot=slot, wall=k, x=text(x), z=text(z)):
                                self.assertEqual(result.returncode, 0, result.stderr)
                                self.assertEqual(int(result.stdout.split()[0]), expected,
                                                 f"wall {start} -> {end}")
                        probes += 1
        self.assertGreater(probes, 250)


if __name__ == "__main__":
    sys.exit(unittest.main())
