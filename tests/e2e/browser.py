"""Drives Debian's chromium, headless, through its DevTools protocol.

- `WebSocket`: the protocol's transport, a client of RFC 6455 on the
  standard library (text frames, masked as a client's must be).
- `Browser`: one chromium with a profile of its own in a scratch folder,
  SwiftShader's WebGL 2 (`--use-angle=swiftshader`), and its DevTools
  endpoint on a port it picks itself (read from DevToolsActivePort).
- `Page`: the one tab: commands, the events they cause, and real input
  (`Input.dispatchKeyEvent`, `Input.dispatchMouseEvent`,
  `Input.dispatchDragEvent`); pictures with `Page.captureScreenshot`, as
  `harness.Image`.

The pictures are decoded by ImageMagick's convert, as the editor's tests
decode theirs. Every wait has harness.TIMEOUT as its limit: SwiftShader on
two cores draws a frame in a fraction of a second, and a page's start takes
a few.
"""

import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import time
import urllib.parse
import unittest
import urllib.request

import harness

CHROMIUM = "chromium"
WINDOW_SIZE = (800, 600)


class WebSocket:
    """A WebSocket client: enough of RFC 6455 for the DevTools protocol."""

    def __init__(self, url, timeout):
        parts = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (
            f"GET {parts.path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
            "Upgrade: websocket\r\nConnection: Upgrade\r\n"
            f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
        )
        self.sock.sendall(request.encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self._fill()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if not head.startswith(b"HTTP/1.1 101"):
            raise RuntimeError(f"no WebSocket at {url}: {head.decode(errors='replace')}")

    def _fill(self):
        piece = self.sock.recv(1 << 20)
        if not piece:
            raise ConnectionError("the browser closed the DevTools connection")
        self.buffer += piece

    def _take(self, count):
        while len(self.buffer) < count:
            self._fill()
        out, self.buffer = self.buffer[:count], self.buffer[count:]
        return out

    def _send_frame(self, opcode, payload):
        header = bytes([0x80 | opcode])
        length = len(payload)
        if length < 126:
            header += bytes([0x80 | length])
        elif length < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", length)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", length)
        mask = os.urandom(4)
        repeated = (mask * (length // 4 + 1))[:length]
        masked = (int.from_bytes(payload, "big") ^ int.from_bytes(repeated, "big")).to_bytes(
            length, "big") if length else b""
        self.sock.sendall(header + mask + masked)

    def send(self, text):
        self._send_frame(0x1, text.encode())

    def receive(self):
        """The next whole text message."""
        message = b""
        while True:
            first, second = self._take(2)
            opcode = first & 0x0F
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._take(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._take(8))[0]
            payload = self._take(length)  # a server's frames are not masked
            if opcode == 0x8:
                raise ConnectionError("the browser closed the DevTools connection")
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1):
                message += payload
                if first & 0x80:
                    return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Page:
    """The browser's tab, through the tab's own DevTools endpoint."""

    def __init__(self, url):
        self.ws = WebSocket(url, harness.TIMEOUT)
        self.next_id = 0
        self.events = []

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what, timeout=None):
        """Waits until the expression is true in the page; returns its value."""
        value = harness.wait_for(lambda: self.evaluate(expression), timeout=timeout)
        if not value:
            raise AssertionError(f"the page never showed {what} ({expression})")
        return value

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def frames(self, count=1):
        """Waits for `count` frames of the page to be drawn."""
        self.evaluate(
            "new Promise(done => { let left = %d; const next = () => "
            "--left > 0 ? requestAnimationFrame(next) : done(true); "
            "requestAnimationFrame(next); })" % count)

    def screenshot(self):
        data = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        result = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=data,
                                capture_output=True, check=True, timeout=harness.TIMEOUT)
        return harness.Image.from_ppm(result.stdout)

    # ------------------------------------------------------------ input

    KEYS = {
        # key, code, the virtual key code as the page's keyCode reads it
        "w": ("w", "KeyW", 87), "a": ("a", "KeyA", 65), "s": ("s", "KeyS", 83),
        "d": ("d", "KeyD", 68), "h": ("h", "KeyH", 72), "f": ("f", "KeyF", 70),
        "space": (" ", "Space", 32), "Escape": ("Escape", "Escape", 27),
    }

    def key(self, kind, name):
        key, code, virtual = self.KEYS[name]
        params = dict(type=kind, key=key, code=code, windowsVirtualKeyCode=virtual,
                      nativeVirtualKeyCode=virtual)
        if kind == "keyDown" and len(key) == 1:
            params["text"] = key
        self.call("Input.dispatchKeyEvent", **params)

    def hold(self, name, seconds):
        self.key("keyDown", name)
        time.sleep(seconds)
        self.key("keyUp", name)

    def tap(self, name):
        self.key("keyDown", name)
        self.frames(3)
        self.key("keyUp", name)

    def mouse(self, kind, x, y, **extra):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, **extra)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, button="left", buttons=1, clickCount=1)
        self.mouse("mouseReleased", x, y, button="left", buttons=0, clickCount=1)

    def wheel(self, x, y, delta_y):
        self.mouse("mouseWheel", x, y, deltaX=0, deltaY=delta_y)

    def drop_file(self, x, y, path):
        """Drags the file from outside the page and drops it at (x, y)."""
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.call("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)

    def close(self):
        self.ws.close()


class Browser:
    """chromium headless with a profile in `folder`; `page` is its tab."""

    def __init__(self, folder, size=WINDOW_SIZE, arguments=()):
        self.folder = folder
        profile = os.path.join(folder, "profile")
        os.makedirs(profile, exist_ok=True)
        # A port file left by an earlier run would name a port now closed.
        if os.path.exists(os.path.join(profile, "DevToolsActivePort")):
            os.remove(os.path.join(profile, "DevToolsActivePort"))
        command = [
            CHROMIUM, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--remote-debugging-port=0", f"--user-data-dir={profile}",
            f"--window-size={size[0]},{size[1]}", "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update",
            "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
            "--disable-backgrounding-occluded-windows", "--hide-scrollbars", "--mute-audio",
            *arguments, "about:blank",
        ]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["HOME"] = folder  # nothing of the user's is read or written
        self.log = open(os.path.join(folder, "chromium.log"), "w+b")
        self.process = subprocess.Popen(
            harness._dies_with_us("KILL", command), env=env, stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            port = self._port(profile)
            self.page = Page(self._page_endpoint(port))
            self.page.call("Page.enable")
            self.page.call("Runtime.enable")
        except Exception:
            self.stop()
            raise

    def _port(self, profile):
        active = os.path.join(profile, "DevToolsActivePort")

        def port():
            if self.process.poll() is not None:
                raise RuntimeError(f"chromium ended at start: {self.output()}")
            try:
                with open(active) as f:
                    return int(f.readline())
            except (OSError, ValueError):
                return None

        found = harness.wait_for(port)
        if not found:
            raise RuntimeError(f"chromium opened no DevTools port: {self.output()}")
        return found

    def _page_endpoint(self, port):
        def page():
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list",
                                            timeout=harness.TIMEOUT) as reply:
                    targets = json.load(reply)
            except OSError:
                return None
            pages = [t for t in targets if t.get("type") == "page"]
            return pages[0]["webSocketDebuggerUrl"] if pages else None

        found = harness.wait_for(page)
        if not found:
            raise RuntimeError(f"chromium has no page to drive: {self.output()}")
        return found

    def resize(self, width, height):
        """Resizes the browser's window, and with it the page's."""
        window = self.page.call("Browser.getWindowForTarget")["windowId"]
        self.page.call("Browser.setWindowBounds", windowId=window,
                       bounds={"width": width, "height": height})

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-4000:]

    def stop(self):
        if getattr(self, "page", None):
            self.page.close()
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, 15)
                self.process.wait(timeout=10)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(self.process.pid, 9)
                except ProcessLookupError:
                    pass
                self.process.wait()
        # Chromium's helpers (its network service among them) share its
        # process group and can outlive it for a moment, writing into the
        # profile after the scratch folder is removed: end them all first.
        # (A zombie nobody reaps would still count: wait 10 s at most.)
        deadline = time.monotonic() + 10
        try:
            os.killpg(self.process.pid, 9)
            while time.monotonic() < deadline:
                os.killpg(self.process.pid, 0)
                time.sleep(0.05)
        except ProcessLookupError:
            pass
        self.log.close()


