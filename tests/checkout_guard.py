"""Every test writes only inside its own scratch folder: ctest takes a note of
the checkout's state before the first test (snapshot) and, after the last,
names every file of the checkout that a test made or changed (compare),
outside the build folders git ignores. A test that writes through a link, or
to a relative path from the folder it runs in, fails the run here.

    checkout_guard.py snapshot|compare SOURCE STATE_FILE

Outside a git checkout (an unpacked release) there is nothing to compare."""

import json
import os
import subprocess
import sys


def changed_files(source):
    """{path: [status, size, mtime]} of the files git sees changed or new,
    or None when the source is no git checkout."""
    try:
        done = subprocess.run(
            ["git", "-C", source, "status", "--porcelain=v1", "-z", "--untracked-files=all",
             "--ignore-submodules"],
            stdin=subprocess.DEVNULL, capture_output=True)
    except FileNotFoundError:
        return None
    if done.returncode != 0:
        return None
    found = {}
    entries = done.stdout.split(b"\0")
    i = 0
    while i < len(entries):
        entry = entries[i].decode(errors="replace")
        i += 1
        if len(entry) < 4:
            continue
        status, path = entry[:2], entry[3:]
        if "R" in status or "C" in status:
            i += 1  # the name it had
        try:
            info = os.lstat(os.path.join(source, path))
            found[path] = [status, info.st_size, info.st_mtime_ns]
        except OSError:
            found[path] = [status, None, None]
    return found


def main():
    mode, source, state_file = sys.argv[1:4]
    now = changed_files(source)
    if now is None:
        print(f"checkout_guard: {source} is no git checkout (or git is missing): nothing to "
              "compare")
        return 0
    if mode == "snapshot":
        with open(state_file, "w") as f:
            json.dump(now, f)
        print(f"checkout_guard: {len(now)} files changed or new before the tests")
        return 0
    with open(state_file) as f:
        before = json.load(f)
    written = sorted(p for p, state in now.items() if before.get(p) != state)
    if written:
        print("checkout_guard: the tests wrote into the checkout, outside their scratch folders:")
        for path in written:
            print(f"  {path} ({'changed' if path in before else 'new'})")
        return 1
    print("checkout_guard: the tests left the checkout as it was")
    return 0


if __name__ == "__main__":
    sys.exit(main())
