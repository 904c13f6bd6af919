#!/usr/bin/env python3
"""The namespace-scope state checker on small trees written into a temporary
folder: constants, functions, classes and locals pass; each kind of mutable
global fails naming the file and the line; a listed global passes, and a
listed one that is gone fails so the list only shrinks."""
import os
import unittest

from checker_tree import expect_each_fault, run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "globals.py")

# Nothing here is mutable state at namespace scope.
GOOD = {
    "online/a/Fine.cpp": """\
#include "online/a/Fine.h"
#define MACRO(x) \\
    static int notReally = x;
namespace online {
namespace {
constexpr int kLimit = 4;
const std::string kName = "a;b{c}";  // a literal with ; and braces
const char* const kTexts[] = {"x", "y"};
static constexpr double kRate{0.5};
int helper(int x = 0, const char* why = nullptr) { static int calls = 0; return x + ++calls; }
struct Local { int member = 0; static int count; };
}  // namespace
using Alias = int;
enum class Kind { A, B };
class Thing {
public:
    int value = 3;
    void f() { int local = 2; (void)local; }
};
int Thing::* pointerToMember();
std::string describe(const Thing& t, int width = {});
template <class T> T twice(T v) { return v + v; }
}  // namespace online
""",
    "online/a/Fine.h": "#pragma once\nnamespace online { extern int declaredElsewhere; }\n",
    "online/a/tests/T.cpp": "int testsMayHaveGlobals = 0;\n",
    "online/a/testing/F.cpp": "int soMayTestingHelpers = 0;\n",
}

BAD = [
    ("raw pointer set by a setter", "online/a/B.cpp", "namespace x {\nnamespace {\nFoo* gFoo = nullptr;\n}\n}\n",
     "online/a/B.cpp:3:", "Foo* gFoo = nullptr"),
    ("owning reference", "online/b/C.cpp", "namespace x {\ncore::Ref<Thing> gInstance;\n}\n", "online/b/C.cpp:2:",
     "core::Ref<Thing> gInstance"),
    ("brace-initialised flag", "online/b/D.cpp", "namespace {\nstd::atomic<bool> s_on{false};\n}\n",
     "online/b/D.cpp:2:", "std::atomic<bool> s_on{false}"),
    ("static member defined at namespace scope", "online/b/E.cpp", "Delegate* Widget::s_delegate = nullptr;\n",
     "online/b/E.cpp:1:", "Widget::s_delegate"),
    ("pointer to const is still a mutable pointer", "online/b/F.cpp", "namespace {\nconst Foo* gLast;\n}\n",
     "", ""),
    ("container in a header", "online/b/G.h", "#pragma once\ninline std::vector<int> gSeen;\n", "online/b/G.h:2:",
     "gSeen"),
]


def run_checker(files, allowed=""):
    return run_on_tree(
        CHECKER, {**files, "globals.txt": allowed}, lambda root: ["--allowed", os.path.join(root, "globals.txt")]
    )


class GlobalsCheckerTest(unittest.TestCase):
    def test_constants_functions_classes_and_locals_pass(self):
        code, out = run_checker(GOOD)
        self.assertEqual(code, 0, out)

    def test_each_kind_of_mutable_global_fails_naming_file_and_line(self):
        expect_each_fault(self, run_checker, GOOD, BAD)

    def test_a_listed_global_passes_and_a_stale_entry_fails(self):
        files = {**GOOD, "online/b/C.cpp": "namespace x {\ncore::Ref<Thing> gInstance;\n}\n"}
        code, out = run_checker(files, "online/b/C.cpp: gInstance  # the process's one client\n")
        self.assertEqual(code, 0, out)
        code, out = run_checker(GOOD, "online/b/C.cpp: gInstance  # the process's one client\n")
        self.assertEqual(code, 1, out)
        self.assertIn("no longer defined", out)

    def test_an_entry_without_its_reason_is_an_error_of_its_own(self):
        code, out = run_checker(GOOD, "online/b/C.cpp: gInstance\n")
        self.assertEqual(code, 2, out)


if __name__ == "__main__":
    unittest.main()
