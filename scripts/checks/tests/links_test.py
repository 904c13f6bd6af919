#!/usr/bin/env python3
"""The link-line checker on small trees written into a temporary folder: link
lines that name exactly what the code includes pass; a folder included but not
linked, or linked but never included, fails naming the CMakeLists.txt and both
libraries; what tests and excluded folders include is not the library's."""
import os
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "links.py")

# high/area is a folder of the table with no library of its own: its code is
# high's library code, and what includes it includes high.
TABLE = """\
low:
mid: low
high: low mid
high/area: low mid
"""

GOOD = {
    "low/CMakeLists.txt": "vt_library_tree(low DEPS Threads)\n",
    "low/A.h": "#pragma once\n",
    "mid/CMakeLists.txt": "# the middle\nvt_library_tree(mid DEPS low  # a comment ( with a bracket\n  CURL::libcurl)\n",
    "mid/B.h": '#pragma once\n#include "low/A.h"\n#include <vector>\n',
    "high/CMakeLists.txt": (
        "set(t x)\nvt_library_tree(high EXCLUDE child DEPS mid\n"
        "                low TEST_DEPS ${t} other TESTING_DEPS more)\n"
    ),
    "high/area/C.cpp": '#include "mid/B.h"\n#include "low/A.h"\n#include "high/area/C.h"\n',
    "high/area/C.h": "#pragma once\n",
    # Tests, testing/ and excluded folders include what the library need not link.
    "high/tests/CTest.cpp": '#include "low/A.h"\n',
    "mid/testing/Fake.h": '#include "low/A.h"\n',
    "mid/tests/BTest.cpp": '#include "high/area/C.h"\n',
    "high/child/Main.cpp": '#include "low/A.h"\n',
}

# (name, files replacing or added to GOOD, the lines the report must hold)
BAD = [
    ("included, not linked", {"high/CMakeLists.txt": "vt_library_tree(high DEPS mid)\n"},
     ["high/CMakeLists.txt: high includes low/ but does not link low"]),
    ("linked, never included", {"mid/B.h": "#pragma once\n"},
     ["mid/CMakeLists.txt: mid links low but includes nothing of low/"]),
]


def run_checker(files):
    return run_on_tree(CHECKER, {**files, "layers.txt": TABLE}, lambda root: ["--table", os.path.join(root, "layers.txt")])


class LinksCheckerTest(unittest.TestCase):
    def test_link_lines_naming_what_the_code_includes_pass(self):
        code, out = run_checker(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("all 3 libraries", out)

    def test_each_mismatch_fails_naming_the_cmake_file_and_both_libraries(self):
        for name, changed, lines in BAD:
            with self.subTest(name):
                code, out = run_checker({**GOOD, **changed})
                self.assertEqual(code, 1, out)
                for line in lines:
                    self.assertIn(line, out.splitlines())

    def test_a_library_linking_and_including_the_wrong_one_reports_both(self):
        code, out = run_checker({**GOOD, "mid/B.h": '#include "high/area/C.h"\n'})
        self.assertEqual(code, 1, out)
        self.assertIn("mid/CMakeLists.txt: mid includes high/ but does not link high", out)
        self.assertIn("mid/CMakeLists.txt: mid links low but includes nothing of low/", out)


if __name__ == "__main__":
    unittest.main()
