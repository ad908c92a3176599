#!/usr/bin/env python3
"""Checks that a fresh Debian machine gets, from tools/setup.sh, everything the
build and the tests use. Every system header named in the compiler's
dependency files, every library the build linked and every pkg-config file it
read, every shared library the built programs and test binaries load (ldd of
each, and what the GL driver opens at run time), and every program the build,
the tests and the scripts start must belong to a package on the set-up's
list, to the base image, or to a dependency of one of them. Each package that
does not is named with what needs it, and the exit status is 1.

    tools/check_packages.py --build BUILD [--setup tools/setup.sh]

ctest runs it as setup.packages, so a package installed here by hand and
missing from the list fails the test command on this machine too.

Only Depends and Pre-Depends count as dependencies (an image may be set to
install no Recommends). The Debian package that cpack makes is checked too:
every library the programs open as they run that ldd does not show, and so
no Depends that dpkg-shlibdeps writes names, must come with a package its
Recommends names (CPACK_DEBIAN_PACKAGE_RECOMMENDS, read from the build's
CPackConfig.cmake), with one of their dependencies or with one every Debian
system has. The programs the tests start are those of PROGRAMS and every one
that a script under tests/ or tools/ starts by a literal name. The base image is BASE_IMAGE and every package of
priority "required", which every Debian system has. It reads a tree built by
CMake's Makefile generator (the default), which keeps the compiler's
dependency files.
"""

import argparse
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import harness  # noqa: E402  (found through the path set just above)

BASE_IMAGE = ("g++", "cmake", "libgtest-dev", "libbenchmark-dev", "clang", "valgrind", "python3")

# The programs the tests and the scripts start, beside those CMake found (in
# the build's cache), and who starts them.
PROGRAMS = {
    "Xvfb": "tests/e2e/harness.py (every display)",
    "xdotool": "tests/e2e/harness.py (input, windows)",
    "xclip": "tests/e2e/test_editor_clipboard.py (the X clipboard's other end)",
    "import": "tests/e2e/harness.py (screenshots)",
    "openbox": "tests/e2e/harness.py (the window manager)",
    "wmctrl": "tests/e2e/harness.py (the window manager's answers, moves and closes)",
    "convert": "tests/e2e/test_editor_preview.py, take_screenshot.py",
    "setpriv": "tests/e2e/harness.py (children that die with the test)",
    "python3": "ctest (the end-to-end tests), tools/bench.sh",
    "cat": "tests/bench/bench.py (the floor of check)",
    "ctest": "test.sh",
    "clang": "tools/fuzz.sh",
    "clang++": "tools/fuzz.sh",
    "nproc": "test.sh",
    "awk": "tools/fuzz.sh",
    "dpkg-query": "tools/setup.sh",
    "apt-get": "tools/setup.sh",
    "apt-cache": "tools/check_packages.py",
    "ldd": "tools/check_packages.py",
    "cpack": "tests/e2e/test_package.py (the package)",
    "dpkg-shlibdeps": "cpack (the package's dependencies)",
    "dpkg": "tests/e2e/test_package.py (unpacking)",
    "dpkg-deb": "tests/e2e/test_package.py (the control fields)",
    "desktop-file-validate": "tests/e2e/test_package.py, ctest package.desktop_entry",
    "chromium": "tests/e2e/browser.py (the web page's tests)",
    "node": "tests/web/compare_meshes.py (the web viewer's mesh), emscripten's tools",
    "lintian": "tests/e2e/test_package.py (the package as a maintainer checks it)",
    "hardening-check": "tests/e2e/test_package.py (the programs' hardening)",
    "dpkg-parsechangelog": "tests/e2e/test_package.py (the changelog)",
    "man": "tests/e2e/test_package.py (the manual pages)",
    "gio": "tests/e2e/test_package.py (the map type)",
    "update-mime-database": "tests/e2e/test_package.py (the map type)",
}
# The folders whose scripts start programs: a literal program name first in
# a subprocess call there is started too, listed above or not.
SCRIPT_FOLDERS = ("tests", "tools")
SUBPROCESS_CALL = re.compile(
    r"subprocess\.(?:run|Popen|call|check_call|check_output)\(\s*\[\s*\"([\w.+-]+)\"")
