#!/usr/bin/env python3
"""Writes the parts of the manual that the programs themselves say: on
docs/sectormap.md, every command's `--help` between the two marks below. The
manual's test runs each of them as written and compares, so a command or an
option changed in sectormap's table and not here fails it; run this after a
build to renew them:

    python3 tools/update_manual.py [BUILD]     (BUILD defaults to build/)
"""

import os
import re
import subprocess
import sys

BEGIN = "<!-- every command's --help, as tools/update_manual.py writes it -->"
END = "<!-- end of the --help pages -->"


def help_of(binary, *args):
    # argv[0] as the page writes it: usage lines name the program by it.
    result = subprocess.run(["build/sectormap", *args, "--help"], executable=binary,
                            capture_output=True, text=True, check=True)
    return result.stdout


def commands(top_help):
    """The command names, in the order the top --help lists them."""
    section = top_help[top_help.index("Subcommands:"):]
    return re.findall(r"^  (\w+) ", section, re.M)


def pages(binary):
    top = help_of(binary)
    blocks = [("build/sectormap --help", top)]
    blocks += [(f"build/sectormap {name} --help", help_of(binary, name)) for name in commands(top)]
    text = [BEGIN]
    for command, output in blocks:
        # Each line of the output as it is, the blank one at its end too.
        text += ["", "```", f"$ {command}", *output.split("\n")[:-1], "```"]
    return "\n".join(text + ["", END])


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    page = os.path.join(root, "docs", "sectormap.md")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    start, end = text.index(BEGIN), text.index(END) + len(END)
    text = text[:start] + pages(os.path.join(build, "sectormap")) + text[end:]
    with open(page, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
