"""sectoredit's files end to end: a map another program rewrote, files that
are no map, folders, a missing folder, the signals that end a session and the
recovery file's offer. The real editor under Xvfb, driven with real input;
what it says is read from its standard error (the file side's messages and
questions go there too), its dialogs from the screen, its files from disk."""

import os
import signal
import time
import unittest

import harness
from editor_app import (
    BACKGROUND,
    SINGLE_FLOOR_FILL,
    EditorTestCase,
    framed_view,
    map_corners,
    sectormap_check,
)
from test_editor import ERROR_INK, PROBLEMS_BOX, dialog_shown, ink_pixels

ROOM = harness.square_room(0, 0, 4, 4)
THEIRS = "# rewritten by another program\n" + ROOM
# A second room, below the first on the plan, drawn by clicks; a point inside
# it, between the grid lines (a quarter of a unit apart at this scale).
SECOND = [(0, 5), (4, 5), (4, 7), (0, 7)]
IN_SECOND = (2.125, 6.125)
TWO_ROOMS = ROOM + "".join(
    line + "\n"
    for line in ["[SECTOR]", "2 4 4 0 3", "[WALL]", "0 5 4 5 0", "4 5 4 7 0", "4 7 0 7 0",
                 "0 7 0 5 0"]
)


def sectors_in(text):
    """The number of sector records of a map text."""
    count, section = 0, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line
        elif line and not line.startswith("#") and section == "[SECTOR]":
            count += 1
    return count


