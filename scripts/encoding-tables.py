#!/usr/bin/env python3
"""Writes the text decoders' tables from the web's encoding indexes.

usage: encoding-tables.py [--indexes DIR] [--out FILE]

Reads the index files in DIR (default: platform/encoding/indexes, a copy of
the Encoding Standard's indexes with their licence) and writes FILE
(default: platform/encoding/EncodingIndexes.cpp): each index as a constant
array, pointer to code point (0 where the index has none), formatted with
clang-format. Run it again whenever the index files change; the decoders'
tests check every cell of the build's tables against the same files.
Python 3 standard library and clang-format only.
"""
import argparse
import os
import re
import subprocess
import sys

SINGLE_BYTE = [
    "ibm866", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5", "iso-8859-6", "iso-8859-7",
    "iso-8859-8", "iso-8859-10", "iso-8859-13", "iso-8859-14", "iso-8859-15", "iso-8859-16",
    "koi8-r", "koi8-u", "macintosh", "windows-874", "windows-1250", "windows-1251", "windows-1252",
    "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257", "windows-1258",
    "x-mac-cyrillic",
]
# name in C++, index file, cell type, number of pointers
MULTI_BYTE = [
    ("kJis0208", "jis0208", "char16_t", 94 * 94 + 94 * 26),
    ("kJis0212", "jis0212", "char16_t", 94 * 94),
    ("kEucKr", "euc-kr", "char16_t", 125 * 190),
    ("kGb18030", "gb18030", "char16_t", 126 * 190),
    ("kBig5", "big5", "char32_t", 126 * 157),
]
LINE = re.compile(r"^\s*(\d+)\t0x([0-9A-F]+)", re.M)


def read_index(folder, name):
    with open(os.path.join(folder, "index-%s.txt" % name), encoding="utf-8") as f:
        text = f.read()
    identifier = re.search(r"^# Identifier: (\w+)", text, re.M).group(1)
    return [(int(p), int(c, 16)) for p, c in LINE.findall(text)], identifier


def cells(pairs, count):
    table = [0] * count
    for pointer, code_point in pairs:
        if pointer >= count:
            sys.exit("pointer %d past the table's %d" % (pointer, count))
        table[pointer] = code_point
    return table


def array(name, cell_type, table):
    return "const %s %s[%d] = {%s};\n" % (cell_type, name, len(table), ", ".join(hex(c) for c in table))


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser = argparse.ArgumentParser()
    parser.add_argument("--indexes", default=os.path.join(root, "platform/encoding/indexes"))
    parser.add_argument("--out", default=os.path.join(root, "platform/encoding/EncodingIndexes.cpp"))
    args = parser.parse_args()
    sources, body = [], []
    body.append("// --- single-byte ---\n\nconst char16_t kSingleByte[%d][128] = {\n" % len(SINGLE_BYTE))
    for name in SINGLE_BYTE:
        pairs, identifier = read_index(args.indexes, name)
        sources.append("index-%s.txt %s" % (name, identifier[:16]))
        body.append("    {%s},  // %s\n" % (", ".join(hex(c) for c in cells(pairs, 128)), name))
    body.append("};\n\n// --- multi-byte ---\n\n")
    for cpp, name, cell_type, count in MULTI_BYTE:
        pairs, identifier = read_index(args.indexes, name)
        sources.append("index-%s.txt %s" % (name, identifier[:16]))
        body.append(array(cpp, cell_type, cells(pairs, count)))
    pairs, identifier = read_index(args.indexes, "gb18030-ranges")
    sources.append("index-gb18030-ranges.txt %s" % identifier[:16])
    body.append("\nconst Gb18030Range kGb18030Ranges[%d] = {%s};\n" %
                (len(pairs), ", ".join("{%d, %s}" % (p, hex(c)) for p, c in pairs)))
    head = ["// Sections: single-byte · multi-byte\n",
            "// Written by scripts/encoding-tables.py from the index files in\n",
            "// platform/encoding/indexes (their licence: indexes/LICENSE); do not edit.\n",
            "// Sources (file, identifier's first 16 digits):\n"]
    head += ["//   %s\n" % s for s in sources]
    text = "".join(head) + '#include "platform/encoding/EncodingIndexes.h"\n\nnamespace encoding::index {\n\n' + \
        "".join(body) + "\n}  // namespace encoding::index\n"
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    subprocess.run(["clang-format", "-i", args.out], check=True)


if __name__ == "__main__":
    main()
