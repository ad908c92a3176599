"""The mesh of the web viewer's build equals the native one bit for bit.

A few hundred maps are generated (a fixed seed: the same maps every run):
sectors of 3 to 8 walls at random places, heights and portals, coordinates
written with few or many digits, with exponents and signs, so that the
reading of numbers, the steps between floors and ceilings and the fans of
the floors are all exercised. Each is loaded and meshed by mesh_dump built
natively and by the same source built with emscripten, run under node; the
two lists of vertex bytes must be the same.

Usage: compare_meshes.py NATIVE_MESH_DUMP WASM_MESH_DUMP.js
"""

import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

MAPS = 300


def number(rng):
    value = rng.uniform(-60.0, 60.0)
    style = rng.randrange(6)
    if style == 0:
        return str(round(value))
    if style == 1:
        return f"{value:.1f}"
    if style == 2:
        return repr(value)  # every digit a double has
    if style == 3:
        return f"{value:.3e}"
    if style == 4:
        return f"{value / 1000:.9g}"
    return "-0" if rng.random() < 0.5 else f"{value:.7f}"


def generated_map(rng):
    sectors = rng.randint(1, 31)
    lines = ["[SECTOR]"]
    walls = []
    for slot in range(1, sectors + 1):
        count = rng.randint(3, 8)
        if len(walls) + count > 128:
            count = 128 - len(walls)
        if count < 1:
            sectors = slot - 1
            break
        first = len(walls)
        floor = rng.uniform(-3, 3)
        ceiling = floor + rng.choice([rng.uniform(0.2, 6), rng.uniform(-1, 0.2)])
        lines.append(f"{slot} {first} {count} {floor:.6g} {ceiling:.6g}")
        # Mostly convex outlines around a centre, some anything at all.
        cx, cy = rng.uniform(-40, 40), rng.uniform(-40, 40)
        points = []
        for k in range(count):
            if rng.random() < 0.8:
                angle = 2 * math.pi * k / count
                radius = rng.uniform(1, 8)
                points.append((f"{cx + radius * math.cos(angle):.5g}",
                               f"{cy + radius * math.sin(angle):.5g}"))
            else:
                points.append((number(rng), number(rng)))
        for k in range(count):
            start, end = points[k], points[(k + 1) % count]
            portal = rng.randint(1, sectors) if rng.random() < 0.4 else 0
            walls.append(f"{start[0]} {start[1]} {end[0]} {end[1]} {portal}")
    # Portals name only sectors the file has.
    fixed = []
    for wall in walls:
        values = wall.split()
        if int(values[4]) > sectors:
            values[4] = "0"
        fixed.append(" ".join(values))
    return "\n".join(lines[: sectors + 1] + ["[WALL]"] + fixed) + "\n"


def main():
    native, wasm = sys.argv[1], sys.argv[2]
    rng = random.Random(29)
    folder = tempfile.mkdtemp(prefix="sectorwalk-meshes-")
    try:
        paths = []
        for index in range(MAPS):
            path = os.path.join(folder, f"map{index:03}.txt")
            with open(path, "w") as f:
                f.write(generated_map(rng))
            paths.append(path)
        paths.append(os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
            os.path.abspath(__file__)))), "map.txt"))
        lists = {}
        for name, command in (("native", [native]), ("wasm", ["node", wasm])):
            out = os.path.join(folder, name + ".txt")
            subprocess.run(command + [out] + paths, check=True, stdout=subprocess.DEVNULL,
                           timeout=600)
            with open(out) as f:
                lists[name] = f.read().splitlines()
        native_list, wasm_list = lists["native"], lists["wasm"]
        if len(native_list) != len(paths) or len(wasm_list) != len(paths):
            print(f"{len(paths)} maps, {len(native_list)} native meshes, "
                  f"{len(wasm_list)} WebAssembly meshes")
            return 1
        loaded = sum(1 for line in native_list if line != "refused")
        if loaded < MAPS * 9 // 10:
            print(f"only {loaded} of {len(paths)} maps loaded: the generator is off")
            return 1
        differing = [p for p, a, b in zip(paths, native_list, wasm_list) if a != b]
        for path in differing[:5]:
            with open(path) as f:
                print(f"{path} meshes differently:\n{f.read()}")
        vertices = sum(int(line.split()[0]) for line in native_list if line != "refused")
        print(f"{loaded} maps, {vertices} vertices: "
              f"{len(differing)} meshes differ between the native and the WebAssembly build")
        return 1 if differing else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
