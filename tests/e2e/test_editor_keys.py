"""The README's key table for sectoredit and the editor's command table
(`sectoredit --list-commands`, the table the editor's keys, menus, buttons
and help are made from) name the same keys, both ways."""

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


class EditorKeysTest(unittest.TestCase):
    def test_the_readme_names_every_key_of_the_command_table_and_no_other(self):
        table = {key for _, keys in command_table() for key in keys}
        readme = readme_keys()
        self.assertEqual(sorted(table - readme), [], "keys missing from the README's table")
        self.assertEqual(sorted(readme - table), [], "keys in the README that no command has")

    def test_no_key_runs_two_commands_in_one_mode(self):
        seen = {}
        for name, keys in command_table():
            for key in keys:
                self.assertNotIn(key, seen, f"{key} is both {seen.get(key)} and {name}")
                seen[key] = name


if __name__ == "__main__":
    unittest.main()
