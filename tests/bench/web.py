"""The benchmark's runs of the web page (sectormap page) and of its floors,
bare WebGL 2 pages, in headless chromium (tests/e2e/browser.py).

The page's load is timed from the navigation's start to its first WebGL
draw call (the first clear, for the bare page), as the page itself sees the
time: a script put in before the page's own wraps the context's calls. The
steady frame rate is the browser's frames counted over three seconds, once
the walk has begun and the view is still.
"""

import base64
import os
import subprocess
import tempfile
import time

import browser
import harness

FIRST_CALL = """
(() => {
  const proto = WebGL2RenderingContext.prototype;
  for (const name of ["clear", "drawArrays", "drawElements"]) {
    const call = proto[name];
    proto[name] = function () {
      if (name !== "clear" || window.clearsCount) window.firstCall ??= performance.now();
      return call.apply(this, arguments);
    };
  }
})();
"""

BARE_CLEAR = """<!DOCTYPE html><html><body style="margin:0"><canvas id="c"></canvas><script>
window.clearsCount = true;
const canvas = document.getElementById("c");
canvas.width = innerWidth; canvas.height = innerHeight;
const gl = canvas.getContext("webgl2");
requestAnimationFrame(() => { gl.clearColor(0.2, 0.3, 0.3, 1); gl.clear(gl.COLOR_BUFFER_BIT); });
</script></body></html>
"""

# The map's triangles from the start view, as positions, with a shader that
# only projects them and paints them one colour, in a requestAnimationFrame
# loop that clears and draws, as the page's does.
BARE_LOOP = """<!DOCTYPE html><html><body style="margin:0"><canvas id="c"></canvas><script>
const canvas = document.getElementById("c");
canvas.width = innerWidth; canvas.height = innerHeight;
const gl = canvas.getContext("webgl2");
const positions = new Float32Array(Uint8Array.from(atob("%(positions)s"), c => c.charCodeAt(0)).buffer);
// perspective(90 degrees, the canvas's aspect, NEAR, FAR) × the start view:
// the eye at (1, EYE, 1) looking along −z.
const f = 1, near = %(near)s, far = %(far)s, a = canvas.width / canvas.height, eye = %(eye)s;
const A = (far + near) / (near - far), B = 2 * far * near / (near - far);
const mvp = new Float32Array([f / a, 0, 0, 0, 0, f, 0, 0, 0, 0, A, -1, -f / a, -f * eye, B - A, 1]);
function shader(type, text) {
  const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s;
}
const program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER, `#version 300 es
layout(location = 0) in vec3 position; uniform mat4 mvp;
void main() { gl_Position = mvp * vec4(position, 1.0); }`));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER, `#version 300 es
precision highp float; out vec4 colour; void main() { colour = vec4(0.8, 0.6, 0.3, 1.0); }`));
gl.linkProgram(program);
gl.useProgram(program);
gl.uniformMatrix4fv(gl.getUniformLocation(program, "mvp"), false, mvp);
const buffer = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
gl.bufferData(gl.ARRAY_BUFFER, positions, gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 12, 0);
gl.enable(gl.DEPTH_TEST);
function frame() {
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.clearColor(0.2, 0.3, 0.3, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLES, 0, positions.length / 3);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
document.body.dataset.state = "walking";
</script></body></html>
"""

COUNT_FRAMES = """new Promise(done => {
  let frames = 0; const start = performance.now();
  const next = now => { ++frames; if (now - start < 3000) requestAnimationFrame(next);
                        else done(frames / ((now - start) / 1000)); };
  requestAnimationFrame(next);
})"""


def _in_browser(url, body):
    folder = tempfile.mkdtemp(prefix="sectorwalk-bench-web-")
    chromium = None
    try:
        chromium = browser.Browser(folder)
        return body(chromium.page, url)
    finally:
        if chromium:
            chromium.stop()
        harness.remove_scratch(folder)


def _page(ctx):
    """The bundled map's page, written into its scratch folder."""
    out = ctx.bundled.path("bench-page.html")
    if not os.path.exists(out):
        subprocess.run([ctx.binary("sectormap"), "page", ctx.bundled.path(harness.MAP_FILE),
                        "-o", out], check=True, capture_output=True, timeout=harness.TIMEOUT)
    return out


def page_size(ctx):
    page = _page(ctx)
    data = sum(os.path.getsize(ctx.bundled.path(f))
               for f in (harness.MAP_FILE, harness.BALL_TEXTURE, harness.MAP_TEXTURE))
    return {"page_kib": os.path.getsize(page) / 1024, "data_kib": data / 1024}


def _load(page, url):
    page.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_CALL)
    page.navigate(url)
    return {"first_frame": page.wait_for("window.firstCall", "a first frame") / 1000.0}


def page_load(ctx):
    return _in_browser("file://" + _page(ctx), _load)


def bare_page_load(ctx):
    path = ctx.bundled.path("bench-bare.html")
    with open(path, "w") as f:
        f.write(BARE_CLEAR)
    return _in_browser("file://" + path, _load)


def _steady(page, url):
    page.navigate(url)
    page.wait_for("document.body && document.body.dataset.state == 'walking'", "the walk")
    time.sleep(2)
    return {"fps": page.evaluate(COUNT_FRAMES)}


def page_steady(ctx):
    return _in_browser("file://" + _page(ctx), _steady)


def bare_loop(ctx):
    dump = os.path.join(ctx.build, "tests", "mesh_dump")
    out = ctx.bundled.path("bench-mesh.txt")
    subprocess.run([dump, out, ctx.bundled.path(harness.MAP_FILE)], check=True,
                   capture_output=True, timeout=harness.TIMEOUT)
    with open(out) as f:
        count, hexed = f.read().split()
    raw = bytes.fromhex(hexed)
    positions = b"".join(raw[i:i + 12] for i in range(0, len(raw), 20))
    assert len(positions) == int(count) * 12
    path = ctx.bundled.path("bench-loop.html")
    with open(path, "w") as f:
        f.write(BARE_LOOP % {"positions": base64.b64encode(positions).decode(),
                             "near": 0.1, "far": 100.0, "eye": 0.5})
    return _in_browser("file://" + path, _steady)


RUNS = {
    "web page": page_size,
    "web page load": page_load,
    "bare WebGL 2 page": bare_page_load,
    "web page, steady": page_steady,
    "bare WebGL 2 loop": bare_loop,
}


def rows(Row):
    return [
        Row("`sectormap page map.txt`: the page's size", "KiB", ("web page", "page_kib"),
            ("web page", "data_kib"), floor_name="the map and its two textures"),
        Row("web page load → first frame, headless chromium", "s",
            ("web page load", "first_frame"), ("bare WebGL 2 page", "first_frame"),
            floor_name="a bare WebGL 2 page that clears once"),
        Row("web page steady frame rate, bundled map, headless chromium", "fps",
            ("web page, steady", "fps"), ("bare WebGL 2 loop", "fps"),
            floor_name="a bare WebGL 2 loop drawing the same triangles"),
    ]
