#!/usr/bin/env python3
"""Refuses new mutable state in the libraries (the online client, the
platform, the engine, sound, the game, the app and json): at namespace scope
and in a function's statics.

usage: globals.py [--root DIR] [--allowed FILE] [--folder FOLDER ...]

Reads every .h/.cpp of the library code under each FOLDER (default: online,
platform, engine, sound, game, app and json;
tests/ and testing/ are left out) and reports each variable defined at
namespace scope (in a named or anonymous namespace, or a class's static member
defined there) that is not const, and each variable a function's body
declares `static` or `thread_local` that is not const (a class's static
member declared in its class is not one; `static const` and `static
constexpr` locals pass): a process-wide object belongs in a
core::SharedInstance slot or is a member of the running client that owns it
(docs/conventions.md). FILE (default: scripts/checks/globals.txt) lists the
ones that stay, one "path: name" per line with the reason after a "#" (a
function's static is named "function::variable", the function as its
definition names it: `Class::method`); an entry that no longer matches
anything is reported too, so the list only shrinks. Prints one line when
nothing is found; otherwise one line per variable and status 1. Status 2: the list cannot be read. Python 3 standard library only.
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


LABEL = re.compile(r"^((case\s(?:[^:]|::)*|default|public|private|protected)\s*:(?!:)\s*)+")
CLASS_HEAD = re.compile(r"\b(class|struct|union|enum)\b")
LAMBDA_END = re.compile(r"(\)|\]|\bmutable|->\s*[\w:<>*& ]+)\s*$")


def depth_zero(head):
    """`head` without what its brackets enclose: `f(a = 1) = g` is `f() = g`;
    an unclosed "(" or "[" keeps its contents (and is reported by `open_brackets`)."""
    previous = None
    while previous != head:
        previous = head
        head = re.sub(r"\([^()]*\)", "()", head)
        head = re.sub(r"\[[^\[\]]*\]", "[]", head)
        head = re.sub(r"<(?:[^<>;{}()]|\(\))*>", "<>", head)
    return head


def open_brackets(head):
    flat = depth_zero(head)
    return flat.count("(") > flat.count(")") or flat.count("[") > flat.count("]")


def function_name(head):
    """The name of the function whose body follows `head` (`Foo::bar` of
    `int Foo::bar(int x) const`), or "" when none shows."""
    flat = depth_zero(head)
    before = flat.split("(", 1)[0]
    m = re.search(r"([A-Za-z_~][\w~]*(?:<>)?(?:::[A-Za-z_~][\w~]*)*)\s*(?:<>)?\s*$", before)
    return m.group(1).replace("<>", "") if m else ""


def opened_scope(head, scopes):
    """What the "{" after the statement head `head` opens, given the open
    `scopes`: "namespace", "class", "block" (a function's or a control
    statement's body, a lambda's) or "init" (a brace initializer, part of its
    statement)."""
    if scopes and scopes[-1] == "init":
        return "init"
    in_function = "block" in scopes
    if re.search(r"\)\s*(noexcept\s*)?:(?!:)", head) and not in_function:
        # a constructor's initializer list: `: a_{1}, b_(2) {` opens the body
        return "block" if re.search(r"[)}]\s*$", head) else "init"
    flat = depth_zero(head)
    if not in_function and re.match(r"^(inline\s+)?namespace\b|^extern\s*\"\"$", head):
        return "namespace" if all(s == "namespace" for s in scopes) else "block"
    if in_function and re.match(r"^(static|thread_local)\b", head):
        return "init"  # `static T x{...}` or `static T x = [] {...}()`
    if open_brackets(head):
        return "block" if in_function and LAMBDA_END.search(head) else "init"
    if CLASS_HEAD.search(flat) and "(" not in flat and "=" not in flat:
        return "class"
    if in_function:
        return "block"
    if "(" in flat and "=" not in flat:
        return "block"  # a function's body
    return "init"  # `T x{...}`, `T x = {...}`, a member's default `int n{0}`


def scan_variables(text):
    """(line, declaration, name, where) of each non-const variable defined at
    namespace scope (where "namespace") or declared `static` in a function's
    body (where "function"; name is "function::variable")."""
    code = strip_code(text)
    found = []
    scopes = []  # "namespace", "class", "block" or "init" per open brace
    functions = []  # the name of each enclosing function, outermost first
    statement, start_line, line = "", 1, 1
    for ch in code:
        if ch == "\n":
            line += 1
        if ch == "{":
            head = LABEL.sub("", " ".join(statement.split()))
            kind = opened_scope(head, scopes)
            if kind == "block" and "block" not in scopes:
                functions.append(function_name(head))
            scopes.append(kind)
            if kind == "init":
                statement += ch
            else:
                statement = ""
            continue
        if ch == "}":
            closed = scopes.pop() if scopes else None
            if closed == "block" and "block" not in scopes and functions:
                functions.pop()
            if closed == "init":
                statement += ch
            else:
                statement = ""
            continue
        if ch == ";" and not (scopes and scopes[-1] == "init"):
            declaration = LABEL.sub("", " ".join(statement.split()))
            statement = ""
            if all(s == "namespace" for s in scopes):
                variable = classify(declaration)
                if variable:
                    found.append((start_line, declaration, variable, "namespace"))
            elif scopes[-1] == "block" and re.match(r"^(static|thread_local)\b", declaration):
                variable = classify(declaration)
                if variable:
                    owner = functions[-1] if functions else ""
                    found.append((start_line, declaration, f"{owner}::{variable}" if owner else variable, "function"))
            continue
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
    for folder in args.folder or ["online", "platform", "engine", "sound", "game", "app", "json"]:
        for path in library_sources(args.root, folder):
            with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line, declaration, name, where in scan_variables(text):
                if (path, name) in allowed:
                    seen.add((path, name))
                    continue
                what = "mutable state at namespace scope"
                if where == "function":
                    what, declaration = "a function's static", top_level_head(declaration)
                problems.append(
                    f"{path}:{line}: '{declaration}' is {what} "
                    f"(a core::SharedInstance slot or a member of its owner instead)"
                )
    list_name = os.path.relpath(args.allowed, args.root)
    for key in sorted(set(allowed) - seen):
        problems.append(f"{list_name}:{allowed[key]}: {key[0]}: {key[1]} is listed but no longer defined; remove it")
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print(f"globals: {len(problems)} problem(s) with process-wide state", file=sys.stderr)
        return 1
    print(f"globals: no process-wide state but the {len(allowed)} listed in {list_name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
