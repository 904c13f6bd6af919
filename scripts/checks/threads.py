#!/usr/bin/env python3
"""Keeps every thread the product starts under ThreadSanitizer.

usage: threads.py [--root DIR] [--table FILE] [--tsan FILE]

CI runs ThreadSanitizer over the suites of the code that starts threads
(scripts/tsan-tests.sh), not over every suite: the rest of the product (the
online client, its pages, the game) runs on the main thread's run loop and
only calls into that code. This check keeps that true. It reads every .h and
.cpp of the product (tests/, testing/, bench/ and fuzz/ left out) for what
starts a thread (std::thread, std::jthread, std::async, pthread_create,
core::Thread, an OperationQueue, GLib's thread and task calls) and fails on
each file outside the folders and files FILE lists (default
scripts/checks/threads.txt). Each line of the table names a folder or a file,
a colon, and the ThreadSanitizer suites that run its threads, each of which
must be one scripts/tsan-tests.sh runs, or "-" and a reason after "#" for a
thread that shares nothing. A line that no longer matches any thread is
reported too, so the table only shrinks. Prints one line when every thread
is covered; otherwise one line per problem and status 1. Status 2: the
table cannot be read. Python 3 standard library only.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
SKIPPED_DIRS = {"tests", "test", "testing"}
SKIPPED_TOP = {"bench", "fuzz", "build", "scripts"}
STARTS_THREAD = re.compile(
    r"\bstd::j?thread\b(?!::)|\bstd::async\b|\bpthread_create\b|\bcore::Thread\b|\bThread::detachNewThread\b"
    r"|\bOperationQueue\b|\bg_thread_new\b|\bg_thread_try_new\b|\bg_task_run_in_thread"
)
LINE_COMMENT = re.compile(r"//.*$")


def read_table(path):
    """[(folder or file, [suites] or None for "-", line number)]."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where, sep, suites = line.partition(":")
            if not sep or not where.strip():
                raise ValueError(f"{path}:{number}: expected 'folder or file: suites ...' or 'folder or file: -'")
            words = suites.split()
            if not words:
                raise ValueError(f"{path}:{number}: name the ThreadSanitizer suites, or '-' with a reason")
            if words == ["-"] and "#" not in raw:
                raise ValueError(f"{path}:{number}: a '-' line says why after '#'")
            rows.append((where.strip().strip("/"), None if words == ["-"] else words, number))
    return rows


def product_sources(root):
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root).replace(os.sep, "/")
        dirs[:] = sorted(
            d for d in dirs
            if not d.startswith(".") and d not in SKIPPED_DIRS and not (rel == "." and d in SKIPPED_TOP)
        )
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")


def owner(rows, path):
    """The table row covering `path`: a file's own, else the longest folder's."""
    best = None
    for row in rows:
        where = row[0]
        if path == where or path.startswith(where + "/"):
            if best is None or len(where) > len(best[0]):
                best = row
    return best


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--table", default=os.path.join(here, "threads.txt"))
    parser.add_argument("--tsan", help="the ThreadSanitizer script (default: scripts/tsan-tests.sh under the root)")
    args = parser.parse_args()
    try:
        rows = read_table(args.table)
    except (OSError, ValueError) as e:
        print(f"threads: {e}", file=sys.stderr)
        return 2
    tsan_path = args.tsan or os.path.join(args.root, "scripts", "tsan-tests.sh")
    try:
        with open(tsan_path, encoding="utf-8") as f:
            tsan = set(re.findall(r"\b\w+_tests\b", f.read()))
    except OSError as e:
        print(f"threads: {e}", file=sys.stderr)
        return 2
    table = os.path.relpath(args.table, args.root)
    problems, used = [], set()
    for path in product_sources(args.root):
        with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = STARTS_THREAD.search(LINE_COMMENT.sub("", line))
                if not m:
                    continue
                row = owner(rows, path)
                if row is None:
                    problems.append(
                        f"{path}:{number}: '{m.group(0)}' starts a thread outside the code ThreadSanitizer "
                        f"runs: give it a suite in scripts/tsan-tests.sh and a line in {table}"
                    )
                else:
                    used.add(row[0])
    for where, suites, number in rows:
        if where not in used:
            problems.append(f"{table}:{number}: {where} starts no thread any more; remove its line")
        for suite in suites or []:
            if suite not in tsan:
                problems.append(f"{table}:{number}: {suite} is not a suite {os.path.relpath(tsan_path, args.root)} runs")
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"threads: {len(problems)} problem(s) with threads outside ThreadSanitizer's suites", file=sys.stderr)
        return 1
    print(f"threads: every thread the product starts is in one of the {len(rows)} places {table} lists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
