#!/usr/bin/env python3
"""Keeps every walk of the layout engine's tree in the web view counted:
code of platform/web reaches an element's children only through calls the
container's elements count (get_child, the selector queries) or through
childrenToChange (platform/web/StyleWork.h), never through the engine's own
uncounted vector of them.

usage: enginewalks.py [--root DIR] [--folder FOLDER ...]

Reads every .h/.cpp of the library code under each FOLDER (default:
platform/web; tests/ and testing/ are left out), comments and strings
aside, and fails on each `children()` or `m_children` outside the one
place that counts them (the files of ALLOWED). The count these keep
(WebDocument::elementsReached) is what the web view's tests of linear work
read, so a walk beside it that does not go through it would pass them
unseen. Prints one line when all is well; otherwise one line per use and
status 1. Python 3 standard library only.
"""
import argparse
import os
import re
import sys

from globals import library_sources, strip_code

UNCOUNTED = re.compile(r"(\bchildren\s*\(\s*\)|\bm_children\b)")
# The one place that hands out an element's children to change them, counting each.
ALLOWED = {"platform/web/StyleWork.cpp"}


def uncounted_uses(text):
    """(line, use) of each reach for the engine's children that passes by the count."""
    code = strip_code(text)
    return [(code.count("\n", 0, m.start()) + 1, m.group(0)) for m in UNCOUNTED.finditer(code)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--folder", action="append")
    args = parser.parse_args()
    problems, files = [], 0
    for folder in args.folder or ["platform/web"]:
        for path in library_sources(args.root, folder):
            files += 1
            if path in ALLOWED:
                continue
            with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line, use in uncounted_uses(text):
                problems.append(
                    f"{path}:{line}: `{use}` reaches the engine's children uncounted: walk them with "
                    f"get_child, or change them through childrenToChange (platform/web/StyleWork.h)"
                )
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"enginewalks: {len(problems)} uncounted reach(es) for the engine's children", file=sys.stderr)
        return 1
    print(f"enginewalks: the engine's children reached only where counted ({files} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
