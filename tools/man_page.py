#!/usr/bin/env python3
"""Makes the package's compressed documentation: a manual page from a
program's own --help (help2man), and any file gzipped as Debian wants it.

    man_page.py man PROGRAM NAME-LINE INCLUDE OUTPUT.1.gz [--commands]
    man_page.py gzip INPUT OUTPUT.gz

With --commands the page also has a COMMANDS section made from each
command's own --help, the commands being those the program's --help lists
under "Subcommands:", so that a new command is in the page without a word
here. The date help2man puts on the page is SOURCE_DATE_EPOCH's when set.
The gzip files carry neither a name nor a time (gzip -9n), so that the same
input always gives the same bytes.
"""

import gzip
import os
import re
import subprocess
import sys
import tempfile


def gzip_to(data, output):
    with open(output, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=f, mtime=0) as z:
            z.write(data)


def help2man(program, *options):
    """The page help2man makes of PROGRAM, in the C locale, with no display."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    made = subprocess.run(["help2man", "--no-info", "--section=1", *options, program],
                          env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if made.returncode != 0:
        raise SystemExit(f"man_page.py: help2man {program} failed:\n{made.stderr}")
    return made.stdout


def command_names(program):
    said = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    names, listing = [], False
    for line in said.splitlines():
        if re.match(r"^\S", line):
            listing = line.strip() == "Subcommands:"
        elif listing and re.match(r"^  \S", line):
            names.append(line.split()[0])
    if not names:
        raise SystemExit(f"man_page.py: {program} --help lists no commands")
    return names


def command_section(program, name):
    """One command's help as a subsection: its synopsis, its description,
    its arguments and its options (all but --help)."""
    page = help2man(program, f"--help-option={name} --help", "--name=-").splitlines()
    body = page[page.index(".SH SYNOPSIS") + 1:]
    lines = [f".SS {name}"]
    i = 0
    while i < len(body):
        line = body[i]
        if line == ".SH DESCRIPTION":
            lines.append(".PP")
        elif line in (".SH OPTIONS", '.SS "Positionals:"', '.SS "Options:"'):
            pass
        elif line == ".TP" and i + 1 < len(body) and "\\-\\-help" in body[i + 1]:
            i += 2  # the entry's term and its text
        else:
            lines.append(line)
        i += 1
    return "\n".join(lines)


def without_command_list(page):
    """The top page less the bare list of command names: COMMANDS has them."""
    return re.sub(r'^\.SS "Subcommands:"\n(?:(?!\.S[HS] ).*\n)*', "", page, flags=re.M)


def main(argv):
    if argv[:1] == ["gzip"] and len(argv) == 3:
        with open(argv[1], "rb") as f:
            gzip_to(f.read(), argv[2])
        return 0
    if argv[:1] != ["man"] or len(argv) not in (5, 6) or (len(argv) == 6 and argv[5] != "--commands"):
        sys.stderr.write(__doc__)
        return 2
    _, program, name_line, include, output = argv[:5]
    with open(include, encoding="utf-8") as f:
        extra = f.read()
    if len(argv) == 6:
        sections = [command_section(program, name) for name in command_names(program)]
        extra = "[COMMANDS]\n" + "\n".join(sections) + "\n" + extra
    with tempfile.NamedTemporaryFile("w", suffix=".h2m", encoding="utf-8") as included:
        included.write(extra)
        included.flush()
        page = help2man(program, f"--name={name_line}", f"--include={included.name}")
    gzip_to(without_command_list(page).encode("utf-8"), output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
