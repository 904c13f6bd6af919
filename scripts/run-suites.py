#!/usr/bin/env python3
"""Runs test suite binaries whole: each binary once, all its tests in one process.

    scripts/run-suites.py BUILD_DIR [--jobs N] [--only NAME[=FILTER] ...]
                          [--shuffle [--seed N]] [--each-alone] [--repeat N] [--skips FILE]
                          [--env-for NAME VAR=VALUE ...] [--share PERCENT [--share-seed N]]
                          [-- GTEST_ARGS...]

BUILD_DIR/test-suites.txt (written by CMake, vt_write_suite_list) lists the
suites: name, executable, labels. --only picks suites by name or by a
pattern of names (`online_pages_*`), each with an optional gtest filter
(`engine_director_tests=*ThreadedFast*`); without it every suite runs. N
suites run side by side (default: the number of cores), those labelled
`slow` started first so that no long suite is left running alone at the end;
suites labelled `realtime` run last, alone, because they measure in real
time. A suite labelled `sharded` (one whose tests play every scene, a test
a scene) runs whole as several processes side by side: each gtest suite
of more than LONG_SUITE tests in SHARDS shares (every SHARDS-th of its
tests), its other tests in one more, so no one process of it runs for long
on a busy machine.

--shuffle runs each suite's tests in a random order, with a new seed each
run unless --seed gives one; the seed is printed first, so a failing order
can be run again. With --repeat, each round runs in an order of its own
(GoogleTest draws the next round's seed from the one before), so the
printed seed with the same --repeat gives every round's order again. --each-alone runs each test of the selected suites in a
process of its own instead (N at a time), so a test that passes only after,
or only without, what another test of its binary did cannot hide. --repeat N
runs each process's tests N times over in that one process
(--gtest_repeat), so a test that passes only the first time (a setting it
never restored, a flag of the process, something made once) fails; every
round must pass. --env-for NAME VAR=VALUE sets VAR in the environment of
the suites NAME names (a name or a pattern of names, as --only), for
example another allocator for a few suites of a run.

--share PERCENT runs a seeded share of what a run that repeats another
step's work would run (CI on a machine of few cores, scripts/ci/steps.sh):
with --each-alone, that share of each suite's tests (at least one); with
--repeat, the later rounds for that share of the suites (the others run
one round); otherwise that share of the suites. The seed (--share-seed, a
new one each run unless given) is printed first, with what is left out, so
the same share can be run again.

A suite passes only when its binary exits 0 within the time limit and says it
passed at least one test with none failed and none skipped: a filter or a
build that selects no test fails, and so does a suite that fails once (there
is no second try). A skipped test fails its suite unless scripts/skips.txt
(or --skips FILE) lists it with the reason it may skip (one test a line: its
full name, blanks, the reason).
Each suite's output goes to BUILD_DIR/suite-logs/NAME.log (each test's, run
alone, to BUILD_DIR/suite-logs/NAME.alone/TEST.log); a failing suite's or
test's failures and last lines are printed.

A process that dies by a signal gets its stack printed (scripts/crash_stacks.py):
the suites run with core files allowed (the hard limit), and when the
kernel's core pattern names a file (not a program), its core is found by
the process's id and kept as LOG.core beside the log, and `gdb -batch -ex bt`
of it goes to LOG.stack and is printed. Without a core (cores go to a
program, or a sanitizer turned them off), the same command runs once more
under `gdb -batch -ex run -ex bt`, whose output goes to LOG.stack. Cores of
other processes left by the run (a death test's child's) are removed at the
end. Prints one line per suite with
its time, and exits 1 when any suite failed, 2 on a usage error.
"""
import argparse
import fnmatch
import glob
import os
import random
import re
import signal
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

import crash_stacks

# The binary's own closing summary: the last "[==========] N tests ... ran"
# line and what follows it (a child test's output printed earlier may hold
# summaries of its own).
SUMMARY = re.compile(r"^\[==========\] \d+ tests? (?:from .* )?ran", re.M)
PASSED = re.compile(r"^\[  PASSED  \] (\d+) tests?\.", re.M)
FAILED = re.compile(r"^\[  FAILED  \] ", re.M)
# The summary names each skipped test on a line of its own.
SKIPPED = re.compile(r"^\[  SKIPPED \] ([A-Za-z_][\w/]*\.[\w/]+)\s*$", re.M)
# Printed before each round when a binary runs its tests more than once.
ROUND = re.compile(r"^Repeating all tests \(iteration \d+\)", re.M)
SKIPS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "skips.txt")
NOTABLE = re.compile(r"Failure|FAILED|ERROR: |runtime error|ThreadSanitizer|LeakSanitizer")
TIME_LIMIT_S = 900
SHARDS = 4
LONG_SUITE = 20


