#!/usr/bin/env python3
"""The member-naming checker on small trees: m_ members under online/,
trailing-underscore members elsewhere, locals and parameters in function
bodies and function declarations pass; a trailing-underscore data member of a
class or struct under online/ (header or source, plain, initialised,
templated, static) fails naming the file, the line and the name."""
import os
import unittest

from checker_tree import expect_each_fault, run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "members.py")

GOOD = {
    "online/kernel/OFThing.h": (
        "class OFThing {\n"
        "public:\n"
        "    void setName(const std::string& name_);\n"
        "private:\n"
        "    std::string m_name;\n"
        "    core::Ref<OFThing> m_next = nullptr;\n"
        "};\n"
    ),
    "online/kernel/OFThing.cpp": (
        "void OFThing::setName(const std::string& name) {\n"
        "    int count_ = 0;\n"
        "    m_name = name;\n"
        "}\n"
    ),
    "platform/core/Loop.h": "class Loop {\n    int depth_ = 0;\n    std::vector<int> items_;\n};\n",
}

BAD = [
    ("a plain member in a header", "online/dashboard/OFPage.h",
     "class OFPage {\n    std::string title_;\n};\n", "online/dashboard/OFPage.h:2:", "'title_'"),
    ("an initialised member of a struct in a source", "online/pages/Page.cpp",
     "namespace {\nstruct Row {\n    bool shown_ = false;\n};\n}\n", "online/pages/Page.cpp:3:", "'shown_'"),
    ("a templated member", "online/presence/Queue.h",
     "class Queue : public Base {\n    std::map<std::string, int> pending_{};\n};\n", "online/presence/Queue.h:2:",
     "'pending_'"),
    ("a static member", "online/services/Svc.h",
     "class Svc {\n    static inline int count_ = 0;\n};\n", "online/services/Svc.h:2:", "'count_'"),
]


def run_checker(files):
    return run_on_tree(CHECKER, files, lambda root: [])


class MembersCheckerTest(unittest.TestCase):
    def test_m_members_in_online_and_trailing_underscores_elsewhere_pass(self):
        code, out = run_checker(GOOD)
        self.assertEqual(code, 0, out)

    def test_each_trailing_underscore_member_in_online_fails(self):
        expect_each_fault(self, run_checker, GOOD, BAD)


if __name__ == "__main__":
    unittest.main()