# Python modules the tests import from Debian's python3, and who imports them.
PYTHON = "/usr/bin/python3"
PYTHON_MODULES = {
    "numpy": "tests/model/test_float32_model.py (the float32 model)",
}
# Libraries the tests load themselves, through ctypes.
LIBRARIES = {
    "libX11.so.6": "tests/e2e/harness.py (the close request), editor_app.py (the screen's dpi)",
}
# Files a tool finds for itself, by the command that names them: the fuzzers' runtime.
TOOL_FILES = [
    (["clang++", f"-print-file-name=libclang_rt.fuzzer-{platform.machine()}.a"],
     "libFuzzer, for tools/fuzz.sh"),
]


def run(command, **kwargs):
    return subprocess.run(
        command, stdin=subprocess.DEVNULL, capture_output=True, text=True, **kwargs
    )


# ---------------------------------------------------------------- packages


def listed_packages(setup):
    script = 'source "$1" && printf "%s\\n" "${SECTORWALK_PACKAGES[@]}"'
    done = run(["bash", "-c", script, "_", setup])
    if done.returncode != 0 or not done.stdout.split():
        raise SystemExit(
            f"check_packages: cannot read SECTORWALK_PACKAGES from {setup}: {done.stderr}"
        )
    return done.stdout.split()


def installed_packages():
    """{name: priority} of every package installed here."""
    done = run(["dpkg-query", "-W", "-f=${db:Status-Status} ${Package} ${Priority}\\n"])
    packages = {}
    for line in done.stdout.splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[0] == "installed":
            packages[fields[1]] = fields[2] if len(fields) > 2 else ""
    return packages


def bare(name):
    """A package name without its architecture or the marks of a virtual one."""
    return name.strip().strip("<>").split(":")[0]


