#!/usr/bin/env python3
"""Checks the layering of the source tree.

Each folder under src/ is a module ("payroll", "payroll/forms",
"reports/lists", ...). A module may include headers of its own folder and of
modules on its own tier or below; forms folders sit on the windows tier, above
the logic they show. The tiers, lowest first:

    core <- database <- sheets, mail, fingerprint <- payroll, records, search,
    leave, punch, attendance, euro, updates <- reports <- shell, forms <- apps

Exits 1, listing them, when a module includes one on a higher tier, when a
module outside forms/ includes a forms folder, when modules include each
other in a cycle, or when a folder has no tier. Files over 900 lines and
functions over 120 lines (counted roughly, by braces) are listed for
information only.

    tools/includes.py [SRC]      (default: the src/ folder beside tools/)
"""
import os
import re
import sys

# Tiers by module path; a module takes the tier of the longest path here that
# it starts with. Folders named "forms" are on the windows tier whatever their
# parent, apps above everything. An add-in's "entry" folder holds the entry
# points of its loadable library: a program of its own, on the apps tier.
TIERS = [
    ("core", 0),
    ("database", 1),
    ("sheets", 2), ("mail", 2), ("fingerprint", 2),
    ("payroll", 3), ("records", 3), ("search", 3),
    ("leave", 3), ("punch", 3), ("attendance", 3), ("euro", 3), ("updates", 3),
    ("records/reports", 4), ("reports", 4), ("addins", 4),
    ("shell", 5),
    ("apps", 6),
]
FORMS_TIER = 5
TIER_NAMES = {0: "core", 1: "database", 2: "services", 3: "business modules", 4: "reports and add-ins",
              5: "shell and windows", 6: "programs"}

MAX_FILE_LINES = 900
MAX_FUNCTION_LINES = 120
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', re.M)


def is_forms(module):
    return module.split("/")[-1] == "forms"


def tier_of(module):
    if module.split("/")[0] == "apps" or (module.split("/")[0] == "addins" and module.split("/")[-1] == "entry"):
        return 6
    if is_forms(module):
        return FORMS_TIER
    best = None
    for prefix, tier in TIERS:
        if module == prefix or module.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, tier)
    return best[1] if best else None


def source_files(src):
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def module_of(src, path):
    return os.path.relpath(os.path.dirname(path), src).replace(os.sep, "/")


def resolve(src, including, target):
    """The file of the tree an include names: beside the including file, else
    from the src/ root (the include root of every library); None for headers
    from outside the tree."""
    for base in (os.path.dirname(including), src):
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(candidate) and os.path.commonpath([candidate, src]) == src:
            return candidate
    return None


