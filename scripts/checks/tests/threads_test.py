#!/usr/bin/env python3
"""The threads checker on small trees: a thread started in a listed folder or
file passes; one started elsewhere fails naming the file and the line; a
table line that covers no thread any more, or names a suite the
ThreadSanitizer script does not run, fails; tests and benchmarks may start
threads of their own."""
import os
import unittest

from checker_tree import expect_each_fault, run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "threads.py")

TABLE = """\
# comment
lib/work: lib_work_tests
lib/reaper/Reap.cpp: -  # holds a process id only
"""
TSAN = "suites=(\n  lib_work_tests\n)\n"
GOOD = {
    "table.txt": TABLE,
    "scripts/tsan-tests.sh": TSAN,
    "lib/work/Pool.cpp": "void start() { std::thread([] {}).detach(); }\n",
    "lib/reaper/Reap.cpp": "void reap(int pid) { std::thread([pid] { (void)pid; }).detach(); }\n",
    "lib/other/Ids.cpp": "// std::thread here is only a comment\nauto id = std::this_thread::get_id();\n"
                         "std::thread::id main;\n",
    "lib/other/tests/Spawn.cpp": "std::thread t([] {});\n",
    "bench/Spawn.cpp": "auto f = std::async([] {});\n",
}


def run(files):
    return run_on_tree(CHECKER, files, lambda root: ["--table", os.path.join(root, "table.txt")])


class ThreadsCheckTest(unittest.TestCase):
    def test_threads_in_listed_places_pass(self):
        code, out = run(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("in one of the 2 places", out)

    def test_a_thread_elsewhere_fails(self):
        bad = [
            (kind, "lib/other/Starts.cpp", f"int pad;\n{text}\n", "lib/other/Starts.cpp:2", shown)
            for kind, text, shown in [
                ("std::thread", "std::thread worker_;", "'std::thread'"),
                ("std::jthread", "auto t = std::jthread([] {});", "'std::jthread'"),
                ("std::async", "auto f = std::async([] {});", "'std::async'"),
                ("pthread_create", "pthread_create(&t, nullptr, run, nullptr);", "'pthread_create'"),
                ("core::Thread", "auto w = core::Thread::detachNewThread(nullptr);", "'core::Thread'"),
                ("an operation queue", "core::OperationQueue queue;", "'OperationQueue'"),
                ("GLib", "g_thread_new(\"x\", run, nullptr);", "'g_thread_new'"),
            ]
        ]
        expect_each_fault(self, run, GOOD, bad)

    def test_the_table_only_shrinks_and_names_suites_the_script_runs(self):
        for name, changes, shown in [
            ("a line with no thread", {"lib/work/Pool.cpp": "void start() {}\n"},
             "lib/work starts no thread any more"),
            ("a suite the script does not run", {"scripts/tsan-tests.sh": "suites=(\n)\n"},
             "lib_work_tests is not a suite"),
        ]:
            with self.subTest(name):
                code, out = run({**GOOD, **changes})
                self.assertEqual(code, 1, out)
                self.assertIn(shown, out)

    def test_a_line_without_suites_or_reason_is_refused(self):
        for line in ["lib/work:\n", "lib/work: -\n", "no colon\n"]:
            with self.subTest(line):
                code, out = run({**GOOD, "table.txt": line})
                self.assertEqual(code, 2, out)


if __name__ == "__main__":
    unittest.main()
