"""Maps under version control, as the README sets it up: in scratch git
repositories with its `.gitattributes`, `git config` lines and pre-commit
hook taken from README.md itself, branches that edit rooms are merged by
`git merge` through `sectormap merge`, `git diff` and `git log -p
--ext-diff` say what changed in words through `sectormap diff
--git-driver`, and the hook refuses a staged map with a problem. Also the
commands on their own: merge's conflicts and fall-back, diff's exit
statuses and its refusal of a side the viewer refuses, and check's
formats and several maps."""

import json
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

import harness

# Three rooms in a row, west to east, the start in the west one.
ROOMS = (
    "[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n3 8 4 0 4\n"
    "[WALL]\n"
    "0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n"
    "2 0 4 0 0\n4 0 4 2 3\n4 2 2 2 0\n2 2 2 0 1\n"
    "4 0 6 0 0\n6 0 6 2 0\n6 2 4 2 0\n4 2 4 0 2\n"
)


def with_floor(text, slot, floor):
    """The map with sector `slot`'s floor set (its record is line slot + 1)."""
    lines = text.split("\n")
    values = lines[slot].split()
    values[3] = floor
    lines[slot] = " ".join(values)
    return "\n".join(lines)


def readme_setup():
    """(.gitattributes, the git config lines, the pre-commit hook) as the README gives them."""
    with open(os.path.join(harness.source_root(), "README.md"), encoding="utf-8") as f:
        text = f.read()
    blocks = re.findall(r"(?:^|\n)([^\n]*)\n\n?```\w*\n(.*?)```", text, re.S)
    attributes = next(body for _, body in blocks if "diff=sectorwalk" in body)
    config = next(body for _, body in blocks if body.startswith("git config diff.sectorwalk"))
    hook = next(body for before, body in blocks if before.endswith("`pre-commit`:"))
    return attributes, config, hook