def find_cycles(edges):
    """Strongly connected components of more than one module (Tarjan)."""
    index, low, stack, on_stack, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                out.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def blank_out(text):
    """The text with comments, string and character literals and preprocessor
    lines replaced by spaces (line breaks kept), so braces can be counted."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        if c == "\n":
            out.append(c)
            i += 1
            at_line_start = True
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == '"' or (c == "'" and not is_digit_separator(text, i)):
            end = literal_end(text, i)
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def is_digit_separator(text, i):
    """Whether the quote at i separates digits of a number (1'000'000)."""
    return re.search(r"(?<![\w.])\d[\w']*$", text[max(0, i - 40):i]) is not None


def literal_end(text, i):
    """The index just past the string or character literal starting at i."""
    quote = text[i]
    if quote == '"' and i > 0 and text[i - 1] == "R":
        m = re.compile(r'"([^(\s]*)\(').match(text, i)
        if m:
            end = text.find(")" + m.group(1) + '"', m.end())
            return len(text) if end < 0 else end + len(m.group(1)) + 2
    j = i + 1
    while j < len(text) and text[j] != quote and text[j] != "\n":
        j += 2 if text[j] == "\\" else 1
    return min(j + 1, len(text))


CONTAINER = re.compile(r"\b(namespace|class|struct|union|enum)\b|\bextern\s*$")
CONTROL = re.compile(r"^\s*(if|for|while|switch|catch|do|else|try)\b")


def long_functions(text, limit):
    """(name, first line, lines) of each function body longer than `limit`
    lines. Functions are found by braces at namespace or class level whose
    head has a parameter list; a constructor's braced member initialisers
    belong to it."""
    code = blank_out(text)
    found = []
    i, n = 0, len(code)
    head_start = 0
    while i < n:
        c = code[i]
        if c in ";}":
            head_start = i + 1
        elif c == "{":
            head = code[head_start:i]
            if CONTAINER.search(head) and "(" not in head.split("{")[0] or "namespace" in head:
                head_start = i + 1  # enter the namespace or class; its members follow
            elif "(" in head and ")" in head and not CONTROL.match(head) and not is_initialiser(head):
                end = function_end(code, i)
                # From the line with the function's name: what stands before
                # it in a class (access labels, Q_OBJECT) is not counted.
                first = code.count("\n", 0, head_start + head.find("("))
                last = code.count("\n", 0, end)
                lines = last - first + 1
                if lines > limit:
                    found.append((function_name(head), first + 1, lines))
                i = end
                head_start = end + 1
            else:
                i = matching_brace(code, i)  # an initialiser or enum body
                continue
        i += 1
    return found


def is_initialiser(head):
    # "x = f(a) {" does not occur; "auto f = [](int) {" at namespace level is a
    # lambda held by a variable, not a function definition.
    outside_parens = re.sub(r"\([^()]*\)", "", head)
    return "=" in outside_parens and "operator" not in head


def matching_brace(code, i):
    depth = 0
    for j in range(i, len(code)):
        if code[j] == "{":
            depth += 1
        elif code[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(code) - 1


def function_end(code, i):
    """The closing brace of a function body opening at i; a brace that closes
    a member initialiser ("m_x{1}," or "m_x{1} {") goes on to the next."""
    end = matching_brace(code, i)
    while True:
        rest = code[end + 1:].lstrip()
        if not rest or rest[0] not in ",{":
            return end
        j = code.index(rest[0], end + 1)
        nxt = code.find("{", j) if rest[0] == "," else j
        if nxt < 0:
            return end
        end = matching_brace(code, nxt)


def function_name(head):
    before = head[:head.find("(")]
    m = re.search(r"((?:[\w~]+::)*(?:operator\s*\S+|[\w~]+))\s*$", before)
    return m.group(1) if m else before.strip()[-40:]


def analyse(src):
    """(violations, information) as lists of lines."""
    src = os.path.abspath(src)
    violations, info = [], []
    edges = {}
    untiered = set()
    for path in source_files(src):
        rel = os.path.relpath(path, src).replace(os.sep, "/")
        module = module_of(src, path)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines = text.count("\n") + (0 if text.endswith("\n") else 1)
        if lines > MAX_FILE_LINES:
            info.append(f"{rel}: {lines} lines (over {MAX_FILE_LINES})")
        if path.endswith((".cpp", ".cc", ".h", ".hpp")):
            for name, line, count in long_functions(text, MAX_FUNCTION_LINES):
                info.append(f"{rel}:{line}: {name} is {count} lines (over {MAX_FUNCTION_LINES})")
        tier = tier_of(module)
        if tier is None:
            untiered.add(module)
        for m in INCLUDE.finditer(text):
            target = resolve(src, path, m.group(2))
            if target is None:
                continue
            other = module_of(src, target)
            if other == module:
                continue
            edges.setdefault(module, set()).add(other)
            line = text.count("\n", 0, m.start()) + 1
            other_tier = tier_of(other)
            where = f'{rel}:{line}: {module} includes "{m.group(2)}"'
            if tier is not None and other_tier is not None and other_tier > tier:
                violations.append(f"{where}, a module of a higher tier "
                                  f"({TIER_NAMES[other_tier]} above {TIER_NAMES[tier]})")
            elif is_forms(other) and not is_forms(module) and tier_of(module) != 6:
                violations.append(f"{where}: logic includes a forms folder")
    for module in sorted(untiered):
        violations.append(f"src/{module}: a folder with no tier; give it one in tools/includes.py")
    for cycle in find_cycles(edges):
        violations.append("modules include each other in a cycle: " + ", ".join(cycle))
    return violations, info


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    src = argv[1] if len(argv) > 1 else os.path.join(here, os.pardir, "src")
    if not os.path.isdir(src):
        print(f"includes.py: no folder {src}", file=sys.stderr)
        return 2
    violations, info = analyse(src)
    if info:
        print("Large files and long functions (information):")
        for line in info:
            print("  " + line)
    if violations:
        print(f"{len(violations)} layering problem(s):")
        for line in violations:
            print("  " + line)
        return 1
    print("Layering: no include from a lower tier to a higher one, no cycle.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
