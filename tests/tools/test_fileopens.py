#!/usr/bin/env python3
"""The check of tools/fileopens.py on small trees written by the test."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tools"))
import fileopens  # noqa: E402


def found(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return [(rel, no, what) for rel, no, what, _ in fileopens.scan(root)]


class FileOpensTest(unittest.TestCase):
    def test_each_kind_of_open_is_found(self):
        cases = [
            ("QFile open", "void f(QString p) {\n    QFile f(p);\n    f.open(QIODevice::ReadOnly);\n}\n", 3, "f.open"),
            ("member QFile", "void C::g() {\n    m_f.open(QIODevice::ReadOnly);\n}\nclass C { QFile m_f; };\n", 2, "m_f.open"),
            ("copy", "void f() {\n    QFile::copy(a, b);\n}\n", 2, "QFile::copy"),
            ("stream", "std::ifstream in(path);\n", 1, "a file stream"),
            ("fopen", "FILE* x = fopen(p, \"r\");\n", 1, "fopen"),
            ("open call", "int fd = ::open(p, O_RDONLY);\n", 1, "open()"),
            ("freexl", "freexl_open(p, &h);\n", 1, "freexl_open"),
            ("zip", "zip_open(p, 0, &e);\n", 1, "zip_open"),
            ("sqlite elsewhere", "sqlite3_open_v2(p, &db, 0, 0);\n", 1, "sqlite3_open outside the SQLite layer"),
        ]
        for name, text, line, what in cases:
            with self.subTest(name):
                self.assertEqual(found({"leave/Ledger.cpp": text}), [("leave/Ledger.cpp", line, what)])

    def test_a_reason_or_an_own_file_passes(self):
        cases = [
            ("reason above", "// opens-file: a settings file\nQFile f(p);\nf.open(QIODevice::ReadOnly);\n"),
            ("reason on the line", "int fd = ::open(p, O_RDONLY);  // opens-file: /proc\n"),
            ("save file", "QSaveFile f(p);\nf.open(QIODevice::WriteOnly);\n"),
            ("buffer", "QBuffer b;\nb.open(QIODevice::WriteOnly);\n"),
            ("in a comment", "// fopen(p) would drop the locks\n"),
            ("in a string", "say(\"zip_open( failed\");\n"),
            ("a database call", "auto db = Database::open(spec);\n"),
        ]
        for name, text in cases:
            with self.subTest(name):
                self.assertEqual(found({"core/Thing.cpp": text}), [])
        self.assertEqual(found({"core/SqliteProbe.cpp": "sqlite3_open_v2(p, &db, 0, 0);\n"}), [])

    def test_the_nearest_declaration_decides(self):
        # The same name, a QSaveFile in one function and a QFile in the next.
        text = ("void a() {\n    QSaveFile f(p);\n    f.open(QIODevice::WriteOnly);\n}\n"
                "void b() {\n    QFile f(p);\n    f.open(QIODevice::ReadOnly);\n}\n")
        self.assertEqual(found({"core/Ini.cpp": text}), [("core/Ini.cpp", 7, "f.open")])

    def test_a_reason_too_far_above_does_not_count(self):
        text = "// opens-file: old\n\n\n\n\nQFile::copy(a, b);\n"
        self.assertEqual(found({"core/Copy.cpp": text}), [("core/Copy.cpp", 6, "QFile::copy")])


if __name__ == "__main__":
    unittest.main()