def dependency_graph(packages):
    """{package: {what it depends on}} of the packages and, recursively, every
    installed package they depend on."""
    if not packages:
        return {}
    done = run(
        ["apt-cache", "depends", "--recurse", "--installed", "--no-recommends", "--no-suggests",
         "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *sorted(packages)]
    )
    graph = {}
    current = None
    for line in done.stdout.splitlines():
        if not line.startswith(" "):
            current = graph.setdefault(bare(line), set())
        elif current is not None:
            kind, _, name = line.strip().lstrip("|").partition(":")
            if kind in ("Depends", "PreDepends") and name.strip():
                current.add(bare(name))
    return graph


def reached(graph, start):
    """Every package reached from those in start, start included."""
    seen = set()
    todo = list(start)
    while todo:
        package = todo.pop()
        if package not in seen:
            seen.add(package)
            todo.extend(graph.get(package, ()))
    return seen


# ------------------------------------------------------------------- needs


class Needs:
    """What the build and the tests use: files by path, each with why."""

    def __init__(self, trees):
        self.trees = [os.path.realpath(t) + os.sep for t in trees]
        self.files = {}  # path -> [why]
        self.seen = {}  # path -> whether it lies outside the trees
        self.linked = set()  # what ldd shows the built programs load
        self.opened = {}  # path -> [why]: what they open themselves as they run
        self.problems = []  # what cannot be looked up at all

    def outside(self, path):
        real = os.path.realpath(path)
        return not any(real.startswith(t) or real + os.sep == t for t in self.trees)

    def add(self, path, why):
        path = os.path.normpath(path)
        if path not in self.seen:
            self.seen[path] = os.path.isabs(path) and self.outside(path)
        if self.seen[path]:
            whys = self.files.setdefault(path, [])
            if why not in whys:
                whys.append(why)


def cache_entries(build):
    entries = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
        for line in f:
            match = re.match(r"([^#/][^:]*):([A-Z]+)=(.*)$", line.rstrip("\n"))
            if match:
                entries[match.group(1)] = (match.group(2), match.group(3))
    return entries


def add_build_files(needs, build, cache):
    depfiles = 0
    for folder, _, names in os.walk(build):
        for name in names:
            path = os.path.join(folder, name)
            if name.endswith(".d"):
                depfiles += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read().replace("\\\n", " ")
                for token in re.split(r"(?<!\\)\s+", text):
                    if token and not token.endswith(":"):
                        needs.add(token.replace("\\ ", " "), "a header the build compiled against")
            elif name == "link.txt":
                with open(path, encoding="utf-8", errors="replace") as f:
                    for token in f.read().split():
                        if token.startswith("/") and os.path.isfile(token):
                            needs.add(token, "a library the build linked")
    if depfiles == 0:
        raise SystemExit(
            f"check_packages: no compiler dependency files in {build}: it needs a built "
            "tree of CMake's Makefile generator"
        )
    pkg_config = cache.get("PKG_CONFIG_EXECUTABLE", ("", "pkg-config"))[1]
    for key, (kind, value) in cache.items():
        # Programs only: a library CMake found is used where it is linked.
        if kind == "FILEPATH" and os.path.isabs(value) and is_program(value):
            needs.add(value, f"found by CMake ({key})")
        elif key.endswith("_MODULE_NAME") and kind == "INTERNAL" and value:
            for module in value.split(";"):
                done = run([pkg_config, "--path", module])
                if done.returncode == 0 and done.stdout.strip():
                    needs.add(done.stdout.strip(), f"the pkg-config module {module}")
                else:
                    needs.problems.append(f"pkg-config finds no module {module}")
    for key in ("CMAKE_COMMAND", "CMAKE_CTEST_COMMAND"):
        if key in cache:
            needs.add(cache[key][1], f"found by CMake ({key})")


def is_program(path):
    return os.path.isfile(path) and os.access(path, os.X_OK) and ".so" not in os.path.basename(path)


def elf_files(build):
    """The executables and shared objects of the build, but CMake's probes."""
    found = []
    for folder, folders, names in os.walk(build):
        folders[:] = [f for f in folders if f != "CMakeFiles"]
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not (os.access(path, os.X_OK) or ".so" in name):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    found.append(path)
    return sorted(found)


def add_ldd(needs, build):
    for path in elf_files(build):
        done = run(["ldd", path])
        relative = os.path.relpath(path, build)
        for line in done.stdout.splitlines():
            line = line.strip()
            if "=> not found" in line:
                needs.problems.append(f"{relative} needs {line.split()[0]}, which is not found")
            match = re.search(r"(?:=> )?(/\S+) \(0x", line)
            if match:
                needs.add(match.group(1), f"loaded by {relative}")
                needs.linked.add(os.path.realpath(match.group(1)))


def traced_libraries(run_it, env):
    """The shared objects that run_it(env) makes a program load, those it
    opens itself included, from the dynamic loader's own trace."""
    folder = tempfile.mkdtemp(prefix="sectorwalk-packages-")
    try:
        run_it(dict(env, LD_DEBUG="libs", LD_DEBUG_OUTPUT=os.path.join(folder, "trace"),
                    ASAN_OPTIONS="detect_leaks=0"))
        loaded = set()
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), errors="replace") as f:
                loaded.update(re.findall(r"calling init: (/\S+)", f.read()))
        return loaded
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def add_runtime(needs, build):
    """What the GL driver opens at run time, which ldd does not see: through
    EGL with no window system (sectormap shot), and through GLX in a window
    on a private Xvfb (the viewer, until its window shows)."""
    sectormap = os.path.join(build, "sectormap")
    viewer = os.path.join(build, "sectorwalk")
    scratch = harness.Scratch()
    try:
        scratch.copy_from_repo(*harness.DATA_FILES)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

        def shot(traced):
            map_file, picture = scratch.path(harness.MAP_FILE), scratch.path("shot.png")
            subprocess.run([sectormap, "shot", map_file, "-o", picture], env=traced,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=harness.TIMEOUT)

        if os.access(sectormap, os.X_OK):
            for path in traced_libraries(shot, env):
                needs.add(path, "loaded by sectormap shot")
                needs.opened.setdefault(path, []).append("sectormap shot")
        # Without them the programs below are missing, which is told.
        if not (os.access(viewer, os.X_OK) and shutil.which("Xvfb") and shutil.which("xdotool")):
            return
        display = harness.Display()
        try:
            def window(traced):
                process = harness.Viewer(scratch, display, display.env(traced), command=[viewer])
                try:
                    process.wait_window(focus=False)
                except harness.ViewerError as error:
                    needs.problems.append(f"the viewer's libraries are not all known: {error}")
                finally:
                    process.kill()

            for path in traced_libraries(window, env):
                needs.add(path, "loaded by sectorwalk in a window")
                needs.opened.setdefault(path, []).append("sectorwalk in a window")
        finally:
            display.stop()
    finally:
        scratch.delete()


def debian_program(name):
    """Where the program of that name is: on PATH, or where Debian puts it
    when what is on PATH is no package's (a copy of one's own first on PATH)."""
    paths = []
    found = shutil.which(name)
    if found:
        paths.append(found)
    for folder in ("/usr/bin", "/bin", "/usr/sbin", "/sbin"):
        candidate = os.path.join(folder, name)
        if os.path.exists(candidate):
            paths.append(candidate)
    return paths