def read_suites(build):
    path = os.path.join(build, "test-suites.txt")
    try:
        with open(path) as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    except OSError as e:
        sys.exit(f"run-suites: cannot read {path} ({e.strerror}); configure {build} first")
    return [(name, exe, labels.split(",") if labels else []) for name, exe, labels in rows]


def read_allowed_skips(path):
    """The tests allowed to skip, each with its reason; exits on a line without one."""
    allowed = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, _, reason = line.replace("\t", " ").partition(" ")
            if not reason.strip():
                sys.exit(f"run-suites: {path}:{number}: {name} is listed without the reason it may skip")
            allowed[name] = reason.strip()
    return allowed


def excerpt(text):
    """The lines around the failures, then the log's end."""
    lines = text.splitlines()
    keep = []
    for i, line in enumerate(lines):
        if NOTABLE.search(line):
            keep.extend(range(max(0, i - 2), min(len(lines), i + 13)))
    shown = [lines[i] for i in sorted(set(keep))][:80]
    return "\n".join(shown + ["..."] + lines[-15:])


def round_problem(text, allowed_skips):
    """What failed in one round of a binary's tests (None when it passed)."""
    summaries = list(SUMMARY.finditer(text))
    summary = text[summaries[-1].start():] if summaries else ""
    passed = [int(n) for n in PASSED.findall(summary)]
    if not summaries:
        return "printed no summary of its tests"
    if FAILED.search(summary):
        return "reported failed tests"
    if not passed or passed[-1] == 0:
        return "ran no test (a filter or a build that selects nothing)"
    skipped = [t for t in SKIPPED.findall(summary) if t not in allowed_skips]
    if skipped:
        return (f"skipped {' '.join(skipped)} (a test that may skip is listed with its "
                f"reason in scripts/skips.txt)")
    return None


def run_suite(exe, gtest_args, log_path, allowed_skips, rounds=1, env=None):
    """Runs the binary once (its tests `rounds` times over; in `env`, else
    this process's environment); its time and what failed (None when it
    passed) and its output."""
    start = time.monotonic()
    started = time.time()
    crashed = None  # (pid, signal name) of a process that died by a signal
    with open(log_path, "w") as log:
        try:
            process = subprocess.Popen([exe] + gtest_args, stdout=log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, env=env)
            try:
                status = process.wait(timeout=TIME_LIMIT_S)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise
            if status < 0:
                crashed = (process.pid, signal.Signals(-status).name)
                problem = f"died by {crashed[1]}"
            else:
                problem = None if status == 0 else f"exited with status {status}"
        except subprocess.TimeoutExpired:
            problem = f"did not end within {TIME_LIMIT_S} s"
        except OSError as e:
            problem = f"could not start ({e.strerror})"
    if crashed:  # the stack after the first line
        problem += "; its stack below\n" + crash_stacks.stack_of_crash(
            [exe] + gtest_args, crashed[0], log_path, started, TIME_LIMIT_S)
    seconds = time.monotonic() - start
    with open(log_path, errors="replace") as log:
        text = log.read()
    if problem is None:
        starts = [m.start() for m in ROUND.finditer(text)] if rounds > 1 else [0]
        if len(starts) != rounds:
            problem = f"ran {len(starts)} rounds of its tests, not {rounds}"
        for number, (begin, end) in enumerate(zip(starts, starts[1:] + [len(text)]), 1):
            if problem:
                break
            problem = round_problem(text[begin:end], allowed_skips)
            if problem and rounds > 1:
                problem += f" in round {number} of {rounds}"
    return seconds, problem, text


def list_tests(exe, gtest_filter):
    """The full names of the tests the binary runs under the filter (disabled ones left out)."""
    command = [exe, "--gtest_list_tests"] + ([f"--gtest_filter={gtest_filter}"] if gtest_filter else [])
    listing = subprocess.run(command, capture_output=True, text=True, timeout=60, check=True).stdout
    tests, suite = [], ""
    for line in listing.splitlines():
        if not line.strip():
            continue
        word = line.split()[0]
        if not line.startswith(" "):
            suite = word
        elif not suite.startswith("DISABLED_") and not word.startswith("DISABLED_"):
            tests.append(suite + word)
    return tests


def shares(tests):
    """A sharded suite's tests in shares, one process each: the tests of each
    gtest suite of more than LONG_SUITE tests (a test a scene) in SHARDS
    shares, every SHARDS-th test in each, and the other tests together."""
    by_suite = {}
    for test in tests:
        by_suite.setdefault(test.split(".", 1)[0], []).append(test)
    split, rest = [], []
    for suite_tests in by_suite.values():
        if len(suite_tests) > LONG_SUITE:
            split.extend(suite_tests[shard::SHARDS] for shard in range(SHARDS))
        else:
            rest.extend(suite_tests)
    return split + ([rest] if rest else [])


