"""Where sectormap's results go when -o names a stream rather than a file:
"-", /dev/stdout, /dev/stderr and /dev/fd/N are written as the shell left
them (after what a file opened with >> holds, into a pipe or a terminal),
never replaced. obj, whose material file goes beside it, refuses a stream,
and writes its two files both or neither."""

import os
import pty
import resource
import signal
import subprocess
import unittest

import harness
from harness import run_sectormap, snapshot

ROOM = "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n"
SUMMARY = b"0 errors, 0 warnings\n"


def sectormap(*args, **kwargs):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([harness.sectormap_binary(), *args], env=env,
                          timeout=harness.TIMEOUT, **kwargs)


class StreamTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "streams")
        self.map = self.path("map.txt")
        with open(self.map, "w") as f:
            f.write(ROOM)

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def test_a_stream_named_by_o_is_appended_to_as_the_shell_opened_it(self):
        # (target, the descriptor the shell gives the log; None: one of its own)
        cases = [("-", 1), ("/dev/stdout", 1), ("/dev/stderr", 2), ("/dev/fd/1", 1),
                 ("/dev/fd/2", 2), ("/dev/fd/N", None)]
        for target, fd in cases:
            with self.subTest(target=target):
                log = self.path("log.txt")
                with open(log, "wb") as f:
                    f.write(b"earlier\n")
                with open(log, "ab") as f:
                    streams = {1: subprocess.PIPE, 2: subprocess.PIPE}
                    if fd is None:
                        target = f"/dev/fd/{f.fileno()}"
                    else:
                        streams[fd] = f
                    result = sectormap("check", self.map, "-o", target,
                                       stdout=streams[1], stderr=streams[2],
                                       pass_fds=(f.fileno(),))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.read("log.txt"), b"earlier\n" + SUMMARY)
                self.assertFalse(os.path.islink(log))
                self.assertEqual(sorted(os.listdir(self.folder)), ["log.txt", "map.txt"])

    def test_a_pipe_and_a_terminal_get_the_result(self):
        for target in ("-", "/dev/stdout"):
            with self.subTest(target=target, stream="pipe"):
                result = sectormap("where", self.map, "1", "1", "-o", target,
                                   capture_output=True)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, b"1 floor 0 ceiling 3\n", b""))
            with self.subTest(target=target, stream="terminal"):
                leader, follower = pty.openpty()
                try:
                    result = sectormap("where", self.map, "1", "1", "-o", target,
                                       stdout=follower, stderr=subprocess.PIPE)
                    self.assertEqual((result.returncode, result.stderr), (0, b""))
                    # The terminal turns the line end into "\r\n".
                    self.assertEqual(os.read(leader, 1000), b"1 floor 0 ceiling 3\r\n")
                finally:
                    os.close(leader)
                    os.close(follower)

    def test_a_stream_that_is_not_open_is_refused(self):
        result = run_sectormap("fmt", self.map, "-o", "/dev/fd/9")
        self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                         (2, b"", "sectormap: cannot write /dev/fd/9: Bad file descriptor\n"))

    def test_obj_refuses_a_stream(self):
        for target in ("-", "/dev/stdout", "/dev/fd/1"):
            with self.subTest(target=target):
                before = snapshot(self.folder)
                result = run_sectormap("obj", self.map, "-o", target)
                self.assertEqual(
                    (result.returncode, result.stdout, result.stderr.decode()),
                    (2, b"", f"sectormap: cannot write the OBJ file to a stream ({target}): its "
                             "material file goes beside it, under its name; without -o the OBJ "
                             "file alone goes to standard output\n"))
                self.assertEqual(snapshot(self.folder), before)


def limit_file_size(size):
    """A child whose files cannot grow past size bytes: its write then fails
    (EFBIG) as on a full disk, rather than the signal ending it."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


class ObjFilesTest(StreamTest):
    def test_obj_writes_both_files_or_neither(self):
        handmade = b"# made by hand\nnewmtl map\n"
        for old_mtl in (handmade, None):
            with self.subTest(old_mtl=old_mtl):
                for name in ("level.obj", "level.mtl"):
                    if os.path.exists(self.path(name)):
                        os.remove(self.path(name))
                if old_mtl is not None:
                    with open(self.path("level.mtl"), "wb") as f:
                        f.write(old_mtl)
                before = snapshot(self.folder)
                # Room for the material file, not for the OBJ file.
                result = sectormap("obj", self.map, "-o", self.path("level.obj"),
                                   capture_output=True, preexec_fn=limit_file_size(600))
                self.assertEqual(
                    (result.returncode, result.stderr.decode()),
                    (2, f"sectormap: cannot write {self.path('level.obj')}: File too large\n"))
                self.assertEqual(snapshot(self.folder), before)
        result = run_sectormap("obj", self.map, "-o", self.path("level.obj"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"mtllib level.mtl\n", self.read("level.obj"))
        self.assertIn(b"map_Kd ", self.read("level.mtl"))

    def test_names_the_material_lines_cannot_hold_are_refused(self):
        os.mkdir(self.path("new\nline"))
        cases = [
            (("-o", self.path("le vel.obj")),
             "the material file's name holds a space, which the OBJ file's mtllib line reads as "
             "the end of a name: le vel.mtl"),
            (("-o", self.path("new\nline/level.obj")),
             None),  # the texture's path does not pass through the folder
            (("-o", self.path("tab\tlevel.obj")),
             "the material file's name holds a control character (a line break or a tab), which "
             "the material file's lines cannot hold: tab\\tlevel.mtl"),
            (("-o", self.path("level.obj"), "--data", self.path("new\nline")),
             "the texture's path holds a control character (a line break or a tab), which the "
             "material file's lines cannot hold: new\\nline/sources/textures/brks_y.png"),
        ]
        for args, refusal in cases:
            with self.subTest(args=args):
                before = snapshot(self.folder)
                result = run_sectormap("obj", self.map, *args)
                if refusal is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    continue
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.decode().endswith(f"sectormap: {refusal}\n"),
                                result.stderr)
                self.assertEqual(snapshot(self.folder), before)


if __name__ == "__main__":
    unittest.main()
