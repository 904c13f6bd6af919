#!/usr/bin/env python3
"""Checks that every project header compiles on its own.

usage: headers.py [--build DIR] [-j N] [--root DIR] [--all] [--sums FILE] [--fresh]

A header X.h whose source X.cpp beside it includes it first is compiled on its
own by the build itself, when the build compiles X.cpp alone (no unity batch,
no forced include): the check only confirms that, and leaves the compiling to
the build (with warnings as errors under CI). Every other tracked .h file (or
every one, with --all) is compiled in a translation unit made of just
'#include "that/header.h"' (DIR/headers/that/header.h.cpp, parsed and
checked with -fsyntax-only: no object is written), using the compile command CMake wrote for the nearest
source that includes it, or else the nearest source file of the same folder
(DIR/compile_commands.json; default build/asan), so the include directories,
definitions and warning flags are the targets' own (a source compiled in a
unity batch has the batch's command). The build's compiler launcher (its
compiler cache) runs each compile, so a header that did not change since an
earlier run costs a cache lookup. Runs N compilers at a time (default: the
number of cores). Prints one line when every header compiles;
otherwise each failing header with the start of the compiler's message, and
exits with status 1. Exit status 2: no compile_commands.json (configure the
build directory first). Headers under scripts/ are fixtures, not project code.

A header is compiled only when what it reads changed since it last passed:
the sums file (default scripts/checks/headers.sums) keeps, for each header
that compiled on its own, a key of everything the result depends on: the
text of every project file it reads (its includes, followed through the
tree, conditional ones too), its compile flags (the checkout's and the
build's folders written as placeholders, -Werror left out: any message
fails the check anyway), the compiler's version and the versions of the
development packages scripts/packages.txt lists, whose headers it may
include.
A header whose key is the recorded one passed before on the same inputs and
is not compiled again; --fresh compiles every header whatever the file says.
Every run writes the file anew: the headers that passed (now or before, on
the same key) and no other, so a header that fails is compiled again next
time. Commit the file with the change that moved it (docs/build.md).
"""
import re
import argparse
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402  (the include scanner)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TEST_PARTS = {"tests", "test", "testing"}
MESSAGE_LINES = 25


def project_headers(root):
    """The tracked headers when `root` is a git checkout's top, else every header."""
    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=root, capture_output=True, text=True)
    if top.returncode == 0 and os.path.samefile(top.stdout.strip(), root):
        paths = subprocess.run(
            ["git", "ls-files", "*.h", "*.hpp"], cwd=root, capture_output=True, text=True, check=True
        ).stdout.split()
    else:
        paths = [
            os.path.relpath(os.path.join(top, f), root).replace(os.sep, "/")
            for top, _, files in os.walk(root)
            for f in files
            if f.endswith((".h", ".hpp"))
        ]
    return sorted(p for p in paths if not p.startswith(("scripts/", "build/")))


def is_test_code(path):
    return bool(TEST_PARTS & set(path.split("/")[:-1]))


