#!/usr/bin/env python3
"""Checks every project include against the allowed-edges table.

usage: layers.py [--root DIR] [--table FILE]

Maps each .h/.c/.cpp file under DIR (default: the repository) and each file it
includes with "#include "..."" to its owning folder of the table (the longest
folder that is a prefix of its path), then checks the edge against the table
(scripts/checks/layers.txt describes the rules). A word of a rule that names a
file (it ends in a source suffix) allows that one file, not its folder; it must
name a file of the tree. A folder may have its line before it has code. Prints one line when every
include is allowed; otherwise one line per forbidden include naming the file,
the line and the edge, and exits with status 1. Exit status 2: the table
cannot be read. Python 3 standard library only.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
TEST_DIRS = ("tests", "test")
TESTING_DIR = "testing"


class Table:
    """The parsed layers table: folder -> allowed folders, and test-side folders."""

    def __init__(self, path):
        self.allowed = {}
        self.test_only = {}  # folders only the tests/ and testing/ code may include
        self.test_side = set()
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                head, sep, rest = line.partition(":")
                if not sep:
                    raise ValueError(f"{path}:{number}: expected 'folder: folders ...'")
                words = head.split()
                folder = words[0].strip("/")
                if words[1:] == ["[testing]"]:
                    self.test_side.add(folder)
                elif words[1:]:
                    raise ValueError(f"{path}:{number}: unknown marker {' '.join(words[1:])!r}")
                if folder in self.allowed:
                    raise ValueError(f"{path}:{number}: folder {folder} listed twice")
                rest, _, tests = rest.partition(";")
                tests = tests.strip()
                if tests and not tests.startswith("tests:"):
                    raise ValueError(f"{path}:{number}: expected '; tests: folders ...' after ';'")
                self.allowed[folder] = [w.strip("/") for w in rest.split()]
                self.test_only[folder] = [w.strip("/") for w in tests[len("tests:") :].split()]
        # Longest first, so json/scoreserver owns its files before json does.
        self.folders = sorted(self.allowed, key=len, reverse=True)

    def owner(self, path):
        for folder in self.folders:
            if path.startswith(folder + "/"):
                return folder
        return None

    def allowed_files(self):
        """(folder, file) of each rule word that names one file."""
        for folder in self.folders:
            for word in self.allowed[folder] + self.test_only[folder]:
                if is_file(word):
                    yield folder, word

    def may_include(self, source, target, resolved, from_test_code):
        if source == target:
            return True
        listed = self.allowed[source] + (self.test_only[source] if from_test_code else [])
        for allowed in listed:
            if is_file(allowed):
                if allowed == resolved:
                    return True
            elif allowed == target or (allowed.endswith("/*") and target.startswith(allowed[:-1])):
                return True
        return False


def is_file(word):
    """True when a rule word names one file rather than a folder."""
    return word.endswith(SOURCE_SUFFIXES)


def kind(path, folder):
    """'tests', 'testing' or '' (library code) for a path inside `folder`."""
    parts = path[len(folder) + 1 :].split("/")[:-1]
    if any(p in TEST_DIRS for p in parts):
        return "tests"
    if TESTING_DIR in parts:
        return "testing"
    return ""


def source_files(root):
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root)
        # Hidden folders and build trees at the top hold no project code.
        dirs[:] = sorted(
            d for d in dirs if not d.startswith(".") and not (rel_top == "." and d.startswith("build"))
        )
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel_top, name)).replace(os.sep, "/")


def includes(root, path):
    """Each include of the file at `path` (below `root`), in order, as
    (line number, quote: '"' or '<', the path written). The one include
    scanner of the checks; an unreadable file has none."""
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    yield number, m.group(1), m.group(2)
    except OSError:
        return


def resolve(root, path, quote, target):
    """The repository-relative path an include names, or None (a system header)."""
    if os.path.isfile(os.path.join(root, target)):
        return os.path.normpath(target).replace(os.sep, "/")
    if quote == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(path), target))
        if os.path.isfile(os.path.join(root, beside)):
            return beside.replace(os.sep, "/")
    return None


def check(root, table):
    """Answers (number of project includes checked, list of problem lines)."""
    problems = []
    checked = 0
    for folder, word in table.allowed_files():
        if not os.path.isfile(os.path.join(root, word)):
            problems.append(f"{folder}: the rule names {word}, which is no file of the tree")
    for path in source_files(root):
        source = table.owner(path)
        if source is None:
            problems.append(f"{path}: not inside any folder of the layers table")
            continue
        source_kind = "tests" if source in table.test_side else kind(path, source)
        for number, quote, written in includes(root, path):
            resolved = resolve(root, path, quote, written)
            if resolved is None:
                if quote == '"':
                    problems.append(f'{path}:{number}: #include "{written}" names no file of the project')
                continue
            checked += 1
            target = table.owner(resolved)
            where = f'{path}:{number}: #include "{written}":'
            if target is None:
                problems.append(f"{where} {resolved} is not inside any folder of the layers table")
                continue
            target_kind = kind(resolved, target)
            if not table.may_include(source, target, resolved, bool(source_kind)):
                problems.append(f"{where} forbidden edge {source} -> {target}")
            elif target_kind == "tests" and target != source:
                problems.append(
                    f"{where} forbidden edge {source} -> {target}/tests (tests/ folders are private; "
                    f"shared helpers belong in {target}/testing)"
                )
            elif target_kind and not source_kind:
                problems.append(
                    f"{where} forbidden edge {source} -> {target}/{target_kind} "
                    f"(library code must not include test code)"
                )
    return checked, problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--table", default=os.path.join(here, "layers.txt"))
    args = parser.parse_args()
    try:
        table = Table(args.table)
    except (OSError, ValueError) as e:
        print(f"layers: {e}", file=sys.stderr)
        return 2
    checked, problems = check(args.root, table)
    table_name = os.path.relpath(args.table, args.root)
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"layers: {len(problems)} include(s) break {table_name}", file=sys.stderr)
        return 1
    print(f"layers: all {checked} project includes follow {table_name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
