#!/usr/bin/env python3
"""Checks the include layering of the tree.

1. Top folders: a file never includes a header of a folder above its own in the
   layer order below (the order of ARCHITECTURE.md).
2. Include circles: across the whole tree (the layer folders, tests, bench and
   fuzz), a header and its source counted as one unit, no unit reaches itself
   through the includes of others. Each circle is named with all its units.
3. Sub-folder targets (a folder whose CMakeLists.txt makes a library, below a
   folder that makes one, such as core/geometry/path/curve or
   core/geometry/3d): its files include only its own headers and those of the
   targets it links, read from its CMakeLists.txt; and no file of another
   target includes its headers without linking it.
4. The path library (core/geometry/path/<layer>): a layer includes only its own
   headers and those of the layers it builds on.

The build enforces (1), (3) and (4) through each target's include directories;
this script says the same before any compiler runs and names the offending
file. Exit status 1 on any finding.

--ignore-cycle FOLDER (repeatable) leaves out circles whose units all lie in
FOLDER, to show that the rest of the tree is clean while a known circle is
being untied. --root DIR checks another tree (the script's tests use it).
"""
import argparse
import os
import re
import sys

# Lowest first, exactly as ARCHITECTURE.md lists them: the plain C++ layers,
# then those that use Qt (platform/qt is the lowest of these).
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
    "raster/trace",
    "mesh",
    "cam/hotwire",
    "cam/parts3d",
    "cad/commands",
    "scripting",
    "platform/qt",
    "ui/framework",
    "ui/views",
    "ui/styles",
    "ui/dialogs",
    "ui/scripting",
    "ui/raster",
    "ui/cam",
    "app",
    "meshtools",
]

# Folders outside the layers whose files take part in the circle check.
OTHER_TOPS = ["tests", "bench", "fuzz"]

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
SKIP_DIRS = {"CMakeFiles", "build", "data", "corpus", "crashes"}

# One folder target: ombrix_folder_library(name [PUBLIC_LIBS ...] [LIBS ...]).
FOLDER_LIBRARY = re.compile(r"ombrix_folder_library\s*\(([^)]*)\)", re.S)
LINK_LIBRARIES = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
OWN_TARGET = re.compile(r"^ombrix_\w+$")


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


def tops():
    return sorted({f.split("/")[0] for f in FOLDER_ORDER} | set(OTHER_TOPS))


def walk(root, top):
    base = os.path.join(root, top)
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS)
        yield dirpath, sorted(filenames)


