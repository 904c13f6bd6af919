#!/usr/bin/env python3
"""The layers checker on small trees written into a temporary folder: a tree
that follows its table passes; each kind of wrong include fails, naming the
file, the line and the edge."""
import os
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layers.py")

TABLE = """\
# a comment
low:
low/inner: low
high: low low/inner; tests: side
side:
top: low/A.h; tests: high
tools [testing]: low high
later: low
high/one: low
high/two: low high/one
"""

# Every include here is allowed: downwards, into the folder's own testing/,
# from tests/ and testing/ into the testing/ of an allowed folder, a nested
# folder into its outer one, a test-side folder into testing/, system headers.
GOOD = {
    "low/A.h": "#pragma once\n#include <vector>\n",
    "low/A.cpp": '#include "low/A.h"\n',
    "low/testing/Fake.h": '#pragma once\n#include "low/A.h"\n',
    "low/inner/I.h": '#include "low/A.h"\n',
    "high/B.h": '#pragma once\n#include "low/A.h"\n#include "low/inner/I.h"\n',
    "high/testing/Helper.h": '#include "low/testing/Fake.h"\n#include "high/B.h"\n',
    "high/tests/area/Local.h": "#pragma once\n",
    "high/tests/area/BTest.cpp": (
        '#include "high/testing/Helper.h"\n#include "low/testing/Fake.h"\n#include "Local.h"\n'
    ),
    "tools/make/main.cpp": '#include "high/testing/Helper.h"\n',
    "side/S.h": "#pragma once\n",
    "side/testing/FakeS.h": "#pragma once\n",
    "high/tests/area/SideTest.cpp": '#include "side/S.h"\n#include "side/testing/FakeS.h"\n',
    "build/x/ignored.cpp": '#include "high/B.h"\n',
    # A file allowance: top may include low/A.h and nothing else of low.
    "top/T.cpp": '#include "low/A.h"\n',
    "top/tests/TTest.cpp": '#include "high/B.h"\n#include "low/A.h"\n',
    # "later" has its line and no code yet.
    # Areas of one folder in their order: the second may include the first.
    "high/one/X.h": "#pragma once\n",
    "high/two/Y.h": '#pragma once\n#include "high/one/X.h"\n',
}

# (name, files added to GOOD, text the report must contain)
BAD = [
    ("upward include", {"low/Up.cpp": '// up\n#include "high/B.h"\n'}, "low/Up.cpp:2: ", "low -> high"),
    ("outer folder into nested one", {"low/Nest.cpp": '#include "low/inner/I.h"\n'}, "low/Nest.cpp:1:",
     "low -> low/inner"),
    ("into a folder not listed", {"high/T.cpp": '#include "tools/make/x.h"\n', "tools/make/x.h": ""},
     "high/T.cpp:1:", "high -> tools"),
    ("another folder's tests", {"high/tests/T.cpp": '#include "low/tests/Priv.h"\n', "low/tests/Priv.h": ""},
     "high/tests/T.cpp:1:", "high -> low/tests"),
    ("library code into its own testing", {"low/Lib.cpp": '#include "low/testing/Fake.h"\n'},
     "low/Lib.cpp:1:", "low -> low/testing"),
    ("library code into testing below", {"high/Lib.cpp": '#include "low/testing/Fake.h"\n'},
     "high/Lib.cpp:1:", "high -> low/testing"),
    ("library code into a tests-only folder", {"high/UsesSide.cpp": '#include "side/S.h"\n'},
     "high/UsesSide.cpp:1:", "high -> side"),
    ("a folder without a line", {"other/O.cpp": "int x;\n"}, "other/O.cpp", "not inside any folder"),
    ("an include that names nothing", {"high/N.cpp": '\n\n#include "high/Missing.h"\n'}, "high/N.cpp:3:",
     "names no file"),
    ("another file of a folder allowed one file", {"top/U.cpp": '#include "low/Other.h"\n', "low/Other.h": ""},
     "top/U.cpp:1:", "top -> low"),
    ("a lower area into a higher one", {"high/one/Up.cpp": '#include "high/two/Y.h"\n'}, "high/one/Up.cpp:1:",
     "high/one -> high/two"),
    ("an area into its outer folder", {"high/one/Out.cpp": '#include "high/B.h"\n'}, "high/one/Out.cpp:1:",
     "high/one -> high"),
    ("a test-only folder from library code beside a file allowance", {"top/V.cpp": '#include "high/B.h"\n'},
     "top/V.cpp:1:", "top -> high"),
]


def run_checker(files, table=TABLE):
    return run_on_tree(CHECKER, {**files, "layers.txt": table}, lambda root: ["--table", os.path.join(root, "layers.txt")])


class LayersCheckerTest(unittest.TestCase):
    def test_tree_following_its_table_passes(self):
        code, out = run_checker(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("all 17 project includes follow", out)

    def test_each_wrong_include_fails_naming_file_line_and_edge(self):
        for name, extra, where, edge in BAD:
            with self.subTest(name):
                code, out = run_checker({**GOOD, **extra})
                self.assertEqual(code, 1, out)
                line = next((l for l in out.splitlines() if l.startswith(where)), None)
                self.assertIsNotNone(line, out)
                self.assertIn(edge, line)
                self.assertEqual(len([l for l in out.splitlines() if ":" in l and "layers:" not in l]), 1, out)

    def test_a_file_allowance_naming_no_file_fails(self):
        code, out = run_checker(GOOD, TABLE.replace("top: low/A.h", "top: low/Gone.h"))
        self.assertEqual(code, 1, out)
        self.assertIn("top: the rule names low/Gone.h, which is no file of the tree", out)

    def test_unreadable_table_is_an_error_of_its_own(self):
        for name, table in [("no colon", "low\n"), ("twice", "low:\nlow:\n"), ("bad marker", "low [x]:\n"),
                            ("bad test part", "low: ; side\n")]:
            with self.subTest(name):
                code, out = run_checker(GOOD, table)
                self.assertEqual(code, 2, out)


if __name__ == "__main__":
    unittest.main()
