#!/usr/bin/env python3
"""Checks the include layering of the tree.

1. Top folders: a file never includes a header of a folder above its own in the
   layer order below (the order of ARCHITECTURE.md).
2. The path library (core/geometry/path/<layer>): a layer includes only its own
   headers and those of the layers it builds on, and the include graph of the
   path files, a header and its source counted as one unit, has no cycle.

The build enforces (1) and the layer rule of (2) through each target's include
directories; this script says the same before any compiler runs and names the
offending file. Exit status 1 on any finding.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# Lowest first. platform/qt holds the Qt back ends: only the layers that may use
# Qt (cam and above) include it.
FOLDER_ORDER = [
    "platform/base",
    "platform/gdi",
    "platform/image",
    "core/geometry",
    "core/settings",
    "core/expr",
    "core/model",
    "exchange/dxf",
    "exchange/hpgl",
    "platform/qt",
    "cam/hotwire",
    "cam/parts3d",
    "cad/commands",
    "cad/views",
    "ui/styles",
    "ui/dialogs",
    "scripting",
    "raster",
    "app",
    "meshtools",
]

PATH_DIR = "core/geometry/path"
# Each path layer and the layers it builds on.
PATH_LAYERS = {
    "base": [],
    "curve": ["base"],
    "intersect": ["base", "curve"],
    "offset": ["base", "curve", "intersect"],
    "region": ["base", "curve", "intersect", "offset"],
    "dxf": ["base", "curve"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc")


def folder_of(rel):
    best = None
    for f in FOLDER_ORDER:
        if rel.startswith(f + "/") and (best is None or len(f) > len(best)):
            best = f
    return best


def includes_of(path):
    out = []
    with open(path, encoding="utf-8", errors="replace") as fh:
        for n, line in enumerate(fh, 1):
            m = INCLUDE.match(line)
            if m:
                out.append((n, m.group(1)))
    return out


def source_files():
    for top in sorted({f.split("/")[0] for f in FOLDER_ORDER}):
        base = os.path.join(ROOT, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d != "CMakeFiles")
            for name in sorted(filenames):
                if name.endswith(SOURCES):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)


def path_layer(rel):
    if not rel.startswith(PATH_DIR + "/"):
        return None
    parts = rel[len(PATH_DIR) + 1 :].split("/")
    return parts[0] if len(parts) > 1 else ""


def find_cycles(graph):
    """Strongly connected components with more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            v, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter
                    counter += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(graph[w]))))
                    advanced = True
                    break
                if w in on_stack:
                    low[v] = min(low[v], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp.append(w)
                    if w == v:
                        break
                if len(comp) > 1:
                    result.append(sorted(comp))
    return result


def main():
    problems = []
    rank = {f: i for i, f in enumerate(FOLDER_ORDER)}
    graph = {}
    for rel in source_files():
        own = folder_of(rel)
        layer = path_layer(rel)
        unit = os.path.splitext(rel)[0]
        if layer is not None:
            graph.setdefault(unit, set())
            if layer and layer not in PATH_LAYERS:
                problems.append(f"{rel}: path folder '{layer}' has no place in the layer order")
            if not layer:
                problems.append(f"{rel}: path files live in a layer folder")
        for line, inc in includes_of(os.path.join(ROOT, rel)):
            target = folder_of(inc)
            if own and target and rank[target] > rank[own]:
                problems.append(f"{rel}:{line}: includes {inc} of {target}, a layer above {own}")
            inc_layer = path_layer(inc)
            if layer and inc_layer is not None:
                if inc_layer != layer and inc_layer not in PATH_LAYERS.get(layer, []):
                    problems.append(f"{rel}:{line}: path/{layer} includes {inc} of path/{inc_layer}")
                inc_unit = os.path.splitext(inc)[0]
                if inc_unit != unit:
                    graph[unit].add(inc_unit)
    for comp in find_cycles(graph):
        problems.append("include cycle among the path files: " + ", ".join(sorted(u.split("/")[-1] for u in comp)))
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} finding(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
