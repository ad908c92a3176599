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
        self.log.close()


def available():
    return shutil.which(CHROMIUM) is not None