def available():
    return shutil.which(CHROMIUM) is not None


# ------------------------------------------------------------ pictures

# The browser's picture and sectormap shot's are drawn by two rasterisers
# (SwiftShader, llvmpipe) from the same mesh and shaders: on the bundled map
# their channels differ by about 0.1 of 255 on average. A view turned by 5
# degrees differs by about 10, a black page or a missing texture by far more.
MEAN_TOLERANCE = 3.0


def load_png(path):
    result = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                            check=True, timeout=harness.TIMEOUT)
    return harness.Image.from_ppm(result.stdout)


def difference(picture, reference, masks=(), step=2):
    """The mean absolute difference of the two pictures' channels, over
    pixels sampled every `step` both ways outside the (x, y, width, height)
    rectangles of `masks` (the page's own controls)."""
    if (picture.width, picture.height) != (reference.width, reference.height):
        raise AssertionError(
            f"a picture of {picture.width}x{picture.height} against one of "
            f"{reference.width}x{reference.height}")
    total = 0
    count = 0
    for y in range(0, picture.height, step):
        for x in range(0, picture.width, step):
            if any(mx <= x < mx + mw and my <= y < my + mh for mx, my, mw, mh in masks):
                continue
            a = picture.pixel(x, y)
            b = reference.pixel(x, y)
            total += abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])
            count += 3
    return total / count


