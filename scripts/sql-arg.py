#!/usr/bin/env python3
"""Keeps values out of the data server's statement text: under dataserver/, no text of a
statement (a string literal that reads as SQL) is filled in by QString::arg(). Values go as
parameters ($1, $2, ...) beside the text, so that one text serves every call and the session
keeps its plan.

A literal reads as SQL when it holds a keyword of a statement in capitals (SELECT, INSERT,
UPDATE, DELETE, FROM, WHERE, VALUES, JOIN, SET, RETURNING, AND, OR, ...), or a placeholder in a
statement's places (`= %1`, `+ %1`, `%1::type`, `(%1, %2`, `IN (%1`), and is no sentence:
messages are plain sentences (four words of small letters in a row), which no statement holds. Text put together from pieces of SQL (clauses, placeholders, names
from a fixed list) goes through sql::compose(), whose pieces are never values. The receiver of each .arg() is followed back through a chain of .arg() calls to the
literals it starts from.

What the tree still had when the check came is listed in scripts/sql-arg.counts, per file; a
count may only go down (lower its line, or drop it at 0, with the change that mends it). Exits 1
when a file has more than its line allows (a file with no line allows none), and says where.

usage: scripts/sql-arg.py [--list]
  --list   print every file's count now
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
FOLDERS = ["dataserver"]
COUNTS = "scripts/sql-arg.counts"

KEYWORDS = re.compile(
    r"\b(SELECT|INSERT|UPDATE|DELETE|FROM|WHERE|VALUES|JOIN|SET|RETURNING|AND|OR|NOT|IN|IS|"
    r"NULL|CASE|WHEN|THEN|ELSE|END|LIMIT|ORDER BY|GROUP BY|COALESCE|CALL|EXISTS|UNION|LATERAL|"
    r"ON CONFLICT|FOR UPDATE|DISTINCT)\b")
PLACES = re.compile(r"(=|<|>|<>|\+|-|\*|\bIN)\s*\(?\s*%\d|%\d+\s*::|\(\s*%\d+\s*,\s*%\d|"
                    r",\s*%\d+\s*\)")
# A sentence: four words of small letters in a row, as no statement has them.
PROSE = re.compile(r"\b[a-z]+ [a-z]+ [a-z]+ [a-z]+\b")


def strip(text):
    """The text with comments blanked and each string literal kept as one token; returns the
    code (literals replaced by a marker of the same length) and the literals by position."""
    code = []
    literals = {}
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            code.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            code.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and not (i and (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find("(", i + 2)
            delim = ")" + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            literals[i] = text[k + 1:j - len(delim)]
            code.append('"' + "S" * (j - i - 2) + '"')
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            if c == '"':
                literals[i] = text[i + 1:j - 1]
            code.append(c + ("S" if c == '"' else "c") * (j - i - 2) + c)
            i = j
        else:
            code.append(c)
            i += 1
    return "".join(code), literals


def receiver_start(code, end):
    """Where the expression that ends just before `end` (the dot of .arg) begins: a balanced
    parenthesised call with its name, a literal, or a chain of such calls and members."""
    i = end - 1
    while i >= 0 and code[i].isspace():
        i -= 1
    while i >= 0:
        if code[i] == ")":
            depth = 0
            while i >= 0:
                if code[i] == ")":
                    depth += 1
                elif code[i] == "(":
                    depth -= 1
                    if depth == 0:
                        break
                i -= 1
            i -= 1
            while i >= 0 and (code[i].isalnum() or code[i] in "_:"):
                i -= 1
        elif code[i] == '"':
            j = code.rfind('"', 0, i)
            i = j - 1
        elif code[i].isalnum() or code[i] == "_":
            while i >= 0 and (code[i].isalnum() or code[i] in "_:"):
                i -= 1
        else:
            break
        k = i
        while k >= 0 and code[k].isspace():
            k -= 1
        if k >= 0 and code[k] == "." or code.startswith("->", k - 1):
            i = k - (2 if code[k] == ">" else 1)
            while i >= 0 and code[i].isspace():
                i -= 1
            continue
        while k >= 0 and code[k] == '"':
            # adjacent literals concatenate
            i = code.rfind('"', 0, k) - 1
            k = i
            while k >= 0 and code[k].isspace():
                k -= 1
        return i + 1
    return i + 1


def hits_of(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    code, literals = strip(text)
    found = []
    for m in re.finditer(r"\.\s*arg\s*\(", code):
        start = receiver_start(code, m.start())
        shown = " ".join(v for k, v in literals.items() if start <= k < m.start())
        if (KEYWORDS.search(shown) or PLACES.search(shown)) and not PROSE.search(shown):
            line = text.count("\n", 0, m.start()) + 1
            found.append((line, shown.strip()[:90]))
    return found


def sources():
    for folder in FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)


def main(argv):
    if argv not in ([], ["--list"]):
        print("usage: scripts/sql-arg.py [--list]", file=sys.stderr)
        return 2
    current = {}
    where = {}
    for path in sorted(sources()):
        found = hits_of(path)
        if found:
            current[path] = len(found)
            where[path] = found
    if argv == ["--list"]:
        for path, count in current.items():
            print(count, path)
        return 0
    allowed = {}
    with open(os.path.join(ROOT, COUNTS), encoding="utf-8") as f:
        for raw in f:
            fields = raw.split("#", 1)[0].split()
            if len(fields) == 2:
                allowed[fields[1]] = int(fields[0])
    status = 0
    over = [p for p in current if current[p] > allowed.get(p, 0)]
    if over:
        print(f"sql-arg: more than {COUNTS} allows:")
        for path in over:
            print(f"  {path}: {current[path]} statement texts filled by arg(), "
                  f"{allowed.get(path, 0)} allowed")
            for line, shown in where[path]:
                print(f"    {path}:{line}: {shown}")
        print("To mend it: write $1, $2, ... in the text and pass the values beside it "
              "(GetRst_Static's and\nExecute_SQL's parameter lists, PgConnection::query or "
              "queryPrepared, stock::Binds); pieces of\nSQL the code writes (a clause, a placeholder, "
              "a name of a fixed list) go in through sql::compose().")
        status = 1
    below = [p for p in allowed if current.get(p, 0) < allowed[p]]
    if below:
        print(f"sql-arg: lower than the list; lower its line in {COUNTS}:")
        for path in below:
            print(f"  {path}: {current.get(path, 0)} statement texts filled by arg(), "
                  f"{allowed[path]} allowed")
    print(f"sql-arg: {sum(current.values())} statement texts filled by arg() in all")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
