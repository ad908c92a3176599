"""Start-up of the real viewer: what it prints, its window, its exit status."""

import os
import re
import unittest

import harness
from harness import (
    BALL_TEXTURE,
    FRAGMENT_SHADER,
    MAP_FILE,
    MAP_TEXTURE,
    TITLE,
    VERTEX_SHADER,
    WINDOW_SIZE,
    ViewerTestCase,
    wait_for,
)

READ_FAILURE = b"ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: "
# What the shader checks print after a read failure: one block per failed
# check, its GL log inside, ending with the dashes line.
CHECK_BLOCK = re.compile(
    rb"ERROR::(?:SHADER_COMPILATION|PROGRAM_LINKING)_ERROR of type: (VERTEX|FRAGMENT|PROGRAM)\n"
    rb".*?\n -- -{51} -- \n",
    re.DOTALL,
)
TEXTURE_FAILURE = b"Failed to load texture\n"


class MapFailureTest(ViewerTestCase):
    CASES = [
        # (case, map text or None for no file, stdout)
        (
            "missing map",
            None,
            b"Could not open file: ../map.txt\nloaded 1 sectors and 0 walls"
            b"Failed to parse map file!\n",
        ),
        (
            "sector line with four numbers after two good ones",
            "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n3 8 4 0\n",
            b"loaded 4 sectors and 0 walls" b"Failed to parse map file!\n",
        ),
        (
            "wall line with a word for a number",
            "[SECTOR]\n1 0 4 0 3\n[WALL]\n-5 -5 5 -5 0\n5 -5 five 5 0\n",
            b"loaded 2 sectors and 2 walls" b"Failed to parse map file!\n",
        ),
        (
            "height that is not a number",
            "[SECTOR]\n1 0 4 0 3\n2 4 4 nan 3\n",
            b"../map.txt:3: sector height is not a finite number\n"
            b"loaded 3 sectors and 0 walls" b"Failed to parse map file!\n",
        ),
        (
            "sector walls past the wall table",
            "# walls from 120 on\n[SECTOR]\n1 120 9 0 3\n",
            b"../map.txt:3: sector walls 120..128 run past the wall table\n"
            b"loaded 2 sectors and 0 walls" b"Failed to parse map file!\n",
        ),
        (
            "portal outside the sector table",
            "[SECTOR]\n1 0 1 0 3\n[WALL]\n0 0 1 0 32\n",
            b"../map.txt:4: wall portal 32 names no sector slot\n"
            b"loaded 2 sectors and 1 walls" b"Failed to parse map file!\n",
        ),
    ]

    def test_unreadable_map_ends_start_up_with_255(self):
        for case, map_text, expected in self.CASES:
            with self.subTest(case):
                scratch = self.new_scratch()
                scratch.populate()
                if map_text is None:
                    scratch.remove(MAP_FILE)
                else:
                    scratch.write_map(map_text)
                status, out = self.start_viewer(scratch).wait_exit()
                self.assertEqual(out, expected)
                self.assertEqual(status, 255)


class WindowTest(ViewerTestCase):
    def test_good_start_opens_the_window_silently_and_escape_ends_with_0(self):
        for files in ("the tests' own", "the repository's"):
            with self.subTest(shaders_and_textures=files):
                scratch = self.new_scratch()
                scratch.populate(repo_files=files == "the repository's")
                viewer, window = self.open_window(scratch)
                self.assertEqual(window.title(), TITLE)
                self.assertEqual(window.size(), WINDOW_SIZE)
                status, out = self.quit_with_escape(viewer, window)
                self.assertEqual(out, b"")
                self.assertEqual(status, 0)

    def test_cursor_is_captured(self):
        self.scratch.populate()
        viewer, window = self.open_window()
        screen_w, screen_h = harness.SCREEN_SIZE
        # Off the window, past its bottom-right corner: a captured pointer is
        # kept inside and brought back to the centre.
        self.display.xdotool("mousemove", screen_w - 1, screen_h - 1)
        centre = window.centre()
        self.assertTrue(
            wait_for(lambda: self.display.pointer() == centre),
            f"pointer stays at {self.display.pointer()}, window centre {centre}",
        )
        self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))

    def test_close_button_ends_with_0(self):
        self.scratch.populate()
        viewer, window = self.open_window()
        window.wait_frames()
        window.request_close()
        self.assertEqual(viewer.wait_exit(), (0, b""))

    def test_no_gl_entry_points_fails_to_load_them(self):
        self.scratch.populate()
        env = self.display.env()
        env["LD_PRELOAD"] = os.environ["SECTORWALK_NO_GL_ENTRY_POINTS"]
        status, out = self.start_viewer(env=env).wait_exit()
        self.assertEqual(out, b"failed to initlize glad")
        self.assertEqual(status, 255)

    def test_no_display_fails_to_create_the_window(self):
        self.scratch.populate()
        status, out = self.start_viewer(display=None).wait_exit()
        self.assertEqual(out, b"failed to create window")
        self.assertEqual(status, 255)

    def test_version_alone_is_said_before_any_window_and_other_arguments_are_ignored(self):
        self.scratch.populate()
        version = harness.project_version()
        cases = [
            # (arguments, stdout, status), with no window system
            (["--version"], f"sectorwalk {version}\n".encode(), 0),
            (["--version", "extra"], b"failed to create window", 255),
            (["--help"], b"failed to create window", 255),
            (["map.txt"], b"failed to create window", 255),
        ]
        for arguments, out, status in cases:
            with self.subTest(arguments=arguments):
                viewer = harness.Viewer(self.scratch, command=[harness.viewer_binary(), *arguments])
                self.addCleanup(self.assertNoSanitizerReport, viewer)
                self.addCleanup(viewer.kill)
                self.assertEqual(viewer.wait_exit(), (status, out))


