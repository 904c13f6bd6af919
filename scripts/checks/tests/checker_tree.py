"""Shared by the rule checkers' tests: writes a small tree of files into a
temporary folder and runs a checker on it."""
import os
import subprocess
import sys
import tempfile


def write_files(root, files):
    """Writes {relative path: text} below `root`, making folders as needed."""
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run_on_tree(checker, files, options):
    """Runs `checker --root TREE` plus `options(tree)` on a tree of `files`;
    answers (exit status, stdout and stderr together)."""
    with tempfile.TemporaryDirectory() as root:
        write_files(root, files)
        result = subprocess.run(
            [sys.executable, checker, "--root", root, *options(root)], capture_output=True, text=True
        )
        return result.returncode, result.stdout + result.stderr


def expect_each_fault(test, run_checker, good, bad):
    """For each (name, path, text, where, shown) of `bad`: the `good` tree with
    that file added makes `run_checker` fail, naming `where` and showing `shown`."""
    for name, path, text, where, shown in bad:
        with test.subTest(name):
            code, out = run_checker({**good, path: text})
            test.assertEqual(code, 1, out)
            test.assertIn(where, out)
            test.assertIn(shown, out)
