#!/usr/bin/env python3
"""Cases of the layer check: small source trees made here, checked against a
small table. Each case names the files of its tree (path -> the paths it
includes) and the problems expected (substrings, one per problem)."""

import os
import sys
import tempfile
import tomllib
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

TABLE = """
[top]
test_like = ["bench"]
tiers = [["tools", "bench"], ["driver"], ["filter"], ["colour", "jbig"], ["platform"]]
[top.through]
driver = { filter = ["records"] }
[folders.filter]
tiers = [["pcl/module"], ["frame"], ["pcl", "strata"], ["records"]]
[folders.platform]
tiers = [["com"], ["base"]]
"""

CASES = [
    ("a folder includes a lower one",
     {"filter/frame/a.cpp": ["filter/records/r.h", "platform/base/t.h"], "filter/records/r.h": [],
      "platform/base/t.h": []}, []),
    ("a folder includes a higher one",
     {"filter/records/r.h": ["filter/frame/a.h"], "filter/frame/a.h": []},
     ["filter/records/ may not include filter/frame/, which stands above it"]),
    ("two folders of one tier",
     {"filter/pcl/p.cpp": ["filter/strata/s.h"], "filter/strata/s.h": []},
     ["filter/pcl/ may not include filter/strata/, which stands beside it"]),
    ("the longest listed folder holds a file",
     {"filter/pcl/module/m.cpp": ["filter/frame/f.h"], "filter/pcl/p.cpp": ["filter/frame/f.h"],
      "filter/frame/f.h": []},
     ["filter/pcl/ may not include filter/frame/"]),
    ("top folders keep their tiers",
     {"platform/base/t.h": ["colour/c.h"], "colour/c.h": [], "jbig/j.h": ["colour/c.h"]},
     ["platform/ may not include colour/, which stands above it",
      "jbig/ may not include colour/, which stands beside it"]),
    ("tests, fuzz targets and benchmarks include any folder",
     {"filter/records/tests/t.cpp": ["filter/frame/f.h", "tools/x.h"], "filter/records/fuzz/z.cpp": ["filter/frame/f.h"],
      "bench/b.cpp": ["filter/frame/tests/fixture.h"], "filter/frame/f.h": [], "filter/frame/tests/fixture.h": [],
      "tools/x.h": []}, []),
    ("code includes no test file",
     {"filter/frame/f.cpp": ["filter/records/tests/fake.h"], "filter/records/tests/fake.h": [],
      "tools/t.cpp": ["filter/frame/tests/fixture.h"], "filter/frame/tests/fixture.h": []},
     ["only tests and fuzz targets include test files", "only tests and fuzz targets include test files"]),
    ("a folder reaches another only through its gates",
     {"driver/core/d.cpp": ["filter/records/r.h", "filter/frame/f.h"], "filter/records/r.h": [], "filter/frame/f.h": []},
     ["driver/ reaches filter/ only through filter/records/"]),
    ("an ordered folder lists every folder",
     {"filter/extra/e.cpp": [], "filter/top.h": []},
     ["filter/extra: not in the order", "files directly in filter/: not in the order"]),
    ("a folder left out of the order is a problem, never a note",
     {"platform/ipc/i.cpp": ["platform/com/c.h"], "platform/com/c.h": ["platform/base/b.h"], "platform/base/b.h": []},
     ["platform/ipc: not in the order of [folders.platform]"]),
    ("a top folder without an order of its own is checked as a whole",
     {"jbig/coder/c.cpp": ["jbig/tables/t.h"], "jbig/tables/t.h": ["platform/base/b.h"], "platform/base/b.h": []},
     []),
    ("a top folder without a tier",
     {"newthing/n.cpp": [], "filter/frame/f.cpp": ["newthing/n.h"], "newthing/n.h": []},
     ["newthing/: holds sources but has no tier", "newthing/ has no tier in [top]"]),
    ("a header beside its includer and headers from outside",
     {"filter/frame/f.cpp": ["f_local.h", "zlib.h"], "filter/frame/f_local.h": []}, []),
    ("build trees are not sources",
     {"build/CMakeCache.txt": None, "build/gen/g.cpp": ["filter/frame/f.h"], "filter/frame/f.h": []}, []),
]


def make_tree(root, files):
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            for name in includes or []:
                f.write(f'#include "{name}"\n')


class LayerCases(unittest.TestCase):
    def test_cases(self):
        table = check_layers.Table(tomllib.loads(TABLE))
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                problems, _ = check_layers.check(root, table)
                self.assertEqual(len(problems), len(expected), "\n".join(problems))
                for want in expected:
                    self.assertTrue(any(want in p for p in problems), f"{want!r} not in:\n" + "\n".join(problems))

    def test_a_folder_listed_twice(self):
        with self.assertRaises(ValueError):
            check_layers.Table(tomllib.loads('[top]\ntiers = [["a"], ["b", "a"]]\n'))

    def test_the_table_of_this_tree_loads(self):
        here = os.path.dirname(os.path.abspath(__file__))
        with open(os.path.join(here, "layers.toml"), "rb") as f:
            table = check_layers.Table(tomllib.load(f))
        self.assertIn("xpsripfilter", table.top.rank)
        self.assertEqual(table.through["driver"], {"xpsripfilter": ["records"]})


if __name__ == "__main__":
    unittest.main()
