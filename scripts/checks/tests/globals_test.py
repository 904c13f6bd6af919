#!/usr/bin/env python3
"""The state checker on small trees written into a temporary folder:
constants, functions, classes, class statics and ordinary or constant locals
pass; each kind of mutable global and each function's static fails naming the
file and the line; a listed one passes, and a listed one that is gone fails
so the list only shrinks."""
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
int helper(int x = 0, const char* why = nullptr) {
    static const int kStep = 1;
    static constexpr char kWord[] = "w;{";
    static const char* const kWords[] = {"a", "b"};
    static const std::string* const kText = new std::string("kept");
    int calls{0};
    for (int i = 0; i < x; ++i) { calls += kStep; }
    auto twice = [&](int y) { int z = y; return z + z; };
    return twice(calls);
}
struct Local { int member = 0; static int count; static Local& shared(); };
}  // namespace
using Alias = int;
enum class Kind { A, B };
class Thing {
public:
    int value = 3;
    int braced{4};
    static int members;
    static inline int inlineMember = 0;
    void f() { int local = 2; (void)local; }
    static int g() { static constexpr int kFixed = 2; return kFixed; }
    Thing() : value{1}, braced(2) { const int kept = 3; (void)kept; }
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
    ("a function's static", "online/c/A.cpp", "namespace x {\nint next() {\n    static int calls = 0;\n    return ++calls;\n}\n}\n",
     "online/c/A.cpp:3: 'static int calls' is a function's static", ""),
    ("a static owning reference in a page's seam", "online/c/B.cpp",
     "core::Ref<Service>& service() {\n    static core::Ref<Service> held;\n    return held;\n}\n", "online/c/B.cpp:2:",
     "a function's static"),
    ("a static in a method defined in its class", "online/c/C.h",
     "#pragma once\nclass Cache {\npublic:\n    static Cache& shared() {\n        static Cache cache;\n        return cache;\n    }\n};\n",
     "online/c/C.h:5:", "static Cache cache"),
    ("a static made by a lambda run once", "online/c/D.cpp",
     "Registry& registry() {\n    static Registry* r = [] { auto* made = new Registry; made->fill(); return made; }();\n    return *r;\n}\n",
     "online/c/D.cpp:2:", "static Registry* r"),
    ("a pointer to a constant is still a mutable pointer", "online/c/E.cpp",
     "const Table& table() {\n    static const Table* t = new Table;\n    return *t;\n}\n", "online/c/E.cpp:2:", "static const Table* t"),
    ("a static in a constructor after brace initializers", "online/c/F.cpp",
     "Widget::Widget() : a_{1}, b_{2} {\n    static int made{0};\n    ++made;\n}\n", "online/c/F.cpp:2:", "static int made"),
    ("a static after a case label, in a nested block", "online/c/G.cpp",
     "int f(int k) {\n    switch (k) {\n    case Kind::A: {\n        static bool once = true;\n        return once;\n    }\n    }\n    return 0;\n}\n",
     "online/c/G.cpp:4:", "static bool once"),
    ("a thread's own state", "online/c/H.cpp", "int depth() {\n    thread_local int d{0};\n    return ++d;\n}\n",
     "online/c/H.cpp:2:", "thread_local int d"),
    ("a static in a lambda's body", "online/c/I.cpp",
     "void run() {\n    post([] {\n        static int runs = 0;\n        ++runs;\n    });\n}\n", "online/c/I.cpp:3:", "static int runs"),
] + [
    # Every library is read, not only the online client, the platform and the engine.
    (f"a flag in {folder}/", f"{folder}/a/Flag.cpp", "namespace {\nbool gShown = false;\n}\n", f"{folder}/a/Flag.cpp:2:",
     "bool gShown = false")
    for folder in ("sound", "game", "app", "json")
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

    def test_a_listed_one_passes_and_a_stale_or_misnamed_entry_fails(self):
        global_file = {"online/b/C.cpp": "namespace x {\ncore::Ref<Thing> gInstance;\n}\n"}
        static_file = {"online/c/A.cpp": "namespace x {\nint Counter::next() {\n    static int calls = 0;\n    return ++calls;\n}\n}\n"}
        cases = [
            # (name, extra files, list, status, shown)
            ("a listed global", global_file, "online/b/C.cpp: gInstance  # the process's one client\n", 0, ""),
            ("a listed global gone", {}, "online/b/C.cpp: gInstance  # the process's one client\n", 1,
             "no longer defined"),
            ("a static listed with its function", static_file,
             "online/c/A.cpp: Counter::next::calls  # counts for the process\n", 0, ""),
            ("a static listed by its name alone", static_file, "online/c/A.cpp: calls  # names no function\n", 1,
             "a function's static"),
        ]
        for name, extra, listed, status, shown in cases:
            with self.subTest(name):
                code, out = run_checker({**GOOD, **extra}, listed)
                self.assertEqual(code, status, out)
                self.assertIn(shown, out)

    def test_an_entry_without_its_reason_is_an_error_of_its_own(self):
        code, out = run_checker(GOOD, "online/b/C.cpp: gInstance\n")
        self.assertEqual(code, 2, out)


if __name__ == "__main__":
    unittest.main()