def black(width, height):
    return harness.Image(width, height, bytes(width * height * 3))


class PageTestCase(unittest.TestCase):
    """A page made by sectormap page in a scratch folder, open in a browser
    of its own; both go when the test ends, pass or fail."""

    browser_arguments = ()

    def setUp(self):
        if not available():
            self.fail("chromium is not installed (tools/setup.sh installs it)")
        self.folder = harness.scratch_folder(self, "web")
        self.browser = None

    def tearDown(self):
        if self.browser:
            self.browser.stop()

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, content):
        data = content.encode() if isinstance(content, str) else content
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def make_page(self, map_path=None, name="page.html", *arguments):
        """The page of the map (the bundled one by default), as sectormap writes it."""
        map_path = map_path or os.path.join(harness.source_root(), harness.MAP_FILE)
        result = harness.run_sectormap("page", map_path, "-o", self.path(name), *arguments)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return self.path(name)

    def open_page(self, page_path, walking=True):
        """Starts the browser on the page and waits for the walk to start
        (or, with walking=False, for the page's first words)."""
        self.browser = Browser(self.folder, arguments=self.browser_arguments)
        self.page = self.browser.page
        self.page.navigate("file://" + page_path)
        if walking:
            self.page.wait_for("document.body && document.body.dataset.state == 'walking'",
                               "the walk started")
        else:
            self.page.wait_for("document.body && document.body.dataset.state", "a state")
        return self.page

    def viewport(self):
        return tuple(self.page.evaluate("[innerWidth, innerHeight]"))

    def masks(self):
        """The rectangles of the page's own controls that are shown."""
        return [tuple(r) for r in self.page.evaluate(
            "[...document.querySelectorAll('#controls, #open, #problems')]"
            ".filter(e => !e.hidden).map(e => { const r = e.getBoundingClientRect(); "
            "return [Math.floor(r.x) - 2, Math.floor(r.y) - 2, Math.ceil(r.width) + 4, "
            "Math.ceil(r.height) + 4]; })")]

    def settled_picture(self):
        """A picture once the view stays still: the eye eased onto the floor,
        the ball at rest."""
        last = self.page.screenshot()

        def still():
            nonlocal last
            time.sleep(0.3)
            picture = self.page.screenshot()
            same = difference(picture, last) < 0.05
            last = picture
            return same

        if not harness.wait_for(still, interval=0):
            raise AssertionError("the page's picture never kept still")
        return last

    def shot(self, *arguments, map_path=None, size=None):
        """sectormap shot of the map (the bundled one by default) at the page's size."""
        map_path = map_path or os.path.join(harness.source_root(), harness.MAP_FILE)
        width, height = size or self.viewport()
        out = self.path(f"shot-{len(os.listdir(self.folder))}.png")
        result = harness.run_sectormap("shot", map_path, "-o", out, "--size",
                                       f"{width}x{height}", *arguments)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return load_png(out)

    def assertLooksLike(self, picture, reference, what):
        found = difference(picture, reference, self.masks())
        if found > MEAN_TOLERANCE:
            picture.save_png(harness.artifact_path(f"{self.id()}-page.png"))
            reference.save_png(harness.artifact_path(f"{self.id()}-expected.png"))
        self.assertLessEqual(found, MEAN_TOLERANCE, f"{what}: the pictures differ by {found:.2f}")

    def assertDiffers(self, picture, reference, what):
        found = difference(picture, reference, self.masks())
        self.assertGreater(found, MEAN_TOLERANCE, f"{what}: the pictures differ by only {found:.2f}")
