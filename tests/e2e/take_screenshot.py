"""Takes the front page's picture (README.md): the real viewer on the repository's own map,
shaders and textures, on a private Xvfb, from a vantage point reached by
walking and looking; writes docs/screenshot.png.

    python3 tests/e2e/take_screenshot.py [out.png]

SECTORWALK_SOURCE (the repository root) defaults to the one this file sits
in, SECTORWALK_BIN (the viewer) to build/sectorwalk under it.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
os.environ.setdefault("SECTORWALK_SOURCE", os.path.normpath(os.path.join(HERE, "..", "..")))
os.environ.setdefault(
    "SECTORWALK_BIN", os.path.join(os.environ["SECTORWALK_SOURCE"], "build", "sectorwalk")
)

import harness  # noqa: E402

# From the start (1, 1), facing north: back off towards the hall's south
# wall, turn 30 degrees left and look up a little, so that the arch on the
# left opens onto the raised gallery and the opening on the right shows the
# main stairs climbing to the platform and the shrine, with the ball bouncing
# in front of them. Steps: ("walk", key, seconds held) at 5 units a second
# (3.5 units here, half a unit short of the wall, which would not stop the
# player); ("look", dx, dy) in pointer pixels of 0.1 degree, up negative;
# ("zoom", wheel steps), each narrowing the field of view by 1 degree.
ROUTE = [
    ("walk", "s", 0.7),
    ("look", -300, -50),
]
# Lets the ball's bounces die down a little and the eye settle on the floor.
SETTLE_SECONDS = 1.5


def take(out_path):
    display = harness.Display()
    scratch = harness.Scratch()
    viewer = None
    try:
        scratch.copy_from_repo(harness.MAP_FILE, harness.VERTEX_SHADER, harness.FRAGMENT_SHADER)
        scratch.use_repo_textures()
        # Off the window-to-be, so that the first cursor event is the one
        # that turns nothing.
        display.park_pointer()
        viewer = harness.Viewer(scratch, display)
        window = viewer.wait_window()
        window.wait_until(
            lambda image: image.pixel(400, 300) != (0, 0, 0), "the first frame"
        )
        window.wait_frames(2)
        for action, *args in ROUTE:
            if action == "walk":
                key, seconds = args
                window.hold(key, seconds)
            elif action == "look":
                window.move_mouse(*args)
            elif action == "zoom":
                window.scroll(*args)
            else:
                raise ValueError(f"unknown step {action!r}")
        time.sleep(SETTLE_SECONDS)
        window.wait_frames(2)
        image = window.screenshot()
        os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
        # ImageMagick's filtered, fully compressed PNG is a third smaller than
        # the harness's plain one; -strip keeps dates out of the file.
        subprocess.run(
            ["convert", "png:-", "-strip", "-quality", "95", "png:" + out_path],
            input=image.png(),
            check=True,
        )
        return out_path
    finally:
        if viewer is not None:
            viewer.kill()
        display.stop()
        scratch.delete()


if __name__ == "__main__":
    default = os.path.join(harness.source_root(), "docs", "screenshot.png")
    print(take(sys.argv[1] if len(sys.argv) > 1 else default))
