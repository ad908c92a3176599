"""The benchmark table's ratio column, for every kind of row (bench.py)."""

import unittest

import bench
from bench import Row


def floor_row(unit):
    return Row("figure", unit, ("run", "figure"), ("floor run", "figure"), floor_name="floor")


def target_row(unit, target):
    return Row("figure", unit, ("run", "figure"), target=target)


class RatioTest(unittest.TestCase):
    def test_each_kind_of_row_says_how_the_program_compares(self):
        cases = [
            # (case, row, program, floor or target, ratio column)
            ("within a target", target_row("s", 0.001), 0.0005, 0.001, "met"),
            ("over a target", target_row("%", 2.0), 3.0, 2.0, "missed, 1.5× the target"),
            ("a target of 0 held", target_row("count", 0.0), 0.0, 0.0, "met"),
            ("a target of 0 missed", target_row("count", 0.0), 3.0, 0.0, "missed"),
            ("slower than the floor", floor_row("s"), 0.2, 0.1, "2.00×"),
            ("a floor that took no time", floor_row("s"), 0.2, 0.0, "—"),
            ("more memory than the floor", floor_row("MiB"), 90.0, 60.0, "1.50×"),
            ("fewer frames than the floor", floor_row("fps"), 400.0, 800.0, "2.00×"),
            ("no frames at all", floor_row("fps"), 0.0, 800.0, "no frames"),
            ("a count held", floor_row("count"), 0.0, 0.0, "held"),
            ("a count above the floor's", floor_row("count"), 1.5, 0.0, "+1.50"),
        ]
        for case, row, program, floor, expected in cases:
            with self.subTest(case):
                self.assertEqual(bench.ratio(row, program, floor), expected)


if __name__ == "__main__":
    unittest.main()
