#!/usr/bin/env python3
"""The header check on a small tree written into a temporary folder, with the
compile command CMake would write for its one source file: self-contained
headers pass; a header that needs an include it lacks, or that warns, fails
and is named; the others are not."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "headers.py")

GOOD = {
    "lib/Sizes.h": "#pragma once\n#include <cstddef>\ninline std::size_t none() { return 0; }\n",
    "lib/Uses.h": '#pragma once\n#include "lib/Sizes.h"\ninline std::size_t one() { return none() + 1; }\n',
    "lib/Source.cpp": '#include "lib/Uses.h"\n',
}

# (name, header added to GOOD, its text)
BAD = [
    ("missing include", "lib/Name.h", "#pragma once\ninline std::string name() { return {}; }\n"),
    ("a warning", "lib/Warns.h", "#pragma once\ninline int f() { int unused; return 0; }\n"),
]


def write_tree(root, files):
    """Writes `files` under `root`, with the compile command CMake would write
    for lib/Source.cpp."""
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    build = os.path.join(root, "build")
    os.makedirs(build, exist_ok=True)
    source = os.path.join(root, "lib", "Source.cpp")
    command = f"c++ -I{root} -Wall -std=c++20 -MD -MT lib/Source.o -MF lib/Source.o.d -o lib/Source.o -c {source}"
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump([{"directory": build, "command": command, "file": source}], f)


def run_in(root, *extra):
    result = subprocess.run(
        [sys.executable, CHECKER, "--root", root, "--build", os.path.join(root, "build"), "-j", "2", *extra],
        capture_output=True, text=True,
    )
    return result.returncode, result.stdout + result.stderr


def run_checker(files, *extra):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        return run_in(root, *extra)


class HeaderCheckTest(unittest.TestCase):
    def test_self_contained_headers_pass(self):
        code, out = run_checker(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("all 2 headers compile on their own (0 first in their own source", out)

    def test_a_header_first_in_its_own_compiled_source_is_left_to_the_build(self):
        # Source.cpp includes Source.h first: the build compiles it on its own,
        # so the check does not (even a header the build would then refuse).
        own = {**GOOD, "lib/Source.h": "#pragma once\ninline std::string unchecked();\n",
               "lib/Source.cpp": '#include "lib/Source.h"\n#include "lib/Uses.h"\n'}
        code, out = run_checker(own)
        self.assertEqual(code, 0, out)
        self.assertIn("all 3 headers compile on their own (1 first in their own source", out)
        code, out = run_checker(own, "--all")
        self.assertEqual(code, 1, out)
        self.assertIn("headers: lib/Source.h does not compile on its own", out)

    def test_a_header_that_does_not_compile_alone_is_named(self):
        for name, header, text in BAD:
            with self.subTest(name):
                code, out = run_checker({**GOOD, header: text})
                self.assertEqual(code, 1, out)
                self.assertIn(f"headers: {header} does not compile on its own", out)
                self.assertNotIn("lib/Sizes.h does not", out)
                self.assertIn("1 of 3 headers", out)

    def test_a_header_is_compiled_again_only_when_what_it_reads_changed(self):
        # The sums file records the headers that passed by a key of the files
        # they read: a second run compiles none; a change to Sizes.h, which
        # Uses.h includes, compiles both again; a header that failed is not
        # recorded, so it is compiled again; --fresh compiles every one.
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, GOOD)
            steps = [
                ("first run", {}, (), 0, "2 compiled alone, 0 unchanged"),
                ("nothing changed", {}, (), 0, "0 compiled alone, 2 unchanged"),
                ("an included header changed",
                 {"lib/Sizes.h": GOOD["lib/Sizes.h"] + "inline int two() { return 2; }\n"}, (), 0,
                 "2 compiled alone, 0 unchanged"),
                ("a header that fails", {"lib/Name.h": BAD[0][2]}, (), 1, "1 of 1 headers do not compile"),
                ("it fails again", {}, (), 1, "1 of 1 headers do not compile"),
                ("mended", {"lib/Name.h": "#pragma once\n#include <string>\n" + BAD[0][2][len("#pragma once\n"):]},
                 (), 0, "1 compiled alone, 2 unchanged"),
                ("--fresh", {}, ("--fresh",), 0, "3 compiled alone, 0 unchanged"),
            ]
            for name, changes, extra, status, expected in steps:
                with self.subTest(name):
                    write_tree(root, changes)
                    code, out = run_in(root, *extra)
                    self.assertEqual(code, status, out)
                    self.assertIn(expected, out)

    def test_the_key_leaves_out_where_the_checkout_is_and_werror(self):
        # A sums file written in one checkout holds in another folder and
        # with warnings as errors (any message fails the check anyway).
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            write_tree(first, GOOD)
            self.assertEqual(run_in(first)[0], 0)
            write_tree(second, GOOD)
            os.makedirs(os.path.join(second, "scripts", "checks"))
            with open(os.path.join(first, "scripts", "checks", "headers.sums"), encoding="utf-8") as f:
                sums = f.read()
            with open(os.path.join(second, "scripts", "checks", "headers.sums"), "w", encoding="utf-8") as f:
                f.write(sums)
            commands = os.path.join(second, "build", "compile_commands.json")
            with open(commands, encoding="utf-8") as f:
                entries = json.load(f)
            entries[0]["command"] = entries[0]["command"].replace("-Wall", "-Wall -Werror")
            with open(commands, "w", encoding="utf-8") as f:
                json.dump(entries, f)
            code, out = run_in(second)
            self.assertEqual(code, 0, out)
            self.assertIn("0 compiled alone, 2 unchanged", out)

    def test_without_compile_commands_it_says_to_configure(self):
        with tempfile.TemporaryDirectory() as root:
            result = subprocess.run(
                [sys.executable, CHECKER, "--root", root, "--build", os.path.join(root, "none")],
                capture_output=True,
                text=True,
            )
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("configure", result.stderr)


if __name__ == "__main__":
    unittest.main()
