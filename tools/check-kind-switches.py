#!/usr/bin/env python3
"""Checks that no `switch` over the entity kind appears outside the kinds' homes.

An entity kind answers its operations in one place: its home under
core/model/kinds/<kind>/ (or a reader of a file format, which maps stored kind
numbers). A `switch` whose case labels are entity kinds (`case
CurveKind::Line:`, or a bare kind name in a file that says `using namespace
CurveKind`) anywhere else spreads one kind's answers over the tree again.

The switches that were there when this check came are listed in ALLOWED with
their number per file: the list only shrinks. A file not listed may hold none;
a listed file may hold at most its number, and one that now holds fewer must
have its number lowered (or its row removed), so that a switch taken out does
not come back unnoticed.

Exit status 1 on any finding. --root DIR checks another tree (the script's
tests use it).
"""
import argparse
import os
import re
import sys

# The kinds' homes: every switch over the kind is welcome here.
HOMES = ("core/model/kinds/",)

# Folders whose sources are checked.
SOURCE_FOLDERS = (
    "app",
    "cad",
    "cam",
    "core",
    "exchange",
    "mesh",
    "meshtools",
    "platform",
    "raster",
    "scripting",
    "ui",
)

# The switches over the kind still outside a home, per file: shrink only.
ALLOWED = {
    # The stored form and the exchange formats map kinds to their records.
    "core/model/entities/CCurveFormat.cpp": 3,
    "exchange/dxf/DxfExport.cpp": 2,
    "exchange/dxf/DxfImport.cpp": 1,
    "exchange/hpgl/CHpglWriter.cpp": 2,
}

SWITCH = re.compile(r"\bswitch\s*\(")
CASE = re.compile(r"\bcase\s+([A-Za-z_][A-Za-z_0-9:]*)\s*:(?!:)")
USING_KINDS = re.compile(r"\busing\s+namespace\s+CurveKind\s*;")
KIND_NAMES_HEADER = "core/model/entities/CCurve.h"


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def kind_names(root):
    """The names of the entity kinds, read from their header."""
    path = os.path.join(root, KIND_NAMES_HEADER)
    try:
        with open(path, encoding="utf-8", errors="replace") as fh:
            text = fh.read()
    except OSError:
        return set()
    block = re.search(r"namespace\s+CurveKind\s*\{(.*?)\}", text, re.S)
    if not block:
        return set()
    return set(re.findall(r"\b([A-Za-z_][A-Za-z_0-9]*)\s*=", block.group(1)))


def switch_bodies(text):
    """The bodies of the switch statements of text, each with its line."""
    for m in SWITCH.finditer(text):
        # The condition's closing parenthesis, then the body's braces.
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        start = text.find("{", i)
        if start < 0 or text[i:start].strip():
            continue
        depth, j = 1, start + 1
        while j < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[j], 0)
            j += 1
        yield text.count("\n", 0, m.start()) + 1, own_level(text[start + 1 : j - 1])


def own_level(body):
    """The body with the braces of nested blocks' contents blanked: the case
    labels left are this switch's own (a nested switch has its own)."""
    out, depth = [], 0
    for c in body:
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0 or c == "\n":
            out.append(c)
            continue
        out.append(" ")
    return "".join(out)


def kind_switch_lines(text, names):
    """The lines of the switches over the entity kind in a source's text."""
    clean = strip_comments_and_strings(text)
    bare = USING_KINDS.search(clean) is not None
    lines = []
    for line, body in switch_bodies(clean):
        for label in CASE.findall(body):
            if label.startswith("CurveKind::") or (bare and "::" not in label and label in names):
                lines.append(line)
                break
    return lines


def check(root, allowed=None):
    allowed = ALLOWED if allowed is None else allowed
    names = kind_names(root)
    problems = []
    found = {}
    for folder in SOURCE_FOLDERS:
        top = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel.startswith(HOMES):
                    continue
                with open(path, encoding="utf-8", errors="replace") as fh:
                    lines = kind_switch_lines(fh.read(), names)
                if lines:
                    found[rel] = lines
    for rel, lines in sorted(found.items()):
        limit = allowed.get(rel, 0)
        if len(lines) > limit:
            where = ", ".join(str(n) for n in lines)
            problems.append(
                f"{rel}: {len(lines)} switch(es) over the entity kind (lines {where}), {limit} allowed: "
                "answer it in the kind's home (core/model/kinds/) or through its operations"
            )
    for rel, limit in sorted(allowed.items()):
        now = len(found.get(rel, []))
        if now < limit:
            problems.append(f"{rel}: {now} switch(es) over the entity kind now, {limit} listed: lower its row in ALLOWED")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    problems = check(os.path.abspath(args.root))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
