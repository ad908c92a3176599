#!/usr/bin/env python3
"""The benchmark: each figure of the programs beside its floor, the smallest
program of our own that does the part the platform must do, or its target.

    tools/bench.sh [--rounds N] [--frames N] [--warmup N]

tools/bench.sh builds Release into build-bench/ and calls this with --build.
Every run of every program is a process of its own; a round runs each of
them once, program then floor, row after row, and the table gives the
median of the rounds for each. The viewer runs on a private Xvfb display
(tests/e2e/harness.py) with tests/bench/libbench_shim.so preloaded, which
times its buffer swaps and counts the allocations of its own code (shim.c):
the programs carry no benchmark code.

Adding a row: write a run, a function of the `Context` that starts one
process and returns its figures as a dict (see `viewer_run`, `timed_run`),
give it a name in RUNS, and add a `Row` to ROWS naming the program's run and
figure and either the floor's run and figure or a `target` (the floor column
then shows the target and the ratio column whether it was met):

    RUNS["edit, full map"] = lambda ctx: benchmark_run([ctx.binary("edit_bench")])
    ROWS.append(Row("one editing operation on a full map", "s",
                    program=("edit, full map", "BM_MoveVertex"), target=0.001))

Units: "s" (shown in s, ms or µs), "fps" (the ratio is then floor / program),
"count", or any other, shown after the number (a row of CPU use in "%", of
memory in "MiB").

Every run of a process of its own (`timed_run`, `viewer_run`) also gives
`peak_rss_mib`, the most resident memory it had, from the kernel's account of
the ended process.

`benchmark_run` runs a Google Benchmark program and gives each of its
benchmarks' real time per iteration, in seconds, under the benchmark's name.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from typing import Callable, Dict, Optional, Tuple

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
os.environ.setdefault("SECTORWALK_SOURCE", SOURCE)
import harness  # noqa: E402  (found through the path set just above)
import editor  # noqa: E402  (beside this file)
import editor_app  # noqa: E402  (beside harness)
import preview  # noqa: E402  (beside this file)
import web  # noqa: E402  (beside this file)

# Three sectors in a row, joined by portals, each a step above the last; the
# player starts in the first.
THREE_SECTORS = """[SECTOR]
1 0 4 0 3
2 4 4 0.2 3.2
3 8 4 0.4 3.4
[WALL]
-5 -5 5 -5 0
5 -5 5 5 2
5 5 -5 5 0
-5 5 -5 -5 0
5 -5 15 -5 0
15 -5 15 5 3
15 5 5 5 0
5 5 5 -5 1
15 -5 25 -5 0
25 -5 25 5 0
25 5 15 5 0
15 5 15 -5 2
"""


class BenchError(RuntimeError):
    pass


class Context:
    """What the runs share: the build, the display, and two scratch folders
    laid out like the repository (the bundled map, and THREE_SECTORS), both
    with the repository's shaders and textures."""

    def __init__(self, build, frames, warmup):
        self.build = os.path.abspath(build)
        self.frames = frames
        self.warmup = warmup
        self.display = None
        self.editor_display = None
        self.bundled = None
        self.three = None

    def __enter__(self):
        try:
            self.display = harness.Display()
            # The editor's usual screen, on which its window opens at full size.
            self.editor_display = harness.Display(screen=editor_app.SCREEN_SIZE)
            self.bundled = harness.Scratch()
            self.bundled.copy_from_repo(*harness.DATA_FILES)
            self.three = harness.Scratch()
            self.three.populate(THREE_SECTORS, repo_files=True)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *_):
        for scratch in (self.bundled, self.three):
            if scratch is not None:
                scratch.delete()
        for display in (self.display, self.editor_display):
            if display is not None:
                display.stop()

    def binary(self, relative):
        path = os.path.join(self.build, relative)
        if not os.access(path, os.X_OK):
            raise BenchError(f"{path} is not built")
        return path


