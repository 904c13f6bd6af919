#!/usr/bin/env python3
"""The section-index checker on small trees written into a temporary folder:
short files and long files with their index and dividers (both divider
styles) pass, tests/ folders are left out; a long file without an index, with
the index below its first code, or with a section that has no divider (or
dividers in another order) fails naming the file."""
import os
import unittest

from checker_tree import expect_each_fault, run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sections.py")
LIMIT = 20


def body(lines):
    return "".join(f"int f{i}();\n" for i in range(lines))


def long_file(head, sections, style="inline"):
    """A file of more than LIMIT lines: `head`, then each section's divider and some code."""
    text = head
    for name in sections:
        text += f"// --- {name} ---------\n" if style == "inline" else f"// ---------------\n// {name.capitalize()}\n"
        text += body(LIMIT // 2)
    return text


GOOD = {
    "engine/Short.cpp": body(LIMIT - 1),
    "engine/Long.cpp": long_file("// What it is.\n//\n// Sections: creation · children · drawing\n", ["creation", "children", "drawing"]),
    "online/Ruled.cpp": long_file(
        "// Sections: the loop · timers (and their clock) · the\n//     sources\n#include \"x.h\"\n",
        ["the loop", "timers", "the sources and observers"],
        style="ruled",
    ),
    "engine/tests/LongTest.cpp": body(LIMIT * 3),
}

BAD = [
    ("a long file without an index", "engine/Plain.cpp", body(LIMIT + 1), "engine/Plain.cpp:", "no section index"),
    ("the index below the first code", "engine/Late.cpp",
     "int early();\n" + long_file("// Sections: a · b\n", ["a", "b"]), "engine/Late.cpp:", "no section index"),
    ("a section without a divider", "platform/Missing.cpp",
     long_file("// Sections: creation · children · drawing\n", ["creation", "drawing"]),
     "platform/Missing.cpp:1:", "'children'"),
    ("dividers in another order", "platform/Order.cpp",
     long_file("// Sections: creation · children\n", ["children", "creation"]), "platform/Order.cpp:1:",
     "'children'"),
]


def run_checker(files):
    return run_on_tree(CHECKER, files, lambda root: ["--limit", str(LIMIT)])


class SectionsCheckerTest(unittest.TestCase):
    def test_short_files_long_files_with_their_index_and_tests_pass(self):
        code, out = run_checker(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("all 2 sources", out)

    def test_each_fault_fails_naming_the_file(self):
        expect_each_fault(self, run_checker, GOOD, BAD)


if __name__ == "__main__":
    unittest.main()