def select(args, suites):
    """(name, filter) of each suite asked for, in the list's order; exits on a name that matches none."""
    if not args.only:
        return [(name, "") for name, _, _ in suites]
    selected = []
    for item in args.only:
        pattern, _, gtest_filter = item.partition("=")
        names = [name for name, _, _ in suites if fnmatch.fnmatchcase(name, pattern)]
        if not names:
            print(f"run-suites: no suite named {pattern} in {args.build}", file=sys.stderr)
            sys.exit(2)
        selected.extend((name, gtest_filter) for name in names)
    return selected


def seed_number(text):
    """A gtest shuffle seed (0 would mean "from the clock")."""
    if not text.isdigit() or not 1 <= int(text) <= 99999:
        raise argparse.ArgumentTypeError(f"a seed is a number from 1 to 99999, not {text!r}")
    return int(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--only", action="append", default=[], metavar="NAME[=FILTER]")
    parser.add_argument("--shuffle", action="store_true")
    parser.add_argument("--seed", type=seed_number, metavar="1..99999")
    parser.add_argument("--each-alone", action="store_true")
    parser.add_argument("--repeat", type=int, default=1, metavar="N")
    parser.add_argument("--skips", default=SKIPS_FILE, metavar="FILE")
    parser.add_argument("--env-for", nargs=2, action="append", default=[], metavar=("NAME", "VAR=VALUE"))
    parser.add_argument("--share", type=int, default=100, metavar="PERCENT")
    parser.add_argument("--share-seed", type=seed_number, metavar="1..99999")
    argv = sys.argv[1:]
    gtest_args = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)
    if args.seed and not args.shuffle:
        parser.error("--seed goes with --shuffle")
    if args.repeat < 1:
        parser.error("--repeat takes a number of rounds, 1 or more")
    if not 1 <= args.share <= 100:
        parser.error("--share takes a percentage from 1 to 100")
    if args.share_seed and args.share == 100:
        parser.error("--share-seed goes with --share")

    crash_stacks.allow_cores()  # for every process started from here on
    suites = read_suites(args.build)
    allowed_skips = read_allowed_skips(args.skips)
    by_name = {name: (exe, labels) for name, exe, labels in suites}
    selected = select(args, suites)
    environments = {}  # suite name -> its environment, for the suites --env-for names
    for pattern, setting in args.env_for:
        variable, equals, value = setting.partition("=")
        if not equals or not variable:
            parser.error(f"--env-for {pattern} takes VAR=VALUE, not {setting!r}")
        names = [name for name, _ in selected if fnmatch.fnmatchcase(name, pattern)]
        if not names:
            parser.error(f"--env-for names {pattern}, which matches no suite this run runs")
        for name in names:
            environments.setdefault(name, dict(os.environ))[variable] = value
    if not selected:
        print(f"run-suites: {args.build} lists no suite", file=sys.stderr)
        return 1
    if args.shuffle:
        seed = args.seed or random.randint(1, 99999)
        gtest_args += ["--gtest_shuffle", f"--gtest_random_seed={seed}"]
        again = f"--shuffle --seed {seed}" + (f" --repeat {args.repeat}" if args.repeat > 1 else "")
        rounds = f", each of its {args.repeat} rounds in another" if args.repeat > 1 else ""
        print(f"run-suites: each suite's tests in a shuffled order{rounds}, seed {seed} "
              f"(the same order again: {again})", flush=True)

    # The share: which suites (or tests) this run leaves out, by a seeded draw.
    draw = None  # the share's seeded draw
    if args.share < 100:
        share_seed = args.share_seed or random.randint(1, 99999)
        draw = random.Random(share_seed)
        part = ("of each suite's tests" if args.each_alone else
                "of the suites their later rounds" if args.repeat > 1 else "of the suites")
        print(f"run-suites: a share, {args.share} % {part}, seed {share_seed} (the same share again: "
              f"--share {args.share} --share-seed {share_seed})", flush=True)

    def drawn(items):
        """The share of `items` this run keeps (at least one), in their order."""
        if draw is None or not items:
            return list(items)
        keep = set(draw.sample(range(len(items)), max(1, (len(items) * args.share + 99) // 100)))
        return [item for i, item in enumerate(items) if i in keep]

    repeated = {name for name, _ in selected}  # the suites that run every round
    if draw is not None and not args.each_alone:
        kept = drawn(selected)
        left = [name for name, _ in selected if name not in {name for name, _ in kept}]
        if args.repeat > 1:
            repeated = {name for name, _ in kept}
            print(f"run-suites: left out of the share, run one round only: {' '.join(left) or 'none'}",
                  flush=True)
        else:
            selected = kept
            print(f"run-suites: left out of the share: {' '.join(left) or 'none'}", flush=True)

    log_dir = os.path.join(args.build, "suite-logs")
    os.makedirs(log_dir, exist_ok=True)
    failures = []

    # A unit is one process: a suite whole (or a shard of it), or one test of it alone.
    units = []
    for name, gtest_filter in selected:
        sharded = "sharded" in by_name[name][1]
        if not args.each_alone and not sharded:
            extra = [f"--gtest_filter={gtest_filter}"] if gtest_filter else []
            units.append((name, None, extra, os.path.join(log_dir, name + ".log")))
            continue
        try:
            tests = list_tests(by_name[name][0], gtest_filter)
        except (OSError, subprocess.SubprocessError) as e:
            print(f"suite {name}: FAILED (could not list its tests: {e})", flush=True)
            failures.append(name)
            continue
        if not tests:
            print(f"suite {name}: FAILED (lists no test: a filter or a build that selects nothing)", flush=True)
            failures.append(name)
            continue
        if not args.each_alone:
            for old in glob.glob(os.path.join(log_dir, f"{name}.shard*.log")):
                os.remove(old)
            for shard, share in enumerate(shares(tests), 1):
                units.append((name, None, ["--gtest_filter=" + ":".join(share)],
                              os.path.join(log_dir, f"{name}.shard{shard}.log")))
            continue
        os.makedirs(os.path.join(log_dir, name + ".alone"), exist_ok=True)
        kept = drawn(tests)
        if len(kept) < len(tests):
            print(f"run-suites: left out of the share, {len(tests) - len(kept)} of {len(tests)} tests of {name}: "
                  f"{' '.join(t for t in tests if t not in set(kept))}", flush=True)
        for test in kept:
            units.append((name, test, [f"--gtest_filter={test}"],
                          os.path.join(log_dir, name + ".alone", test.replace("/", "_") + ".log")))

    # Per suite run alone: tests, seconds in all, failed tests.
    alone_results = {}

    def job(unit):
        name, test, extra, log_path = unit
        rounds = args.repeat if name in repeated else 1
        repeat = [f"--gtest_repeat={rounds}"] if rounds > 1 else []
        seconds, problem, text = run_suite(by_name[name][0], extra + repeat + gtest_args, log_path, allowed_skips,
                                           rounds, environments.get(name))
        return unit, seconds, problem, text

    def report(result):
        (name, test, _, log_path), seconds, problem, text = result
        problem, _, stack = (problem or "").partition("\n")
        if test is None:
            shard = re.search(r"\.shard(\d+)\.log$", log_path)
            what = f"suite {name}" + (f", shard {shard.group(1)}" if shard else "")
            if problem:
                print(f"{what}: FAILED ({problem}) in {seconds:.1f} s; log: {log_path}", flush=True)
                print(excerpt(text), file=sys.stderr, flush=True)
                if stack:
                    print(stack, file=sys.stderr, flush=True)
                if name not in failures:
                    failures.append(name)
            else:
                print(f"{what}: passed in {seconds:.1f} s", flush=True)
            return
        count, total, failed = alone_results.get(name, (0, 0.0, []))
        if problem:
            print(f"test {test} of {name}, alone: FAILED ({problem}) in {seconds:.1f} s; log: {log_path}",
                  flush=True)
            print(excerpt(text), file=sys.stderr, flush=True)
            if stack:
                print(stack, file=sys.stderr, flush=True)
            failed = failed + [test]
        alone_results[name] = (count + 1, total + seconds, failed)

    side_by_side = [u for u in units if "realtime" not in by_name[u[0]][1]]
    side_by_side.sort(key=lambda u: "slow" not in by_name[u[0]][1])  # stable: declared order within each
    alone = [u for u in units if "realtime" in by_name[u[0]][1]]
    run_started = time.time()
    with ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for done in as_completed([pool.submit(job, unit) for unit in side_by_side]):
            report(done.result())
    for unit in alone:
        report(job(unit))
    stray = crash_stacks.remove_stray_cores(run_started)
    if stray:
        print(f"run-suites: removed {stray} core files of processes that were not suites (death tests' "
              f"children)", flush=True)

    for name, (count, total, failed) in alone_results.items():
        if failed:
            print(f"suite {name}: FAILED ({len(failed)} of {count} tests, each in a process of its own)",
                  flush=True)
            failures.append(name)
        else:
            print(f"suite {name}: {count} tests passed, each in a process of its own ({total:.1f} s in all)",
                  flush=True)

    if failures:
        print(f"run-suites: {len(failures)} of {len(selected)} suites failed: {' '.join(failures)}",
              file=sys.stderr)
        return 1
    how = "each test in a process of its own" if args.each_alone else "each run whole"
    if args.repeat > 1:
        how += f", its tests {args.repeat} times over"
    if draw is not None:
        how += f" (a share of {args.share} %)"
    print(f"run-suites: {len(selected)} suites passed, {how}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
