"""sectormap's command line: help, and one line with status 2 for every
command line it cannot run."""

import os
import re
import subprocess
import unittest

import harness
from harness import ROOM_MAP, run_sectormap


def listed_commands():
    """The commands `sectormap --help` lists, in its order."""
    result = run_sectormap("--help")
    assert (result.returncode, result.stderr) == (0, b""), result
    listing = result.stdout.decode().split("\nSubcommands:\n", 1)[1]
    return re.findall(r"(?m)^  (\S+)\s", listing)


def choices(commands):
    return ", ".join(commands[:-1]) + " or " + commands[-1] + " (see sectormap --help)"


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "cli")
        self.map = os.path.join(self.folder, "map.txt")
        with open(self.map, "w") as f:
            f.write(ROOM_MAP)

    def test_help_lists_the_commands_and_each_command_has_its_own(self):
        commands = listed_commands()
        # The ones the other tests drive are among them.
        self.assertLessEqual({"check", "where", "obj", "svg", "shot", "walk", "fmt", "fix"},
                             set(commands))
        for command in commands:
            with self.subTest(command):
                result = run_sectormap(command, "--help")
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                # The maps it takes: MAP, or the sides of a comparison or a merge.
                self.assertRegex(result.stdout.decode(),
                                 "sectormap " + command + r" \[OPTIONS\] (MAP|A B|BASE OURS THEIRS)")

    def test_command_lines_that_cannot_run_give_one_line_and_status_2(self):
        CHOICES = choices(listed_commands())
        cases = [
            ((), f"a command is needed: {CHOICES}"),
            (("chek", self.map), f"unknown command chek: use {CHOICES}"),
            (("--verbose",), f"unknown option --verbose: use {CHOICES}"),
            (("check",), "check: MAP is required"),
            (("svg", self.map, "extra"), "svg: The following argument was not expected: extra"),
            (("where", self.map, "one", "2"), "where: X: not a finite number: 'one'"),
            # Neither an empty argument nor blanks read as 0.
            (("where", self.map, "2", ""), "where: Z: not a finite number: ''"),
            (("where", self.map, "", "2"), "where: X: not a finite number: ''"),
            (("where", self.map, "2", " "), "where: Z: not a finite number: ' '"),
            (("where", self.map, "2", "1e99"), "where: Z: not a finite number: '1e99'"),
            (("where", self.map, "1"), "where: Z is required"),
            (("shot", self.map), "shot: --output is required"),
            (("shot", self.map, "-o", "x.png", "--fov", "120"),
             "shot: --fov: Value 120 not in range 1.000000 to 90.000000"),
            (("shot", self.map, "-o", "x.png", "--eye", "1,2"), "--eye takes three numbers: X,Y,Z"),
        ]
        # Sizes that would wrap round to small ones, or are no size.
        cases += [
            (("shot", self.map, "-o", "x.png", "--size", size),
             f"--size takes WIDTHxHEIGHT, each 1 to 16384: {size}")
            for size in ("4294967304x4294967304", "99999x99999", "16385x1", "0x8", "-8x8",
                         "8x8x8", "8x", "x8", " 8x8", "")
        ]
        for args, reason in cases:
            with self.subTest(args=args):
                result = run_sectormap(*args, cwd=self.folder)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, f"sectormap: {reason}\n".encode())
        self.assertEqual(sorted(os.listdir(self.folder)), ["map.txt"])

    def test_a_failed_write_to_standard_output_is_an_error(self):
        with open(self.map, "w") as f:
            f.write(ROOM_MAP.replace("\n", "  \n", 1))  # not in canonical form
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for args in (("--help",), ("--version",), ("fmt", "--help"), ("fmt", "--check", self.map),
                     ("check", self.map), ("where", self.map, "0", "0"), ("fmt", self.map)):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                result = subprocess.run([harness.sectormap_binary(), *args], env=env,
                                        stdin=subprocess.DEVNULL, stdout=full,
                                        stderr=subprocess.PIPE, timeout=harness.TIMEOUT)
                self.assertEqual(
                    (result.returncode, result.stderr),
                    (2, b"sectormap: cannot write standard output: No space left on device\n"))


if __name__ == "__main__":
    unittest.main()
