#!/usr/bin/env python3
"""Checks that each library's CMake link line names exactly what its code includes.

usage: links.py [--root DIR] [--table FILE]

For every folder whose CMakeLists.txt makes a library with
"vt_library_tree(NAME DEPS ...)", collects the project folders its library
code includes (every .h/.c/.cpp below it except tests/, testing/ and the
folders it EXCLUDEs; folders are those of scripts/checks/layers.txt, the
longest prefix owning a file, and a folder of the table inside a library's
folder without a library of its own, as the pages' areas, is part of that
library) and compares them with the project libraries
its DEPS name. A folder included but not linked, or linked but never
included, is reported with the library's CMakeLists.txt. Link lines of tests
(TEST_DEPS, TESTING_DEPS) are not checked: tests link helpers they reach
through macros. Prints one line when every link line matches; otherwise one
line per mismatch, status 1. Status 2: the table or a CMakeLists.txt cannot be
read. Python 3 standard library only.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402  (the layers table and the include scanner)

CALL = re.compile(r"\bvt_library_tree\s*\(")
KEYWORDS = {"DEPS", "TEST_DEPS", "TESTING_DEPS", "EXCLUDE"}


def call_arguments(text, start):
    """The words of the call whose "(" ends at `start`, comments removed."""
    depth, i = 1, start
    while i < len(text) and depth:
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        i += 1
    body = text[start : i - 1]
    body = "\n".join(line.split("#", 1)[0] for line in body.splitlines())
    return body.split()


class Library:
    def __init__(self, folder, cmake, words):
        self.folder = folder
        self.cmake = cmake
        self.name = words[0]
        self.deps = []
        self.exclude = []
        section = None
        for word in words[1:]:
            if word in KEYWORDS:
                section = word
            elif section == "DEPS":
                self.deps.append(word)
            elif section == "EXCLUDE":
                self.exclude.append(word.strip("/"))


def libraries(root):
    """Every vt_library_tree call of the tree, keyed by folder."""
    found = {}
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root).replace(os.sep, "/")
        dirs[:] = sorted(
            d for d in dirs if not d.startswith(".") and not (rel_top == "." and d.startswith("build"))
        )
        if "CMakeLists.txt" not in files:
            continue
        cmake = os.path.join(rel_top, "CMakeLists.txt") if rel_top != "." else "CMakeLists.txt"
        with open(os.path.join(root, cmake), encoding="utf-8") as f:
            text = f.read()
        for m in CALL.finditer(text):
            words = call_arguments(text, m.end())
            if not words:
                raise ValueError(f"{cmake}: vt_library_tree without a name")
            folder = os.path.normpath(rel_top).replace(os.sep, "/")
            found[folder] = Library(folder, cmake, words)
    return found


def owning_library(libs, path):
    """The folder of the innermost library holding `path`, or None."""
    holders = [folder for folder in libs if path.startswith(folder + "/")]
    return max(holders, key=len) if holders else None


def included_folders(root, table, libs, library):
    """The project folders the library code of `library` includes (not its own)."""
    folders = set()
    for path in layers.source_files(root):
        if owning_library(libs, path) != library.folder or layers.kind(path, library.folder):
            continue
        inside = path[len(library.folder) + 1 :]
        if any(inside.startswith(e + "/") for e in library.exclude):
            continue
        for _, quote, written in layers.includes(root, path):
            resolved = layers.resolve(root, path, quote, written)
            target = (owning_library(libs, resolved) or table.owner(resolved)) if resolved else None
            if target and target != library.folder:
                folders.add(target)
    return folders


def check(root, table):
    """Answers (number of libraries checked, list of problem lines)."""
    libs = libraries(root)
    by_name = {lib.name: lib for lib in libs.values()}
    problems = []
    for folder in sorted(libs):
        lib = libs[folder]
        included = included_folders(root, table, libs, lib)
        linked = {by_name[d].folder for d in lib.deps if d in by_name}
        for missing in sorted(included - linked):
            target = libs[missing].name if missing in libs else missing
            problems.append(f"{lib.cmake}: {lib.name} includes {missing}/ but does not link {target}")
        for unused in sorted(linked - included):
            problems.append(f"{lib.cmake}: {lib.name} links {libs[unused].name} but includes nothing of {unused}/")
    return len(libs), problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--table", default=os.path.join(here, "layers.txt"))
    args = parser.parse_args()
    try:
        table = layers.Table(args.table)
        count, problems = check(args.root, table)
    except (OSError, ValueError) as e:
        print(f"links: {e}", file=sys.stderr)
        return 2
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"links: {len(problems)} link line(s) differ from what the code includes", file=sys.stderr)
        return 1
    print(f"links: the link lines of all {count} libraries name exactly what their code includes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
