"""Drives the real sectorwalk viewer in a real window on a private Xvfb display.

Pieces, smallest first:

- `Image`: a screenshot, `pixel(x, y)` -> (r, g, b) with (0, 0) the top-left
  pixel; `save_png` for debugging.
- `Display`: one Xvfb server; runs xdotool against it.
- `Scratch`: a throw-away folder laid out like the repository (map.txt, the
  two GLSL files, sources/textures/) with build/ as the viewer's working
  directory, so the viewer's "../" paths land in it.
- `Viewer`: the viewer process, its captured stdout, its exit.
- `Window`: the viewer's window: geometry, title, keys, pointer, wheel,
  resize, close request, screenshots, waiting for a picture.
- `ViewerTestCase`: a unittest base class that gives every test its own
  display and scratch folder and tears everything down, also on failure.

Key names are xdotool's keysym names ("w", "space", "Escape").

The viewer polls key state once a frame (glfwGetKey), so a key tapped
between two event polls is never seen; hold keys with `key_down`, let frames
pass with `wait_frames`, then `key_up`. `wait_frames` needs the captured
cursor: GLFW moves the pointer back to the window's centre in every event
poll after it moved, so a 1-pixel nudge that has been undone proves that an
event poll ran.

Environment: SECTORWALK_BIN (the built viewer), SECTORMAP_BIN (the map
tool), SECTOREDIT_BIN (the editor), SECTORWALK_SOURCE (the repository root), optional SECTORWALK_E2E_TIMEOUT (seconds a wait may take,
default 60; llvmpipe on two cores is slow) and SECTORWALK_E2E_ARTIFACTS
(where failure screenshots go, default e2e-artifacts/ beside the viewer).
"""

import contextlib
import ctypes
import ctypes.util
import hashlib
import os
import re
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

TIMEOUT = float(os.environ.get("SECTORWALK_E2E_TIMEOUT", "60"))
POLL_INTERVAL = 0.1

TITLE = "testing open gl"
WINDOW_SIZE = (800, 600)
SCREEN_SIZE = (1024, 768)
# The frame's clear colour (0.2, 0.3, 0.3) in 8-bit channels.
CLEAR_COLOUR = (51, 76, 76)

MAP_FILE = "map.txt"
VERTEX_SHADER = "vertexshader.glsl"
FRAGMENT_SHADER = "fragmentshader.glsl"
BALL_TEXTURE = "sources/textures/w65b_2.png"
MAP_TEXTURE = "sources/textures/brks_y.png"
TEXTURES = (BALL_TEXTURE, MAP_TEXTURE)
DATA_FILES = (MAP_FILE, VERTEX_SHADER, FRAGMENT_SHADER) + TEXTURES

# Shaders of the tests' own: position by "mvp", colour from "textureimg".
PLAIN_VERTEX_SHADER = """#version 330 core
layout (location = 0) in vec3 position;
layout (location = 2) in vec2 uv;
uniform mat4 mvp;
out vec2 texCoord;
void main() {
    gl_Position = mvp * vec4(position, 1.0);
    texCoord = uv;
}
"""

PLAIN_FRAGMENT_SHADER = """#version 330 core
in vec2 texCoord;
uniform sampler2D textureimg;
out vec4 colour;
void main() {
    colour = texture(textureimg, texCoord);
}
"""


def flat_fragment_shader(rgb):
    """A fragment shader that paints every fragment one colour (0-255 channels)."""
    r, g, b = (c / 255.0 for c in rgb)
    return (
        "#version 330 core\n"
        "out vec4 colour;\n"
        f"void main() {{ colour = vec4({r:.6f}, {g:.6f}, {b:.6f}, 1.0); }}\n"
    )


def square_room(x0=-5.0, y0=-5.0, x1=5.0, y1=5.0, floor=0.0, ceiling=3.0):
    """Map text of one rectangular sector with four solid walls, counter-clockwise."""
    return (
        "[SECTOR]\n"
        f"1 0 4 {floor} {ceiling}\n"
        "[WALL]\n"
        f"{x0} {y0} {x1} {y0} 0\n"
        f"{x1} {y0} {x1} {y1} 0\n"
        f"{x1} {y1} {x0} {y1} 0\n"
        f"{x0} {y1} {x0} {y0} 0\n"
    )


