"""sectormap page: the map as one web page, made only of what the browser
will take. (The page in a browser: test_web_page.py, test_web_maps.py.)"""

import base64
import json
import os
import re
import unittest

import harness
from harness import FRAGMENT_SHADER, MAP_FILE, MAP_TEXTURE, VERTEX_SHADER

BROKEN_MAP = """[SECTOR]
1 0 4 0 3
2 4 4 0
[WALL]
0 0 4 0 0
4 0 4 4 0
4 4 0 4 0
0 4 0 0 0
"""


def page_data(html):
    found = re.search(r'<script type="application/json" id="data">(.*?)</script>', html, re.S)
    return json.loads(found.group(1))


class Page(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "page")

    def data_folder(self, **replaced):
        """A copy of the repository's data beside a map of its own, with files replaced."""
        for relative in (VERTEX_SHADER, FRAGMENT_SHADER, harness.BALL_TEXTURE, MAP_TEXTURE):
            path = os.path.join(self.folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            content = replaced.get(relative)
            if content is None:
                with open(os.path.join(harness.source_root(), relative), "rb") as f:
                    content = f.read()
            with open(path, "wb") as f:
                f.write(content.encode() if isinstance(content, str) else content)
        with open(os.path.join(harness.source_root(), MAP_FILE), "rb") as f:
            return self.write(MAP_FILE, f.read())

    def write(self, name, content):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)
        return path

    def assertRefused(self, result, out, *said):
        stderr = result.stderr.decode()
        self.assertEqual(result.returncode, 2, stderr)
        for words in said:
            self.assertIn(words, stderr)
        self.assertFalse(os.path.exists(out), "a page was written")

    def test_the_page_holds_the_map_its_data_and_the_viewer(self):
        map_path = self.data_folder()
        out = os.path.join(self.folder, "walk.html")
        result = harness.run_sectormap("page", map_path, "-o", out)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        with open(out, encoding="utf-8") as f:
            html = f.read()
        self.assertTrue(html.startswith("<!DOCTYPE html>"))
        self.assertIn("<title>map.txt</title>", html)
        data = page_data(html)
        with open(map_path, "rb") as f:
            self.assertEqual(base64.b64decode(data["map"]), f.read())
        with open(os.path.join(self.folder, MAP_TEXTURE), "rb") as f:
            self.assertEqual(base64.b64decode(data["mapTexture"]), f.read())
        vertex = base64.b64decode(data["vertexShader"]).decode()
        self.assertTrue(vertex.startswith("#version 300 es\n"), vertex[:60])
        self.assertIn("\nprecision highp float;", vertex)
        # The WebAssembly is inlined: the page names no other file.
        self.assertIn("data:application/octet-stream;base64,", html)
        self.assertNotRegex(html, r'src="(?!data:)')
        # To standard output without -o, the same page.
        printed = harness.run_sectormap("page", map_path)
        self.assertEqual((printed.returncode, printed.stdout.decode()), (0, html))

    def test_the_title_is_written_as_html_text(self):
        out = os.path.join(self.folder, "titled.html")
        result = harness.run_sectormap("page", self.data_folder(), "-o", out, "--title",
                                       "Tom & Jerry's <house>")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, encoding="utf-8") as f:
            html = f.read()
        self.assertIn("<title>Tom &amp; Jerry's &lt;house&gt;</title>", html)
        self.assertEqual(page_data(html)["title"], "Tom & Jerry's <house>")

    def test_a_map_the_viewer_refuses_gets_its_problems_and_no_page(self):
        broken = self.write("broken.txt", BROKEN_MAP)
        out = os.path.join(self.folder, "broken.html")
        result = harness.run_sectormap("page", "broken.txt", "-o", out, cwd=self.folder)
        check = harness.run_sectormap("check", "broken.txt", cwd=self.folder)
        self.assertEqual(check.returncode, 1)
        self.assertRefused(result, out)
        self.assertEqual(
            result.stderr.decode(),
            "sectormap: broken.txt: the viewer refuses this map, so no page is made\n"
            + check.stdout.decode())
        self.assertTrue(os.path.exists(broken))

    def test_shaders_that_do_not_build_as_glsl_es_are_refused_with_the_log(self):
        fragment = ("#version 330 core\nout vec4 colour;\nvoid main() {\n"
                    "    colour = vec4(1.0) * 2.0lf;\n}\n")
        map_path = self.data_folder(**{FRAGMENT_SHADER: fragment})
        out = os.path.join(self.folder, "page.html")
        result = harness.run_sectormap("page", map_path, "-o", out)
        self.assertRefused(result, out, "do not build for the browser: the fragment shader does "
                           "not compile as GLSL ES 3.00:\n", "0:4(")

    def test_a_texture_that_does_not_decode_is_refused(self):
        map_path = self.data_folder(**{MAP_TEXTURE: b"no picture at all"})
        out = os.path.join(self.folder, "page.html")
        result = harness.run_sectormap("page", map_path, "-o", out)
        self.assertRefused(result, out, f"the texture {os.path.join(self.folder, MAP_TEXTURE)} "
                           "does not decode")

    def test_missing_data_and_the_map_itself_as_output_are_refused(self):
        empty = os.path.join(self.folder, "empty")
        os.makedirs(empty)
        map_path = self.write("room.txt", harness.ROOM_MAP)
        out = os.path.join(self.folder, "page.html")
        result = harness.run_sectormap("page", map_path, "-o", out, "--data", empty)
        self.assertRefused(result, out, f"sectormap: no {VERTEX_SHADER}: looked for "
                           f"{os.path.join(empty, VERTEX_SHADER)}\n")
        over = harness.run_sectormap("page", map_path, "-o", map_path)
        self.assertEqual(over.returncode, 2)
        with open(map_path, encoding="utf-8") as f:
            self.assertEqual(f.read(), harness.ROOM_MAP)


if __name__ == "__main__":
    unittest.main()