def no_window_env():
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def measured_run(command, cwd, env):
    """Runs a command to its end with its output captured; returns the ended
    process, its wall time in seconds and the most resident memory it had,
    in MiB. Killed after harness.TIMEOUT (subprocess.TimeoutExpired)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        process = subprocess.Popen(
            command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err
        )
        expired = threading.Event()

        def expire():
            expired.set()
            process.kill()

        timer = threading.Timer(harness.TIMEOUT, expire)
        timer.start()
        # wait4, not wait: the process's own resource use comes with its end.
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        timer.cancel()
        if expired.is_set():
            raise subprocess.TimeoutExpired(command, harness.TIMEOUT)
        out.seek(0)
        err.seek(0)
        done = subprocess.CompletedProcess(command, process.returncode, out.read(), err.read())
    return done, seconds, usage.ru_maxrss / 1024.0


def timed_run(command, cwd=None, env=None):
    """Runs a command to its end; its figures are the wall time of the whole
    process, in seconds, and its peak_rss_mib. A failure ends the benchmark
    with its output."""
    done, seconds, peak = measured_run(command, cwd, no_window_env() if env is None else env)
    if done.returncode != 0:
        raise BenchError(
            f"{' '.join(command)} failed ({done.returncode}): "
            f"{done.stdout.decode(errors='replace')}{done.stderr.decode(errors='replace')}"
        )
    return {"seconds": seconds, "peak_rss_mib": peak}


def benchmark_run(command):
    """Runs a Google Benchmark program; its figures are the real time of one
    iteration of each of its benchmarks, in seconds, by benchmark name."""
    done = subprocess.run(
        command + ["--benchmark_format=json"],
        env=no_window_env(),
        stdin=subprocess.DEVNULL,
        capture_output=True,
        timeout=harness.TIMEOUT,
    )
    if done.returncode != 0:
        raise BenchError(
            f"{' '.join(command)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}"
        )
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return {
        b["name"]: b["real_time"] * scale[b.get("time_unit", "ns")]
        for b in json.loads(done.stdout)["benchmarks"]
        if b.get("run_type", "iteration") == "iteration"
    }


def viewer_run(ctx, program, scratch, args=(), cwd=None, display=None, frames=None):
    """Runs a windowed program (in scratch.build, or cwd) on the display
    (ctx.display, or the one given) with the shim preloaded; it ends itself
    after ctx.frames swaps (or `frames`; 1 for the time to the first alone).
    Figures: first_frame (seconds from the launch to the first swap's
    return), fps and allocations_per_frame over the swaps after ctx.warmup,
    and peak_rss_mib."""
    frames = ctx.frames if frames is None else frames
    report = os.path.join(scratch.root, "bench-report.txt")
    if os.path.exists(report):
        os.remove(report)
    env = (display or ctx.display).env()
    env.update(
        LD_PRELOAD=ctx.binary("tests/bench/libbench_shim.so"),
        SECTORWALK_BENCH_REPORT=report,
        SECTORWALK_BENCH_FRAMES=str(frames),
        SECTORWALK_BENCH_WARMUP=str(ctx.warmup),
        XDG_CONFIG_HOME=scratch.config,  # the editor's preferences: never the real home's
    )
    env["SECTORWALK_BENCH_START"] = str(time.monotonic_ns())
    done, _, peak = measured_run([program, *args], cwd or scratch.build, env)
    if done.returncode != 0 or not os.path.exists(report):
        raise BenchError(
            f"{program} ended with {done.returncode} before {frames} frames: "
            f"{done.stdout.decode(errors='replace')}{done.stderr.decode(errors='replace')}"
        )
    with open(report) as f:
        fields = dict(pair.split("=", 1) for pair in f.read().split())
    os.remove(report)
    figures = {key: float(value) for key, value in fields.items()}
    figures["peak_rss_mib"] = peak
    return figures


def editor_run(ctx):
    """sectoredit on a full map (tests/bench/editor.py): its share of a core
    while idle, and its frame times while a point is dragged and otherwise."""
    figures = editor.measure(ctx.binary("sectoredit"))
    return {
        "idle_cpu_percent": figures["idle_cpu_percent"],
        "drag_frame": figures["drag_frame_ms_median"] / 1000.0,
        "other_frame": figures["other_frame_ms_median"] / 1000.0,
    }


def shot_run(ctx, command):
    """Runs a command that writes a PNG to the path given last; removes it."""
    out = os.path.join(ctx.bundled.root, "bench-shot.png")
    try:
        return timed_run(command + [out])
    finally:
        if os.path.exists(out):
            os.remove(out)


def parts_run(ctx, mode):
    """tests/bench/startup_parts in the bundled map's scratch folder: the
    seconds of each part of the viewer's start-up (`window`, on the display)
    or of `sectormap shot`'s (`offscreen`), by part."""
    env = ctx.display.env() if mode == "window" else no_window_env()
    env["SECTORWALK_BENCH_START"] = str(time.monotonic_ns())
    done, _, _ = measured_run(
        [ctx.binary("tests/bench/startup_parts"), mode], ctx.bundled.build, env
    )
    if done.returncode != 0:
        raise BenchError(
            f"startup_parts {mode} failed ({done.returncode}): "
            f"{done.stdout.decode(errors='replace')}{done.stderr.decode(errors='replace')}"
        )
    pairs = (pair.split("=", 1) for pair in done.stdout.decode().split())
    return {key: float(value) for key, value in pairs}