UNITY_MEMBER = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def load_commands(root, build):
    """repository-relative source path -> (directory, argument list, the file
    the command compiles, whether the source is compiled alone). A unity batch
    of the build (a generated file including several sources) gives its
    command to each source it includes, which is then not compiled alone."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for e in entries:
        compiled = os.path.normpath(os.path.join(e["directory"], e["file"]))
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        path = os.path.relpath(compiled, root)
        batch = "/Unity/unity_" in compiled
        if not batch:
            if not path.startswith("..") and not compiled.startswith(os.path.abspath(build) + os.sep):
                commands[path] = (e["directory"], args, compiled, True)
            continue  # else another generated file of the build tree
        try:
            with open(compiled, encoding="utf-8") as batch:
                members = [m.group(1) for m in map(UNITY_MEMBER.match, batch) if m]
        except OSError:
            continue  # a batch not generated yet: its sources are skipped
        for member in members:
            member_path = os.path.relpath(os.path.normpath(os.path.join(os.path.dirname(compiled), member)), root)
            if not member_path.startswith("..") and member_path not in commands:
                commands[member_path] = (e["directory"], args, compiled, False)
    return commands


def common_depth(a, b):
    n = 0
    for x, y in zip(a.split("/")[:-1], b.split("/")[:-1]):
        if x != y:
            break
        n += 1
    return n


def includers(root, sources):
    """header path -> the sources that include it directly (written from the root)."""
    found = {}
    for source in sources:
        for _, _, written in layers.includes(root, source):
            found.setdefault(written, []).append(source)
    return found


def nearest_source(header, sources):
    """The source whose folder shares most of the header's path; among equals,
    one on the same side (test code or library code), then the first by name."""
    test = is_test_code(header)
    return max(sources, key=lambda s: (common_depth(header, s), is_test_code(s) == test, [-ord(c) for c in s]))


def source_for(header, sources, users):
    """The source whose flags the header is compiled with: the nearest of those
    that include it (their target has the definitions and include folders it
    needs), else the nearest source at all."""
    return nearest_source(header, users.get(header) or sources)


def check_arguments(directory, args, compiled, launcher):
    """The compile arguments of `compiled` without its output, dependency-file
    and source options and without the launcher: what a header is checked
    with."""
    kept = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a in ("-c", "-MD", "-MMD") or os.path.normpath(os.path.join(directory, a)) == compiled:
            pass
        elif a == launcher and not kept:
            pass  # CMake writes the launcher into the command when it has one
        else:
            kept.append(a)
    return kept


def header_unit_command(kept, unit, launcher):
    """The command that checks `unit` with the arguments `kept`, the launcher
    (if any) first. The unit is only parsed and checked (-fsyntax-only): a
    header alone defines nothing the compiler would emit, and parsing is
    nearly all of the compile (code generation was a tenth of it)."""
    # With a launcher (the compiler cache, in its depend mode: compile_header),
    # a dependency file lets a miss cost one compile, without a separate pass
    # of the preprocessor.
    dependencies = ["-MD", "-MF", unit + ".d"] if launcher else []
    return ([launcher] if launcher else []) + kept + dependencies + ["-fsyntax-only", unit]


def compiler_launcher(build):
    """The compiler cache the build launches its compiles with (CCACHE_PROGRAM
    in its CMakeCache.txt, cmake/Options.cmake), or None."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("CCACHE_PROGRAM:"):
                    value = line.split("=", 1)[1].strip()
                    return value if value and not value.endswith("-NOTFOUND") else None
    except OSError:
        pass
    return None


def write_unit(build, header):
    """DIR/headers/<header>.cpp including just the header (rewritten only when
    it differs, so its time stays that of the first run)."""
    unit = os.path.join(os.path.abspath(build), "headers", header + ".cpp")
    text = f'#include "{header}"\n'
    try:
        with open(unit, encoding="utf-8") as f:
            if f.read() == text:
                return unit
    except OSError:
        pass
    os.makedirs(os.path.dirname(unit), exist_ok=True)
    with open(unit, "w", encoding="utf-8") as f:
        f.write(text)
    return unit


def first_include(path):
    return next((written for _, _, written in layers.includes(os.path.dirname(path), os.path.basename(path))), None)


def compiled_by_own_source(root, header, commands):
    """True when the build compiles the header's own source alone and that
    source includes the header before anything else."""
    source = header[: -len(".h")] + ".cpp" if header.endswith(".h") else None
    if source not in commands:
        return False
    _, args, _, alone = commands[source]
    if not alone:
        return False
    if "-include" in args or any(a.startswith("-include") for a in args):
        return False
    return first_include(os.path.join(root, source)) == header


class Inputs:
    """What a header's result depends on besides its flags: the project files
    it reads and the toolchain. Each file is read and hashed once a run."""

    def __init__(self, root):
        self.root = root
        self._digests = {}
        self._reads = {}
        self._toolchains = {}

    def digest(self, path):
        if path not in self._digests:
            try:
                with open(os.path.join(self.root, path), "rb") as f:
                    self._digests[path] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                self._digests[path] = "missing"
        return self._digests[path]

    def reads(self, header):
        """Every project file the header reads, itself included (system
        headers are the toolchain's part of the key)."""
        if header not in self._reads:
            seen = set()
            stack = [header]
            while stack:
                path = stack.pop()
                if path in seen:
                    continue
                seen.add(path)
                for _, quote, written in layers.includes(self.root, path):
                    resolved = layers.resolve(self.root, path, quote, written)
                    if resolved:
                        stack.append(resolved)
            self._reads[header] = sorted(seen)
        return self._reads[header]

    def toolchain(self, compiler):
        """The compiler's version and the versions of the development
        packages scripts/packages.txt lists, whose headers the project
        includes (its other packages, fonts and tools, hold no header)."""
        if compiler not in self._toolchains:
            version = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout
            packages = []
            try:
                with open(os.path.join(self.root, "scripts", "packages.txt"), encoding="utf-8") as f:
                    packages = [w for line in f for w in line.split("#", 1)[0].split() if w.endswith("-dev")]
            except OSError:
                pass
            installed = ""
            if packages:
                try:
                    installed = subprocess.run(
                        ["dpkg-query", "-W", "-f", "${Package} ${Version}\n", *packages],
                        capture_output=True, text=True,
                    ).stdout
                except OSError:
                    installed = "no package database"
            self._toolchains[compiler] = version.splitlines()[:1] + sorted(installed.splitlines())
        return self._toolchains[compiler]

    def key(self, header, kept, build):
        """The header's key: its flags with the folders as placeholders, the
        toolchain, and the digest of each file it reads."""
        h = hashlib.sha256()
        folders = sorted(((os.path.abspath(build), "<build>"), (self.root, "<root>")), key=lambda f: -len(f[0]))
        for a in kept:
            if a == "-Werror":
                continue
            for folder, placeholder in folders:
                a = a.replace(folder, placeholder)
            h.update(a.encode() + b"\0")
        for line in self.toolchain(kept[0]):
            h.update(line.encode() + b"\n")
        for path in self.reads(header):
            h.update(f"{path} {self.digest(path)}\n".encode())
        return h.hexdigest()


