"""Soak: the real viewer on the repository's own map, shaders and textures
under random input for a bounded time; afterwards Escape still ends it with
status 0, and its resident memory has not grown.

The input is random but seeded (the seed is printed; SECTORWALK_SOAK_SEED
repeats a run): the keys W A S D Space F H held in random sets for short
spans, pointer motion in small steps, wheel steps, and resize excursions, each
to a random size and back to 800 x 600 after a few frames. Escape is pressed
only at the end. SECTORWALK_SOAK_SECONDS sets the length of the random run
(default 60).

Memory: VmRSS from /proc/PID/status, sampled through the run; the mean of the
last quarter's samples may exceed that of the first quarter's by less than
2 MiB. Three things keep that figure about the viewer rather than about
chance:
- Before the run, an opening plays every kind of input once (wireframe and
  filled drawing, a jump, walking, zoom, the largest and the smallest
  window), so that one-time allocations of the driver (shader variants,
  buffers for the biggest framebuffer) happen before the first quarter.
- Every excursion returns to 800 x 600, and no sample is taken until frames
  have been drawn there again, so both quarters are measured at the same
  framebuffer size (on a loaded machine an excursion can last seconds).
- The viewer runs with glibc's mmap threshold fixed at its default of
  128 KiB. Otherwise the threshold rises to the size of the largest block
  freed (a framebuffer), later framebuffers come from the heap, and what the
  heap keeps after a resize depends on the sizes before it: the same state
  then measures several MiB apart from one minute to the next. Fixed, big
  blocks go back to the system when freed, and what stays resident is what
  the viewer holds.

Under the sanitizer build (SECTORWALK_SANITIZED set) resident memory means
little (freed blocks wait in quarantine, shadow memory grows with use), so
the run is made for crashes and sanitizer reports only and the memory check
is skipped.

The soak runs niced, and so does everything it starts (its Xvfb, the viewer,
xdotool), so that tests beside it (ctest -j) keep their share of the CPU; it
only waits for what it needs to see, so a loaded machine just makes it do
less in its time.
"""

import os
import random
import sys
import threading
import time
import unittest

from harness import DATA_FILES, WINDOW_SIZE, ViewerError, ViewerTestCase

SECONDS = float(os.environ.get("SECTORWALK_SOAK_SECONDS", "60"))
SANITIZED = bool(os.environ.get("SECTORWALK_SANITIZED"))
GROWTH_LIMIT = 2 * 1024 * 1024  # bytes: last quarter's mean over the first's
SAMPLE_INTERVAL = 0.25  # seconds
NICENESS = 10
MALLOC_TUNING = "glibc.malloc.mmap_threshold=131072"

KEYS = ("w", "a", "s", "d", "space", "f", "h")
SMALLEST = (1, 1)
LARGEST = (1000, 740)  # inside the 1024 x 768 screen


