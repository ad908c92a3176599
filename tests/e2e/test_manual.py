"""Every command the manual shows (README.md and the pages of docs/) is run as
written, so that the manual and the programs cannot drift apart; and every
page of docs/ is reached from the README, every link between pages leads to
a page that is there.

The commands are taken from each page itself: each line of a `sh` block, each
`$ ` line of another block (the lines under it, up to the next `$ `, are its
output, compared exactly), and each inline command with arguments that starts
like one (`build/...`, `python3 ...`, `./...`). A block right after a line
ending in "`NAME`:" is a file the commands use. They run in page order, each page in a
scratch copy of the repository's data of its own (a page is self-contained), with `build/` standing for the build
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

# Commands the manual shows that this test cannot run, and why. Each must
# still be on one of its pages: a stale entry fails the test.
NOT_RUN = {
    "./run.sh": "installs packages and builds: the test command's own set-up",
    "./test.sh": "runs every test, this one among them",
    "build/sectormap walk map.txt": "opens the viewer's window: test_sectormap_walk.py runs it",
    "tools/bench.sh": "builds its own Release tree; the test command runs it once itself",
    "tools/bench.sh --rounds 15": "the same, for longer",
    "build/sectoredit [MAP]": "the editor's synopsis, not a command",
    "build/sectoredit map.txt": "a window the author edits in: the editor's own tests open it",
    "python3 tools/update_manual.py": "writes the manual's pages in the checkout: this test checks what it would write",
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


def parse(text):
    """(commands, files): commands as (command, expected output or None) in
    page order; files as {name: content}."""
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


class ManualTest(unittest.TestCase):
    def make_scratch(self, page):
        """A scratch copy of the data the commands of one page read."""
        folder = harness.scratch_folder(self, "manual")
        for relative in DATA:
            target = os.path.join(folder, relative)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(harness.source_root(), relative), target)
        os.makedirs(os.path.join(folder, "docs"))
        # The screenshot scripts and their harness, where the pages run them from.
        e2e = os.path.join(folder, "tests", "e2e")
        os.makedirs(e2e)
        for name in ("harness.py", "editor_app.py", "browser.py", "take_screenshot.py",
                     "take_editor_screenshot.py", "take_editor_3d_screenshot.py",
                     "take_web_screenshot.py"):
            shutil.copyfile(os.path.join(harness.source_root(), "tests", "e2e", name),
                            os.path.join(e2e, name))
        return folder

    def run_command(self, folder, command):
        # argv[0] stays as the page writes it (usage lines name the program
        # by it); the program run is the one under test.
        argv = shlex.split(command)
        executable = None
        if argv[0].startswith("build/"):
            executable = os.path.join(os.path.dirname(harness.sectormap_binary()), argv[0][6:])
        elif argv[0] == "python3":
            executable = sys.executable
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # The scripts' repository is the scratch copy: what they write stays there.
        env["SECTORWALK_SOURCE"] = folder
        return subprocess.run(
            argv,
            executable=executable,
            cwd=folder,
            env=env,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            # take_screenshot starts an Xvfb and the viewer and walks it.
            timeout=4 * harness.TIMEOUT,
        )

    def test_every_command_runs_as_written_and_prints_what_is_shown(self):
        pages = {page: parse(harness.manual_text(page)) for page in harness.manual_pages()}
        shown = {command for commands, _ in pages.values() for command, _ in commands}
        for skipped, why in NOT_RUN.items():
            self.assertIn(skipped, shown, f"NOT_RUN lists {skipped} ({why}), but no page shows it")
        # The manual shows all of these: a parser that finds none would pass.
        programs = {shlex.split(c)[0] for c in shown if c not in NOT_RUN}
        self.assertTrue(
            {"build/sectormap", "build/tools/gen_textures", "python3"} <= programs, programs
        )
        for page, (commands, files) in pages.items():
            run = [(c, out) for c, out in commands if c not in NOT_RUN]
            if not run:
                continue
            folder = self.make_scratch(page)
            for name, content in files.items():
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(content)
            for command, output in run:
                with self.subTest(page=page, command=command):
                    self.check_command(folder, command, output)

    def check_command(self, folder, command, output):
        result = self.run_command(folder, command)
        out = result.stdout.decode(errors="replace")
        err = result.stderr.decode(errors="replace")
        # check exits 1 when it reports errors, fmt --check when the
        # file is not canonical, diff when it says what changed;
        # everything else succeeds.
        errors = re.search(r"^(\d+) errors?, \d+ warnings?$", out, re.M)
        status = 1 if errors and int(errors.group(1)) > 0 else 0
        if "not in canonical form" in out:
            status = 1
        if shlex.split(command)[1:2] == ["diff"] and "--help" not in command and out:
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
            self.assertTrue(os.path.isfile(os.path.join(folder, written)), written)

    def test_every_page_is_reached_from_the_readme_and_every_link_leads_somewhere(self):
        root = harness.source_root()
        linked_from_readme = set()
        for page in harness.manual_pages():
            text = harness.manual_text(page)
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                    continue  # a web address, or a heading of the same page
                path = os.path.normpath(os.path.join(os.path.dirname(page), target.split("#")[0]))
                with self.subTest(page=page, link=target):
                    self.assertTrue(os.path.exists(os.path.join(root, path)), path)
                if page == "README.md":
                    linked_from_readme.add(path)
        unreached = [p for p in harness.manual_pages()[1:] if p not in linked_from_readme]
        self.assertEqual(unreached, [], "pages of docs/ the README does not link")


if __name__ == "__main__":
    unittest.main()