def read_sums(path):
    """header -> key, from the sums file (none when it is missing)."""
    sums = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                key, _, header = line.strip().partition(" ")
                if key and header and not key.startswith("#"):
                    sums[header] = key
    except OSError:
        pass
    return sums


SUMS_HEAD = (
    "# Headers that compiled on their own, each with the key of what it read\n"
    "# (scripts/checks/headers.py, docs/build.md). Written by the check.\n"
)


def write_sums(path, sums):
    """Writes the file when its text changes; answers whether it did."""
    text = SUMS_HEAD + "".join(f"{key} {header}\n" for header, key in sorted(sums.items()))
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except OSError:
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return True


# The compiler cache's depend mode: it keys a header's object by the files its
# last compile read (the dependency file), never running the preprocessor.
CACHE_ENV = {**os.environ, "CCACHE_DEPEND": "1"}


def compile_header(header, directory, args):
    result = subprocess.run(args, cwd=directory, capture_output=True, text=True, env=CACHE_ENV)
    return header, result.returncode, (result.stdout + result.stderr).strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "asan"))
    parser.add_argument("-j", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--root", default=ROOT, help="the source tree (default: this repository)")
    parser.add_argument("--all", action="store_true", help="compile every header, those the build compiles too")
    parser.add_argument("--sums", help="the sums file (default: scripts/checks/headers.sums under the root)")
    parser.add_argument("--fresh", action="store_true", help="compile every header whatever the sums file says")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    sums_path = args.sums or os.path.join(root, "scripts", "checks", "headers.sums")
    try:
        commands = load_commands(root, args.build)
    except OSError as e:
        print(f"headers: {e}; configure {args.build} first (see docs/build.md)", file=sys.stderr)
        return 2
    sources = sorted(commands)
    users = includers(root, sources)
    jobs = []
    launcher = compiler_launcher(args.build)
    headers = project_headers(root)
    inputs = Inputs(root)
    known = read_sums(sums_path)
    keys = {}
    unchanged = 0
    for header in headers:
        if not args.all and compiled_by_own_source(root, header, commands):
            continue
        source = source_for(header, sources, users)
        directory, command, compiled, _ = commands[source]
        kept = check_arguments(directory, command, compiled, launcher)
        keys[header] = inputs.key(header, kept, args.build)
        if not args.fresh and known.get(header) == keys[header]:
            unchanged += 1
            continue
        unit = write_unit(args.build, header)
        jobs.append((header, directory, header_unit_command(kept, unit, launcher)))
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.j) as pool:
        for header, code, message in pool.map(lambda j: compile_header(*j), jobs):
            if code != 0 or message:
                failed.append(header)
                lines = message.splitlines()
                print(f"headers: {header} does not compile on its own:", file=sys.stderr)
                print("\n".join("    " + l for l in lines[:MESSAGE_LINES]), file=sys.stderr)
    # The headers not looked at this run keep their entries; a failed one loses its.
    current = set(headers)
    sums = {h: k for h, k in known.items() if h in current and h not in keys}
    sums.update((h, k) for h, k in keys.items() if h not in failed)
    moved = write_sums(sums_path, sums)
    if failed:
        print(f"headers: {len(failed)} of {len(jobs)} headers do not compile on their own", file=sys.stderr)
        return 1
    by_source = len(headers) - len(keys)
    print(f"headers: all {len(headers)} headers compile on their own ({by_source} first in their own source, "
          f"which the build compiles; {len(jobs)} compiled alone, {unchanged} unchanged since "
          f"{os.path.relpath(sums_path, root)}; {os.path.relpath(args.build, root)} flags)")
    if moved:
        print(f"headers: {os.path.relpath(sums_path, root)} records the headers compiled now: commit it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
