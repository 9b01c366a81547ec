#!/usr/bin/env python3
"""Checks every #include "..." of the C and C++ sources against the layer
table (scripts/layers.toml): no folder includes a folder above it or beside
it, no code outside tests/ and fuzz/ includes a test file, a folder that
may reach another only through some of its subfolders does so, and every
folder that holds sources has its place: a top folder in [top], a subfolder
in its top folder's order where that folder has one.

Usage: check_layers.py [SOURCE_ROOT] [--table FILE]
Prints one line per broken include and exits 1 when there is any.
"""

import os
import re
import sys
import tomllib

SOURCE_EXTENSIONS = (".h", ".hh", ".hpp", ".inc", ".ipp", ".c", ".cc", ".cpp", ".cxx")
TEST_FOLDERS = ("tests", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Tiers:
    """Folder names in tiers, highest first."""

    def __init__(self, where, tiers):
        self.rank = {}
        for i, tier in enumerate(tiers):
            for name in tier:
                name = name.strip("/")
                if name in self.rank:
                    raise ValueError(f"{where}: '{name}' is listed twice")
                self.rank[name] = i

    def folder_of(self, parts):
        """The longest listed folder holding a path (its parts below the parent)."""
        for n in range(len(parts) - 1, 0, -1):
            name = "/".join(parts[:n])
            if name in self.rank:
                return name
        return None


class Table:
    def __init__(self, data):
        top = data.get("top", {})
        self.top = Tiers("[top]", top.get("tiers", []))
        self.through = top.get("through", {})
        self.test_like = set(top.get("test_like", []))
        self.inner = {}
        for name, spec in data.get("folders", {}).items():
            self.inner[name] = Tiers(f"[folders.{name}]", spec.get("tiers", []))


def is_test(table, parts):
    return parts[0] in table.test_like or any(p in TEST_FOLDERS for p in parts[1:-1])


def is_build_tree(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def sources(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top.startswith(".") or not os.path.isdir(path) or is_build_tree(path):
            continue
        for folder, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not is_build_tree(os.path.join(folder, d)))
            for f in sorted(files):
                if f.endswith(SOURCE_EXTENSIONS):
                    yield os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/")


def resolve(root, tops, source, name):
    """The included file as a root-relative path, or None for a header from
    outside the tree (system, generated)."""
    name = os.path.normpath(name).replace(os.sep, "/")
    if name.split("/")[0] in tops:
        return name
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return None


def check(root, table):
    """(problems, notes): lines to print."""
    tops = set(table.top.rank)
    tops.update(n for n in os.listdir(root) if os.path.isdir(os.path.join(root, n)))
    problems, notes = [], []
    unknown = set()

    def inner_folder(parts):
        """(top, folder) of a path; folder None when the top folder has no inner order."""
        top = parts[0]
        tiers = table.inner.get(top)
        if tiers is None:
            return top, None
        folder = tiers.folder_of(parts[1:])
        if folder is None and (top, parts[1] if len(parts) > 2 else "") not in unknown:
            sub = parts[1] if len(parts) > 2 else ""
            unknown.add((top, sub))
            where = f"{top}/{sub}" if sub else f"files directly in {top}/"
            problems.append(f"{where}: not in the order of [folders.{top}]; give it its tier first")
        return top, folder

    for source in sources(root):
        parts = source.split("/")
        if len(parts) < 2:
            continue
        top = parts[0]
        if top not in table.top.rank:
            if (top, None) not in unknown:
                unknown.add((top, None))
                problems.append(f"{top}/: holds sources but has no tier in [top]; give it its tier first")
            continue
        from_test = is_test(table, parts)
        folder = inner_folder(parts)[1] if not from_test else None
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(root, tops, source, m.group(1))
            if target is None:
                continue
            tparts = target.split("/")
            where = f"{source}:{number}: includes {m.group(1)}"
            if is_test(table, tparts) and not from_test:
                problems.append(f"{where}: only tests and fuzz targets include test files")
                continue
            if from_test:
                continue
            ttop = tparts[0]
            if ttop != top:
                if ttop not in table.top.rank:
                    problems.append(f"{where}: {ttop}/ has no tier in [top]")
                    continue
                a, b = table.top.rank[top], table.top.rank[ttop]
                if a >= b:
                    side = "beside" if a == b else "above"
                    problems.append(f"{where}: {top}/ may not include {ttop}/, which stands {side} it")
                    continue
                allowed = table.through.get(top, {}).get(ttop)
                if allowed is not None:
                    sub = "/".join(tparts[1:-1])
                    if not any(sub == p or sub.startswith(p + "/") for p in allowed):
                        gates = ", ".join(f"{ttop}/{p}/" for p in allowed)
                        problems.append(f"{where}: {top}/ reaches {ttop}/ only through {gates}")
                continue
            _, tfolder = inner_folder(tparts)
            if folder is None or tfolder is None or folder == tfolder:
                continue
            ranks = table.inner[top].rank
            if ranks[folder] >= ranks[tfolder]:
                side = "beside" if ranks[folder] == ranks[tfolder] else "above"
                problems.append(f"{where}: {top}/{folder}/ may not include {top}/{tfolder}/, which stands {side} it")
    return problems, notes


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    args = list(argv)
    table_path = os.path.join(here, "layers.toml")
    if "--table" in args:
        i = args.index("--table")
        table_path = args[i + 1]
        del args[i : i + 2]
    root = os.path.abspath(args[0]) if args else os.path.dirname(here)
    with open(table_path, "rb") as f:
        table = Table(tomllib.load(f))
    problems, notes = check(root, table)
    for line in notes:
        print(line)
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} include(s) break the layers of {os.path.relpath(table_path, root)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
