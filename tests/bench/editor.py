"""The editor's benchmark figures, on a full map (31 sectors, 128 walls)
under a private Xvfb:

- idle: the share of one core the editor uses over IDLE_SECONDS while
  nothing happens (the pointer resting on the plan);
- drag: the time of each frame drawn while a corner is dragged across the
  plan (median and 95th percentile), from the frame's start to its buffer
  swap, as the editor logs it under SECTOREDIT_FRAME_TIMES; every such frame
  rebuilds the dragged document's plan, problems and limits.

and the editor's CPU time while its file browser goes BROWSER_ROWS rows
down, a key a frame, in a folder of BROWSER_MAPS maps and in one of
FEW_MAPS, which should cost the same: only the rows in view are drawn
(measure_browser()).

    python3 tests/bench/editor.py [SECTOREDIT]

SECTOREDIT defaults to build/sectoredit beside this repository; prints one
line per figure. measure() returns them as a dict for a benchmark table.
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

FULL_MAP = os.path.join(ROOT, "tests", "data", "maps", "full.txt")
IDLE_SECONDS = 10.0
DRAG_SECONDS = 5.0
BROWSER_MAPS = 5000
FEW_MAPS = 20
BROWSER_ROWS = 200


def cpu_seconds(pid):
    """User and system time of the process so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_resident_mib(pid):
    """The most resident memory the running process has had (VmHWM), in MiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    raise RuntimeError(f"no VmHWM for process {pid}")


def measure(binary):
    os.environ["SECTOREDIT_BIN"] = binary
    display = harness.Display(screen=editor_app.SCREEN_SIZE)
    scratch = harness.Scratch()
    log = os.path.join(scratch.root, "frames.txt")
    process = None
    try:
        with open(FULL_MAP) as f:
            text = f.read()
        scratch.write("map.txt", text)
        env = display.env()
        env["SECTOREDIT_FRAME_TIMES"] = log
        display.xdotool("mousemove", *(v - 1 for v in editor_app.SCREEN_SIZE))
        process = harness.Viewer(
            scratch, display, env=env, command=[binary, "map.txt"], cwd=scratch.root
        )
        window = process.wait_window(focus=False)
        editor = editor_app.Editor(process, window, *editor_app.framed_view(editor_app.map_corners(text)))
        window.wait_until(
            lambda image: image.width == editor_app.WINDOW_SIZE[0]
            and editor_app.plan_background_share(image) > 0.05,
            "the editor's first frame",
        )
        editor.move_to(10.5, 9.5)
        time.sleep(2.0)  # the frames after the last motion settle

        start = cpu_seconds(process.process.pid)
        began = time.monotonic()
        time.sleep(IDLE_SECONDS)
        idle = (cpu_seconds(process.process.pid) - start) / (time.monotonic() - began)

        # A corner in the middle of the map, shared by four rooms, to and fro.
        editor.move_to(16, 8)
        time.sleep(0.1)
        display.xdotool("mousedown", 1)
        end = time.monotonic() + DRAG_SECONDS
        k = 0
        while time.monotonic() < end:
            offset = 1.5 * ((k % 40) / 20.0 if (k % 40) < 20 else (40 - k % 40) / 20.0)
            editor.move_to(16 + offset, 8 + offset * 0.5)
            k += 1
            time.sleep(0.01)
        display.xdotool("mouseup", 1)
        time.sleep(1.0)
        with open(log) as f:
            lines = [line.split() for line in f]
        frames = [float(line[1]) for line in lines if line[0] == "1"]
        others = sorted(float(line[1]) for line in lines if line[0] == "0")
        if len(frames) < 10:
            raise RuntimeError(f"only {len(frames)} frames were drawn while dragging")
        frames.sort()
        return {
            "idle_cpu_percent": 100.0 * idle,
            "drag_frames": len(frames),
            "drag_frame_ms_median": 1000.0 * statistics.median(frames),
            "drag_frame_ms_p95": 1000.0 * frames[int(0.95 * (len(frames) - 1))],
            # The same window drawn with no drag, for comparison.
            "other_frame_ms_median": 1000.0 * statistics.median(others) if others else 0.0,
        }
    finally:
        if process is not None:
            process.kill()
        display.stop()
        scratch.delete()


def measure_browser(binary, maps=BROWSER_MAPS):
    """The editor's CPU seconds for BROWSER_ROWS presses of Down in the Open
    browser of a folder of `maps` maps."""
    os.environ["SECTOREDIT_BIN"] = binary
    display = harness.Display(screen=editor_app.SCREEN_SIZE)
    scratch = harness.Scratch()
    process = None
    try:
        with open(FULL_MAP) as f:
            text = f.read()
        for i in range(maps):
            scratch.write(f"many/m{i:04}.map.txt", text)
        display.xdotool("mousemove", *(v - 1 for v in editor_app.SCREEN_SIZE))
        process = harness.Viewer(scratch, display, command=[binary, "many/m0000.map.txt"],
                                 cwd=scratch.root)
        window = process.wait_window(focus=False)
        window.wait_until(lambda image: image.width == editor_app.WINDOW_SIZE[0],
                          "the editor's first frame")
        editor = editor_app.Editor(process, window, *editor_app.framed_view(editor_app.map_corners(text)))
        editor.move_to(10.5, 9.5)
        harness.wait_for(window.focused)
        editor.key("ctrl+o")
        time.sleep(2.0)  # the dialog faded in, the folder listed
        start = cpu_seconds(process.process.pid)
        for _ in range(BROWSER_ROWS):
            display.xdotool("key", "Down")
            time.sleep(0.02)
        time.sleep(1.0)  # the last frames drawn
        return {"browser_rows_cpu": cpu_seconds(process.process.pid) - start}
    finally:
        if process is not None:
            process.kill()
        display.stop()
        scratch.delete()


if __name__ == "__main__":
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "sectoredit")
    figures = measure(os.path.abspath(binary))
    print(f"sectoredit idle: {figures['idle_cpu_percent']:.2f} % of a core over {IDLE_SECONDS:g} s")
    print(
        f"sectoredit dragging a point on a full map: {figures['drag_frame_ms_median']:.2f} ms "
        f"a frame (median), {figures['drag_frame_ms_p95']:.2f} ms (95th percentile), "
        f"{figures['drag_frames']} frames (other frames: "
        f"{figures['other_frame_ms_median']:.2f} ms median)"
    )
    for maps in (BROWSER_MAPS, FEW_MAPS):
        browsed = measure_browser(os.path.abspath(binary), maps)
        print(f"sectoredit's browser, {BROWSER_ROWS} rows down in {maps} maps: "
              f"{browsed['browser_rows_cpu']:.2f} s of CPU")
