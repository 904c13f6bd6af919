#!/usr/bin/env python3
"""The forks checker on small trees: a test's child forked through the
isolated door passes; a bare fork in a test, a test helper, a benchmark or a
fuzz target fails naming the file and the line; the word in a comment or a
string, a member called fork and the product's own code are left alone."""
import os
import unittest

from checker_tree import expect_each_fault, run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "forks.py")

GOOD = {
    "platform/core/testing/Isolated.h": "inline pid_t door() { return fork(); }\n",
    "lib/tests/WriterTest.cpp": "core::testing::IsolatedChild writer([] { return 0; });\n"
                                "// a raw fork() here would lose the child's lines\n"
                                "const char* text = \"fork(\";\n"
                                "repo.fork(); branch->fork(2);\n",
    "lib/Spawn.cpp": "pid_t spawn() { return fork(); }\n",
}


def run(files):
    return run_on_tree(CHECKER, files, lambda root: [])


class ForksCheckTest(unittest.TestCase):
    def test_children_through_the_door_pass(self):
        code, out = run(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("no bare fork in the 2 test sources", out)

    def test_a_bare_fork_in_test_code_fails(self):
        bad = [
            (name, path, f"int pad;\n{text}\n", f"{path}:2", shown)
            for name, path, text, shown in [
                ("a test", "lib/tests/KillTest.cpp", "const pid_t child = fork();", "'fork('"),
                ("the global name", "lib/tests/area/RouteTest.cpp", "pid_t c = ::fork();", "'::fork('"),
                ("vfork", "lib/tests/SpawnTest.cpp", "if (vfork () == 0) _exit(0);", "'vfork ('"),
                ("a test helper", "lib/testing/Child.h", "inline pid_t c() { return fork(); }", "'fork('"),
                ("a benchmark", "bench/io/WriteBench.cpp", "fork();", "'fork('"),
                ("a fuzz target", "fuzz/FuzzRead.cpp", "fork();", "'fork('"),
            ]
        ]
        expect_each_fault(self, run, GOOD, bad)


if __name__ == "__main__":
    unittest.main()
