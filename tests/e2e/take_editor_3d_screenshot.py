"""Takes the manual's picture of editing in 3D (docs/sectoredit.md): the real sectoredit on the
repository's own map under a private Xvfb, the pointer on a step of the
main stairs in the 3D preview after a click selected it: highlighted there,
named in the status line, its wall selected on the plan; writes
docs/editor-3d.png.

    python3 tests/e2e/take_editor_3d_screenshot.py [out.png]

As tests/e2e/take_editor_screenshot.py, whose editor it poses.
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import editor_app  # noqa: E402
import harness  # noqa: E402
from take_editor_screenshot import take_picture  # noqa: E402

# The world point of the second step's rise (from the first step, floor
# -0.2, up to 0.1).
STEP_AT = (1.5, -0.05, -3.75)


def on_a_step(editor):
    x, y = editor_app.preview_start_pixel(*STEP_AT)
    wx, wy = editor.window.geometry()[:2]
    editor.display.xdotool("mousemove", wx + x, wy + y)
    time.sleep(0.2)
    editor.display.xdotool("click", 1)


if __name__ == "__main__":
    default = os.path.join(harness.source_root(), "docs", "editor-3d.png")
    print(take_picture(sys.argv[1] if len(sys.argv) > 1 else default, on_a_step))