def started_programs(source):
    """{name: why} of PROGRAMS and of every program a script under
    SCRIPT_FOLDERS starts by a literal name."""
    programs = dict(PROGRAMS)
    for top in SCRIPT_FOLDERS:
        for folder, _, names in os.walk(os.path.join(source, top)):
            for name in sorted(names):
                if not name.endswith(".py"):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for program in SUBPROCESS_CALL.findall(f.read()):
                        programs.setdefault(program, os.path.relpath(path, source))
    return programs


def add_programs(needs, source):
    """[(name, where it may be, what starts it)] of the programs started;
    the files and libraries that tools and tests need go into needs."""
    programs = []
    for name, why in started_programs(source).items():
        paths = debian_program(name)
        if not paths:
            needs.problems.append(f"the program {name}, started by {why}, is not installed")
        programs.append((name, paths, f"a program started by {why}"))
    for command, why in TOOL_FILES:
        if shutil.which(command[0]):
            path = run(command).stdout.strip()
            if os.path.isabs(path) and os.path.isfile(path):
                needs.add(path, why)
            else:
                needs.problems.append(f"{' '.join(command)} finds nothing ({why})")
    for module, why in PYTHON_MODULES.items():
        done = run([PYTHON, "-c", f"import {module}; print({module}.__file__)"])
        if done.returncode == 0 and os.path.isabs(done.stdout.strip()):
            needs.add(done.stdout.strip(), f"the Python module {module}, imported by {why}")
        else:
            needs.problems.append(f"{PYTHON} cannot import {module}, imported by {why}")
    ldconfig = shutil.which("ldconfig") or "/sbin/ldconfig"
    known = run([ldconfig, "-p"]).stdout
    for library, why in LIBRARIES.items():
        paths = re.findall(rf"^\s*{re.escape(library)} \(.*\) => (\S+)$", known, re.M)
        if paths:
            needs.add(paths[0], f"loaded by {why}")
        else:
            needs.problems.append(f"{library}, loaded by {why}, is not installed")
    return programs


# ------------------------------------------------------------------ owners


def variants(path):
    """The names a file may be registered under: as given, resolved, and each
    with and without the /usr of a merged /usr."""
    names = {path, os.path.realpath(path)}
    for name in list(names):
        if name.startswith("/usr/") and name.split("/")[2] in ("lib", "lib64", "bin", "sbin"):
            names.add(name[len("/usr"):])
        elif name.split("/")[1] in ("lib", "lib64", "bin", "sbin"):
            names.add("/usr" + name)
    return names


def owners_of(paths):
    """{path: {package}} for every path some installed package holds."""
    owners = {}
    paths = sorted(paths)
    for start in range(0, len(paths), 500):
        done = run(["dpkg-query", "-S", *paths[start : start + 500]])
        for line in done.stdout.splitlines():
            if line.startswith("diversion by"):
                continue
            packages, sep, path = line.rpartition(": ")
            if sep:
                owners.setdefault(path, set()).update(bare(p) for p in packages.split(","))
    return owners


def package_recommends(config):
    """The Recommends of the Debian package, from CPack's configuration."""
    try:
        with open(config, encoding="utf-8") as f:
            text = f.read()
    except OSError as error:
        raise SystemExit(f"check_packages: cannot read {config}: {error}")
    match = re.search(r'set\(CPACK_DEBIAN_PACKAGE_RECOMMENDS "([^"]*)"\)', text)
    return [bare(p.split("(")[0]) for p in match.group(1).split(",")] if match else []


