#!/usr/bin/env python3
"""Largest source files and functions of the tree.

    tools/sizes.py [ROOT] [--files N] [--functions N]

Lists the files longer than --files lines (default 900) and the functions
longer than --functions lines (default 120), longest first. A function is
a definition whose body opens with "{" alone at the start of a line and
closes with "}" alone at the start of a line, the layout clang-format gives
every function here.
"""
import argparse
import pathlib
import re
import sys


def functions(path):
    lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
    i = 0
    while i < len(lines):
        if lines[i] == "{":
            head = i - 1
            while head > 0 and lines[head].strip() and not lines[head].rstrip().endswith((";", "}")) \
                    and not lines[head - 1].strip() == "" and lines[head - 1][:1] not in ("", "/", "#", "}"):
                head -= 1
            start = i
            j = i + 1
            while j < len(lines) and lines[j] != "}":
                j += 1
            name = re.sub(r"\s+", " ", " ".join(l.strip() for l in lines[head:i]))
            m = re.search(r"([\w:~]+(?:operator\S*)?)\s*\(", name)
            yield (m.group(1) if m else name[:60]), head + 1, j - head + 1
            i = j + 1
        else:
            i += 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root", nargs="?", default="src")
    ap.add_argument("--files", type=int, default=900)
    ap.add_argument("--functions", type=int, default=120)
    args = ap.parse_args()
    root = pathlib.Path(args.root)
    sources = sorted(p for p in root.rglob("*") if p.suffix in (".cpp", ".h"))
    big_files = sorted(((len(p.read_text(errors="replace").splitlines()), p) for p in sources), reverse=True)
    print(f"files over {args.files} lines:")
    for n, p in big_files:
        if n > args.files:
            print(f"  {n:6d}  {p}")
    long_functions = sorted(((n, str(p), line, name) for p in sources for name, line, n in functions(p)), reverse=True)
    print(f"functions over {args.functions} lines:")
    for n, p, line, name in long_functions:
        if n > args.functions:
            print(f"  {n:6d}  {p}:{line}  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
