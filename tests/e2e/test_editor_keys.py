"""The README's key table for sectoredit and the editor's command table
(`sectoredit --list-commands`, the table the editor's keys, menus, buttons
and help are made from) name the same keys, both ways, and each key runs
the command written down for it here."""

import os
import re
import subprocess
import unittest

import harness

# A key cell of the README: keys separated by ", " or " or ", all in the mode
# its first one names ("Drawing: Enter, Backspace").
SCOPE = re.compile(r"^(\w+): (.*)$")


def readme_keys():
    """Every key of the key table in the README's sectoredit section."""
    with open(os.path.join(harness.source_root(), "README.md"), encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("## sectoredit"):]
    table = section[section.index("| key | what |"):]
    keys = set()
    for line in table.splitlines()[2:]:
        if not line.startswith("|"):
            break
        cell = line.split("|")[1].strip()
        prefix = ""
        scoped = SCOPE.match(cell)
        if scoped:
            prefix, cell = scoped.group(1) + ": ", scoped.group(2)
        for key in re.split(r", | or ", cell):
            keys.add(prefix + key)
    return keys


def command_table():
    """(name, keys) of every command in the editor's table."""
    result = subprocess.run([harness.editor_binary(), "--list-commands"], capture_output=True,
                            text=True, timeout=harness.TIMEOUT, check=True)
    rows = []
    for line in result.stdout.splitlines():
        name, keys, menu, label, help_text = line.split("\t")
        rows.append((name, [k for k in keys.split(", ") if k]))
    return rows


# Which command each key runs, as the README's table describes it: a key
# that runs another command than its row says (two keys swapped between
# commands) fails here, where the sets of keys alone would still match.
KEYS_RUN = {
    "Ctrl+N": "new",
    "Ctrl+O": "open",
    "Ctrl+S": "save",
    "Ctrl+Shift+S": "save_as",
    "Ctrl+R": "open_in_viewer",
    "Ctrl+Z": "undo",
    "Ctrl+Shift+Z": "redo",
    "Ctrl+Y": "redo",
    "Ctrl+A": "select_all",
    "Ctrl+Shift+A": "select_none",
    "Delete": "delete",
    "J": "join",
    "Ctrl+J": "join",
    "Ctrl+C": "copy",
    "Ctrl+X": "cut",
    "Ctrl+V": "paste",
    "Ctrl+D": "duplicate",
    "K": "selection_filter",
    "Shift+F": "select_same_floor",
    "Shift+C": "select_same_ceiling",
    "Q": "rotate_left",
    "E": "rotate_right",
    "M": "mirror_left_right",
    "Shift+M": "mirror_top_bottom",
    "S": "select_tool",
    "D": "draw_tool",
    "Drawing: Enter": "finish_drawing",
    "Drawing: Backspace": "take_back_corner",
    "R": "rectangle_tool",
    "W": "split_tool",
    "Escape": "cancel",
    "Start: Up": "face_up",
    "Start: Right": "face_right",
    "Start: Down": "face_down",
    "Start: Left": "face_left",
    "Left": "nudge_left",
    "Right": "nudge_right",
    "Up": "nudge_up",
    "Down": "nudge_down",
    "PgUp": "raise_floors",
    "PgDn": "lower_floors",
    "Shift+PgUp": "raise_ceilings",
    "Shift+PgDn": "lower_ceilings",
    "Ctrl+PgUp": "raise_sectors",
    "Ctrl+PgDn": "lower_sectors",
    "T": "start_tool",
    "O": "make_opening",
    "H": "hole_kind",
    "[": "finer_grid",
    "]": "coarser_grid",
    "F": "frame",
    "Home": "frame",
    "P": "preview",
    "G": "walk",
    "L": "frame_in_3d",
    "Walking: Escape": "stop_walking",
    "Walking: PgUp": "raise_at_crosshair",
    "Walking: PgDn": "lower_at_crosshair",
    "F1": "help",

}


class EditorKeysTest(unittest.TestCase):
    def test_the_readme_names_every_key_of_the_command_table_and_no_other(self):
        table = {key for _, keys in command_table() for key in keys}
        readme = readme_keys()
        self.assertEqual(sorted(table - readme), [], "keys missing from the README's table")
        self.assertEqual(sorted(readme - table), [], "keys in the README that no command has")

    def test_each_key_runs_the_command_the_readme_gives_it(self):
        table = {key: name for name, keys in command_table() for key in keys}
        self.assertEqual(table, KEYS_RUN)
        # and every row's keys are those of the commands the table gives them
        self.assertEqual(set(KEYS_RUN), readme_keys())

    def test_no_key_runs_two_commands_in_one_mode(self):
        seen = {}
        for name, keys in command_table():
            for key in keys:
                self.assertNotIn(key, seen, f"{key} is both {seen.get(key)} and {name}")
                seen[key] = name


if __name__ == "__main__":
    unittest.main()