RUNS: Dict[str, Callable[[Context], dict]] = {
    "viewer, bundled map": lambda ctx: viewer_run(ctx, ctx.binary("sectorwalk"), ctx.bundled),
    "viewer, 3 sectors": lambda ctx: viewer_run(ctx, ctx.binary("sectorwalk"), ctx.three),
    "bare window": lambda ctx: viewer_run(ctx, ctx.binary("tests/bench/bare_window"), ctx.bundled),
    "bare window, again": lambda ctx: viewer_run(
        ctx, ctx.binary("tests/bench/bare_window"), ctx.three
    ),
    "bare scene, bundled map": lambda ctx: viewer_run(
        ctx, ctx.binary("tests/bench/bare_scene"), ctx.bundled
    ),
    "bare scene, 3 sectors": lambda ctx: viewer_run(
        ctx, ctx.binary("tests/bench/bare_scene"), ctx.three
    ),
    "editor launch, bundled map": lambda ctx: viewer_run(
        ctx, ctx.binary("sectoredit"), ctx.bundled, args=[harness.MAP_FILE],
        cwd=ctx.bundled.root, display=ctx.editor_display, frames=1,
    ),
    "shot": lambda ctx: shot_run(
        ctx, [ctx.binary("sectormap"), "shot", ctx.bundled.path(harness.MAP_FILE), "-o"]
    ),
    "bare EGL shot": lambda ctx: shot_run(ctx, [ctx.binary("tests/bench/bare_shot")]),
    "start-up parts, viewer": lambda ctx: parts_run(ctx, "window"),
    "start-up parts, shot": lambda ctx: parts_run(ctx, "offscreen"),
    "check": lambda ctx: timed_run(
        [ctx.binary("sectormap"), "check", ctx.bundled.path(harness.MAP_FILE)]
    ),
    "cat": lambda ctx: timed_run(["cat", ctx.bundled.path(harness.MAP_FILE)]),
    "editor, full map": lambda ctx: editor_run(ctx),
    "editor's browser, 5,000 maps": lambda ctx: editor.measure_browser(ctx.binary("sectoredit")),
    "editor's browser, 20 maps": lambda ctx: editor.measure_browser(
        ctx.binary("sectoredit"), editor.FEW_MAPS),
    "editor with the preview, bundled map": lambda ctx: preview.measure(ctx.binary("sectoredit")),
    "document, full map": lambda ctx: benchmark_run(
        [ctx.binary("tests/bench/bench_document"), "--benchmark_filter=DocumentFrame"]
    ),
    "picking, full map": lambda ctx: benchmark_run(
        [ctx.binary("tests/bench/bench_document"), "--benchmark_filter=PickSurface"]
    ),
    "diff and merge, full maps": lambda ctx: benchmark_run(
        [ctx.binary("tests/bench/bench_document"), "--benchmark_filter=Differences|Merge"]
    ),
    "document, long line": lambda ctx: benchmark_run(
        [ctx.binary("tests/bench/bench_document"), "--benchmark_filter=LongLine"]
    ),
}

RUNS.update(web.RUNS)


@dataclass
class Row:
    figure: str
    unit: str  # "s", "fps", "count", or any other shown after the number ("%")
    program: Tuple[str, str]  # (run, figure)
    floor: Optional[Tuple[str, str]] = None
    target: Optional[float] = None  # instead of a floor: the most the program may take
    floor_name: str = ""