def resident_bytes(pid):
    """VmRSS of the process in bytes; None once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except (FileNotFoundError, ProcessLookupError):
        pass
    return None


def mib(value):
    return f"{value / (1024 * 1024):.2f} MiB"


class RssSampler:
    """Samples a process's VmRSS on a thread, (seconds since start, bytes),
    whenever the event `steady` is set."""

    def __init__(self, pid, steady):
        self.pid = pid
        self.steady = steady
        self.samples = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self.started = time.monotonic()
        self._thread.start()

    def stop(self):
        self._stop.set()
        self._thread.join()
        self.length = time.monotonic() - self.started

    def _run(self):
        while not self._stop.is_set():
            # Asked before and after: a sample read across a change is dropped.
            rss = resident_bytes(self.pid) if self.steady.is_set() else None
            if rss is not None and self.steady.is_set():
                self.samples.append((time.monotonic() - self.started, rss))
            self._stop.wait(SAMPLE_INTERVAL)

    def quarter_means(self):
        """The mean RSS of the samples in each quarter of the run, in order."""
        quarters = [[] for _ in range(4)]
        for t, rss in self.samples:
            quarters[min(3, int(4 * t / self.length))].append(rss)
        if not all(quarters):
            raise AssertionError(
                f"a quarter without RSS samples: {len(self.samples)} in {self.length:.1f} s"
            )
        return [sum(q) / len(q) for q in quarters]


class Soak:
    """Random input to the window, from one seeded generator."""

    def __init__(self, viewer, window, rng):
        self.viewer = viewer
        self.window = window
        self.rng = rng
        self.counts = {}
        self.steady = threading.Event()  # clear while the window is off its size
        self.steady.set()

    def alive(self):
        if not self.viewer.running():
            raise ViewerError(f"the viewer ended during the soak; {self.viewer.describe()}")

    def done(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    def look(self):
        """Pointer motion of up to 200 pixels each way, in steps of 5 to 40."""
        dx = self.rng.randint(-200, 200)
        dy = self.rng.randint(-200, 200)
        self.window.move_mouse(dx, dy, step=self.rng.randint(5, 40))
        self.done("pointer motions")

    def keys(self):
        """One to three keys held together for 0.05 to 0.8 s, sometimes with
        the pointer moving meanwhile."""
        held = self.rng.sample(KEYS, self.rng.randint(1, 3))
        end = time.monotonic() + self.rng.uniform(0.05, 0.8)
        for key in held:
            self.window.key_down(key)
        try:
            if self.rng.random() < 0.3:
                self.look()
            left = end - time.monotonic()
            if left > 0:
                time.sleep(left)
        finally:
            for key in held:
                self.window.key_up(key)
        self.done("key holds")

    def wheel(self):
        self.window.scroll(self.rng.choice([-1, 1]) * self.rng.randint(1, 5))
        self.done("wheel turns")

    def excursion(self, size=None):
        """The window at size (random when None) for a few frames, sometimes
        with keys held, then back at 800 x 600."""
        if size is None:
            size = (
                self.rng.randint(SMALLEST[0], LARGEST[0]),
                self.rng.randint(SMALLEST[1], LARGEST[1]),
            )
        self.steady.clear()
        self.window.resize(*size)
        self.window.wait_frames(2 * self.rng.randint(1, 3))
        if self.rng.random() < 0.5:
            self.keys()
        self.window.resize(*WINDOW_SIZE)
        # Frames at 800 x 600 again: the driver has replaced its buffers.
        self.window.wait_frames(2)
        self.steady.set()
        self.done("resize excursions")

    def opening(self):
        for key in ("h", "f", "space", "w", "s"):
            self.window.hold(key, 0.1)
        self.look()
        self.window.scroll(10)
        self.window.scroll(-10)
        for size in (LARGEST, SMALLEST):
            self.excursion(size)
        self.counts.clear()

    def step(self):
        self.alive()
        action = self.rng.choices(
            [self.keys, self.look, self.wheel, self.excursion], weights=[45, 30, 15, 10]
        )[0]
        action()


class SoakTest(ViewerTestCase):
    def test_random_input_then_escape_ends_with_0_and_memory_has_not_grown(self):
        seed = int(os.environ.get("SECTORWALK_SOAK_SEED") or random.randrange(2**32))
        print(
            f"\nsoak: seed {seed} (SECTORWALK_SOAK_SEED={seed} repeats it), {SECONDS:g} s",
            file=sys.stderr,
        )
        os.nice(NICENESS)  # before the display and the viewer start: they inherit it
        self.scratch.copy_from_repo(*DATA_FILES)
        env = self.display.env()
        env["GLIBC_TUNABLES"] = MALLOC_TUNING
        self.display.park_pointer()
        viewer = self.start_viewer(env=env)
        window = viewer.wait_window()
        self.addCleanup(window.release_keys)

        soak = Soak(viewer, window, random.Random(seed))
        soak.opening()
        sampler = RssSampler(viewer.process.pid, soak.steady)
        sampler.start()
        try:
            end = time.monotonic() + SECONDS
            while time.monotonic() < end:
                soak.step()
            soak.alive()
        finally:
            window.release_keys()
            sampler.stop()

        # A sanitizer report also fails the test from the harness's cleanup.
        status, out = self.quit_with_escape(viewer, window)
        self.assertEqual((status, out), (0, b""), viewer.describe())

        quarters = sampler.quarter_means()
        growth = quarters[-1] - quarters[0]
        summary = (
            f"{', '.join(f'{n} {what}' for what, n in sorted(soak.counts.items()))}; "
            f"mean RSS by quarter {', '.join(mib(q) for q in quarters)} "
            f"({len(sampler.samples)} samples): {growth / 1024:+.0f} KiB"
        )
        print(f"soak: {summary}", file=sys.stderr)
        with self.subTest("resident memory"):
            if SANITIZED:
                self.skipTest(
                    "sanitizer build: resident memory is mostly quarantine and shadow, "
                    "so only crashes and reports are checked"
                )
            self.assertLess(
                growth, GROWTH_LIMIT, f"resident memory grew: {summary} (seed {seed})"
            )


if __name__ == "__main__":
    unittest.main()
