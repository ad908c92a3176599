"""`sectormap obj` and `sectormap svg` on real files: the OBJ loads back as a
triangle list with its material beside it, and the plan is XML with a shape
per sector and a mark per problem that `sectormap check` reports."""

import math
import os
import re
import unittest
import xml.etree.ElementTree as ET

import harness
from harness import MAP_FILE, MAP_TEXTURE

SVG = "{http://www.w3.org/2000/svg}"

# Two rooms and a triangle, with something wrong in each: a ceiling below
# its floor, an open outline, a portal with no twin, a portal outside the
# sector table (an error) and a wall no sector uses; and lines of the file
# that are at no place of the plan.
BROKEN_MAP = """0 0 0 0 0
[SECTOR]
1 0 4 0 3
2 4 4 0.5 0.2
3 8 3 0 2
[WALL]
0 0 4 0 0
4 0 4 4 0
4 4 0 4 2
0 4 0 1 0
0 4 4 4 0
4 4 4 6 0
4 6 0 6 0
0 6 0 4 0
10 0 12 0 40
12 0 10 2 0
10 2 10 0 0
20 20 21 21 0
[FOO]
"""

DIAGNOSTIC = re.compile(r"^(?P<path>.*):(?P<line>\d+): (?P<severity>error|warning): (?P<text>.*)$")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def parse_obj(text):
    """(vertex count, uv count, faces, groups, mtllib, usemtl) of an OBJ text;
    faces as (v, vt) index triples, groups as {name: face count}."""
    vertices = uvs = 0
    faces, groups, mtllib, usemtl = [], {}, [], []
    group = None
    for line in text.splitlines():
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        kind, rest = fields[0], fields[1:]
        if kind == "v":
            assert len(rest) == 3 and all(math.isfinite(float(x)) for x in rest), line
            vertices += 1
        elif kind == "vt":
            assert len(rest) == 2 and all(math.isfinite(float(x)) for x in rest), line
            uvs += 1
        elif kind == "f":
            assert group is not None, "a face outside every group: " + line
            faces.append(tuple(tuple(int(i) for i in corner.split("/")) for corner in rest))
            groups[group] += 1
        elif kind == "g":
            group = rest[0]
            groups.setdefault(group, 0)
        elif kind == "mtllib":
            mtllib.append(" ".join(rest))
        elif kind == "usemtl":
            usemtl.append(" ".join(rest))
        else:
            raise AssertionError("unexpected OBJ line: " + line)
    return vertices, uvs, faces, groups, mtllib, usemtl


def mtl_statements(text):
    statements = {}
    for line in text.splitlines():
        if line and not line.startswith("#"):
            key, _, value = line.partition(" ")
            statements[key] = value
    return statements


class ExportTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.scratch_folder(self, "export")

    def path(self, relative):
        return os.path.join(self.folder, relative)

    def write(self, relative, content):
        os.makedirs(os.path.dirname(self.path(relative)) or self.folder, exist_ok=True)
        with open(self.path(relative), "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode())

    def sectormap(self, *args):
        """Runs the tool in the scratch folder: (status, stdout, stderr) as text."""
        result = harness.run_sectormap(*args, cwd=self.folder)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def test_obj_with_its_material_beside_it(self):
        # Relative paths from a working folder that is neither the map's nor the output's.
        with open(os.path.join(harness.source_root(), MAP_FILE), "rb") as f:
            self.write("maps/" + MAP_FILE, f.read())
        self.write("maps/" + MAP_TEXTURE, harness.png_bytes(2, 2, 3, (200, 40, 40)))
        os.mkdir(self.path("export"))
        status, out, err = self.sectormap("obj", "maps/" + MAP_FILE, "-o", "export/level.obj")
        self.assertEqual((status, out, err), (0, "", ""))
        self.assertEqual(sorted(os.listdir(self.path("export"))), ["level.mtl", "level.obj"])

        obj_text = read(self.path("export/level.obj"))
        vertices, uvs, faces, groups, mtllib, usemtl = parse_obj(obj_text)
        self.assertGreater(len(faces), 0)
        self.assertEqual(vertices, 3 * len(faces))
        self.assertEqual(uvs, vertices)
        # The triangle list as it is: face k takes vertices 3k+1..3k+3, v and vt alike.
        for k, face in enumerate(faces):
            expected = tuple((3 * k + i, 3 * k + i) for i in (1, 2, 3))
            self.assertEqual(face, expected, f"face {k + 1}")
        self.assertTrue(groups and all(re.fullmatch(r"sector_\d+", g) for g in groups), groups)
        self.assertEqual(sum(groups.values()), len(faces))

        self.assertEqual(mtllib, ["level.mtl"])
        mtl = mtl_statements(read(self.path("export/level.mtl")))
        self.assertEqual(set(usemtl), {mtl["newmtl"]})
        texture = os.path.join(self.path("export"), mtl["map_Kd"])
        self.assertFalse(os.path.isabs(mtl["map_Kd"]), "the files can move together")
        self.assertTrue(os.path.isfile(texture), texture)
        self.assertTrue(os.path.samefile(texture, self.path("maps/" + MAP_TEXTURE)))

        # Without -o: the same mesh on standard output, with no material.
        status, out, err = self.sectormap("obj", "maps/" + MAP_FILE)
        self.assertEqual((status, err), (0, ""))
        material = re.compile(r"^(mtllib|usemtl) .*\n", re.MULTILINE)
        self.assertEqual(out, material.sub("", obj_text))

    def test_obj_warns_when_the_texture_of_its_material_does_not_exist(self):
        with open(os.path.join(harness.source_root(), MAP_FILE), "rb") as f:
            self.write("maps/" + MAP_FILE, f.read())
        cases = [
            # (case, extra options, the texture the material names)
            ("--data without the texture", ["--data", "maps"], "maps/" + MAP_TEXTURE),
            ("beside the map it is missing: the program's own", [], None),
        ]
        for case, options, texture in cases:
            with self.subTest(case):
                status, out, err = self.sectormap("obj", "maps/" + MAP_FILE, "-o", "level.obj",
                                                  *options)
                self.assertEqual((status, out), (0, ""))
                mtl = read(self.path("level.mtl"))
                if texture is None:
                    self.assertEqual(err, "")
                    named = re.search(r"^map_Kd (.*)$", mtl, re.M).group(1)
                    self.assertTrue(os.path.isfile(self.path(named)), named)
                else:
                    self.assertEqual(
                        err,
                        f"sectormap: warning: level.mtl points at {texture}, which does not "
                        "exist\n",
                    )
                    self.assertIn(f"map_Kd {texture}\n", mtl)

    def test_obj_of_a_map_the_viewer_refuses(self):
        self.write(MAP_FILE, BROKEN_MAP)
        status, out, err = self.sectormap("obj", MAP_FILE, "-o", "level.obj")
        self.assertEqual(status, 2)
        self.assertEqual(out, "")
        self.assertRegex(err, r"^sectormap: map\.txt:15: error: [^\n]*40[^\n]*\n$")
        self.assertEqual(sorted(os.listdir(self.folder)), [MAP_FILE], "nothing is written")

    def test_obj_of_walls_whose_squares_overflow_a_float(self):
        self.write(MAP_FILE, "[SECTOR]\n1 0 4 0 3\n[WALL]\n-1e30 -1e30 1e30 -1e30 0\n"
                             "1e30 -1e30 1e30 1e30 0\n1e30 1e30 -1e30 1e30 0\n"
                             "-1e30 1e30 -1e30 -1e30 0\n")
        status, out, _ = self.sectormap("check", "--strict", MAP_FILE)
        self.assertEqual(status, 1)
        self.assertIn("map.txt:4: warning: wall 0's squared length overflows a float: its texture "
                      "coordinates are infinite\n", out)
        for args in ((), ("-o", "level.obj")):
            with self.subTest(args=args):
                status, out, err = self.sectormap("obj", MAP_FILE, *args)
                self.assertEqual((status, out, err), (
                    2, "", "sectormap: cannot write the mesh as OBJ: a texture coordinate is not "
                           "finite (check names the walls whose squared length overflows a "
                           "float)\n"))
                self.assertEqual(sorted(os.listdir(self.folder)), [MAP_FILE])

    def plan(self, map_path):
        status, out, err = self.sectormap("svg", map_path, "-o", "plan.svg")
        self.assertEqual((status, out, err), (0, "", ""))
        root = ET.parse(self.path("plan.svg")).getroot()
        self.assertEqual(root.tag, SVG + "svg")
        for attribute in ("width", "height", "viewBox"):
            self.assertIn(attribute, root.attrib)
        return root

    @staticmethod
    def with_class(root, name):
        return [e for e in root.iter() if name in e.get("class", "").split()]

    def test_svg_has_a_shape_per_sector_and_a_mark_per_problem(self):
        self.write(MAP_FILE, BROKEN_MAP)
        status, report, _ = self.sectormap("check", MAP_FILE)
        self.assertEqual(status, 1)
        problems = [DIAGNOSTIC.match(line) for line in report.splitlines()[:-1]]
        self.assertTrue(all(problems), report)
        self.assertGreaterEqual(len(problems), 5, report)
        self.assertIn("error", {p["severity"] for p in problems})

        root = self.plan(MAP_FILE)
        sectors = self.with_class(root, "sector")
        self.assertEqual(sorted(s.get("id") for s in sectors), ["sector-1", "sector-2", "sector-3"])
        for sector in sectors:
            self.assertIsNotNone(sector.find(SVG + "polygon"), sector.get("id"))

        marks = {m.get("id"): m for m in self.with_class(root, "problem")}
        self.assertEqual(len(marks), len(problems))
        # Some on the plan, some only in the list beside it.
        self.assertTrue(self.with_class(root, "placed") and self.with_class(root, "unplaced"))
        for number, problem in enumerate(problems, start=1):
            mark = marks.get(f"problem-{number}")
            self.assertIsNotNone(mark, f"no mark for {problem.group(0)}")
            self.assertIn(problem["severity"], mark.get("class").split())
            self.assertEqual(
                mark.find(SVG + "title").text,
                f"{number}. line {problem['line']}: {problem['severity']}: {problem['text']}",
            )
            self.assertEqual(mark.find(SVG + "text").text, str(number))

    def test_svg_of_the_bundled_map(self):
        root = self.plan(os.path.join(harness.source_root(), MAP_FILE))
        ids = sorted(int(s.get("id").split("-")[1]) for s in self.with_class(root, "sector"))
        self.assertEqual(ids, list(range(1, 19)))
        self.assertEqual(self.with_class(root, "problem"), [])
        self.assertEqual(len(root.findall(f".//{SVG}g[@id='start']")), 1)
        self.assertEqual(len(root.findall(f".//{SVG}g[@id='ball-drop']")), 1)


if __name__ == "__main__":
    unittest.main()
