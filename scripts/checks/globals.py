#!/usr/bin/env python3
"""Refuses new mutable state at namespace scope in the online client's libraries.

usage: globals.py [--root DIR] [--allowed FILE] [--folder FOLDER ...]

Reads every .h/.cpp of the library code under each FOLDER (default: online;
tests/ and testing/ are left out) and reports each variable defined at
namespace scope (in a named or anonymous namespace, or a class's static member
defined there) that is not const: a process-wide object belongs in a
core::SharedInstance slot or is a member of the running client that owns it
(docs/conventions.md). FILE (default: scripts/checks/globals.txt) lists the
globals that stay, one "path: name" per line with the reason after a "#"; an
entry that no longer matches anything is reported too, so the list only
shrinks. Prints one line when nothing is found; otherwise one line per global
and status 1. Status 2: the list cannot be read. Python 3 standard library only.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
SKIPPED_DIRS = {"tests", "test", "testing"}
NOT_VARIABLES = re.compile(
    r"^(typedef|using|class|struct|enum|union|template|extern|friend|static_assert|namespace|"
    r"(inline\s+|static\s+)*constexpr)\b"
)
FUNCTION = re.compile(r"\)\s*(const\s*)?(noexcept\s*)?(override\s*)?(->[^=]*)?$")
NAME = re.compile(r"([A-Za-z_][\w:]*)\s*(\[[^\]]*\]\s*)*$")


def strip_code(text):
    """The text without comments, string and character literals (kept as ""),
    and preprocessor lines; newlines are kept so lines can be counted."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            out.append("\n" * text.count("\n", i, n if j < 0 else j))
            i = n if j < 0 else j + 2
        elif text.startswith('R"', i) and re.match(r'R"[^(\s]*\(', text[i:]):
            delim = re.match(r'R"([^(\s]*)\(', text[i:]).group(1)
            j = text.find(")" + delim + '"', i)
            end = n if j < 0 else j + len(delim) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif text[i] in "\"'":
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(quote * 2)
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    lines = "".join(out).split("\n")
    kept, continued = [], False
    for line in lines:
        directive = continued or line.lstrip().startswith("#")
        continued = directive and line.rstrip().endswith("\\")
        kept.append("" if directive else line)
    return "\n".join(kept)


def namespace_scope_variables(text):
    """(line, declaration, name) of each non-const variable defined at namespace scope."""
    code = strip_code(text)
    found = []
    scopes = []  # "namespace" or "block" per open brace; "init" for a brace initializer
    statement, start_line, line = "", 1, 1
    for ch in code:
        if ch == "\n":
            line += 1
        at_namespace_scope = all(s == "namespace" for s in scopes)
        if ch == "{":
            head = " ".join(statement.split())
            if at_namespace_scope and re.match(r'^(inline\s+)?namespace\b|^extern\s*""$', head):
                scopes.append("namespace")
                statement = ""
            elif at_namespace_scope and head and ("=" in head or not re.search(r"[()]|\b(class|struct|enum|union)\b", head)):
                scopes.append("init")  # `T x{...}` or `T x = {...}`: part of the statement
                statement += ch
            elif scopes and scopes[-1] == "init":
                scopes.append("init")
                statement += ch
            else:
                scopes.append("block")
                statement = ""
            continue
        if ch == "}":
            closed = scopes.pop() if scopes else None
            if closed == "init":
                statement += ch
            else:
                statement = ""
            continue
        if ch == ";" and at_namespace_scope:
            declaration = " ".join(statement.split())
            statement = ""
            variable = classify(declaration)
            if variable:
                found.append((start_line, declaration, variable))
            continue
        if at_namespace_scope or (scopes and scopes[-1] == "init"):
            if not statement.strip() and not ch.isspace():
                start_line = line
            statement += ch
    return found


def top_level_head(declaration):
    """The declaration up to its initializer: the first "=" or "{" outside brackets."""
    depth = 0
    for i, ch in enumerate(declaration):
        if ch in "([<":
            depth += 1
        elif ch in ")]>":
            depth = max(0, depth - 1)
        elif ch in "={" and depth == 0:
            return declaration[:i].strip()
    return declaration.strip()


def classify(declaration):
    """The variable's name when `declaration` defines a mutable variable, else None."""
    if not declaration or NOT_VARIABLES.match(declaration):
        return None
    head = top_level_head(declaration)
    if not head or FUNCTION.search(head) or head.endswith(("public", "private", "protected")):
        return None
    if re.search(r"\bconst\s+[A-Za-z_][\w:]*\s*(\[[^\]]*\]\s*)*$", head):
        return None  # `T* const name`, `T const name`: the object is fixed
    if re.match(r"^(inline\s+|static\s+)*const\b", head) and not re.search(r"[*&]", head):
        return None  # `const T name`; `const T* name` is a pointer that can change
    if re.search(r"\boperator\b", head):
        return None
    m = NAME.search(head)
    if not m or len(head.split()) < 2 and "*" not in head and "&" not in head:
        return None  # a lone word: a macro call or a stray statement, not a definition
    return m.group(1)


def library_sources(root, folder):
    for top, dirs, files in os.walk(os.path.join(root, folder)):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def read_allowed(path):
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where, sep, name = line.partition(":")
            if not sep or not name.strip() or "#" not in raw:
                raise ValueError(f"{path}:{number}: expected 'path: name  # why it stays'")
            allowed[(where.strip(), name.strip())] = number
    return allowed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--allowed", default=os.path.join(here, "globals.txt"))
    parser.add_argument("--folder", action="append")
    args = parser.parse_args()
    try:
        allowed = read_allowed(args.allowed)
    except (OSError, ValueError) as e:
        print(f"globals: {e}", file=sys.stderr)
        return 2
    problems, seen = [], set()
    for folder in args.folder or ["online"]:
        for path in library_sources(args.root, folder):
            with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line, declaration, name in namespace_scope_variables(text):
                if (path, name) in allowed:
                    seen.add((path, name))
                    continue
                problems.append(
                    f"{path}:{line}: '{declaration}' is mutable state at namespace scope "
                    f"(a core::SharedInstance slot or a member of its owner instead)"
                )
    list_name = os.path.relpath(args.allowed, args.root)
    for key in sorted(set(allowed) - seen):
        problems.append(f"{list_name}:{allowed[key]}: {key[0]}: {key[1]} is listed but no longer defined; remove it")
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"globals: {len(problems)} problem(s) with namespace-scope state", file=sys.stderr)
        return 1
    print(f"globals: no namespace-scope state but the {len(allowed)} listed in {list_name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
