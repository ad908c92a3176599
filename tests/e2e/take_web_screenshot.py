"""Takes the manual's picture of a map shared as a web page (docs/web-page.md): the bundled
map's page from `sectormap page`, open in headless chromium (SwiftShader's
WebGL 2), with its line of controls shown; writes docs/web-page.png.

    python3 tests/e2e/take_web_screenshot.py [out.png]

SECTORWALK_SOURCE (the repository root) defaults to the one this file sits
in, SECTORMAP_BIN to build/sectormap under it.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
os.environ.setdefault("SECTORWALK_SOURCE", os.path.normpath(os.path.join(HERE, "..", "..")))
os.environ.setdefault(
    "SECTORMAP_BIN", os.path.join(os.environ["SECTORWALK_SOURCE"], "build", "sectormap")
)

import browser  # noqa: E402
import harness  # noqa: E402

SIZE = (900, 560)


def take(out_path):
    folder = tempfile.mkdtemp(prefix="sectorwalk-web-shot-")
    chromium = None
    try:
        page_path = os.path.join(folder, "map.html")
        made = harness.run_sectormap("page", os.path.join(harness.source_root(), harness.MAP_FILE),
                                     "-o", page_path, "--title", "The bundled map")
        if made.returncode != 0:
            raise RuntimeError(made.stderr.decode(errors="replace"))
        chromium = browser.Browser(folder)
        page = chromium.page
        page.call("Emulation.setDeviceMetricsOverride", width=SIZE[0], height=SIZE[1],
                  deviceScaleFactor=1, mobile=False)
        page.navigate("file://" + page_path)
        page.wait_for("document.body && document.body.dataset.state == 'walking'", "the walk")
        # Three steps back and a look to the left, as a visitor might.
        page.hold("s", 0.5)
        page.hold("a", 0.3)
        page.frames(60)
        image = page.screenshot()
        os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
        subprocess.run(["convert", "png:-", "-strip", "-quality", "95", "png:" + out_path],
                       input=image.png(), check=True)
        return out_path
    finally:
        if chromium:
            chromium.stop()
        harness.remove_scratch(folder)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.environ["SECTORWALK_SOURCE"], "docs", "web-page.png")
    print(take(out))
