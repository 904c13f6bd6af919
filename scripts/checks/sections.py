#!/usr/bin/env python3
"""Keeps the section index of every long source.

usage: sections.py [--root DIR] [--limit LINES] [--folder FOLDER ...]

Reads every .h/.cpp under each FOLDER (default: every top-level folder of
the project's code; tests/ folders are left out) and checks each file longer
than LINES (default 400) for the section index docs/conventions.md asks for:
a comment "// Sections: first · second · …" in the file's head (before its
first line of code; a long index goes on over comment lines indented further,
"//     …"; a remark in brackets after a name is not part of it), and for
each listed section, in that order, a divider: either
"// --- title ---" on one line or a ruled comment line ("// -----") with
"// Title" on the next. A divider's title matches a section when it starts
with the section's name, ignoring case; dividers not in the index are
allowed. Prints one line when every file passes; otherwise one line per
fault and status 1. Python 3 standard library only.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
SKIPPED_DIRS = {"tests", "build", "third_party"}
DEFAULT_FOLDERS = ["app", "bench", "engine", "fuzz", "game", "json", "online", "platform", "sound", "tools"]
INDEX = re.compile(r"^\s*//\s*Sections:\s*(.*)$")
CONTINUATION = re.compile(r"^\s*//\s{2,}(\S.*)$")
RULE = re.compile(r"^\s*//\s*-{3,}(.*)$")
COMMENT_TEXT = re.compile(r"^\s*//\s?(.*)$")


def head_lines(lines):
    """The lines before the first line of code: comments, blank lines and
    preprocessor lines (a block comment counts as comment)."""
    head, in_block = [], False
    for line in lines:
        stripped = line.strip()
        if in_block:
            in_block = "*/" not in stripped
        elif stripped.startswith("/*"):
            in_block = "*/" not in stripped[2:]
        elif stripped and not stripped.startswith(("//", "#")):
            break
        head.append(line)
    return head


def read_index(lines):
    """(line number, [section names]) of the index in the file's head, or None."""
    head = head_lines(lines)
    for i, line in enumerate(head):
        m = INDEX.match(line)
        if not m:
            continue
        text = m.group(1)
        for more in head[i + 1 :]:
            c = CONTINUATION.match(more)
            if not c:
                break
            text += " " + c.group(1)
        text = re.sub(r"\([^()]*\)", "", text)  # a section's remark in brackets is not its name
        names = [" ".join(n.split()).rstrip(".").strip() for n in text.split("·")]
        return i + 1, [n for n in names if n]
    return None


def dividers(lines):
    """(line number, title) of each divider, in file order."""
    found = []
    for i, line in enumerate(lines):
        m = RULE.match(line)
        if not m:
            continue
        title = m.group(1).strip().strip("-").strip()
        if not title and i + 1 < len(lines):
            nxt = COMMENT_TEXT.match(lines[i + 1])
            if nxt and not RULE.match(lines[i + 1]):
                title = nxt.group(1).strip()
        if title:
            found.append((i + 1, title))
    return found


def check_file(path, text, limit):
    """The faults of one file, each a line of the report."""
    lines = text.split("\n")
    if text.endswith("\n"):
        lines.pop()
    if len(lines) <= limit:
        return []
    index = read_index(lines)
    if index is None:
        return [
            f"{path}: {len(lines)} lines and no section index at its top "
            f"(// Sections: first · second · …, docs/conventions.md)"
        ]
    index_line, names = index
    if not names:
        return [f"{path}:{index_line}: the section index lists no section"]
    titles = dividers(lines)
    problems, at = [], 0
    for name in names:
        want = name.lower()
        hit = next((k for k in range(at, len(titles)) if titles[k][1].lower().startswith(want)), None)
        if hit is None:
            after = f" after line {titles[at - 1][0]}" if at else ""
            problems.append(
                f"{path}:{index_line}: section '{name}' of the index has no divider{after} "
                f"('// --- {name} ---', in the index's order)"
            )
            continue
        at = hit + 1
    return problems


def sources(root, folder):
    for top, dirs, files in os.walk(os.path.join(root, folder)):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--limit", type=int, default=400)
    parser.add_argument("--folder", action="append")
    args = parser.parse_args()
    problems, long_files = [], 0
    for folder in args.folder or DEFAULT_FOLDERS:
        for path in sources(args.root, folder):
            with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            if text.count("\n") > args.limit:
                long_files += 1
            problems += check_file(path, text, args.limit)
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"sections: {len(problems)} problem(s) with section indexes", file=sys.stderr)
        return 1
    print(f"sections: all {long_files} sources over {args.limit} lines have their section index")
    return 0


if __name__ == "__main__":
    sys.exit(main())