# The player starts at map (1, 1); this room holds the start point.
ROOM_MAP = square_room()


# Without the test runner's environment (a script run by hand, as the README
# says), the repository is the one holding this file and the programs are
# those of its build/.
def source_root():
    return os.environ.get(
        "SECTORWALK_SOURCE", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    )


# The manual: the README is its front page and docs/ holds a page a subject.
# Tests that check what a page says read it through these.
def manual_pages():
    """README.md and every page of docs/, as paths relative to the source."""
    docs = os.path.join(source_root(), "docs")
    return ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(docs) if name.endswith(".md")
    )


def manual_text(page):
    """The text of one page of the manual, e.g. "docs/sectoredit.md"."""
    with open(os.path.join(source_root(), page), encoding="utf-8") as f:
        return f.read()


def project_version():
    """The version the programs say with --version: the CMake project's."""
    with open(os.path.join(source_root(), "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(sectorwalk VERSION (\S+)", f.read(), re.M).group(1)


def viewer_binary():
    return os.environ.get("SECTORWALK_BIN", os.path.join(source_root(), "build", "sectorwalk"))


def sectormap_binary():
    return os.environ.get("SECTORMAP_BIN", os.path.join(source_root(), "build", "sectormap"))


def editor_binary():
    return os.environ["SECTOREDIT_BIN"]


def run_sectormap(*args, cwd=None, timeout=None):
    """Runs the sectormap tool with no window system in its environment;
    returns the finished process with stdout and stderr as bytes."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run(
        [sectormap_binary(), *args],
        cwd=cwd,
        env=env,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        timeout=TIMEOUT if timeout is None else timeout,
    )


def _dies_with_us(signal_name, command):
    """command, set to receive the signal when this process dies, so that a
    test killed by a timeout leaves no server or viewer behind. setpriv execs
    the command, so the process id stays the command's own."""
    if shutil.which("setpriv"):
        return ["setpriv", "--pdeathsig", signal_name, *command]
    return command


def _end(process):
    """Terminates a server the harness started, killing it when it lingers."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for(condition, timeout=None, interval=POLL_INTERVAL):
    """Calls condition() until it returns something true; returns that, or None on timeout."""
    deadline = time.monotonic() + (TIMEOUT if timeout is None else timeout)
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


# ---------------------------------------------------------------- pictures


def png_bytes(width, height, channels, pixel):
    """Encodes an 8-bit PNG. channels: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA.

    pixel is either one tuple of `channels` values for a solid image, or a
    function (x, y) -> tuple, with y = 0 the top row of the file.
    """
    if callable(pixel):
        rows = [bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height)]
    else:
        if len(pixel) != channels:
            raise ValueError(f"a {channels}-channel colour needs {channels} values")
        rows = [bytes(pixel) * width] * height
    return _encode_png(width, height, channels, rows)


def _encode_png(width, height, channels, rows):
    colour_type = {1: 0, 2: 4, 3: 2, 4: 6}[channels]
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw))
        + chunk(b"IEND", b"")
    )


class Image:
    """An RGB picture with 8-bit channels; (0, 0) is the top-left pixel."""

    def __init__(self, width, height, data):
        if len(data) != width * height * 3:
            raise ValueError("pixel data does not match the size")
        self.width = width
        self.height = height
        self.data = data

    @classmethod
    def from_ppm(cls, blob):
        # P6 header: magic, width, height, maxval, separated by whitespace,
        # with possible comments; one whitespace byte before the samples.
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos : pos + 1].isspace():
                pos += 1
            if blob[pos : pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            start = pos
            while not blob[pos : pos + 1].isspace():
                pos += 1
            fields.append(blob[start:pos])
        if fields[0] != b"P6":
            raise ValueError(f"not a binary PPM: {fields[0]!r}")
        width, height, maxval = (int(f) for f in fields[1:])
        samples = blob[pos + 1 :]
        if maxval < 256:
            data = samples[: width * height * 3]
            if maxval != 255:
                data = bytes(v * 255 // maxval for v in data)
        else:
            count = width * height * 3
            values = struct.unpack(f">{count}H", samples[: count * 2])
            data = bytes(v * 255 // maxval for v in values)
        return cls(width, height, bytes(data))

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"({x}, {y}) is outside {self.width}x{self.height}")
        i = (y * self.width + x) * 3
        return tuple(self.data[i : i + 3])

    def count(self, predicate, step=1):
        """How many pixels, sampled every `step` pixels both ways, satisfy predicate(colour)."""
        return sum(
            1
            for y in range(0, self.height, step)
            for x in range(0, self.width, step)
            if predicate(self.pixel(x, y))
        )

    def png(self):
        stride = self.width * 3
        rows = [self.data[y * stride : (y + 1) * stride] for y in range(self.height)]
        return _encode_png(self.width, self.height, 3, rows)

    def save_png(self, path):
        with open(path, "wb") as f:
            f.write(self.png())
        return path


def close_to(colour, expected, tolerance=8):
    """True when every channel of colour is within tolerance of expected."""
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def artifact_path(name):
    folder = os.environ.get("SECTORWALK_E2E_ARTIFACTS") or os.path.join(
        os.path.dirname(viewer_binary()), "e2e-artifacts"
    )
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, re.sub(r"[^A-Za-z0-9_.-]+", "_", name))


# ----------------------------------------------------------------- display


class Display:
    """A private Xvfb server; the number is chosen by Xvfb, so displays never clash."""

    def __init__(self, screen=SCREEN_SIZE):
        read_end, write_end = os.pipe()
        command = ["Xvfb", "-displayfd", str(write_end), "-screen", "0"]
        command += [f"{screen[0]}x{screen[1]}x24", "-nolisten", "tcp", "-noreset"]
        try:
            self.process = subprocess.Popen(
                _dies_with_us("TERM", command),
                pass_fds=(write_end,),
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.PIPE,
            )
        finally:
            os.close(write_end)
        try:
            number = self._read_number(read_end)
        except Exception:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.name = f":{number}"

    def _read_number(self, fd):
        text = b""
        deadline = time.monotonic() + TIMEOUT
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise RuntimeError("Xvfb did not report its display number in time")
            piece = os.read(fd, 64)
            if not piece:
                err = self.process.stderr.read().decode(errors="replace")
                raise RuntimeError(f"Xvfb failed to start:\n{err}")
            text += piece
        return int(text)

    def env(self, base=None):
        """An environment whose only window system is this display."""
        env = dict(os.environ if base is None else base)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.name
        return env

    def run(self, tool, *args, check=True):
        """Runs a command-line X client on this display and returns its stdout as text."""
        result = subprocess.run(
            [tool, *map(str, args)],
            env=self.env(),
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            timeout=TIMEOUT,
        )
        if check and result.returncode != 0:
            raise RuntimeError(
                f"{tool} {' '.join(map(str, args))} failed ({result.returncode}): "
                f"{result.stderr.strip()}"
            )
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *args, check=check)

    def pointer(self):
        """The pointer's position on the screen, (x, y)."""
        values = _shell_values(self.xdotool("getmouselocation", "--shell"))
        return values["X"], values["Y"]

    def stop(self):
        _end(self.process)
        if self.process.stderr:
            self.process.stderr.close()

    def park_pointer(self):
        """Moves the pointer to the screen's bottom-right corner, off the
        window-to-be. A window that maps over the pointer gets GLFW's report of
        the pointer entering it late, as an absolute jump of the captured
        cursor that turns the camera (11.1 degrees right, 8.4 down here) when
        a test's pointer motion got in first. Parked, the pointer enters with
        GLFW's own warp to the window's centre, before any motion of the test,
        so that report is the first cursor event, the one that turns nothing."""
        self.xdotool("mousemove", SCREEN_SIZE[0] - 1, SCREEN_SIZE[1] - 1)


class WindowManager:
    """openbox managing a display's windows as on a desktop: frames with a
    title bar, click to focus, Alt+F4 and _NET_CLOSE_WINDOW sending
    WM_DELETE_WINDOW, the package's own configuration (/etc/xdg/openbox/).
    Its configuration and cache folders are `folder`'s, so that nothing of
    the user's is read and nothing is left behind."""

    def __init__(self, display, folder):
        self.display = display
        env = display.env()
        env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
        env["XDG_CACHE_HOME"] = os.path.join(folder, "cache")
        env["XDG_DATA_HOME"] = os.path.join(folder, "data")
        self._log = open(os.path.join(folder, "openbox.log"), "w+b")
        self.process = subprocess.Popen(
            _dies_with_us("TERM", ["openbox", "--sm-disable"]),
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=self._log,
            stderr=subprocess.STDOUT,
        )
        # Managing the screen, it names itself on the root window
        # (_NET_SUPPORTING_WM_CHECK), which is what wmctrl -m reads.
        if not wait_for(self._managing):
            self.stop()
            raise RuntimeError(f"openbox did not take the screen in time: {self.output()}")

    def _managing(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"openbox ended with {self.process.returncode}: {self.output()}")
        return "Name: Openbox" in self.wmctrl("-m", check=False)

    def wmctrl(self, *args, check=True):
        return self.display.run("wmctrl", *args, check=check)

    def output(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def stop(self):
        _end(self.process)
        self._log.close()


def _shell_values(text):
    values = {}
    for line in text.splitlines():
        key, _, value = line.partition("=")
        if value.lstrip("-").isdigit():
            values[key] = int(value)
    return values


# ----------------------------------------------------------------- scratch


def keep_scratch():
    """SECTORWALK_KEEP_SCRATCH=1 keeps every scratch folder, for a look after the run."""
    return os.environ.get("SECTORWALK_KEEP_SCRATCH") == "1"


def remove_scratch(path):
    if keep_scratch():
        print(f"kept scratch folder {path}", file=sys.stderr)
        return
    shutil.rmtree(path, ignore_errors=True)


def scratch_folder(test, kind):
    """A new empty folder, sectorwalk-KIND-*, removed when `test` ends, pass or fail."""
    path = tempfile.mkdtemp(prefix=f"sectorwalk-{kind}-")
    test.addCleanup(remove_scratch, path)
    return path


def snapshot(folder):
    """Every name under folder, links and special files included: its type,
    inode, device numbers, mode, count of names, modification time, and the
    bytes of a regular file (its size alone for a large one) or the target of
    a link."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            digest = None
            if stat.S_ISREG(info.st_mode) and info.st_size > 1 << 20:
                digest = info.st_size
            elif stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            elif stat.S_ISLNK(info.st_mode):
                digest = os.readlink(path)
            found[os.path.relpath(path, folder)] = (
                info.st_mode, info.st_ino, info.st_rdev, info.st_nlink, info.st_mtime_ns, digest)
    return found


class Scratch:
    """A folder laid out like the repository; the viewer runs in its build/."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="sectorwalk-e2e-")
        self.build = os.path.join(self.root, "build")
        os.makedirs(self.build)
        os.makedirs(os.path.join(self.root, "sources", "textures"))
        # XDG_CONFIG_HOME of every program started here, apart from the
        # root so that a test of what the editor leaves there sees none of it.
        self.config = tempfile.mkdtemp(prefix="sectorwalk-config-")

    def path(self, relative):
        return os.path.join(self.root, relative)

    def write(self, relative, content):
        """Writes a file under the root; text is written byte for byte (no newline translation)."""
        path = self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = content.encode() if isinstance(content, str) else content
        with open(path, "wb") as f:
            f.write(data)
        return path

    def write_map(self, text=ROOM_MAP):
        return self.write(MAP_FILE, text)

    def write_shaders(self, vertex=PLAIN_VERTEX_SHADER, fragment=PLAIN_FRAGMENT_SHADER):
        self.write(VERTEX_SHADER, vertex)
        self.write(FRAGMENT_SHADER, fragment)

    def write_texture(self, relative, colour, size=(4, 4)):
        """A solid PNG; the channel count is len(colour) (1 to 4)."""
        return self.write(relative, png_bytes(size[0], size[1], len(colour), colour))

    def write_textures(self, ball=(255, 0, 0), walls=(0, 0, 255)):
        self.write_texture(BALL_TEXTURE, ball)
        self.write_texture(MAP_TEXTURE, walls)

    def copy_from_repo(self, *relatives):
        """Copies files of the repository (paths relative to its root) to the same place here."""
        for relative in relatives:
            source = os.path.join(source_root(), relative)
            if not os.path.isfile(source):
                raise FileNotFoundError(f"the repository has no {relative}")
            os.makedirs(os.path.dirname(self.path(relative)), exist_ok=True)
            shutil.copyfile(source, self.path(relative))

    def use_repo_shaders(self):
        self.copy_from_repo(VERTEX_SHADER, FRAGMENT_SHADER)

    def use_repo_textures(self):
        self.copy_from_repo(*TEXTURES)

    def populate(self, map_text=ROOM_MAP, repo_files=False):
        """Every file the viewer reads: the map, and either the tests' own plain
        shaders with solid textures (red ball, blue walls) or the repository's."""
        self.write_map(map_text)
        if repo_files:
            self.use_repo_shaders()
            self.use_repo_textures()
        else:
            self.write_shaders()
            self.write_textures()

    def remove(self, *relatives):
        for relative in relatives:
            os.remove(self.path(relative))

    def delete(self):
        remove_scratch(self.root)
        remove_scratch(self.config)


# ------------------------------------------------------------------ viewer


class ViewerError(AssertionError):
    pass


class Viewer:
    """The viewer process, run in scratch.build with stdout and stderr captured."""

    def __init__(self, scratch, display=None, env=None, command=None, cwd=None):
        """display None runs with no window system at all (no DISPLAY, no WAYLAND_DISPLAY).
        command (default: the viewer, no arguments) and cwd (default
        scratch.build) run another program the same way."""
        self.display = display
        if env is None:
            if display is not None:
                env = display.env()
            else:
                env = dict(os.environ)
                env.pop("DISPLAY", None)
                env.pop("WAYLAND_DISPLAY", None)
        # The editor keeps its preferences there: never the real home's. A
        # caller's own choice of folder stands.
        if env.get("XDG_CONFIG_HOME") == os.environ.get("XDG_CONFIG_HOME"):
            env = dict(env, XDG_CONFIG_HOME=scratch.config)
        self._out = bytearray()
        self._err = bytearray()
        self._lock = threading.Lock()
        self.process = subprocess.Popen(
            _dies_with_us("KILL", command or [viewer_binary()]),
            cwd=cwd or scratch.build,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
        self._readers = [
            threading.Thread(target=self._drain, args=(stream, sink), daemon=True)
            for stream, sink in ((self.process.stdout, self._out), (self.process.stderr, self._err))
        ]
        for reader in self._readers:
            reader.start()

    def _drain(self, stream, sink):
        while True:
            piece = stream.read1(65536)
            if not piece:
                break
            with self._lock:
                sink.extend(piece)
        stream.close()

    @property
    def stdout(self):
        """Everything the viewer has written to stdout so far (it is a pipe, so
        C stdio output may sit in the viewer's buffer until it exits)."""
        with self._lock:
            return bytes(self._out)

    @property
    def stderr(self):
        with self._lock:
            return bytes(self._err)

    def running(self):
        return self.process.poll() is None

    def describe(self):
        status = self.process.poll()
        state = "running" if status is None else f"exited with {status}"
        return f"viewer {state}; stdout {self.stdout!r}; stderr {self.stderr!r}"

    def wait_exit(self, timeout=None):
        """Waits for the viewer to end; returns (exit status, all of stdout)."""
        try:
            status = self.process.wait(timeout=TIMEOUT if timeout is None else timeout)
        except subprocess.TimeoutExpired:
            raise ViewerError(f"the viewer did not exit in time; {self.describe()}") from None
        for reader in self._readers:
            reader.join(timeout=10)
        return status, self.stdout

    def wait_window(self, timeout=None, focus=True):
        """Waits for the viewer's visible top-level window and returns it.

        With focus, the window is given the input focus unless it already has
        it (Window.had_focus records which), since keys go to the focused window.
        """
        if self.display is None:
            raise ValueError("the viewer has no display")

        def find():
            if not self.running():
                raise ViewerError(f"the viewer ended before showing a window; {self.describe()}")
            found = self.display.xdotool(
                "search", "--onlyvisible", "--pid", self.process.pid, check=False
            ).split()
            return found[0] if found else None

        window_id = wait_for(find, timeout)
        if window_id is None:
            raise ViewerError(f"no window appeared; {self.describe()}")
        window = Window(self, int(window_id))
        window.had_focus = window.focused()
        if focus and not window.had_focus:
            window.focus()
        return window

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        for reader in self._readers:
            reader.join(timeout=10)

    # The first line of a report of AddressSanitizer, LeakSanitizer or
    # UndefinedBehaviorSanitizer.
    _SANITIZER_REPORT = re.compile(rb"^==\d+==ERROR: \w+Sanitizer|: runtime error: ", re.MULTILINE)

    def sanitizer_report(self):
        """stderr from the first sanitizer report on, as text; None without one."""
        err = self.stderr
        found = self._SANITIZER_REPORT.search(err)
        if found is None:
            return None
        start = err.rfind(b"\n", 0, found.start()) + 1
        return err[start:].decode(errors="replace")


# ------------------------------------------------------------------ window


class Window:
    def __init__(self, viewer, window_id):
        self.viewer = viewer
        self.display = viewer.display
        self.id = window_id
        self.had_focus = None
        self._held = set()

    def _xdotool(self, *args):
        return self.display.xdotool(*args)

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        return _window_geometry(self.display.name, self.id)

    def size(self):
        return self.geometry()[2:]

    def centre(self):
        """Where GLFW parks the captured pointer: (width / 2, height / 2), on the screen."""
        x, y, w, h = self.geometry()
        return x + w // 2, y + h // 2

    def title(self):
        return self._xdotool("getwindowname", self.id).rstrip("\n")

    def focused(self):
        # Between two windows, X may answer that the focus is on no window
        # (xdotool then fails): not focused yet.
        return self.display.xdotool("getwindowfocus", check=False).strip() == str(self.id)

    def focus(self):
        self._xdotool("windowfocus", "--sync", self.id)

    # Keys go through XTEST to the focused window, as from a real keyboard.

    def key_down(self, key):
        self._xdotool("keydown", key)
        self._held.add(key)

    def key_up(self, key):
        self._xdotool("keyup", key)
        self._held.discard(key)

    def release_keys(self):
        for key in list(self._held):
            self.key_up(key)

    def hold(self, key, seconds=0.0, frames=2):
        """Holds a key for at least `seconds` and at least `frames` event polls."""
        self.key_down(key)
        try:
            end = time.monotonic() + seconds
            self.wait_frames(frames)
            left = end - time.monotonic()
            if left > 0:
                time.sleep(left)
        finally:
            self.key_up(key)

    # The captured pointer is moved back to the window's centre by GLFW after
    # every event poll that saw it move; relative motion is what the viewer
    # sees, so moves are split into steps well under half the window and each
    # step waits for that return before the next.

    def wait_pointer_centred(self):
        centre = self.centre()
        if not wait_for(lambda: self.display.pointer() == centre, interval=0.02):
            raise ViewerError(
                f"the pointer did not return to the window centre {centre} "
                f"(it is at {self.display.pointer()}); is the cursor captured? "
                f"{self.viewer.describe()}"
            )

    def move_mouse(self, dx, dy, step=100):
        """Relative pointer motion of (dx, dy) pixels; +x right, +y down."""
        self.wait_pointer_centred()
        steps = max(1, -(-max(abs(dx), abs(dy)) // step))
        done_x = done_y = 0
        for i in range(1, steps + 1):
            sx = dx * i // steps - done_x
            sy = dy * i // steps - done_y
            done_x += sx
            done_y += sy
            if sx or sy:
                self._xdotool("mousemove_relative", "--", sx, sy)
                self.wait_pointer_centred()

    def wait_frames(self, count=2):
        """Returns once the viewer has run at least `count` more event polls.

        Nudges the pointer 1 pixel and waits for GLFW to move it back, count
        times, alternating directions; an odd count leaves the camera turned by
        one pixel's worth (0.1 degree), so an even count is the usual choice.
        """
        self.wait_pointer_centred()
        for i in range(count):
            self._xdotool("mousemove_relative", "--", 1 if i % 2 == 0 else -1, 0)
            self.wait_pointer_centred()

    def scroll(self, steps):
        """Wheel steps: positive forward (button 4, zooms in), negative backward (button 5)."""
        if steps:
            button = 4 if steps > 0 else 5
            self._xdotool("click", "--repeat", abs(steps), "--delay", 20, button)

    def resize(self, width, height):
        """Resizes the window (there is no window manager to object)."""
        self._xdotool("windowsize", "--sync", self.id, width, height)

    def request_close(self):
        """What a window manager's close button does: sends WM_DELETE_WINDOW."""
        _send_delete_window(self.display.name, self.id)

    def screenshot(self):
        result = subprocess.run(
            ["import", "-silent", "-window", str(self.id), "-depth", "8", "ppm:-"],
            env=self.display.env(),
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=TIMEOUT,
        )
        if result.returncode != 0:
            raise ViewerError(
                f"import failed ({result.returncode}): {result.stderr.decode(errors='replace')}; "
                f"{self.viewer.describe()}"
            )
        return Image.from_ppm(result.stdout)

    def wait_until(self, predicate, what="the expected picture", timeout=None, name=None):
        """Takes screenshots until predicate(image) is true and returns that image.

        On timeout the last screenshot is saved (see artifact_path) and a
        ViewerError names `what` and the file.
        """
        last = [None]

        def attempt():
            if not self.viewer.running():
                raise ViewerError(
                    f"the viewer ended while waiting for {what}; {self.viewer.describe()}"
                )
            last[0] = self.screenshot()
            return predicate(last[0])

        if wait_for(attempt, timeout):
            return last[0]
        saved = ""
        if last[0] is not None:
            path = last[0].save_png(artifact_path((name or what) + ".png"))
            saved = f" (last screenshot: {path})"
        raise ViewerError(f"timed out waiting for {what}{saved}; {self.viewer.describe()}")


_XLIB = None


def xlib():
    """libX11 through ctypes, the signatures the tests use declared. An X
    error (a window that has gone) makes the call fail instead of ending
    this process, as Xlib's own handler would."""
    global _XLIB
    if _XLIB is not None:
        return _XLIB
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    display, window, atom = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong
    signatures = {
        "XOpenDisplay": (display, [ctypes.c_char_p]),
        "XCloseDisplay": (ctypes.c_int, [display]),
        "XSync": (ctypes.c_int, [display, ctypes.c_int]),
        "XDefaultRootWindow": (window, [display]),
        "XInternAtom": (atom, [display, ctypes.c_char_p, ctypes.c_int]),
        "XSendEvent": (ctypes.c_int, [display, window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]),
        "XChangeProperty": (ctypes.c_int, [display, window, atom, atom, ctypes.c_int, ctypes.c_int,
                                           ctypes.c_char_p, ctypes.c_int]),
        "XGetGeometry": (ctypes.c_int, [display, window] + [ctypes.c_void_p] * 7),
        "XTranslateCoordinates": (ctypes.c_int, [display, window, window, ctypes.c_int, ctypes.c_int]
                                  + [ctypes.c_void_p] * 3),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(x11, name)
        function.restype = result
        function.argtypes = arguments
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    x11.XSetErrorHandler.argtypes = [handler_type]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    x11.ignore_errors = handler_type(lambda dpy, event: 0)  # kept alive with the library
    x11.XSetErrorHandler(x11.ignore_errors)
    _XLIB = x11
    return x11


@contextlib.contextmanager
def x_connection(display_name):
    """(libX11, an open connection to the display), closed afterwards."""
    x11 = xlib()
    dpy = x11.XOpenDisplay(display_name.encode())
    if not dpy:
        raise RuntimeError(f"cannot open display {display_name}")
    try:
        yield x11, dpy
    finally:
        x11.XCloseDisplay(dpy)


def _window_geometry(display_name, window_id):
    """(x, y, width, height) of the window's inside on the screen. xdotool's
    getwindowgeometry adds a window manager's frame offset twice (the window
    sits 20 pixels higher than it says under openbox), so ask X directly."""
    with x_connection(display_name) as (x11, dpy):
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y, screen_x, screen_y = (ctypes.c_int() for _ in range(4))
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        if not x11.XGetGeometry(dpy, window_id, *map(ctypes.byref, (
                root, x, y, width, height, border, depth))):
            raise RuntimeError(f"window {window_id} is gone")
        if not x11.XTranslateCoordinates(dpy, window_id, root.value, 0, 0, *map(ctypes.byref, (
                screen_x, screen_y, child))):
            raise RuntimeError(f"window {window_id} is gone")
        return screen_x.value, screen_y.value, width.value, height.value


def _send_delete_window(display_name, window_id):
    """Sends the ICCCM WM_DELETE_WINDOW client message through libX11."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [
            ("type", ctypes.c_int),
            ("serial", ctypes.c_ulong),
            ("send_event", ctypes.c_int),
            ("display", ctypes.c_void_p),
            ("window", ctypes.c_ulong),
            ("message_type", ctypes.c_ulong),
            ("format", ctypes.c_int),
            ("data", ctypes.c_long * 5),
        ]

    class Event(ctypes.Union):  # XEvent is padded to 24 longs
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    with x_connection(display_name) as (x11, dpy):
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window_id
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(dpy, window_id, 0, 0, ctypes.byref(event))
        x11.XSync(dpy, 0)


# --------------------------------------------------------------- test case


class ViewerTestCase(unittest.TestCase):
    """Gives each test a scratch folder and, on first use, its own display;
    everything started through it is stopped when the test ends, pass or fail.

    For a display shared by a whole class, make one `Display()` in
    setUpClass, stop it in tearDownClass, and pass it to start_viewer.
    """

    # True: openbox manages the windows of this test's display (see
    # WindowManager, also_under_window_manager).
    window_manager = False

    def setUp(self):
        self.scratch = self.new_scratch()
        self._display = None
        self.manager = None

    def new_scratch(self):
        """Another scratch folder, for tables of cases that each need their own."""
        scratch = Scratch()
        self.addCleanup(scratch.delete)
        return scratch

    @property
    def display(self):
        if self._display is None:
            self._display = Display()
            self.addCleanup(self._display.stop)
            self.manage(self._display)
        return self._display

    def manage(self, display):
        """Starts openbox on the display when this test runs under a window manager."""
        if self.window_manager:
            self.manager = WindowManager(display, scratch_folder(self, "openbox"))
            self.addCleanup(self.manager.stop)

    def start_viewer(self, scratch=None, display="own", env=None):
        """Starts the viewer in scratch (default self.scratch). display: "own"
        for this test's display, None for no window system, or a Display."""
        if display == "own":
            display = self.display
        viewer = Viewer(scratch or self.scratch, display, env)
        self.addCleanup(self.assertNoSanitizerReport, viewer)  # runs after the kill
        self.addCleanup(viewer.kill)
        return viewer

    def open_window(self, scratch=None, display="own"):
        """Starts the viewer and waits for its window; returns (viewer, window).

        The pointer is parked off the window first (see Display.park_pointer),
        so the camera starts unturned."""
        if display == "own":
            display = self.display
        if display is not None:
            display.park_pointer()
        viewer = self.start_viewer(scratch, display)
        window = viewer.wait_window()
        self.addCleanup(window.release_keys)
        return viewer, window

    def quit_with_escape(self, viewer, window):
        """Holds Escape until the viewer ends; returns (exit status, stdout)."""
        window.key_down("Escape")
        try:
            return viewer.wait_exit()
        finally:
            window.key_up("Escape")

    def save_screenshot(self, image, label="screenshot"):
        return image.save_png(artifact_path(f"{self.id()}-{label}.png"))

    def assertPicture(self, image, condition, message):
        """Fails with message, saving the image, unless condition holds."""
        if not condition:
            self.fail(f"{message} (screenshot: {self.save_screenshot(image)})")

    def assertNoSanitizerReport(self, viewer):
        """Fails when the viewer (a sanitized build) wrote a sanitizer report
        on stderr, whatever the test itself checked."""
        report = viewer.sanitizer_report()
        if report is not None:
            self.fail(f"sanitizer report from the viewer:\n{report}")


def also_under_window_manager(base, *names):
    """A test class that runs the named tests of `base` once more, with
    openbox managing the windows (see ViewerTestCase.window_manager)."""
    tests = {name for name in dir(base) if name.startswith("test")}
    unknown = set(names) - tests
    if unknown:
        raise ValueError(f"{base.__name__} has no {', '.join(sorted(unknown))}")
    members = {name: None for name in tests - set(names)}  # None is no test to unittest
    members["window_manager"] = True
    members["__module__"] = base.__module__
    return type(f"{base.__name__}UnderWindowManager", (base,), members)
