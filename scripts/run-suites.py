#!/usr/bin/env python3
"""Runs test suite binaries whole: each binary once, all its tests in one process.

    scripts/run-suites.py BUILD_DIR [--jobs N] [--only NAME[=FILTER] ...] [--skips FILE] [-- GTEST_ARGS...]

BUILD_DIR/test-suites.txt (written by CMake, vt_write_suite_list) lists the
suites: name, executable, labels. --only picks suites by name, each with an
optional gtest filter (`engine_director_tests=*ThreadedFast*`); without it
every suite runs. N suites run side by side (default: the number of cores),
those labelled `slow` started first so that no long suite is left running
alone at the end; suites labelled `realtime` run last, alone, because they
measure in real time.

A suite passes only when its binary exits 0 within the time limit and says it
passed at least one test with none failed and none skipped: a filter or a
build that selects no test fails, and so does a suite that fails once (there
is no second try). A skipped test fails its suite unless scripts/skips.txt
(or --skips FILE) lists it with the reason it may skip (one test a line: its
full name, blanks, the reason).
Each suite's output goes to BUILD_DIR/suite-logs/NAME.log; a failing suite's
failures and last lines are printed. Prints one line per suite with its time,
and exits 1 when any suite failed, 2 on a usage error.
"""
import argparse
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

# The binary's own closing summary: the last "[==========] N tests ... ran"
# line and what follows it (a child test's output printed earlier may hold
# summaries of its own).
SUMMARY = re.compile(r"^\[==========\] \d+ tests? (?:from .* )?ran", re.M)
PASSED = re.compile(r"^\[  PASSED  \] (\d+) tests?\.", re.M)
FAILED = re.compile(r"^\[  FAILED  \] ", re.M)
# The summary names each skipped test on a line of its own.
SKIPPED = re.compile(r"^\[  SKIPPED \] ([A-Za-z_][\w/]*\.[\w/]+)\s*$", re.M)
SKIPS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "skips.txt")
NOTABLE = re.compile(r"Failure|FAILED|ERROR: |runtime error|ThreadSanitizer|LeakSanitizer")
TIME_LIMIT_S = 900


def read_suites(build):
    path = os.path.join(build, "test-suites.txt")
    try:
        with open(path) as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    except OSError as e:
        sys.exit(f"run-suites: cannot read {path} ({e.strerror}); configure {build} first")
    return [(name, exe, labels.split(",") if labels else []) for name, exe, labels in rows]


def read_allowed_skips(path):
    """The tests allowed to skip, each with its reason; exits on a line without one."""
    allowed = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, _, reason = line.replace("\t", " ").partition(" ")
            if not reason.strip():
                sys.exit(f"run-suites: {path}:{number}: {name} is listed without the reason it may skip")
            allowed[name] = reason.strip()
    return allowed


def excerpt(text):
    """The lines around the failures, then the log's end."""
    lines = text.splitlines()
    keep = []
    for i, line in enumerate(lines):
        if NOTABLE.search(line):
            keep.extend(range(max(0, i - 2), min(len(lines), i + 13)))
    shown = [lines[i] for i in sorted(set(keep))][:80]
    return "\n".join(shown + ["..."] + lines[-15:])


def run_suite(name, exe, gtest_args, log_dir, allowed_skips):
    log_path = os.path.join(log_dir, name + ".log")
    start = time.monotonic()
    with open(log_path, "w") as log:
        try:
            status = subprocess.run([exe] + gtest_args, stdout=log, stderr=subprocess.STDOUT,
                                    timeout=TIME_LIMIT_S).returncode
            problem = None if status == 0 else f"exited with status {status}"
        except subprocess.TimeoutExpired:
            problem = f"did not end within {TIME_LIMIT_S} s"
        except OSError as e:
            problem = f"could not start ({e.strerror})"
    seconds = time.monotonic() - start
    with open(log_path, errors="replace") as log:
        text = log.read()
    if problem is None:
        summaries = list(SUMMARY.finditer(text))
        summary = text[summaries[-1].start():] if summaries else ""
        passed = [int(n) for n in PASSED.findall(summary)]
        if not summaries:
            problem = "printed no summary of its tests"
        elif FAILED.search(summary):
            problem = "reported failed tests"
        elif not passed or passed[-1] == 0:
            problem = "ran no test (a filter or a build that selects nothing)"
        else:
            skipped = [t for t in SKIPPED.findall(summary) if t not in allowed_skips]
            if skipped:
                problem = (f"skipped {' '.join(skipped)} (a test that may skip is listed with its "
                           f"reason in scripts/skips.txt)")
    return name, seconds, problem, text, log_path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--only", action="append", default=[], metavar="NAME[=FILTER]")
    parser.add_argument("--skips", default=SKIPS_FILE, metavar="FILE")
    argv = sys.argv[1:]
    gtest_args = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)
    args.gtest_args = gtest_args

    suites = read_suites(args.build)
    allowed_skips = read_allowed_skips(args.skips)
    by_name = {name: (exe, labels) for name, exe, labels in suites}
    if args.only:
        selected = []
        for item in args.only:
            name, _, gtest_filter = item.partition("=")
            if name not in by_name:
                print(f"run-suites: no suite named {name} in {args.build}", file=sys.stderr)
                return 2
            selected.append((name, gtest_filter))
    else:
        selected = [(name, "") for name, _, _ in suites]
    if not selected:
        print(f"run-suites: {args.build} lists no suite", file=sys.stderr)
        return 1

    log_dir = os.path.join(args.build, "suite-logs")
    os.makedirs(log_dir, exist_ok=True)

    def job(item):
        name, gtest_filter = item
        extra = [f"--gtest_filter={gtest_filter}"] if gtest_filter else []
        return run_suite(name, by_name[name][0], extra + args.gtest_args, log_dir, allowed_skips)

    side_by_side = [s for s in selected if "realtime" not in by_name[s[0]][1]]
    side_by_side.sort(key=lambda s: "slow" not in by_name[s[0]][1])  # stable: declared order within each
    alone = [s for s in selected if "realtime" in by_name[s[0]][1]]
    failures = []

    def report(result):
        name, seconds, problem, text, log_path = result
        if problem:
            print(f"suite {name}: FAILED ({problem}) in {seconds:.1f} s; log: {log_path}", flush=True)
            print(excerpt(text), file=sys.stderr, flush=True)
            failures.append(name)
        else:
            print(f"suite {name}: passed in {seconds:.1f} s", flush=True)

    with ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for done in as_completed([pool.submit(job, item) for item in side_by_side]):
            report(done.result())
    for item in alone:
        report(job(item))

    if failures:
        print(f"run-suites: {len(failures)} of {len(selected)} suites failed: {' '.join(failures)}",
              file=sys.stderr)
        return 1
    print(f"run-suites: {len(selected)} suites passed, each run whole")
    return 0


if __name__ == "__main__":
    sys.exit(main())