def recommends_problems(needs, owners, installed, config):
    """What the package's Recommends lacks: every library the programs open
    as they run, which ldd does not show (and so no Depends that
    dpkg-shlibdeps makes names), must come with a package it recommends or
    depends on, or with one every Debian system has. Each package that does
    not is named, with what opens it."""
    recommends = package_recommends(config)
    problems = [f"the package recommends {p} (in {config}), which is not installed here"
                for p in recommends if p not in installed]

    def held(path):
        return set().union(*(owners.get(n, set()) for n in variants(path)))

    depends = set().union(set(), *(held(path) for path in needs.linked))
    required = {p for p, priority in installed.items() if priority == "required"}
    opened = {path: whys for path, whys in needs.opened.items()
              if os.path.realpath(path) not in needs.linked and held(path)}
    graph = dependency_graph(set(recommends) | depends | required |
                             set().union(set(), *(held(p) for p in opened)))
    granted = reached(graph, (set(recommends) & set(installed)) | depends | required)
    lacking = {}
    for path, whys in sorted(opened.items()):
        packages = held(path)
        if not packages & granted:
            for package in packages:
                lacking.setdefault(package, []).append(f"{path}, opened by {', '.join(whys)}")
    for package, whats in sorted(lacking.items()):
        more = f" and {len(whats) - 1} more" if len(whats) > 1 else ""
        problems.append(f"the package's Recommends (in {config}) lacks {package}: "
                        f"{whats[0]}{more}")
    return problems


def check(build, setup, package_config=None):
    build = os.path.abspath(build)
    cache = cache_entries(build)
    source = cache.get("CMAKE_HOME_DIRECTORY", ("", SOURCE))[1]
    needs = Needs([source, build])
    add_build_files(needs, build, cache)
    add_ldd(needs, build)
    add_runtime(needs, build)
    programs = add_programs(needs, source)

    listed = listed_packages(setup)
    installed = installed_packages()
    problems = list(needs.problems)
    problems += [
        f"{p} is on the list in {setup} but not installed here (run the set-up)"
        for p in listed if p not in installed
    ]
    base = set(BASE_IMAGE) | {p for p, priority in installed.items() if priority == "required"}

    # (what is needed, why, the names it may be registered under)
    lookups = [(path, whys, variants(path)) for path, whys in needs.files.items()]
    lookups += [(name, [why], set().union(*map(variants, paths)))
                for name, paths, why in programs if paths]
    owners = owners_of(set().union(*(names for _, _, names in lookups)))
    held = [(what, whys, set().union(*(owners.get(n, set()) for n in names)))
            for what, whys, names in lookups]

    graph = dependency_graph(set(listed) | base | set().union(*(p for _, _, p in held)))
    allowed = reached(graph, set(listed) | base)
    missing = {}  # package -> {why: [what]}
    for what, whys, packages in held:
        if not packages:
            problems.append(f"{what} ({', '.join(whys)}) belongs to no installed package")
        elif not packages & allowed:
            for package in packages:
                for why in whys:
                    missing.setdefault(package, {}).setdefault(why, []).append(what)

    problems += recommends_problems(
        needs, owners, installed, package_config or os.path.join(build, "CPackConfig.cmake"))
    if missing:
        # What to add: the missing packages that no other missing one brings in.
        pulled = set()
        for package in missing:
            pulled |= reached(graph, graph.get(package, ())) - {package}
        to_add = sorted(set(missing) - pulled) or sorted(missing)
        print(
            f"check_packages: {len(missing)} package{'s' if len(missing) != 1 else ''} that "
            f"the build or the tests use {'are' if len(missing) != 1 else 'is'} neither on the "
            f"list in {setup} nor in the base image, nor a dependency of either:"
        )
        for package in sorted(missing):
            print(f"  {package}:")
            for why, whats in sorted(missing[package].items()):
                whats = sorted(whats)
                more = f" and {len(whats) - 1} more" if len(whats) > 1 else ""
                print(f"    {why}: {whats[0]}{more}")
        print(f"check_packages: add to SECTORWALK_PACKAGES in {setup}: " + " ".join(to_add))
    for problem in problems:
        print(f"check_packages: {problem}")
    if missing or problems:
        return 1
    print(
        f"check_packages: {len(needs.files)} files and {len(programs)} programs, each from a "
        f"package of the set-up's {len(listed)}, the base image or their dependencies "
        f"({len(allowed)} packages)"
    )
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="a build folder, built")
    parser.add_argument("--setup", default=os.path.join(HERE, "setup.sh"),
                        help="the set-up script whose list is checked (default: tools/setup.sh)")
    parser.add_argument("--package-config",
                        help="CPack's configuration whose Recommends is checked (default: "
                             "CPackConfig.cmake in the build folder)")
    args = parser.parse_args()
    for tool in ("dpkg-query", "apt-cache", "ldd"):
        if shutil.which(tool) is None:
            print(f"check_packages: needs {tool} (a Debian system)")
            return 2
    return check(args.build, args.setup, args.package_config)


if __name__ == "__main__":
    sys.exit(main())