class EditorFilesTest(EditorTestCase):
    def wait_told(self, editor, text):
        """Waits until the editor has said `text` on standard error."""
        if not harness.wait_for(lambda: text in editor.process.stderr.decode(errors="replace")):
            self.fail(f"the editor did not say {text!r}; {editor.process.describe()}")

    def draw_second_room(self, editor):
        editor.key("d")
        for corner in SECOND + SECOND[:1]:
            editor.click_map(*corner)
        editor.wait_colour(*IN_SECOND, SINGLE_FLOOR_FILL, "the second room")
        editor.wait_title(lambda t: t.endswith(" * - sectoredit"), "the unsaved mark")

    def close(self, editor, discard=False):
        """Closes the window (discarding unsaved work when asked) and checks the exit status."""
        editor.window.request_close()
        if discard:
            editor.window.wait_until(dialog_shown, "the unsaved-changes dialog")
            editor.key("d")
        status, _ = editor.process.wait_exit()
        self.assertEqual(status, 0, editor.process.describe())

    def read_bytes(self, name):
        with open(self.scratch.path(name), "rb") as f:
            return f.read()

    def test_a_chord_answers_no_question(self):
        editor = self.open_editor("room.txt", ROOM)
        self.draw_second_room(editor)
        editor.window.request_close()
        editor.window.wait_until(dialog_shown, "the unsaved-changes dialog")
        # Discard (D) and Save (S) pressed out of habit with Ctrl, Alt or Super.
        for chord in ["ctrl+d", "ctrl+s", "alt+d", "super+d", "ctrl+shift+d", "ctrl+o"]:
            editor.key(chord)
        time.sleep(1.0)
        self.assertIsNone(editor.process.process.poll(), "a chord ended the editor")
        self.assertTrue(dialog_shown(editor.window.screenshot()), "a chord closed the dialog")
        self.assertEqual(self.read("room.txt"), ROOM)
        # Enter cancels: the work stays, unsaved.
        editor.key("Return")
        editor.window.wait_until(lambda image: not dialog_shown(image), "the dialog gone")
        self.assertTrue(editor.window.title().startswith("room.txt *"))
        self.close(editor, discard=True)

    def test_a_second_editor_on_the_map_is_told_and_offered_read_only(self):
        first = self.open_editor("room.txt", ROOM)
        second = self.open_editor("room.txt", wait=False)
        second.window.wait_until(dialog_shown, "the question about the other editor")
        self.wait_told(second, "room.txt is open in another sectoredit, process ")
        second.key("Escape")
        second.wait_title(lambda t: t == "room.txt (read-only) - sectoredit", "the read-only title")
        self.close(second)
        self.assertTrue(os.path.exists(self.scratch.path("room.txt.lock")), "the first's lock stays")
        self.close(first)
        self.assertFalse(os.path.exists(self.scratch.path("room.txt.lock")), "the lock goes at exit")

    def test_a_file_rewritten_by_another_program_asks_before_a_save(self):
        for answer in ["save over", "reload", "cancel"]:
            with self.subTest(answer=answer):
                self.scratch = self.new_scratch()
                editor = self.open_editor("k.txt", ROOM)
                self.draw_second_room(editor)
                self.scratch.write("k.txt", THEIRS)
                editor.key("ctrl+s")
                editor.window.wait_until(dialog_shown, "the question about the changed file")
                self.wait_told(
                    editor,
                    "k.txt was changed by another program since it was read, and the map "
                    "here has unsaved changes.",
                )
                self.assertEqual(self.read("k.txt"), THEIRS)
                if answer == "save over":
                    editor.key("o")
                    editor.wait_title(lambda t: t == "k.txt - sectoredit", "the saved title")
                    self.wait_told(editor, "Saved k.txt.")
                    self.assertEqual(sectors_in(self.read("k.txt")), 2)
                    self.assertNotIn("another program", self.read("k.txt"))
                    self.close(editor)
                elif answer == "reload":
                    editor.key("r")
                    editor.wait_title(lambda t: t == "k.txt - sectoredit", "the file reloaded")
                    self.wait_told(editor, "Reloaded k.txt as the other program left it")
                    editor.wait_colour(*IN_SECOND, BACKGROUND, "the author's room gone")
                    self.assertEqual(self.read("k.txt"), THEIRS)
                    # One undo gives the author's work back, and it saves without a question.
                    editor.key("ctrl+z")
                    editor.wait_colour(*IN_SECOND, SINGLE_FLOOR_FILL, "the author's room back")
                    editor.wait_title(lambda t: t == "k.txt * - sectoredit", "unsaved again")
                    editor.key("ctrl+s")
                    editor.wait_title(lambda t: t == "k.txt - sectoredit", "the saved title")
                    self.assertEqual(sectors_in(self.read("k.txt")), 2)
                    self.close(editor)
                else:
                    editor.key("Escape")
                    editor.window.wait_until(lambda image: not dialog_shown(image), "no dialog")
                    self.wait_told(editor, "Not saved: k.txt stays as the other program left it.")
                    self.assertTrue(editor.window.title().startswith("k.txt *"))
                    editor.wait_colour(*IN_SECOND, SINGLE_FLOOR_FILL, "the author's room kept")
                    self.assertEqual(self.read("k.txt"), THEIRS)
                    self.close(editor, discard=True)
                    self.assertEqual(self.read("k.txt"), THEIRS)

    def test_a_png_is_listed_as_a_problem_and_never_saved_over(self):
        png = harness.png_bytes(2, 2, 3, (255, 0, 0))
        editor = self.open_editor("k.png", png)
        self.assertEqual(editor.window.title(), "k.png - sectoredit")
        self.wait_told(
            editor,
            "k.png:2: error: not a text file: line 2 holds the control byte 0x1A "
            "(kept as it is: Save As writes elsewhere)",
        )
        editor.window.wait_until(
            lambda image: ink_pixels(image, PROBLEMS_BOX, ERROR_INK) > 20, "the problem listed"
        )
        editor.key("d")
        for corner in [(0, 0), (4, 0), (4, 3), (0, 3), (0, 0)]:
            editor.click_map(*corner)
        editor.wait_title(lambda t: t == "k.png * - sectoredit", "the drawing unsaved")
        editor.key("ctrl+s")
        self.wait_told(editor, "Not saved: k.png is kept as it was read")
        self.assertEqual(self.read_bytes("k.png"), png)
        self.assertTrue(editor.window.title().startswith("k.png *"))
        self.close(editor, discard=True)
        self.assertEqual(self.read_bytes("k.png"), png)

    def test_what_is_not_a_file_is_refused_at_open_and_the_window_shows(self):
        for kind in ["folder", "fifo", "/dev/zero"]:
            with self.subTest(kind=kind):
                self.scratch = self.new_scratch()
                path = self.scratch.path("adir")
                if kind == "folder":
                    os.mkdir(path)
                elif kind == "fifo":
                    os.mkfifo(path)
                else:
                    os.symlink("/dev/zero", path)
                editor = self.open_editor("adir")
                why = {
                    "folder": "Is a directory",
                    "fifo": "a FIFO, not a regular file",
                    "/dev/zero": "a character device, not a regular file",
                }[kind]
                self.wait_told(
                    editor, f"cannot read adir: {why} (kept as it is: Save As writes elsewhere)"
                )
                self.assertEqual(editor.window.title(), "adir - sectoredit")
                editor.window.wait_until(
                    lambda image: ink_pixels(image, PROBLEMS_BOX, ERROR_INK) > 20,
                    "the refusal listed",
                )
                editor.key("ctrl+s")
                self.wait_told(editor, "Not saved: adir is kept as it was read")
                self.close(editor)
                if kind == "folder":
                    self.assertEqual(os.listdir(path), [])
                elif kind == "fifo":
                    self.assertTrue(os.path.exists(path) and not os.path.isfile(path))
                else:
                    self.assertEqual(os.readlink(path), "/dev/zero")

    def test_a_missing_folder_is_told_at_open(self):
        editor = self.open_editor("gone/k.txt")
        self.wait_told(
            editor,
            "New map: gone/k.txt cannot be saved: the folder gone does not exist; "
            "Save As writes elsewhere.",
        )
        self.draw_second_room(editor)
        editor.key("ctrl+s")
        self.wait_told(editor, "Not saved: ")
        self.assertTrue(editor.window.title().startswith("k.txt *"))
        self.close(editor, discard=True)
        self.assertFalse(os.path.exists(self.scratch.path("gone")))

    def test_signals_write_the_unsaved_work_to_the_recovery_file_and_exit(self):
        for number in [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]:
            with self.subTest(signal=number.name):
                self.scratch = self.new_scratch()
                editor = self.open_editor("room.txt", ROOM)
                self.draw_second_room(editor)
                editor.process.process.send_signal(number)
                status, _ = editor.process.wait_exit()
                self.assertEqual(status, 128 + number, editor.process.describe())
                recovery = self.scratch.path("room.txt.recovery")
                self.wait_told(
                    editor,
                    f"ended by signal {int(number)} ({signal.strsignal(number)}); "
                    f"the unsaved work is in {recovery}.",
                )
                self.assertEqual(self.read("room.txt"), ROOM)
                with open(recovery) as f:
                    self.assertEqual(sectors_in(f.read()), 2)
                self.assertEqual(sectormap_check(recovery)[0], 0)
        # With nothing unsaved nothing is written.
        self.scratch = self.new_scratch()
        editor = self.open_editor("room.txt", ROOM)
        editor.process.process.send_signal(signal.SIGTERM)
        status, _ = editor.process.wait_exit()
        self.assertEqual(status, 128 + signal.SIGTERM)
        self.wait_told(editor, "ended by signal 15 (Terminated); nothing was unsaved.")
        self.assertEqual(sorted(os.listdir(self.scratch.root)), ["build", "room.txt", "sources"])

    def use_utc(self):
        previous = os.environ.get("TZ")
        os.environ["TZ"] = "UTC"

        def restore():
            if previous is None:
                os.environ.pop("TZ", None)
            else:
                os.environ["TZ"] = previous

        self.addCleanup(restore)

    def test_the_recovery_offer_says_what_it_holds(self):
        self.use_utc()
        self.scratch.write("room.txt", ROOM)
        self.scratch.write("room.txt.recovery", TWO_ROOMS)
        os.utime(self.scratch.path("room.txt"), (1700000000, 1700000000))
        os.utime(self.scratch.path("room.txt.recovery"), (1700000100, 1700000100))
        editor = self.open_editor("room.txt", wait=False)
        editor.window.wait_until(dialog_shown, "the offer to recover")
        for line in [
            self.scratch.path("room.txt.recovery") + " holds unsaved work newer than the map.",
            "Written 2023-11-14 22:15:00, after the map's last change at 2023-11-14 22:13:20.",
            "It holds 2 sectors and 8 walls; the map holds 1 sector and 4 walls.",
        ]:
            self.wait_told(editor, line)
        editor.key("r")
        # The recovered map is framed afresh.
        editor.centre, editor.scale = framed_view(map_corners(TWO_ROOMS))
        editor.wait_colour(*IN_SECOND, SINGLE_FLOOR_FILL, "the recovered second room")
        editor.wait_title(lambda t: t == "room.txt * - sectoredit", "the recovered work unsaved")
        editor.key("ctrl+s")
        editor.wait_title(lambda t: t == "room.txt - sectoredit", "the saved title")
        self.assertEqual(sectors_in(self.read("room.txt")), 2)
        self.assertFalse(os.path.exists(self.scratch.path("room.txt.recovery")))
        self.close(editor)

    def test_a_recovery_file_that_holds_no_map_is_reported_not_offered(self):
        for kind in ["empty", "fifo", "/dev/zero"]:
            with self.subTest(kind=kind):
                self.scratch = self.new_scratch()
                recovery = self.scratch.path("k.txt.recovery")
                if kind == "empty":
                    self.scratch.write("k.txt.recovery", "")
                    why = f"{recovery} is empty"
                elif kind == "fifo":
                    os.mkfifo(recovery)
                    why = f"cannot read {recovery}: a FIFO, not a regular file"
                else:
                    os.symlink("/dev/zero", recovery)
                    why = f"cannot read {recovery}: a character device, not a regular file"
                # A new map: any recovery file beside it would be offered.
                editor = self.open_editor("k.txt")
                self.wait_told(
                    editor,
                    f"New map: k.txt is written on the first save. "
                    f"The recovery file is not offered: {why}.",
                )
                self.assertFalse(dialog_shown(editor.window.screenshot()))
                self.close(editor)
                self.assertTrue(os.path.lexists(recovery), "the recovery file is left alone")
                self.assertFalse(os.path.exists(self.scratch.path("k.txt")))


# Again under a window manager: a file changed on disk, seen when the window gets the focus back.
EditorFilesTestUnderWindowManager = harness.also_under_window_manager(
    EditorFilesTest,
    "test_a_file_rewritten_by_another_program_asks_before_a_save",
)


if __name__ == "__main__":
    unittest.main()
