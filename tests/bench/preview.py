"""The editor's figures with the 3D preview on, on the bundled map under a
private Xvfb, the window sized so that the preview's picture is 800 × 600:

- idle: frames drawn, and the share of one core used, over IDLE_SECONDS
  while nothing happens (the pointer resting on the plan);
- drag: the time of each frame drawn while a corner is dragged on the plan,
  from the frame's start to its buffer swap (as the editor logs it under
  SECTOREDIT_FRAME_TIMES); each such frame builds the dragged document's mesh
  again and draws the preview;
- change to preview: from an arrow key that nudges the selected corner to the
  buffer swap of the frame that shows it, the editor's log polled by this
  process;
- hover: the time of each frame drawn while the pointer sweeps across the
  preview's picture (each picks the surface under it and outlines it over
  the picture, which is not drawn again), beside the frames drawn while it
  sweeps across the plan; and the compiles and mesh builds of the shown
  document a frame meanwhile, which nothing changes (the log's last two
  columns);
- the most resident memory the editor has had by the end (VmHWM).

    python3 tests/bench/preview.py [SECTOREDIT]

measure() returns the figures as a dict, for the benchmark table.
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
os.environ.setdefault("SECTORWALK_SOURCE", ROOT)

import harness  # noqa: E402
import editor_app  # noqa: E402
from editor import cpu_seconds, peak_resident_mib  # noqa: E402  (beside this file)

SCREEN = (2400, 1000)
PREVIEW = (800, 600)
# The window that gives the preview's picture PREVIEW with the plan and the
# preview half each (see editor_app's layout): the plan is then 800 × 642.
AREA = 2 * PREVIEW[0] + editor_app.SPLITTER_WIDTH
WINDOW = (editor_app.LEFT_WIDTH + AREA + editor_app.RIGHT_WIDTH,
          PREVIEW[1] + editor_app.MENU_HEIGHT + editor_app.STATUS_HEIGHT + editor_app.BUTTON_ROW)
PLAN = ((AREA - editor_app.SPLITTER_WIDTH) // 2,
        WINDOW[1] - editor_app.MENU_HEIGHT - editor_app.STATUS_HEIGHT)
IDLE_SECONDS = 10.0
DRAG_SECONDS = 5.0
NUDGES = 20
SWEEP_SECONDS = 3.0


def log_lines(path):
    with open(path) as f:
        return [line.split() for line in f if line.endswith("\n")]


def measure(binary):
    os.environ["SECTOREDIT_BIN"] = binary
    display = harness.Display(screen=SCREEN)
    scratch = harness.Scratch()
    log = os.path.join(scratch.root, "frames.txt")
    process = None
    try:
        scratch.copy_from_repo(*harness.DATA_FILES)
        with open(scratch.path(harness.MAP_FILE)) as f:
            text = f.read()
        env = display.env()
        env["SECTOREDIT_FRAME_TIMES"] = log
        display.xdotool("mousemove", SCREEN[0] - 1, SCREEN[1] - 1)
        process = harness.Viewer(scratch, display, env=env,
                                 command=[binary, harness.MAP_FILE], cwd=scratch.root)
        window = process.wait_window(focus=False)
        # The plan keeps the view it framed at the first size; it only grows.
        centre, scale = editor_app.framed_view(editor_app.map_corners(text))
        window.wait_until(lambda image: image.width == editor_app.WINDOW_SIZE[0],
                          "the editor's first frame")
        window.resize(*WINDOW)
        window.wait_until(lambda image: image.width == WINDOW[0], "the resized window")

        def move_to(x, y):
            wx, wy = window.geometry()[:2]
            display.xdotool("mousemove",
                            wx + int(round(editor_app.LEFT_WIDTH + (x - centre[0]) * scale
                                           + PLAN[0] / 2.0)),
                            wy + int(round(editor_app.MENU_HEIGHT + (y - centre[1]) * scale
                                           + PLAN[1] / 2.0)))

        move_to(1.0, 8.0)
        time.sleep(2.0)  # the frames after the last motion settle

        frames_before = len(log_lines(log))
        start = cpu_seconds(process.process.pid)
        began = time.monotonic()
        time.sleep(IDLE_SECONDS)
        idle = (cpu_seconds(process.process.pid) - start) / (time.monotonic() - began)
        idle_frames = len(log_lines(log)) - frames_before

        # The hall's north-east corner, in the preview's first view, to and fro.
        corner = (5.0, -3.0)
        move_to(*corner)
        time.sleep(0.1)
        display.xdotool("mousedown", 1)
        end = time.monotonic() + DRAG_SECONDS
        k = 0
        while time.monotonic() < end:
            offset = 1.5 * ((k % 40) / 20.0 if (k % 40) < 20 else (40 - k % 40) / 20.0)
            move_to(corner[0] + offset, corner[1] - offset * 0.5)
            k += 1
            time.sleep(0.01)
        display.xdotool("mouseup", 1)
        time.sleep(1.0)
        drag = sorted(float(line[1]) for line in log_lines(log) if line[0] == "1")
        if len(drag) < 10:
            raise RuntimeError(f"only {len(drag)} frames were drawn while dragging")

        # The dragged corner is selected: each arrow key nudges it.
        latencies = []
        for i in range(NUDGES):
            time.sleep(0.3)
            seen = len(log_lines(log))
            sent = time.monotonic()
            display.xdotool("key", "Right" if i % 2 == 0 else "Left")
            while len(log_lines(log)) == seen:
                if time.monotonic() - sent > harness.TIMEOUT:
                    raise RuntimeError("no frame drawn after a nudge")
                time.sleep(0.0005)
            latencies.append(time.monotonic() - sent)

        def sweep(left, top, width, height):
            """Frame times while the pointer sweeps to and fro across the area."""
            time.sleep(0.5)
            first = len(log_lines(log))
            wx, wy = window.geometry()[:2]
            end = time.monotonic() + SWEEP_SECONDS
            k = 0
            while time.monotonic() < end:
                t = (k % 40) / 20.0 if (k % 40) < 20 else (40 - k % 40) / 20.0
                display.xdotool("mousemove", wx + left + int(width * (0.1 + 0.8 * t)),
                                wy + top + int(height * (0.3 + 0.4 * t)))
                k += 1
                time.sleep(0.01)
            time.sleep(0.5)
            lines = log_lines(log)[first:]
            if len(lines) < 10:
                raise RuntimeError(f"only {len(lines)} frames were drawn in a sweep")
            frames = sorted(float(line[1]) for line in lines)
            # The shown document's compiles and mesh builds, a frame.
            builds = sum(int(line[2]) + int(line[3]) for line in lines) / len(lines)
            return frames, builds

        still, _ = sweep(editor_app.LEFT_WIDTH, editor_app.MENU_HEIGHT, PLAN[0], PLAN[1])
        hover, hover_builds = sweep(editor_app.LEFT_WIDTH + PLAN[0] + editor_app.SPLITTER_WIDTH,
                      editor_app.MENU_HEIGHT + editor_app.BUTTON_ROW, *PREVIEW)
        return {
            "idle_frames": float(idle_frames),
            "idle_cpu_percent": 100.0 * idle,
            "drag_frames": float(len(drag)),
            "drag_frame_median": statistics.median(drag),
            "drag_frame_p95": drag[int(0.95 * (len(drag) - 1))],
            "change_to_preview": statistics.median(latencies),
            "hover_frame_median": statistics.median(hover),
            "hover_builds_per_frame": hover_builds,
            "still_frame_median": statistics.median(still),
            "peak_rss_mib": peak_resident_mib(process.process.pid),
        }
    finally:
        if process is not None:
            process.kill()
        display.stop()
        scratch.delete()


if __name__ == "__main__":
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "sectoredit")
    figures = measure(os.path.abspath(binary))
    for name, value in figures.items():
        print(f"{name}: {value:.4f}")