class Repository:
    """A scratch git repository with the README's set-up, `sectormap` on PATH."""

    def __init__(self, test):
        self.folder = harness.scratch_folder(test, "git")
        self.work = os.path.join(self.folder, "work")
        os.makedirs(self.work)
        home = os.path.join(self.folder, "home")
        os.makedirs(home)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(
            PATH=os.path.dirname(harness.sectormap_binary()) + os.pathsep + self.env["PATH"],
            HOME=home,
            TMPDIR=self.folder,
            GIT_CONFIG_NOSYSTEM="1",
            GIT_AUTHOR_NAME="Author",
            GIT_AUTHOR_EMAIL="author@example.org",
            GIT_COMMITTER_NAME="Author",
            GIT_COMMITTER_EMAIL="author@example.org",
        )
        self.git("init", "-q", "-b", "main")
        attributes, config, self.hook = readme_setup()
        self.write(".gitattributes", attributes)
        for line in config.splitlines():
            self.run(["sh", "-c", line])

    def run(self, argv, check=True):
        result = subprocess.run(
            argv, cwd=self.work, env=self.env, capture_output=True, text=True,
            stdin=subprocess.DEVNULL, timeout=harness.TIMEOUT,
        )
        if check and result.returncode != 0:
            raise AssertionError(f"{argv} exited {result.returncode}:\n{result.stdout}{result.stderr}")
        return result

    def git(self, *args, check=True):
        return self.run(["git", *args], check=check)

    def write(self, name, text):
        path = os.path.join(self.work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def read(self, name):
        with open(os.path.join(self.work, name), encoding="utf-8") as f:
            return f.read()

    def commit(self, message, **files):
        for name, text in files.items():
            self.write(name.replace("__", "/"), text)
        self.git("add", "-A")
        self.git("commit", "-q", "-m", message)

    def branches(self, ours, theirs):
        """Commits the base, then OURS on main and THEIRS on a branch `other`."""
        self.commit("base", **{"map.txt": ROOMS})
        self.git("checkout", "-q", "-b", "other")
        self.commit("theirs", **{"map.txt": theirs})
        self.git("checkout", "-q", "main")
        self.commit("ours", **{"map.txt": ours})

    def check(self, name, *options):
        return self.run(["sectormap", "check", *options, name], check=False)


class GitTest(unittest.TestCase):
    def test_branches_editing_different_rooms_merge_into_a_sound_map(self):
        repo = Repository(self)
        repo.branches(ours=with_floor(ROOMS, 1, "0.25"), theirs=with_floor(ROOMS, 3, "0.5"))
        merged = repo.git("merge", "-q", "--no-edit", "other")
        self.assertEqual(merged.returncode, 0)
        text = repo.read("map.txt")
        self.assertIn("1 0 4 0.25 4", text)
        self.assertIn("3 8 4 0.5 4", text)
        self.assertEqual(repo.check("map.txt", "--strict").stdout, "0 errors, 0 warnings\n")

    def test_rooms_added_on_both_branches_are_joined_by_portals(self):
        repo = Repository(self)
        north = "[SECTOR]\n4 12 4 0 4\n[WALL]\n0 2 2 2 1\n2 2 2 4 0\n2 4 0 4 0\n0 4 0 2 0\n"
        south = "[SECTOR]\n4 12 4 0 4\n[WALL]\n2 -2 4 -2 0\n4 -2 4 0 0\n4 0 2 0 2\n2 0 2 -2 0\n"
        repo.branches(ours=ROOMS.replace("2 2 0 2 0", "2 2 0 2 4") + north,
                      theirs=ROOMS.replace("2 0 4 0 0", "2 0 4 0 4") + south)
        self.assertEqual(repo.git("merge", "-q", "--no-edit", "other").returncode, 0)
        self.assertEqual(repo.check("map.txt", "--strict").stdout, "0 errors, 0 warnings\n")
        said = repo.run(["sectormap", "diff", "--git-driver", "map.txt",
                         *self._side(repo, "HEAD~1"), *self._side(repo, "HEAD")], check=False)
        self.assertIn("sector 5 added", said.stdout)

    @staticmethod
    def _side(repo, commit):
        """The three arguments git gives for one side: a file, its hash and mode."""
        blob = repo.git("rev-parse", f"{commit}:map.txt").stdout.strip()
        path = os.path.join(repo.folder, commit.replace("~", "_") + ".txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(repo.git("cat-file", "blob", blob).stdout)
        return [path, blob, "100644"]

    def test_one_floor_changed_differently_is_a_conflict_that_still_loads(self):
        repo = Repository(self)
        repo.branches(ours=with_floor(ROOMS, 2, "0.25"), theirs=with_floor(ROOMS, 2, "0.5"))
        merged = repo.git("merge", "--no-edit", "other", check=False)
        self.assertNotEqual(merged.returncode, 0)
        self.assertIn("CONFLICT", merged.stdout)
        self.assertIn("map.txt:", merged.stdout + merged.stderr)
        self.assertIn("conflict: sector 2: both sides changed its floor (ours 0.25, theirs 0.5)",
                      merged.stdout + merged.stderr)
        self.assertEqual(repo.git("diff", "--name-only", "--diff-filter=U").stdout, "map.txt\n")
        text = repo.read("map.txt")
        self.assertNotIn("<<<<<<<", text)
        self.assertIn("# merge conflict: THEIRS has sector 2 as floor 0.5", text)
        self.assertIn("2 4 4 0.25 4", text)
        checked = repo.check("map.txt")
        self.assertEqual((checked.returncode, checked.stdout), (0, "0 errors, 0 warnings\n"))

    def test_git_diff_and_log_say_the_changes_in_words(self):
        repo = Repository(self)
        repo.commit("base", **{"map.txt": ROOMS})
        repo.write("map.txt", with_floor(ROOMS, 2, "-0.5"))
        said = repo.git("diff").stdout
        self.assertEqual(
            said, "sectormap diff a/map.txt b/map.txt\n"
                  "map.txt:3: map.txt:3: sector 2: floor 0 -> -0.5\n")
        repo.commit("lower the middle room")
        logged = repo.git("log", "-p", "--ext-diff", "-1").stdout
        self.assertIn("map.txt:3: map.txt:3: sector 2: floor 0 -> -0.5", logged)
        # Without --ext-diff the line diff is of the canonical texts.
        plain = repo.git("log", "-p", "-1").stdout
        self.assertIn("-2 4 4 0 4\n+2 4 4 -0.5 4", plain)
        # A map added or deleted: the other side is /dev/null, an empty map.
        repo.git("rm", "-q", "map.txt")
        self.assertIn("sector 1 removed", repo.git("diff", "--cached").stdout)

    def test_files_that_are_no_maps_fall_back_to_lines(self):
        repo = Repository(self)
        # Words in the wall section: a map the viewer refuses.
        repo.commit("base", **{"levels__notes.txt": "[WALL]\none\ntwo\nthree\n"})
        repo.git("checkout", "-q", "-b", "other")
        repo.commit("theirs", **{"levels__notes.txt": "[WALL]\none\ntwo\nTHREE\n"})
        repo.git("checkout", "-q", "main")
        repo.commit("ours", **{"levels__notes.txt": "[WALL]\nONE\ntwo\nthree\n"})
        said = repo.git("diff", "HEAD", "other").stdout
        self.assertIn("levels/notes.txt: the viewer refuses this map: compared line by line\n",
                      said)
        self.assertIn("--- a/levels/notes.txt\n+++ b/levels/notes.txt\n", said)
        self.assertIn("-ONE\n+one\n", said)
        # Without --ext-diff, the textconv gives a file that is no map as it is.
        self.assertIn("-one\n+ONE\n", repo.git("log", "-p", "-1").stdout)
        self.assertEqual(repo.git("merge", "-q", "--no-edit", "other").returncode, 0)
        self.assertEqual(repo.read("levels/notes.txt"), "[WALL]\nONE\ntwo\nTHREE\n")
        # A line conflict is marked as git marks it.
        repo.git("checkout", "-q", "-b", "again", ":/base")
        repo.commit("again", **{"levels__notes.txt": "[WALL]\nUno\ntwo\nthree\n"})
        self.assertNotEqual(repo.git("merge", "-q", "--no-edit", "main", check=False).returncode, 0)
        self.assertIn("<<<<<<< levels/notes.txt\nUno\n", repo.read("levels/notes.txt"))

    def test_the_pre_commit_hook_refuses_a_staged_map_with_a_problem(self):
        repo = Repository(self)
        hook = os.path.join(repo.work, ".git", "hooks", "pre-commit")
        with open(hook, "w", encoding="utf-8") as f:
            f.write(repo.hook)
        os.chmod(hook, 0o755)
        repo.commit("rooms", **{"map.txt": ROOMS})
        low = ROOMS.replace("2 4 4 0 4", "2 4 4 0 0.5")
        repo.write("map.txt", low)
        repo.git("add", "map.txt")
        refused = repo.git("commit", "-q", "-m", "low ceiling", check=False)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("map.txt:3: warning: sector 2's ceiling 0.5", refused.stdout + refused.stderr)
        # What is staged is checked, not the work tree.
        repo.write("map.txt", ROOMS)
        self.assertEqual(repo.git("commit", "-q", "-m", "low", check=False).returncode, 1)
        repo.git("add", "map.txt")
        self.assertEqual(repo.git("status", "--porcelain").stdout, "")
        repo.write("notes.md", "no map\n")
        repo.git("add", "notes.md")
        self.assertEqual(repo.git("commit", "-q", "-m", "notes", check=False).returncode, 0)
        self.assertEqual(sorted(os.listdir(repo.folder)), ["home", "work"])  # the hook's copy gone


class CommandTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "versions")

    def write(self, name, text):
        with open(os.path.join(self.folder, name), "w", encoding="utf-8") as f:
            f.write(text)
        return name

    def run_sectormap(self, *args):
        result = harness.run_sectormap(*args, cwd=self.folder)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def test_diff_statuses(self):
        a = self.write("a.txt", ROOMS)
        b = self.write("b.txt", with_floor(ROOMS, 1, "1"))
        refused = self.write("refused.txt", "[SECTOR]\n1 0 4 0\n")
        self.assertEqual(self.run_sectormap("diff", a, a), (0, "", ""))
        self.assertEqual(self.run_sectormap("diff", a, b),
                         (1, "a.txt:2: b.txt:2: sector 1: floor 0 -> 1\n", ""))
        status, out, err = self.run_sectormap("diff", a, refused)
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, "sectormap: refused.txt: the viewer refuses this map\n"
                              "sectormap: refused.txt:2: error: sector record: ceiling_height "
                              "is missing or not a number\n")
        self.assertEqual(self.run_sectormap("diff", a, "missing.txt"),
                         (2, "", "sectormap: cannot open missing.txt: No such file or directory\n"))

    def test_merge_writes_over_ours_lists_conflicts_and_refuses_other_inputs(self):
        base = self.write("base.txt", ROOMS)
        ours = self.write("ours.txt", with_floor(ROOMS, 1, "0.25"))
        theirs = self.write("theirs.txt", with_floor(ROOMS, 1, "0.5"))
        status, out, err = self.run_sectormap("merge", base, ours, theirs, "-o", ours,
                                              "--name", "levels/hall.txt")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "levels/hall.txt:4: conflict: sector 1: both sides changed its "
                              "floor (ours 0.25, theirs 0.5)\n"
                              "sectormap: 1 conflict: the map keeps OURS there, and THEIRS's "
                              "side as comment lines\n")
        with open(os.path.join(self.folder, ours), encoding="utf-8") as f:
            self.assertIn("# merge conflict: THEIRS has sector 1 as floor 0.5", f.read())
        status, _, err = self.run_sectormap("merge", base, ours, theirs, "-o", theirs)
        self.assertEqual(status, 2)
        self.assertIn("refusing to write theirs.txt over the input theirs.txt", err)

    def test_check_formats_and_several_maps(self):
        good = self.write("good.txt", ROOMS)
        low = self.write("low.txt", ROOMS.replace("2 4 4 0 4", "2 4 4 0 0.5"))
        self.assertEqual(self.run_sectormap("check", good, low, "missing.txt")[0:2],
                         (2, "low.txt:3: warning: sector 2's ceiling 0.5 is only 0.5 above its "
                             "floor 0: the eye, 1 above the floor, ends up 0.5 above the ceiling\n"
                             "0 errors, 1 warning in 3 maps\n"))
        self.assertEqual(self.run_sectormap("check", "--strict", good, low)[0], 1)
        self.assertEqual(self.run_sectormap("check", good, low)[0], 0)
        status, out, _ = self.run_sectormap("check", "--format=json", good, low)
        self.assertEqual(status, 0)
        self.assertEqual(json.loads(out), [{
            "file": "low.txt", "line": 3, "severity": "warning", "sector": 2,
            "what": "sector 2's ceiling 0.5 is only 0.5 above its floor 0: the eye, 1 above the "
                    "floor, ends up 0.5 above the ceiling"}])
        # A wall's problem names its sector and wall, and the mechanical fix.
        half = self.write("half.txt", ROOMS.replace("2 2 2 0 1", "2 2 2 0 0"))
        self.assertEqual(json.loads(self.run_sectormap("check", "--format=json", half)[1]), [{
            "file": "half.txt", "line": 7, "severity": "warning", "sector": 1, "wall": 1,
            "what": "wall 1 is a portal from sector 1 to sector 2, but no wall of sector 2 runs "
                    "back from (2, 2) to (2, 0) with portal 1",
            "fix": "complete the portal pair of wall 1"}])
        status, out, _ = self.run_sectormap("check", "--format=junit", "--strict", good, low,
                                            "missing.txt")
        self.assertEqual(status, 2)
        suite = ElementTree.fromstring(out).find("testsuite")
        self.assertEqual((suite.get("tests"), suite.get("failures"), suite.get("errors")),
                         ("3", "1", "1"))
        cases = {c.get("name"): c for c in suite.findall("testcase")}
        self.assertIsNone(cases["good.txt"].find("failure"))
        self.assertIn("low.txt:3: warning", cases["low.txt"].find("failure").text)
        self.assertIsNotNone(cases["missing.txt"].find("error"))
        status, _, err = self.run_sectormap("check", "--format=yaml", good)
        self.assertEqual((status, err),
                         (2, "sectormap: check: --format is text, json or junit, not yaml\n"))


if __name__ == "__main__":
    unittest.main()
