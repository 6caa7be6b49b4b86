#!/usr/bin/env python3
"""Finds every place in the source tree that opens a file by a means other
than SQLite, and asks that each be accounted for.

A company's database is held by SQLite through POSIX advisory locks, which
belong to the process: closing ANY other descriptor of the same file drops
them all, and then another program deletes the write-ahead log from under
us. So a file that may be a database is opened only through SQLite (the
SQLite layer: src/database/Database.cpp and SqliteBackup.cpp, src/core/SqliteProbe.cpp),
and every other open must say why its file is never a database held here:
a comment holding "opens-file:" on the line of the open or on one of the
three lines above it, e.g.

    // opens-file: the user's rate file, refused above when held here

(see src/core/LiveFiles.h for the checks such a comment usually names).

The opens looked for: a QFile-like object's open() (QSaveFile, QBuffer and
QTemporaryFile write to files of their own and are not counted), QFile::copy,
C++ file streams, fopen, the open system call, freexl_open, zip_open, and
sqlite3_open outside the SQLite layer.

Exits 1, listing the sites without a reason.

    tools/fileopens.py [SRC]      (default: the src/ folder beside tools/)
"""
import os
import re
import sys

SQLITE_LAYER = {"database/Database.cpp", "core/SqliteProbe.cpp", "database/SqliteBackup.cpp"}
MARK = "opens-file:"
LOOKBACK = 3
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

MEMBER_OPEN = re.compile(r"\b(\w+)\s*(?:\.|->)\s*open\s*\(")
OTHER_OPENS = [
    (re.compile(r"\bQFile::copy\s*\("), "QFile::copy"),
    (re.compile(r"\bstd::(?:i|o)?fstream\b"), "a file stream"),
    (re.compile(r"(?<![\w.>])fopen\s*\("), "fopen"),
    (re.compile(r"(?<![\w.>])::open\s*\("), "open()"),
    (re.compile(r"\bfreexl_open\s*\("), "freexl_open"),
    (re.compile(r"\bzip_open\s*\("), "zip_open"),
]
SQLITE_OPEN = re.compile(r"\bsqlite3_open(?:_v2)?\s*\(")


def strip_comment(line):
    """The code of a line, without a // comment or string contents."""
    out = []
    in_string = False
    i = 0
    while i < len(line):
        c = line[i]
        if in_string:
            if c == "\\":
                i += 2
                continue
            if c == '"':
                in_string = False
                out.append(c)
        elif c == '"':
            in_string = True
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


DECLARATION = re.compile(r"\b(QFile|QSaveFile|QBuffer|QTemporaryFile)\s*[&*]?\s+(\w+)\s*[;({=,)]")


def sites(path, rel):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    lines = text.split("\n")
    # A name's type is that of its nearest declaration above the open, else
    # of any in the file (a member declared further down).
    anywhere = {}
    for m in DECLARATION.finditer(text):
        anywhere.setdefault(m.group(2), m.group(1))
    latest = {}
    found = []
    for no, raw in enumerate(lines, 1):
        code = strip_comment(raw)
        what = None
        for m in MEMBER_OPEN.finditer(code):
            name = m.group(1)
            if latest.get(name, anywhere.get(name)) == "QFile":
                what = "%s.open" % name
                break
        for m in DECLARATION.finditer(code):
            latest[m.group(2)] = m.group(1)
        if what is None:
            for pattern, label in OTHER_OPENS:
                if pattern.search(code):
                    what = label
                    break
        if what is None and rel not in SQLITE_LAYER and SQLITE_OPEN.search(code):
            what = "sqlite3_open outside the SQLite layer"
        if what is None:
            continue
        window = lines[max(0, no - 1 - LOOKBACK):no]
        if any(MARK in l for l in window):
            continue
        found.append((rel, no, what, raw.strip()))
    return found


def scan(src):
    found = []
    for root, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            found.extend(sites(path, rel))
    return found


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    found = scan(src)
    if not found:
        print("every file opened outside SQLite says why it is never a database held here")
        return 0
    print("files opened outside SQLite without an \"%s\" reason (see src/core/LiveFiles.h):" % MARK)
    for rel, no, what, line in found:
        print("  %s:%d: %s: %s" % (rel, no, what, line))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
