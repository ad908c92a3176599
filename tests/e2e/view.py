"""The viewer's camera, modelled in Python so that tests can compute where a
world point lands in the window: the same look-at view and perspective
(near plane 0.1, far 100), with angles rounded to single precision the way
the viewer rounds them. World y is up; angles are degrees."""

import math
import struct

NEAR = 0.1


def f32(value):
    """value rounded to single precision, as the viewer computes."""
    return struct.unpack("f", struct.pack("f", value))[0]


DEG_TO_RAD = f32(0.017453292)


class View:
    """The viewer's camera as the frame sees it: eye, angles (degrees), zoom
    (degrees of vertical field of view) and the framebuffer size."""

    def __init__(self, yaw=-90.0, pitch=0.0, zoom=90.0, size=(800, 600), eye=(1.0, 1.0, 1.0)):
        self.eye = eye
        self.width, self.height = size
        yaw_rad = f32(f32(yaw) * DEG_TO_RAD)
        pitch_rad = f32(DEG_TO_RAD * f32(pitch))
        front = (
            f32(math.cos(yaw_rad) * math.cos(pitch_rad)),
            f32(math.sin(pitch_rad)),
            f32(math.sin(yaw_rad) * math.cos(pitch_rad)),
        )
        self.front = normalize(front)
        right = normalize(cross(self.front, (0.0, 1.0, 0.0)))
        up = normalize(cross(right, self.front))
        # lookAt's own side and up vectors, from front and the camera's up.
        self.side = normalize(cross(self.front, up))
        self.up = cross(self.side, self.front)
        self.t = f32(math.tan(f32(f32(zoom) * DEG_TO_RAD) * 0.5))
        self.aspect = self.width / self.height

    def to_eye(self, point):
        """(x, y, depth) in view space, depth along the view direction."""
        rel = tuple(p - e for p, e in zip(point, self.eye))
        return dot(self.side, rel), dot(self.up, rel), dot(self.front, rel)

    def to_pixel(self, x, y, depth):
        """Window position of a view-space point: (0, 0) is the top-left corner."""
        ndc_x = x / (depth * self.aspect * self.t)
        ndc_y = y / (depth * self.t)
        return (ndc_x + 1.0) * self.width / 2.0, (1.0 - ndc_y) * self.height / 2.0

    def pixel_of(self, point):
        return self.to_pixel(*self.to_eye(point))

    def outline(self, corners):
        """The on-screen polygon of a planar convex world polygon, clipped to
        the near plane; [] when nothing of it is in front of the camera."""
        points = [self.to_eye(c) for c in corners]
        clipped = []
        for i, a in enumerate(points):
            b = points[(i + 1) % len(points)]
            if a[2] >= NEAR:
                clipped.append(a)
            if (a[2] >= NEAR) != (b[2] >= NEAR):
                k = (NEAR - a[2]) / (b[2] - a[2])
                clipped.append(tuple(pa + k * (pb - pa) for pa, pb in zip(a, b)))
        return [self.to_pixel(*p) for p in clipped]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(v):
    length = math.sqrt(dot(v, v))
    return tuple(c / length for c in v)


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))