ROWS = [
    Row(
        "launch → first frame presented, bundled map",
        "s",
        ("viewer, bundled map", "first_frame"),
        ("bare window", "first_frame"),
        floor_name="bare GLFW window: same hints, clear + swap",
    ),
    Row(
        "sectoredit launch → first frame presented, bundled map",
        "s",
        ("editor launch, bundled map", "first_frame"),
        ("viewer, bundled map", "first_frame"),
        floor_name="the viewer's launch",
    ),
    Row(
        "`sectormap shot map.txt` 800×600, whole process",
        "s",
        ("shot", "seconds"),
        ("bare EGL shot", "seconds"),
        floor_name="surfaceless EGL, one clear, read-back, PNG written",
    ),
    *[
        Row(
            f"profile, launch: {part}",
            "s",
            ("start-up parts, viewer", key),
            ("start-up parts, viewer", "total"),
            floor_name="of the whole start-up, profiled",
        )
        for part, key in (
            ("process start → main", "launch"),
            ("window, context and GL loader", "context"),
            ("shader compile and link", "shader"),
            ("map and mesh: load, build, upload", "map"),
            ("textures: the wait for their decoding (begun at launch), upload", "textures"),
            ("first frame drawn and swapped", "frame"),
        )
    ],
    *[
        Row(
            f"profile, `shot`: {part}",
            "s",
            ("start-up parts, shot", key),
            ("start-up parts, shot", "total"),
            floor_name="of the whole shot, profiled",
        )
        for part, key in (
            ("process start → main", "launch"),
            ("surfaceless context and framebuffer", "context"),
            ("shader compile and link", "shader"),
            ("map and mesh: load, build, upload", "map"),
            ("textures: the wait for their decoding (begun at launch), upload", "textures"),
            ("the frame drawn and read back", "frame"),
            ("PNG encoded", "png"),
        )
    ],
    Row(
        "steady frame, bundled map",
        "fps",
        ("viewer, bundled map", "fps"),
        ("bare window", "fps"),
        floor_name="bare loop",
    ),
    Row(
        "steady frame, bundled map, against its picture alone",
        "fps",
        ("viewer, bundled map", "fps"),
        ("bare scene, bundled map", "fps"),
        floor_name="the same triangles, shaders and textures in a bare loop",
    ),
    Row(
        "steady frame, a 3-sector map",
        "fps",
        ("viewer, 3 sectors", "fps"),
        ("bare window, again", "fps"),
        floor_name="bare loop",
    ),
    Row(
        "steady frame, a 3-sector map, against its picture alone",
        "fps",
        ("viewer, 3 sectors", "fps"),
        ("bare scene, 3 sectors", "fps"),
        floor_name="the same triangles, shaders and textures in a bare loop",
    ),
    Row(
        "allocations of our own code per steady frame",
        "count",
        ("viewer, bundled map", "allocations_per_frame"),
        ("bare window", "allocations_per_frame"),
        floor_name="bare loop",
    ),
    Row(
        "peak resident memory: sectorwalk, bundled map",
        "MiB",
        ("viewer, bundled map", "peak_rss_mib"),
        ("bare window", "peak_rss_mib"),
        floor_name="bare GLFW window",
    ),
    Row(
        "peak resident memory: `sectormap shot map.txt` 800×600",
        "MiB",
        ("shot", "peak_rss_mib"),
        ("bare window", "peak_rss_mib"),
        floor_name="bare GLFW window",
    ),
    Row(
        "peak resident memory: sectoredit, bundled map, 3D preview 800×600, after idling and dragging",
        "MiB",
        ("editor with the preview, bundled map", "peak_rss_mib"),
        ("bare window", "peak_rss_mib"),
        floor_name="bare GLFW window",
    ),
    Row(
        "`sectormap check map.txt`",
        "s",
        ("check", "seconds"),
        ("cat", "seconds"),
        floor_name="`cat`",
    ),
    Row(
        "one editing operation on a full map: move a shared corner, portals, compile, check, problems",
        "s",
        ("document, full map", "DocumentFrame"),
        target=0.001,
    ),
    Row(
        "picking the surface on a ray in 3D, full map (every triangle tested)",
        "s",
        ("picking, full map", "PickSurface"),
        target=0.0001,
    ),
    Row(
        "`diff` of two full maps (31 sectors, 128 walls): matching and the changes",
        "s",
        ("diff and merge, full maps", "Differences"),
        target=0.005,
    ),
    Row(
        "three-way `merge` of two full maps changed in different rooms",
        "s",
        ("diff and merge, full maps", "Merge"),
        target=0.005,
    ),
    Row(
        "opening a map with one comment line of 8 MB (fmt, fix, the editor)",
        "s",
        ("document, long line", "OpenLongLine"),
        ("document, long line", "CheckLongLine"),
        floor_name="the checker alone on the same text",
    ),
    Row(
        "sectoredit idle, full map: share of a core",
        "%",
        ("editor, full map", "idle_cpu_percent"),
        target=2.0,
    ),
    Row(
        "sectoredit's file browser, 200 rows down a folder of 5,000 maps: CPU",
        "s",
        ("editor's browser, 5,000 maps", "browser_rows_cpu"),
        ("editor's browser, 20 maps", "browser_rows_cpu"),
        floor_name="the same in a folder of 20 maps",
    ),
    Row(
        "sectoredit frame while dragging a point, full map",
        "s",
        ("editor, full map", "drag_frame"),
        ("editor, full map", "other_frame"),
        floor_name="its frames with nothing dragged",
    ),
    Row(
        "sectoredit idle, 3D preview 800×600 on, bundled map: frames drawn in 10 s",
        "count",
        ("editor with the preview, bundled map", "idle_frames"),
        target=0.0,
    ),
    Row(
        "sectoredit idle, 3D preview 800×600 on, bundled map: share of a core",
        "%",
        ("editor with the preview, bundled map", "idle_cpu_percent"),
        target=2.0,
    ),
    Row(
        "sectoredit frame while dragging a point, preview 800×600 drawn again each frame",
        "s",
        ("editor with the preview, bundled map", "drag_frame_median"),
        target=1.0 / 30.0,
    ),
    Row(
        "sectoredit frame while the pointer moves over the preview 800×600: pick and highlight",
        "s",
        ("editor with the preview, bundled map", "hover_frame_median"),
        ("editor with the preview, bundled map", "still_frame_median"),
        floor_name="its frames with the pointer on the plan",
    ),
    Row(
        "sectoredit compiles and mesh builds a frame while the pointer moves over the preview, nothing changing",
        "count",
        ("editor with the preview, bundled map", "hover_builds_per_frame"),
        target=0.0,
    ),
    Row(
        "a change (a nudge key) → the frame showing it in the preview swapped",
        "s",
        ("editor with the preview, bundled map", "change_to_preview"),
        target=0.05,
    ),
]