def source_files(root):
    for top in tops():
        for dirpath, filenames in walk(root, top):
            for name in filenames:
                if name.endswith(SOURCES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def path_layer(rel):
    if not rel.startswith(PATH_DIR + "/"):
        return None
    parts = rel[len(PATH_DIR) + 1 :].split("/")
    return parts[0] if len(parts) > 1 else ""


def resolve(root, rel, inc):
    """The tree file an include names: from the root, else beside the includer."""
    for cand in (inc, os.path.normpath(os.path.join(os.path.dirname(rel), inc)).replace(os.sep, "/")):
        if os.path.isfile(os.path.join(root, cand)):
            return cand
    return None


# --- folder targets ---------------------------------------------------------------------------


def read_targets(root):
    """Folder -> (target, public links, private links) of every folder library."""
    folders = {}
    for top in tops():
        for dirpath, filenames in walk(root, top):
            if "CMakeLists.txt" not in filenames:
                continue
            with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as fh:
                text = re.sub(r"#[^\n]*", "", fh.read())
            rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
            for m in FOLDER_LIBRARY.finditer(text):
                words = m.group(1).split()
                public, private = set(), set()
                mode = public
                for w in words[1:]:
                    if w == "PUBLIC_LIBS":
                        mode = public
                    elif w == "LIBS":
                        mode = private
                    elif OWN_TARGET.match(w):
                        mode.add(w)
                folders[rel] = [words[0], public, private]
            for m in LINK_LIBRARIES.finditer(text):
                words = m.group(1).split()
                for rec in folders.values():
                    if rec[0] != words[0]:
                        continue
                    mode = rec[1]
                    for w in words[1:]:
                        if w in ("PUBLIC", "INTERFACE"):
                            mode = rec[1]
                        elif w == "PRIVATE":
                            mode = rec[2]
                        elif OWN_TARGET.match(w):
                            mode.add(w)
    return folders


def target_folder(folders, rel):
    """The deepest folder target holding the file, or None."""
    best = None
    for f in folders:
        if rel.startswith(f + "/") and (best is None or len(f) > len(best)):
            best = f
    return best


def is_sub_folder_target(folders, folder):
    return any(folder.startswith(f + "/") for f in folders if f != folder)


def visible_targets(folders):
    """Target -> the targets whose headers it may include: itself, what it
    links, and what those pass on publicly."""
    public = {rec[0]: rec[1] for rec in folders.values()}

    def passed_on(t, seen):
        if t in seen:
            return
        seen.add(t)
        for d in public.get(t, ()):
            passed_on(d, seen)

    out = {}
    for rec in folders.values():
        seen = {rec[0]}
        for d in rec[1] | rec[2]:
            passed_on(d, seen)
        out[rec[0]] = seen
    return out


# --- circles ----------------------------------------------------------------------------------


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
                    work.append((w, iter(sorted(graph.get(w, ())))))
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
    return sorted(result)


def common_folder(units):
    parts = [u.split("/")[:-1] for u in units]
    common = []
    for level in zip(*parts):
        if any(p != level[0] for p in level):
            break
        common.append(level[0])
    return "/".join(common) or "."


def check(root, ignore_cycles=()):
    problems = []
    rank = {f: i for i, f in enumerate(FOLDER_ORDER)}
    folders = read_targets(root)
    visible = visible_targets(folders)
    graph = {}
    for rel in source_files(root):
        own = folder_of(rel)
        layer = path_layer(rel)
        unit = os.path.splitext(rel)[0]
        graph.setdefault(unit, set())
        own_target = target_folder(folders, rel)
        if layer is not None:
            if layer and layer not in PATH_LAYERS:
                problems.append(f"{rel}: path folder '{layer}' has no place in the layer order")
            if not layer:
                problems.append(f"{rel}: path files live in a layer folder")
        for line, inc in includes_of(os.path.join(root, rel)):
            target = folder_of(inc)
            if own and target and rank[target] > rank[own]:
                problems.append(f"{rel}:{line}: includes {inc} of {target}, a layer above {own}")
            inc_layer = path_layer(inc)
            if layer and inc_layer is not None:
                if inc_layer != layer and inc_layer not in PATH_LAYERS.get(layer, []):
                    problems.append(f"{rel}:{line}: path/{layer} includes {inc} of path/{inc_layer}")
            found = resolve(root, rel, inc)
            if found is None:
                continue
            inc_unit = os.path.splitext(found)[0]
            if inc_unit != unit:
                graph[unit].add(inc_unit)
            inc_target = target_folder(folders, found)
            if own_target and inc_target and inc_target != own_target:
                if is_sub_folder_target(folders, own_target) or is_sub_folder_target(folders, inc_target):
                    name, inc_name = folders[own_target][0], folders[inc_target][0]
                    if inc_name not in visible[name]:
                        problems.append(f"{rel}:{line}: {name} includes {inc} of {inc_name}, a target it does not link")
    for comp in find_cycles(graph):
        if any(all(u.startswith(f.rstrip("/") + "/") for u in comp) for f in ignore_cycles):
            continue
        where = common_folder(comp)
        names = ", ".join(u[len(where) + 1 :] if where != "." else u for u in comp)
        problems.append(f"include circle of {len(comp)} units in {where}: {names}")
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description="Checks the include layering of the tree.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--ignore-cycle", action="append", default=[], metavar="FOLDER")
    args = parser.parse_args(argv)
    problems = check(os.path.normpath(args.root), args.ignore_cycle)
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} finding(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
