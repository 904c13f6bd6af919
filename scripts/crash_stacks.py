#!/usr/bin/env python3
"""Stacks of processes that died by a signal, from their core files or a second run under gdb.

    scripts/crash_stacks.py --since EPOCH DIR...

prints `gdb -batch -ex bt` of every core file written since EPOCH (seconds)
under the folders given (searched whole), each kept where it is, its stack
beside it as CORE.stack; it exits 0 either way. CI runs it after a ctest run
that failed (.ci/run), the run's processes having been allowed cores
(`ulimit -c unlimited`).

scripts/run-suites.py uses the functions below for the suites it runs:
allow_cores before it starts them, stack_of_crash when one died by a signal (its core
found by the process's id, else the command run once more under gdb), and
remove_stray_cores at the end (a death test's child's cores).

Cores are files only when the kernel's core pattern (/proc/sys/kernel/
core_pattern) names a file, not a program (`|...`, as systemd-coredump's
does); a relative pattern puts them in the dying process's folder. CI's
machine, a Debian 12 container without systemd-coredump, keeps the kernel's
default, `core`. A sanitizer build turns cores off itself (ASan's
disable_coredump) and prints its own report of a fatal signal.
"""
import argparse
import fnmatch
import glob
import os
import re
import resource
import shutil
import struct
import subprocess
import sys

# Lines of a stack printed at most (all of it is in the .stack file).
SHOWN_LINES = 60


def allow_cores():
    """Core files up to the hard limit for this process and those it starts."""
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def core_files():
    """A glob of the files the kernel writes cores to (relative: in the dying process's
    folder), or None when they go to a program."""
    try:
        with open("/proc/sys/kernel/core_pattern") as f:
            pattern = f.read().strip()
        with open("/proc/sys/kernel/core_uses_pid") as f:
            uses_pid = f.read().strip() == "1"
    except OSError:
        return None
    if not pattern or pattern.startswith("|"):
        return None
    if uses_pid and "%p" not in pattern:
        pattern += ".%p"
    return re.sub(r"%(.)", lambda m: "%" if m.group(1) == "%" else "*", glob.escape(pattern))


def core_pid(path):
    """The id of the process an ELF core file (64-bit, little-endian) is of, else None."""
    try:
        with open(path, "rb") as f:
            header = f.read(64)
            if len(header) < 64 or header[:4] != b"\x7fELF" or header[4] != 2 or \
                    struct.unpack_from("<H", header, 16)[0] != 4:  # ET_CORE
                return None
            phoff, = struct.unpack_from("<Q", header, 32)
            phentsize, phnum = struct.unpack_from("<HH", header, 54)
            for i in range(phnum):
                f.seek(phoff + i * phentsize)
                kind, _, offset, _, _, size = struct.unpack("<IIQQQQ", f.read(40))
                if kind != 4:  # PT_NOTE
                    continue
                f.seek(offset)
                notes, at = f.read(size), 0
                while at + 12 <= len(notes):
                    namesz, descsz, note = struct.unpack_from("<III", notes, at)
                    desc = at + 12 + (namesz + 3) // 4 * 4
                    if note == 1:  # NT_PRSTATUS: pr_pid follows the signal info and two masks
                        return struct.unpack_from("<i", notes, desc + 32)[0]
                    at = desc + (descsz + 3) // 4 * 4
    except (OSError, struct.error):
        return None
    return None


def gdb_stack(gdb_args, stack_path, time_limit):
    """Runs gdb, its output into stack_path; answers the part from the signal on."""
    with open(stack_path, "w") as out:
        try:
            subprocess.run(["gdb", "-batch", "-nx"] + gdb_args, stdout=out, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL, timeout=time_limit)
        except subprocess.TimeoutExpired:
            out.write(f"\n(gdb did not end within {time_limit} s)\n")
    with open(stack_path, errors="replace") as f:
        lines = f.read().splitlines()
    signal_line = re.compile(r"(Program|Thread .*) (received|terminated with) signal")
    first = next((i for i, line in enumerate(lines) if signal_line.match(line)), max(0, len(lines) - SHOWN_LINES))
    return "\n".join(lines[first:first + SHOWN_LINES])


def stack_of_crash(command, pid, log_path, started, time_limit):
    """The stack of process `pid`, started at `started` (epoch seconds) as `command`, which died by a
    signal: from its core (moved to LOG.core) when there is one, else from the command run once more
    under gdb. All of gdb's output goes to LOG.stack; answers what to print."""
    if not shutil.which("gdb"):
        return "(gdb is not installed: no stack)"
    pattern = core_files()
    core = None
    for path in glob.glob(pattern) if pattern else []:
        try:
            if os.path.getmtime(path) >= started - 1 and core_pid(path) == pid:
                core = log_path + ".core"
                shutil.move(path, core)
                break
        except OSError:
            continue
    stack_path = log_path + ".stack"
    if core:
        stack = gdb_stack(["-ex", "bt", command[0], core], stack_path, time_limit)
        how = f"from its core, kept as {core}"
    else:
        stack = gdb_stack(["-return-child-result", "-ex", "run", "-ex", "bt", "--args"] + command, stack_path,
                          time_limit)
        how = ("no core of it (the core pattern names a program, or a sanitizer turned cores off); "
               "from a second run under gdb, which may not crash again")
    return f"stack {how}; gdb's whole output in {stack_path}:\n{stack}"


def remove_stray_cores(started):
    """Removes the cores, in this folder's pattern, written since `started` that no crashed suite
    claimed (a death test's child's); answers how many."""
    pattern = core_files()
    removed = 0
    for path in glob.glob(pattern) if pattern else []:
        try:
            if os.path.getmtime(path) >= started - 1 and core_pid(path) is not None:
                os.remove(path)
                removed += 1
        except OSError:
            continue
    return removed


def cores_under(folders, since):
    """The core files written since `since` under the folders, by the pattern's file name."""
    pattern = core_files()
    if not pattern:
        return []
    name = os.path.basename(pattern)
    found = []
    for folder in folders:
        for root, _, files in os.walk(folder):
            for file in files:
                path = os.path.join(root, file)
                if fnmatch.fnmatchcase(file, name) and not file.endswith(".stack"):
                    try:
                        if os.path.getmtime(path) >= since - 1 and core_pid(path) is not None:
                            found.append(path)
                    except OSError:
                        continue
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--since", type=float, required=True, metavar="EPOCH")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    if not shutil.which("gdb"):
        print("crash_stacks: gdb is not installed: no stacks", file=sys.stderr)
        return 0
    if core_files() is None:
        print("crash_stacks: the kernel hands cores to a program (core_pattern), none are files here",
              file=sys.stderr)
        return 0
    for core in cores_under(args.folders, args.since):
        # The core names the command that wrote it; gdb needs the executable for the symbols.
        header = subprocess.run(["gdb", "-batch", "-nx", "-c", core], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, timeout=120).stdout
        generated = re.search(r"Core was generated by `([^ ']+)", header)
        exe = generated.group(1) if generated else None
        if exe and not os.path.isabs(exe):  # from the folder the process ran in, the core's (a relative pattern)
            exe = os.path.join(os.path.dirname(core), exe)
        print(f"=== core {core} of {exe or 'an unknown executable'}:", file=sys.stderr)
        stack = gdb_stack(["-ex", "bt"] + ([exe] if exe and os.path.exists(exe) else []) + ["-c", core],
                          core + ".stack", 300)
        print(stack, file=sys.stderr, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