ROWS += web.rows(Row)

def show(value, unit):
    if unit == "fps":
        return f"{value:.0f} fps"
    if unit == "count":
        return f"{value:.2f}".rstrip("0").rstrip(".")
    if unit != "s":
        return f"{value:.3g} {unit}"
    if value >= 0.1:
        return f"{value:.2f} s"
    if value < 0.001:
        return f"{value * 1e6:.1f} µs"
    return f"{value * 1000:.1f} ms"


def ratio(row, program, floor):
    if row.floor is None:
        if program <= row.target:
            return "met"
        return f"missed, {program / row.target:.1f}× the target" if row.target > 0 else "missed"
    if row.unit == "count":
        if program == floor:
            return "held"
        return f"{program - floor:+.2f}"
    if row.unit == "fps":  # the more the better: how many times slower
        return f"{floor / program:.2f}×" if program > 0 else "no frames"
    return f"{program / floor:.2f}×" if floor > 0 else "—"


def measure(ctx, rounds, log):
    samples = {id(row): ([], []) for row in ROWS}
    for number in range(1, rounds + 1):
        done = {}
        for row in ROWS:
            for side, wanted in enumerate((row.program, row.floor)):
                if wanted is None:
                    continue
                run, figure = wanted
                if run not in done:
                    done[run] = RUNS[run](ctx)
                if figure not in done[run]:
                    raise BenchError(f"the run {run!r} has no figure {figure!r}")
                samples[id(row)][side].append(done[run][figure])
        log(f"round {number} of {rounds} done")
    return samples


def table(samples, rounds, load_before, load_after):
    lines = [
        f"{rounds} round{'s' if rounds != 1 else ''}, medians, programs and floors alternating; "
        f"{os.cpu_count()} cores; load average {load_before:.1f} before, {load_after:.1f} after",
        "",
        "| figure | program | floor | ratio |",
        "|---|---|---|---|",
    ]
    for row in ROWS:
        programs, floors = samples[id(row)]
        program = statistics.median(programs)
        if row.floor is None:
            floor = row.target
            floor_text = f"target ≤ {show(row.target, row.unit)}"
        else:
            floor = statistics.median(floors)
            floor_text = f"{show(floor, row.unit)} ({row.floor_name})"
        lines.append(
            f"| {row.figure} | {show(program, row.unit)} | {floor_text} | "
            f"{ratio(row, program, floor)} |"
        )
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="a Release build folder")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--frames", type=int, default=600, help="swaps a viewer run lasts")
    parser.add_argument("--warmup", type=int, default=60, help="swaps before the steady figures")
    args = parser.parse_args()
    if args.rounds < 1 or args.warmup < 1 or args.frames <= args.warmup:
        parser.error("needs --rounds ≥ 1 and --frames > --warmup ≥ 1")

    def log(text):
        print(f"bench: {text}", file=sys.stderr, flush=True)

    load_before = os.getloadavg()[0]
    try:
        with Context(args.build, args.frames, args.warmup) as ctx:
            samples = measure(ctx, args.rounds, log)
    except (BenchError, subprocess.TimeoutExpired, RuntimeError) as error:
        log(str(error))
        return 1
    print(table(samples, args.rounds, load_before, os.getloadavg()[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
