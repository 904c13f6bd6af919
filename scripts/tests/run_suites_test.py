#!/usr/bin/env python3
"""scripts/run-suites.py on stand-in suite binaries written into a temporary
build folder (each prints what a GoogleTest binary prints): a skipped test
fails its suite unless the skips file lists it with a reason; a test that
passes only after another test of its binary fails when each test runs
alone; a shuffled run prints its seed, hands it to every binary and takes
a given one again, a repeated one too; a repeated run fails a test that passes only the first
time in its process; a setting given to some suites reaches those only; a seeded share runs
part of each suite's tests alone, the later rounds of part of the suites or
part of the suites, and names what it left out; a pattern that names no suite is a usage error; a suite
that dies by a signal is reported with its stack, and a core it leaves
behind that no suite claims is removed."""
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run-suites.py")

# A stand-in suite binary: TESTS maps each test to what it does ("pass",
# "skip", "fail", "after:NAME": passes only when NAME ran before it in the
# same process, "first time only": fails when it ran before in the same
# process, "segv": the process dies by SIGSEGV, "child segv": passes
# after a child process of its own died by SIGSEGV, as a death test's
# does, "env:VAR=VALUE": passes only when its environment sets VAR so,
# "no env:VAR": passes only when VAR is not set); --gtest_repeat=N runs them
# N rounds over. Every argument it gets is
# appended to ARGS_LOG.
STAND_IN = """#!{python}
import os
import signal
import sys
TESTS = {tests!r}
with open({args_log!r}, "a") as log:
    log.write(" ".join(sys.argv[1:]) + "\\n")
selected = list(TESTS)
for arg in sys.argv[1:]:
    if arg.startswith("--gtest_filter="):
        pattern = arg.split("=", 1)[1]
        selected = [t for t in TESTS if pattern in ("*", t) or (pattern.endswith(".*") and t.startswith(pattern[:-1]))]
if "--gtest_list_tests" in sys.argv:
    suite = None
    for test in selected:
        name, case = test.split(".")
        if name != suite:
            print(name + ".")
            suite = name
        print("  " + case + "  # GetParam() = 1" if "/" in case else "  " + case)
    sys.exit(0)
rounds = 1
for arg in sys.argv[1:]:
    if arg.startswith("--gtest_repeat="):
        rounds = int(arg.split("=", 1)[1])
ran, any_failed = [], False
for round in range(rounds):
  if rounds != 1:
    print("\\nRepeating all tests (iteration %d) . . .\\n" % (round + 1))
  passed, skipped, failed = [], [], []
  for test in selected:
    what = TESTS[test]
    if what == "segv":
        sys.stdout.flush()
        os.kill(os.getpid(), signal.SIGSEGV)
    if what == "child segv":
        child = os.fork()
        if child == 0:
            os.kill(os.getpid(), signal.SIGSEGV)
        os.waitpid(child, 0)
    ok = (what in ("pass", "child segv") or (what.startswith("after:") and what[6:] in ran)
          or (what == "first time only" and test not in ran)
          or (what.startswith("env:") and os.environ.get(what[4:].split("=", 1)[0]) == what[4:].split("=", 1)[1])
          or (what.startswith("no env:") and what[7:] not in os.environ))
    (skipped if what == "skip" else passed if ok else failed).append(test)
    ran.append(test)
  print("[==========] %d tests from 1 test suite ran. (0 ms total)" % len(selected))
  print("[  PASSED  ] %d tests." % len(passed))
  if skipped:
    print("[  SKIPPED ] %d tests, listed below:" % len(skipped))
    for test in skipped:
        print("[  SKIPPED ] " + test)
  if failed:
    any_failed = True
    print("[  FAILED  ] %d tests, listed below:" % len(failed))
    for test in failed:
        print("[  FAILED  ] " + test)
sys.exit(1 if any_failed else 0)
"""


class Build:
    """A temporary build folder with stand-in suites and their test-suites.txt."""

    def __init__(self, suites):
        self.folder = tempfile.TemporaryDirectory()
        self.path = self.folder.name
        self.args_log = os.path.join(self.path, "args.log")
        rows = []
        for name, tests in suites.items():
            exe = os.path.join(self.path, name)
            with open(exe, "w") as f:
                f.write(STAND_IN.format(python=sys.executable, tests=tests, args_log=self.args_log))
            os.chmod(exe, 0o755)
            rows.append(f"{name}\t{exe}\tgtest\n")
        with open(os.path.join(self.path, "test-suites.txt"), "w") as f:
            f.writelines(rows)

    def run(self, *args, skips=""):
        skips_file = os.path.join(self.path, "skips.txt")
        with open(skips_file, "w") as f:
            f.write(skips)
        # In the build folder: a core the kernel writes by a relative pattern lands there.
        result = subprocess.run([sys.executable, RUNNER, self.path, "--jobs", "2", "--skips", skips_file, *args],
                                capture_output=True, text=True, cwd=self.path)
        return result.returncode, result.stdout + result.stderr

    def arguments_given(self):
        with open(self.args_log) as f:
            return f.read().splitlines()


