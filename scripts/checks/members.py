#!/usr/bin/env python3
"""Keeps one member-naming rule per part of the tree.

usage: members.py [--root DIR]

Under online/, data members are named `m_name` (the online code's one form);
a declaration of a data member ending in `_` there is a fault. Elsewhere
members end in `_` and this check says nothing (docs/conventions.md).
A declaration is a line inside a class or struct body that declares a
variable: type, name, then `;`, `=`, `{` or an array bound; function
declarations, locals in function bodies and comments are not looked at.
Prints one line when every file passes; otherwise one line per fault and
status 1. Python 3 standard library only.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
SKIPPED_DIRS = {"build"}
RULED_FOLDERS = ["online"]
# Type words (possibly templated, qualified, pointer or reference), then a
# name ending in one underscore, then what ends a data member's declaration.
MEMBER = re.compile(
    r"^\s+(?:static\s+|mutable\s+|const\s+|inline\s+|constexpr\s+)*"
    r"[A-Za-z_][\w:]*(?:<[^;()]*>)?[\s\*&]+(?:const\s+)?([a-z][A-Za-z0-9]*_)\s*(?:=[^=]|\{|;|\[)"
)
CLASS_OPEN = re.compile(r"^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+\w[^;]*$")


def strip_comment(line):
    return line.split("//", 1)[0]


def class_body_lines(lines):
    """(line number, text) of each line whose innermost open brace belongs to a
    class or struct (so function bodies are skipped)."""
    stack = []  # True for a class body, False for any other brace
    pending_class = False
    for number, raw in enumerate(lines, 1):
        line = strip_comment(raw)
        if stack and stack[-1]:
            yield number, line
        if CLASS_OPEN.match(line):
            pending_class = True
        for ch in line:
            if ch == "{":
                stack.append(pending_class)
                pending_class = False
            elif ch == "}" and stack:
                stack.pop()
        if ";" in line and "{" not in line:
            pending_class = False


def faults_in(path, text):
    found = []
    for number, line in class_body_lines(text.splitlines()):
        m = MEMBER.match(line)
        if m and "(" not in line[: m.start(1)]:
            name = m.group(1)
            found.append(f"{path}:{number}: member '{name}' in online/ is named m_{name[:-1]}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    faults = []
    for folder in RULED_FOLDERS:
        for here, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS)
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(here, name)
                with open(full, encoding="utf-8", errors="replace") as f:
                    faults += faults_in(os.path.relpath(full, root), f.read())
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("members: every data member under online/ is named m_…")
    return 0


if __name__ == "__main__":
    sys.exit(main())
