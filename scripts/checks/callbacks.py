#!/usr/bin/env python3
"""Keeps the pages' request call-backs by selector from growing: each page
file may build no more of them than scripts/checks/callbacks.txt lists.

usage: callbacks.py [--root DIR] [--allowed FILE] [--folder FOLDER ...]

Reads every .h/.cpp of the library code under each FOLDER (default:
online/pages; tests/ and testing/ are left out) and counts, per file, the
call-backs built from a selector: a CORE_SELECTOR(...) whose nearest open
bracket is an OFDelegate being made (`OFDelegate(target, CORE_SELECTOR(...))`,
`OFDelegate name(target, CORE_SELECTOR(...), param)`, or with braces). A
request's call-back is a typed function through OFCallbackBridge instead
(docs/conventions.md); a control's action and a notification's observer are
the toolkit's own selectors and are not counted. FILE lists the files that
still hold some, one "path: count" a line; a file whose count is above its
line (an unlisted file: 0) fails, and so does a line above its file's count,
so the list only shrinks as pages are touched. Prints one line when all
match; otherwise one line per file and status 1. Status 2: the list cannot
be read. Python 3 standard library only.
"""
import argparse
import os
import re
import sys

from globals import library_sources, strip_code

SELECTOR = re.compile(r"\bCORE_SELECTOR\s*\(")
DELEGATE_MADE = re.compile(r"\bOFDelegate(\s+[A-Za-z_]\w*)?\s*$")
TYPED_BRIDGE = re.compile(r"\bOFCallbackBridge\s*<")


def opening_bracket(code, at):
    """The index of the nearest "(" or "{" left open before `at`, or -1."""
    depth = 0
    for i in range(at - 1, -1, -1):
        c = code[i]
        if c in ")}":
            depth += 1
        elif c in "({":
            if depth == 0:
                return i
            depth -= 1
        elif c == ";" and depth == 0:
            return -1
    return -1


def count_selector_callbacks(text):
    """How many OFDelegates `text` builds from a selector."""
    code = strip_code(text)
    count = 0
    for m in SELECTOR.finditer(code):
        bracket = opening_bracket(code, m.start())
        if bracket >= 0 and DELEGATE_MADE.search(code[:bracket]):
            count += 1
    return count


def read_allowed(path):
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where, sep, count = line.rpartition(":")
            if not sep or not where.strip() or not count.strip().isdigit():
                raise ValueError(f"{path}:{number}: expected 'path: count'")
            allowed[where.strip()] = (int(count), number)
    return allowed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--allowed", default=os.path.join(here, "callbacks.txt"))
    parser.add_argument("--folder", action="append")
    args = parser.parse_args()
    try:
        allowed = read_allowed(args.allowed)
    except (OSError, ValueError) as e:
        print(f"callbacks: {e}", file=sys.stderr)
        return 2
    list_name = os.path.relpath(args.allowed, args.root)
    problems, counts, typed = [], {}, 0
    for folder in args.folder or ["online/pages"]:
        for path in library_sources(args.root, folder):
            with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            typed += len(TYPED_BRIDGE.findall(strip_code(text)))
            found = count_selector_callbacks(text)
            if found:
                counts[path] = found
            listed = allowed.get(path, (0, None))[0]
            if found > listed:
                problems.append(
                    f"{path}: {found} call-backs by selector, {listed} allowed by {list_name}: "
                    f"make the new ones typed (OFCallbackBridge)"
                )
    for path, (listed, number) in sorted(allowed.items()):
        found = counts.get(path, 0)
        if found < listed:
            fix = f"lower it to {found}" if found else "remove the line"
            problems.append(f"{list_name}:{number}: {path} lists {listed}, the file has {found}: {fix}")
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"callbacks: {len(problems)} problem(s) with call-backs by selector", file=sys.stderr)
        return 1
    print(
        f"callbacks: {sum(counts.values())} call-backs by selector in {len(counts)} files, as listed in "
        f"{list_name} ({typed} typed bridges beside them)"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
