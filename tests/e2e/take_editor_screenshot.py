"""Takes the manual's picture of the editor (docs/sectoredit.md): the real sectoredit on the
repository's own map under a private Xvfb, with a sector selected and the
draw tool half way through a new room, the 3D preview beside the plan;
writes docs/editor.png.

    python3 tests/e2e/take_editor_screenshot.py [out.png]

SECTORWALK_SOURCE (the repository root) defaults to the one this file sits
in, SECTOREDIT_BIN (the editor) to build/sectoredit under it.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
os.environ.setdefault("SECTORWALK_SOURCE", os.path.normpath(os.path.join(HERE, "..", "..")))
os.environ.setdefault(
    "SECTOREDIT_BIN", os.path.join(os.environ["SECTORWALK_SOURCE"], "build", "sectoredit")
)

import editor_app  # noqa: E402
import harness  # noqa: E402

# Map points: a sector of the bundled map to select, then the corners of a
# room being drawn beside the map, the pointer resting on the next corner.
SELECT_AT = (1.0, -2.0)
DRAWN = [(-14.0, -2.0), (-10.0, -2.0), (-10.0, 2.0)]
POINTER_AT = (-14.0, 2.0)


def take_picture(out_path, pose):
    """The editor on the repository's map, posed by pose(editor), written to out_path."""
    display = harness.Display(screen=editor_app.SCREEN_SIZE)
    scratch = harness.Scratch()
    process = None
    try:
        scratch.copy_from_repo(harness.MAP_FILE)
        with open(scratch.path(harness.MAP_FILE)) as f:
            text = f.read()
        display.xdotool("mousemove", *(v - 1 for v in editor_app.SCREEN_SIZE))
        process = harness.Viewer(
            scratch,
            display,
            command=[harness.editor_binary(), harness.MAP_FILE],
            cwd=scratch.root,
        )
        window = process.wait_window(focus=False)
        editor = editor_app.Editor(
            process, window, *editor_app.framed_view(editor_app.map_corners(text))
        )
        window.wait_until(
            lambda image: image.width == editor_app.WINDOW_SIZE[0]
            and editor_app.plan_background_share(image) > 0.05,
            "the editor's first frame",
        )
        pose(editor)
        time.sleep(1.0)
        image = window.screenshot()
        os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
        subprocess.run(
            ["convert", "png:-", "-strip", "-quality", "95", "png:" + out_path],
            input=image.png(),
            check=True,
        )
        return out_path
    finally:
        if process is not None:
            process.kill()
        display.stop()
        scratch.delete()


def drawing(editor):
    editor.click_map(*SELECT_AT)
    editor.key("d")
    for corner in DRAWN:
        editor.click_map(*corner)
    editor.move_to(*POINTER_AT)


def take(out_path):
    return take_picture(out_path, drawing)


if __name__ == "__main__":
    default = os.path.join(harness.source_root(), "docs", "editor.png")
    print(take(sys.argv[1] if len(sys.argv) > 1 else default))
