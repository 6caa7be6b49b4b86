#!/usr/bin/env python3
"""The layering check of tools/includes.py on small trees written by the test."""
import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tools"))
import includes  # noqa: E402


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


# A sound tree: each module includes its own folder and lower tiers, a window
# includes the main window of the shell, a program includes everything.
SOUND = {
    "core/Money.h": "#pragma once\n#include <QString>\n",
    "database/Database.h": '#include "core/Money.h"\n#include <QSqlDatabase>\n',
    "sheets/Sheet.h": '#include "core/Money.h"\n#include <zip.h>\n#include "zip.h"\n',
    "payroll/Engine.h": '#include "database/Database.h"\n#include "sheets/Sheet.h"\n#include "Local.h"\n',
    "payroll/Local.h": "",
    "records/Employee.h": '#include "payroll/Engine.h"\n',
    "reports/Page.h": '#include "records/Employee.h"\n',
    "shell/Session.h": '#include "reports/Page.h"\n',
    "shell/forms/MainWindow.h": '#include "shell/Session.h"\n',
    "payroll/forms/RunWindow.h": '#include "payroll/Engine.h"\n#include "shell/forms/MainWindow.h"\n',
    "apps/main.cpp": '#include "payroll/forms/RunWindow.h"\n#include "Local.h"\n',
    "apps/Local.h": "",
}


class LayeringTest(unittest.TestCase):
    def problems(self, extra):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**SOUND, **extra})
            return includes.analyse(root)[0]

    def test_sound_tree_passes(self):
        self.assertEqual(self.problems({}), [])

    def test_each_fault_is_found(self):
        # An include upward also closes a cycle with the includes the other way.
        cases = [
            ("logic includes a higher tier", {"database/Bad.cpp": '#include "payroll/Engine.h"\n'},
             ['database/Bad.cpp:1: database includes "payroll/Engine.h", a module of a higher tier',
              "modules include each other in a cycle: database, payroll"]),
            ("business module includes reports", {"payroll/Bad.cpp": '\n#include "reports/Page.h"\n'},
             ['payroll/Bad.cpp:2: payroll includes "reports/Page.h", a module of a higher tier',
              "modules include each other in a cycle: payroll, records, reports"]),
            ("logic includes a window", {"shell/Bad.cpp": '#include "payroll/forms/RunWindow.h"\n'},
             ['shell/Bad.cpp:1: shell includes "payroll/forms/RunWindow.h": logic includes a forms folder',
              "modules include each other in a cycle: payroll/forms, shell, shell/forms"]),
            ("angle brackets too", {"core/Bad.cpp": "#include <database/Database.h>\n"},
             ['core/Bad.cpp:1: core includes "database/Database.h", a module of a higher tier',
              "modules include each other in a cycle: core, database"]),
            ("folder with no tier", {"widgets/Thing.h": ""}, ["src/widgets: a folder with no tier"]),
            ("cycle on one tier", {"payroll/Back.cpp": '#include "records/Employee.h"\n'},
             ["modules include each other in a cycle: payroll, records"]),
        ]
        for label, files, expected in cases:
            with self.subTest(label):
                got = self.problems(files)
                self.assertEqual(len(got), len(expected), got)
                for line, start in zip(got, expected):
                    self.assertTrue(line.startswith(start), line)

    def test_tiers(self):
        cases = [("core", 0), ("database", 1), ("sheets", 2), ("payroll", 3), ("records", 3),
                 ("records/reports", 4), ("reports/payslip", 4), ("payroll/forms", 5),
                 ("reports/lists/forms", 5), ("shell", 5), ("apps", 6), ("nowhere", None)]
        for module, tier in cases:
            with self.subTest(module):
                self.assertEqual(includes.tier_of(module), tier)

    def test_exit_status_and_listing(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**SOUND, "core/Bad.h": '#include "apps/Local.h"\n'})
            self.assertEqual(includes.main(["includes.py", root]), 1)
            write_tree(root, {"core/Bad.h": ""})
            self.assertEqual(includes.main(["includes.py", root]), 0)


def body(lines):
    return "".join(f"    x{i} = {i};\n" for i in range(lines))


class LongFunctionTest(unittest.TestCase):
    def test_functions_counted_by_braces(self):
        # (label, source, [(name, first line, lines)] over a limit of 5 lines)
        cases = [
            ("short", "int f()\n{\n" + body(2) + "}\n", []),
            ("long", "int f()\n{\n" + body(4) + "}\n", [("f", 1, 7)]),
            ("qualified, in a namespace", "namespace a {\nint A::f(int x) const\n{\n" + body(4) + "}\n}\n",
             [("A::f", 2, 7)]),
            ("inline in a class", "class A {\npublic:\n    void g() {\n" + body(4) + "    }\n};\n",
             [("g", 3, 6)]),
            ("braces in literals and comments",
             "void f()\n{\n    char c = '{';\n    auto s = \"}}\";\n    // }\n    /* { */\n"
             "    auto r = R\"x(})x\";\n}\nvoid g() {}\n", [("f", 1, 8)]),
            ("character literals with a prefix", "int f() { return u'}' + 1'000; }\nvoid g()\n{\n" + body(4) + "}\n",
             [("g", 2, 7)]),
            ("member initialisers in braces",
             "A::A()\n    : m_a{1}, m_b{2}\n{\n" + body(3) + "}\n", [("A::A", 1, 7)]),
            ("control blocks inside", "void f()\n{\n    if (a) {\n        b();\n    }\n    while (c) {\n    }\n}\n",
             [("f", 1, 8)]),
            ("an initialiser is no function", "int table[] = {\n" + "1,\n" * 8 + "};\n", []),
            ("a lambda in a variable is no function",
             "const auto f = [](int) {\n" + body(6) + "};\n", []),
            ("enum", "enum class K {\n" + "A,\n" * 8 + "};\n", []),
            ("operator", "bool operator==(A a, A b)\n{\n" + body(4) + "}\n", [("operator==", 1, 7)]),
        ]
        for label, source, expected in cases:
            with self.subTest(label):
                self.assertEqual(includes.long_functions(source, 5), expected)

    def test_long_files_and_functions_are_information(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**SOUND, "payroll/Big.cpp": "int f()\n{\n" + body(130) + "}\n" + "\n" * 900})
            violations, info = includes.analyse(root)
            self.assertEqual(violations, [])
            self.assertEqual(info, ["payroll/Big.cpp: 1033 lines (over 900)",
                                    "payroll/Big.cpp:1: f is 133 lines (over 120)"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