class RunSuitesTest(unittest.TestCase):
    def build(self, suites):
        made = Build(suites)
        self.addCleanup(made.folder.cleanup)
        return made

    def test_a_skipped_test_fails_its_suite_unless_listed_with_a_reason(self):
        build = self.build({"net_tests": {"Net.Runs": "pass", "Net.InANamespace": "skip"}})
        cases = [
            ("not listed", "", 1, "suite net_tests: FAILED (skipped Net.InANamespace"),
            ("listed for another test", "Net.Other  namespaces are refused here\n", 1, "skipped Net.InANamespace"),
            ("listed with its reason", "# why\nNet.InANamespace\tnamespaces are refused here\n", 0,
             "suite net_tests: passed"),
            ("listed without a reason", "Net.InANamespace\n", 1, "is listed without the reason it may skip"),
        ]
        for what, skips, status, says in cases:
            with self.subTest(what):
                code, out = build.run(skips=skips)
                self.assertEqual(code, status, out)
                self.assertIn(says, out)

    def test_a_test_that_needs_another_before_it_fails_only_when_each_runs_alone(self):
        build = self.build({"pages_tests": {"Page.Opens": "pass", "Page.Closes": "after:Page.Opens",
                                       "Page.Grid/0": "pass"}})
        code, out = build.run("--only", "pages_*")
        self.assertEqual(code, 0, out)
        self.assertIn("suite pages_tests: passed", out)
        code, out = build.run("--only", "pages_*", "--each-alone")
        self.assertEqual(code, 1, out)
        self.assertIn("test Page.Closes of pages_tests, alone: FAILED (exited with status 1)", out)
        self.assertIn("suite pages_tests: FAILED (1 of 3 tests, each in a process of its own)", out)
        self.assertIn("--gtest_filter=Page.Grid/0", build.arguments_given())
        self.assertTrue(os.path.isfile(os.path.join(build.path, "suite-logs", "pages_tests.alone", "Page.Grid_0.log")))

    def test_a_repeated_run_fails_a_test_that_passes_only_the_first_time(self):
        build = self.build({"ui_tests": {"Ui.Plain": "pass", "Ui.SetsAndKeeps": "first time only"},
                            "gl_tests": {"Gl.Plain": "pass"}})
        code, out = build.run()
        self.assertEqual(code, 0, out)
        code, out = build.run("--repeat", "2")
        self.assertEqual(code, 1, out)
        self.assertIn("suite ui_tests: FAILED (exited with status 1)", out)
        self.assertIn("suite gl_tests: passed", out)
        self.assertIn("--gtest_repeat=2", build.arguments_given())
        code, out = build.run("--only", "gl_*", "--repeat", "2")
        self.assertEqual(code, 0, out)
        self.assertIn("1 suites passed, each run whole, its tests 2 times over", out)
        code, out = build.run("--repeat", "0")
        self.assertEqual(code, 2, out)

    def test_each_test_alone_passes_when_every_one_does(self):
        build = self.build({"web_tests": {"Web.A": "pass", "Web.B": "pass"}, "other_tests": {"O.A": "fail"}})
        code, out = build.run("--only", "web_*", "--each-alone")
        self.assertEqual(code, 0, out)
        self.assertIn("suite web_tests: 2 tests passed, each in a process of its own", out)
        self.assertEqual(sorted(a for a in build.arguments_given() if "list" not in a),
                         ["--gtest_filter=Web.A", "--gtest_filter=Web.B"])

    def test_a_shuffled_run_prints_its_seed_and_takes_a_given_one_again(self):
        build = self.build({"a_tests": {"A.One": "pass", "A.Two": "pass"}})
        code, out = build.run("--shuffle")
        self.assertEqual(code, 0, out)
        seed = re.search(r"shuffled order, seed (\d+) \(the same order again: --shuffle --seed \1\)", out)
        self.assertTrue(seed, out)
        self.assertEqual(build.arguments_given()[-1], f"--gtest_shuffle --gtest_random_seed={seed.group(1)}")
        code, out = build.run("--shuffle", "--seed", "4711")
        self.assertEqual(code, 0, out)
        self.assertIn("seed 4711", out)
        self.assertEqual(build.arguments_given()[-1], "--gtest_shuffle --gtest_random_seed=4711")
        code, out = build.run("--shuffle", "--seed", "4711", "--repeat", "2")
        self.assertEqual(code, 0, out)
        self.assertIn("each of its 2 rounds in another, seed 4711 "
                      "(the same order again: --shuffle --seed 4711 --repeat 2)", out)
        self.assertEqual(build.arguments_given()[-1],
                         "--gtest_repeat=2 --gtest_shuffle --gtest_random_seed=4711")
        for bad in (["--seed", "4711"], ["--shuffle", "--seed", "0"]):
            with self.subTest(" ".join(bad)):
                code, out = build.run(*bad)
                self.assertEqual(code, 2, out)

    def test_a_suite_that_dies_by_a_signal_is_reported_with_its_stack(self):
        build = self.build({"crash_tests": {"C.Runs": "pass", "C.Crashes": "segv"}})
        code, out = build.run()
        self.assertEqual(code, 1, out)
        self.assertIn("suite crash_tests: FAILED (died by SIGSEGV; its stack below)", out)
        log = os.path.join(build.path, "suite-logs", "crash_tests.log")
        if not shutil.which("gdb"):
            self.assertIn("gdb is not installed", out)
            return
        # From the core when the kernel wrote one as a file, else from a second run under gdb.
        self.assertRegex(out, r"stack (from its core, kept as .*crash_tests\.log\.core|no core of it)")
        with open(log + ".stack") as f:
            self.assertRegex(f.read(), r"(terminated with|received) signal SIGSEGV")

    def test_cores_no_suite_claims_are_removed(self):
        build = self.build({"death_tests": {"D.ChildDies": "child segv"}})
        code, out = build.run()
        self.assertEqual(code, 0, out)
        self.assertEqual([f for f in os.listdir(build.path) if f.startswith("core")], [], out)
        with open("/proc/sys/kernel/core_pattern") as f:
            cores_are_files = not f.read().startswith("|")
        if cores_are_files and resource.getrlimit(resource.RLIMIT_CORE)[1] != 0:
            self.assertIn("removed 1 core files of processes that were not suites", out)

    def test_a_setting_for_some_suites_reaches_those_only(self):
        build = self.build({"ui_tests": {"Ui.Filled": "env:VT_FILL=165"},
                            "gl_tests": {"Gl.Plain": "no env:VT_FILL"}})
        cases = [
            ("for the ui suites", ["--env-for", "ui_*", "VT_FILL=165"], 0, "2 suites passed"),
            ("for none", [], 1, "suite ui_tests: FAILED"),
            ("for every suite", ["--env-for", "*", "VT_FILL=165"], 1, "suite gl_tests: FAILED"),
            ("without a value", ["--env-for", "ui_*", "VT_FILL"], 2, "takes VAR=VALUE"),
            ("for no suite of the run", ["--env-for", "web_*", "VT_FILL=165"], 2, "matches no suite"),
        ]
        for what, args, status, says in cases:
            with self.subTest(what):
                code, out = build.run(*args)
                self.assertEqual(code, status, out)
                self.assertIn(says, out)

    def test_a_share_runs_a_seeded_part_and_says_what_it_left_out(self):
        build = self.build({f"s{i}_tests": {f"S{i}.A": "pass", f"S{i}.B": "pass", f"S{i}.C": "pass",
                                            f"S{i}.D": "pass"} for i in range(4)})
        # Each test alone: half of each suite's tests, the others named.
        code, out = build.run("--each-alone", "--share", "50", "--share-seed", "17")
        self.assertEqual(code, 0, out)
        self.assertIn("a share, 50 % of each suite's tests, seed 17 "
                      "(the same share again: --share 50 --share-seed 17)", out)
        ran = sorted(a for a in build.arguments_given() if "list" not in a)
        self.assertEqual(len(ran), 8, out)
        left = re.findall(r"left out of the share, 2 of 4 tests of s\d_tests: (\S+) (\S+)", out)
        self.assertEqual(len(left), 4, out)
        self.assertEqual(sorted(ran + [f"--gtest_filter={t}" for pair in left for t in pair]),
                         sorted(f"--gtest_filter=S{i}.{c}" for i in range(4) for c in "ABCD"))
        # The same seed draws the same share.
        os.remove(build.args_log)
        code, again = build.run("--each-alone", "--share", "50", "--share-seed", "17")
        self.assertEqual(sorted(a for a in build.arguments_given() if "list" not in a), ran)
        # Repeated rounds: the later ones for a share of the suites only.
        os.remove(build.args_log)
        code, out = build.run("--repeat", "2", "--share", "50")
        self.assertEqual(code, 0, out)
        single = re.search(r"left out of the share, run one round only: (\S+) (\S+)\n", out)
        self.assertTrue(single, out)
        self.assertEqual(sum("--gtest_repeat=2" in a for a in build.arguments_given()), 2, out)
        self.assertIn("its tests 2 times over (a share of 50 %)", out)
        # Whole suites: a share of the suites.
        os.remove(build.args_log)
        code, out = build.run("--share", "25", "--share-seed", "3")
        self.assertEqual(code, 0, out)
        self.assertEqual(len(build.arguments_given()), 1, out)
        self.assertRegex(out, r"left out of the share: s\d_tests s\d_tests s\d_tests\n")
        for bad in (["--share", "0"], ["--share", "101"], ["--share-seed", "3"]):
            with self.subTest(" ".join(bad)):
                code, out = build.run(*bad)
                self.assertEqual(code, 2, out)

    def test_a_pattern_that_names_no_suite_is_a_usage_error(self):
        code, out = self.build({"a_tests": {"A.One": "pass"}}).run("--only", "b_*")
        self.assertEqual(code, 2, out)
        self.assertIn("no suite named b_*", out)


if __name__ == "__main__":
    unittest.main()
