#!/usr/bin/env python3
"""The engine-walks checker on small trees written into a temporary folder:
counted walks, the one counted place, tests and mentions in comments or
strings pass; each uncounted reach for the engine's children fails, naming
its file and line."""
import os
import unittest

from checker_tree import expect_each_fault, run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "enginewalks.py")

GOOD = {
    "platform/web/Walk.cpp": """\
// children() is the engine's, m_children its member: not here.
void walk(const litehtml::element::ptr& el) {
    const char* text = "children()";
    for (size_t i = 0, n = el->get_children_count(); i < n; ++i) walk(el->get_child(int(i)));
}
""",
    "platform/web/StyleWork.cpp": "litehtml::elements_vector& children = tag->children();\n",
    "platform/web/tests/T.cpp": "for (auto& c : tag->children()) {}\n",
    "platform/other/Outside.cpp": "for (auto& c : tag->children()) {}\n",
}

BAD = [
    # (name, path, text, where, shown)
    ("the engine's vector walked", "platform/web/Rescan.cpp",
     "void f(litehtml::html_tag* tag) {\n    for (auto& c : tag->children()) use(c);\n}\n",
     "platform/web/Rescan.cpp:2:", "`children()` reaches the engine's children uncounted"),
    ("its member, from a class of the engine's", "platform/web/Box.h",
     "class Box : public litehtml::html_tag {\n    size_t n() { return m_children.size(); }\n};\n",
     "platform/web/Box.h:2:", "`m_children`"),
    ("spaced out", "platform/web/Spaced.cpp", "auto& all = tag->children ( );\n",
     "platform/web/Spaced.cpp:1:", "uncounted"),
]


def run_checker(files):
    return run_on_tree(CHECKER, files, lambda root: [])


class EngineWalksCheckerTest(unittest.TestCase):
    def test_counted_walks_and_the_counted_place_pass(self):
        code, out = run_checker(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("reached only where counted (2 files)", out)

    def test_each_uncounted_reach_fails_naming_its_line(self):
        expect_each_fault(self, run_checker, GOOD, BAD)


if __name__ == "__main__":
    unittest.main()
