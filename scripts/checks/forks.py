#!/usr/bin/env python3
"""Refuses a bare fork in tests: every child a test forks goes through the
isolated door (platform/core/testing/Isolated.h), which hands the child's log
lines to the parent's log check.

usage: forks.py [--root DIR]

Reads every .h and .cpp under a tests/ or testing/ folder (and bench/ and
fuzz/, whose code runs in test binaries too) for a call of fork(), vfork()
or ::fork() and fails on each outside the door, naming the file and the
line: a raw child's log lines go to its own log, which no check reads, so a
fault it logs passes. A death test (gtest's EXPECT_DEATH) reads its child's
output itself and is not a fork here. Prints one line when no bare fork is
left; otherwise one line per fork and status 1. Python 3 standard library
only.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
TEST_DIRS = {"tests", "testing"}
TEST_TOP = {"bench", "fuzz"}
SKIPPED_TOP = {"build", ".git"}
# The door itself: the one place a test's child is forked.
DOORS = {"platform/core/testing/Isolated.h"}
FORK_CALL = re.compile(r"(?<![\w.>])(?:::)?v?fork\s*\(")
LINE_COMMENT = re.compile(r"//.*$")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def test_sources(root):
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root).replace(os.sep, "/")
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (rel == "." and d in SKIPPED_TOP))
        parts = [] if rel == "." else rel.split("/")
        if not (TEST_DIRS & set(parts) or (parts and parts[0] in TEST_TOP)):
            continue
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    args = parser.parse_args()
    problems, files = [], 0
    for path in test_sources(args.root):
        files += 1
        if path in DOORS:
            continue
        with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                code = STRING.sub('""', LINE_COMMENT.sub("", line))
                m = FORK_CALL.search(code)
                if m:
                    problems.append(
                        f"{path}:{number}: '{m.group(0).strip()}' forks a child whose log lines no check "
                        f"reads: run it through core::testing::IsolatedChild or runIsolated "
                        f"(platform/core/testing/Isolated.h)"
                    )
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"forks: {len(problems)} bare fork(s) in tests", file=sys.stderr)
        return 1
    print(f"forks: no bare fork in the {files} test sources; each child goes through the isolated door")
    return 0


if __name__ == "__main__":
    sys.exit(main())