class MissingFileTest(ViewerTestCase):
    """Shader and texture problems are printed and the viewer runs on."""

    def run_without(self, *missing):
        """Starts with the given files left out; returns stdout after Escape (status 0)."""
        scratch = self.new_scratch()
        scratch.populate()
        scratch.remove(*missing)
        viewer, window = self.open_window(scratch)
        status, out = self.quit_with_escape(viewer, window)
        self.assertEqual(status, 0, out)
        return out

    def test_missing_shader_file_prints_the_read_failure(self):
        cases = [(VERTEX_SHADER,), (FRAGMENT_SHADER,), (VERTEX_SHADER, FRAGMENT_SHADER)]
        for missing in cases:
            with self.subTest(missing=missing):
                out = self.run_without(*missing)
                first, _, rest = out.partition(b"\n")
                self.assertTrue(first.startswith(READ_FAILURE), out)
                self.assertGreater(len(first), len(READ_FAILURE), "no description after the prefix")
                self.assertNotIn(READ_FAILURE, rest)
                # Both stages come from empty sources then: whatever the
                # compiler says, the link fails, and nothing else is printed.
                blocks = CHECK_BLOCK.findall(rest)
                self.assertEqual(CHECK_BLOCK.sub(b"", rest), b"", out)
                self.assertEqual(blocks[-1:], [b"PROGRAM"], out)
                self.assertEqual(
                    blocks, sorted(blocks, key=[b"VERTEX", b"FRAGMENT", b"PROGRAM"].index), out
                )

    def test_shader_that_does_not_compile_prints_its_stage_and_log(self):
        broken = "#version 330 core\nvoid main() { this is not glsl }\n"
        for stage, vertex, fragment in [
            ("VERTEX", broken, harness.PLAIN_FRAGMENT_SHADER),
            ("FRAGMENT", harness.PLAIN_VERTEX_SHADER, broken),
        ]:
            with self.subTest(stage):
                scratch = self.new_scratch()
                scratch.populate()
                scratch.write_shaders(vertex, fragment)
                viewer, window = self.open_window(scratch)
                status, out = self.quit_with_escape(viewer, window)
                self.assertEqual(status, 0, out)
                head = b"ERROR::SHADER_COMPILATION_ERROR of type: " + stage.encode() + b"\n"
                self.assertTrue(out.startswith(head), out)
                # The stage's block, GL's log inside, then the failed link:
                # nothing else is printed.
                self.assertEqual(CHECK_BLOCK.findall(out), [stage.encode(), b"PROGRAM"], out)
                self.assertEqual(CHECK_BLOCK.sub(b"", out), b"", out)
                log = out[len(head) : out.index(b"\n -- ")]
                self.assertIn(b"error", log)

    def test_texture_that_does_not_load_is_reported_once(self):
        cases = [
            # (case, files to leave out, files to spoil, failure lines)
            ("ball texture missing", (BALL_TEXTURE,), (), 1),
            ("map texture missing", (MAP_TEXTURE,), (), 1),
            ("both missing", (BALL_TEXTURE, MAP_TEXTURE), (), 2),
            ("map texture not a PNG", (), (MAP_TEXTURE,), 1),
        ]
        for case, missing, spoiled, lines in cases:
            with self.subTest(case):
                scratch = self.new_scratch()
                scratch.populate()
                scratch.remove(*missing)
                for relative in spoiled:
                    scratch.write(relative, b"\x89PNG but not really")
                viewer, window = self.open_window(scratch)
                status, out = self.quit_with_escape(viewer, window)
                self.assertEqual(out, TEXTURE_FAILURE * lines)
                self.assertEqual(status, 0)

    def test_textures_of_any_channel_count_load_silently(self):
        cases = [
            # (case, colour, size, colour drawn): 3-channel rows of 5 pixels
            # are not 4-byte aligned
            ("grey", (200,), (4, 4), (200, 200, 200)),
            ("grey and alpha", (90, 255), (4, 4), (90, 90, 90)),
            ("RGB, odd width", (10, 200, 30), (5, 3), (10, 200, 30)),
            ("RGBA", (180, 40, 160, 255), (4, 4), (180, 40, 160)),
        ]
        # The start view from inside the room, with the plain shaders: its
        # walls, floor and ceiling fill the window, all in the map texture's
        # colour (and so is the ball).
        width, height = WINDOW_SIZE
        points = [(width // 2, height // 2), (20, 20), (width - 20, 20), (20, height - 20),
                  (width - 20, height - 20)]
        for case, colour, size, drawn in cases:
            with self.subTest(case):
                scratch = self.new_scratch()
                scratch.populate()
                scratch.write_texture(BALL_TEXTURE, colour, size)
                scratch.write_texture(MAP_TEXTURE, colour, size)
                viewer, window = self.open_window(scratch)
                window.wait_until(
                    lambda image: all(harness.close_to(image.pixel(*p), drawn) for p in points),
                    f"the room drawn in {drawn}",
                    name=f"{self.id()}-{case}",
                )
                self.assertEqual(self.quit_with_escape(viewer, window), (0, b""))


if __name__ == "__main__":
    unittest.main()
