"""Every command the README shows is run as written, so that the README and
the programs cannot drift apart.

The commands are taken from README.md itself: each line of a `sh` block, each
`$ ` line of another block (the lines under it, up to the next `$ `, are its
output, compared exactly), and each inline command with arguments that starts
like one (`build/...`, `python3 ...`, `./...`). A block right after a line
ending in "`NAME`:" is a file the commands use. They run in README order in a
scratch copy of the repository's data, with `build/` standing for the build
folder of the programs under test and no window system in the environment.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest

import harness

# Commands the README shows that this test cannot run, and why. Each must
# still be in the README: a stale entry fails the test.
NOT_RUN = {
    "./run.sh": "installs packages and builds: the test command's own set-up",
    "./test.sh": "runs every test, this one among them",
    "build/sectormap walk map.txt": "opens the viewer's window: test_sectormap_walk.py runs it",
    "tools/bench.sh": "builds its own Release tree; the test command runs it once itself",
    "tools/bench.sh --rounds 15": "the same, for longer",
    "build/sectoredit [MAP]": "the editor's synopsis, not a command",
    "(cd build && cpack -G DEB)": "test_package.py makes the package, in a scratch folder",
    "sudo apt install ./build/sectorwalk_*.deb": "installs into the system",
    # The editor's walk-through: test_editor drives its steps with real input
    # and checks the saved map as the README says.
    "build/sectoredit rooms.txt": "a window the author draws in",
    "build/sectormap check rooms.txt": "checks the map the walk-through draws in the editor",
    "build/sectormap walk rooms.txt": "the viewer's window on the walk-through's map, walked by hand",
    # The level: test_editor_level drives it and checks the map it saves.
    "build/sectoredit level.txt": "a window the author draws in",
    "build/sectormap check --strict level.txt": "checks the map the level's walk-through draws",
    # The courtyard: test_editor_courtyard drives it and checks the map it saves.
    "build/sectoredit courtyard.txt": "a window the author draws in",
    "build/sectormap check --strict courtyard.txt":
        "checks the map the courtyard's walk-through draws",
}
COMMAND_START = ("build/", "python3 ", "./")
# What the commands read, copied from the repository into the scratch.
DATA = ["map.txt", "vertexshader.glsl", "fragmentshader.glsl", *harness.TEXTURES]


def readme_text():
    with open(os.path.join(harness.source_root(), "README.md"), encoding="utf-8") as f:
        return f.read()


def parse(text):
    """(commands, files): commands as (command, expected output or None) in
    README order; files as {name: content}."""
    commands, files = [], {}
    lines = text.split("\n")
    prose = []  # the lines outside blocks, for the inline commands
    i = 0
    while i < len(lines):
        fence = re.match(r"^```(\w*)\s*$", lines[i])
        if not fence:
            prose.append((i, lines[i]))
            i += 1
            continue
        end = lines.index("```", i + 1)
        body = lines[i + 1 : end]
        before = next((line for line in reversed(lines[:i]) if line.strip()), "")
        named = re.search(r"`([^`\s]+)`:\s*$", before)
        if named:
            files[named.group(1)] = "\n".join(body) + "\n"
        elif fence.group(1) == "sh":
            for line in body:
                command = line.split("#", 1)[0].strip()
                if command:
                    commands.append((i, command, None))
        else:
            current = None
            for line in body:
                if line.startswith("$ "):
                    current = [line[2:], []]
                    commands.append((i, current[0], current[1]))
                elif current is not None:
                    current[1].append(line)
        i = end + 1
    # Inline code may run across a line break, which reads as a space.
    joined = "\n".join(line for _, line in prose)
    starts = [n for n, _ in prose]
    for match in re.finditer(r"`([^`]+)`", joined):
        span = " ".join(match.group(1).split())
        if span.startswith(COMMAND_START) and " " in span:
            line = starts[joined.count("\n", 0, match.start())]
            commands.append((line, span, None))
    commands.sort(key=lambda c: c[0])
    return [
        (command, None if output is None else "".join(o + "\n" for o in output))
        for _, command, output in commands
    ], files


class ReadmeTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "readme")
        for relative in DATA:
            target = os.path.join(self.folder, relative)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(harness.source_root(), relative), target)
        os.makedirs(os.path.join(self.folder, "docs"))
        # The screenshot script and its harness, where the README runs them from.
        e2e = os.path.join(self.folder, "tests", "e2e")
        os.makedirs(e2e)
        for name in ("harness.py", "editor_app.py", "browser.py", "take_screenshot.py",
                     "take_editor_screenshot.py", "take_editor_3d_screenshot.py",
                     "take_web_screenshot.py"):
            shutil.copyfile(os.path.join(harness.source_root(), "tests", "e2e", name),
                            os.path.join(e2e, name))

    def run_command(self, command):
        argv = shlex.split(command)
        if argv[0].startswith("build/"):
            argv[0] = os.path.join(os.path.dirname(harness.sectormap_binary()), argv[0][6:])
        elif argv[0] == "python3":
            argv[0] = sys.executable
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # The scripts' repository is the scratch copy: what they write stays there.
        env["SECTORWALK_SOURCE"] = self.folder
        return subprocess.run(
            argv,
            cwd=self.folder,
            env=env,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            # take_screenshot starts an Xvfb and the viewer and walks it.
            timeout=4 * harness.TIMEOUT,
        )

    def test_every_command_runs_as_written_and_prints_what_is_shown(self):
        commands, files = parse(readme_text())
        for name, content in files.items():
            with open(os.path.join(self.folder, name), "w", encoding="utf-8") as f:
                f.write(content)
        shown = {command for command, _ in commands}
        for skipped, why in NOT_RUN.items():
            self.assertIn(skipped, shown, f"NOT_RUN lists {skipped} ({why}), but the README does not")
        run = [(c, out) for c, out in commands if c not in NOT_RUN]
        # The README shows all of these: a parser that finds none would pass.
        programs = {shlex.split(c)[0] for c, _ in run}
        self.assertTrue(
            {"build/sectormap", "build/tools/gen_textures", "python3"} <= programs, programs
        )
        for command, output in run:
            with self.subTest(command):
                result = self.run_command(command)
                out = result.stdout.decode(errors="replace")
                err = result.stderr.decode(errors="replace")
                # check exits 1 when it reports errors, fmt --check when the
                # file is not canonical, diff when it says what changed;
                # everything else succeeds.
                errors = re.search(r"^(\d+) errors?, \d+ warnings?$", out, re.M)
                status = 1 if errors and int(errors.group(1)) > 0 else 0
                if "not in canonical form" in out:
                    status = 1
                if shlex.split(command)[1:2] == ["diff"] and out:
                    status = 1  # the maps differ
                if output is None:
                    self.assertEqual((result.returncode, err), (status, ""), out)
                else:
                    # What a terminal shows: each command writes to only one of the two.
                    self.assertEqual(result.returncode, status, out + err)
                    self.assertEqual(out + err, output)
                argv = shlex.split(command)
                if "-o" in argv:
                    written = argv[argv.index("-o") + 1]
                    self.assertTrue(os.path.isfile(os.path.join(self.folder, written)), written)


if __name__ == "__main__":
    unittest.main()
