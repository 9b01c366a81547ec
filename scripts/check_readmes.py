#!/usr/bin/env python3
"""check_readmes.py ROOT BINDIR: every README of the tree names only what exists.

Looks at each README.md (outside build trees) for
  - links and code spans that are paths in the tree (`driver/core/`, `jbig/jbiglib.h`,
    a folder's own `common/gdi/`), which must exist;
  - source and script file names given alone (`layout_preview.cpp`), which must exist somewhere;
  - host command lines (`drvui sheet PRINTER --png DIR`), whose command words and options must
    be ones the host's --help explains;
  - `bash scripts/NAME.sh` lines, whose scripts must exist and take the options given;
  - gtest filters (`--gtest_filter='Suite.*'`), whose suites must exist in a test source.
Prints each name that does not exist with its README and line; exits 1 if there is any.
"""
import os
import re
import subprocess
import sys

HOSTS = ("xpsrip", "drvui", "gdijob", "pshost", "lmhost", "fakeprinter", "wcsplugin")
SKIP_DIRS = {".git", "out", "node_modules"}
CODE_EXT = (".cpp", ".h", ".py", ".sh", ".toml", ".md", ".cmake")
# Paths a README may name that a run makes, or that live outside the tree.
OUTSIDE = ("build", "out/", "~", "/", "C:", "%", "$", "<", "ProgramData", "Software", "HKLM", "HKCU")


def readmes(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        if "README.md" in files:
            yield os.path.join(top, "README.md")


def spans(text):
    """(line number, text) of every code span and link target, fenced blocks line by line."""
    fenced = False
    for n, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            yield n, "code", line.split("#")[0].strip()
            continue
        for m in re.finditer(r"`([^`]+)`", line):
            yield n, "code", m.group(1)
        for m in re.finditer(r"\]\(([^)#\s]+)\)", line):
            if not re.match(r"[a-z]+:", m.group(1)):
                yield n, "link", m.group(1)


PLACEHOLDERS = {"NAME", "DIR", "N", "TEMPLATE", "PREFIX", "FILE", "ID", "K", "X"}
_folders = {}


def path_exists(root, readme_dir, p):
    """A path as a README may give it: from the README's folder, a folder above it up to the
    root, or one of its own subfolders (a table row names paths inside the row's folder)."""
    p = p.rstrip("/")
    if PLACEHOLDERS & set(re.split(r"[^A-Za-z]+", p)):
        return True
    d = readme_dir
    while True:
        if os.path.exists(os.path.join(d, p)):
            return True
        if os.path.samefile(d, root):
            break
        d = os.path.dirname(d)
    if readme_dir not in _folders:
        _folders[readme_dir] = [top for top, dirs, _ in os.walk(readme_dir)
                                if not (dirs.__setitem__(slice(None), [x for x in dirs if x not in SKIP_DIRS
                                                                       and not x.startswith("build")]))]
    return any(os.path.exists(os.path.join(top, p)) for top in _folders[readme_dir])


class Helps:
    def __init__(self, bindir):
        self.bindir = bindir
        self.cache = {}

    def text(self, host, words):
        key = (host,) + tuple(words)
        if key not in self.cache:
            exe = os.path.join(self.bindir, host)
            out = ""
            for args in ([*words, "--help"], ["--help"]):
                try:
                    r = subprocess.run([exe, *args], capture_output=True, text=True, timeout=30,
                                       errors="replace")
                    out += r.stdout + r.stderr
                except (OSError, subprocess.TimeoutExpired):
                    pass
            self.cache[key] = out
        return self.cache[key]


def check_command(helps, span):
    """Names of a host command line that the host's help does not explain."""
    words = span.replace("|", " ").split()
    host = os.path.basename(words[0])
    if host not in HOSTS:
        return []
    sub = []
    for w in words[1:]:
        if re.fullmatch(r"[a-z][a-z-]*", w) and w not in ("or",) and not w.startswith("-"):
            sub.append(w)
        else:
            break
    help_text = helps.text(host, sub[:2])
    if not help_text:
        return [f"{host} (no --help output)"]
    missing = []
    for w in sub[:2]:
        if not re.search(r"\b" + re.escape(w) + r"\b", help_text):
            missing.append(f"{host} {w}")
            break
    for opt in re.findall(r"(?<![\w-])(--[a-z][a-z0-9-]*)", span):
        if not re.search(re.escape(opt) + r"(?![a-z0-9-])", help_text):
            missing.append(f"{host} {opt}")
    return missing


def main():
    root = os.path.abspath(sys.argv[1])
    bindir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build", "bin")
    helps = Helps(bindir)
    suites = None
    faults = []
    for readme in readmes(root):
        rel = os.path.relpath(readme, root)
        here = os.path.dirname(readme)
        for n, kind, s in spans(open(readme, encoding="utf-8").read()):
            where = f"{rel}:{n}"
            if kind == "link":
                if not path_exists(root, here, s):
                    faults.append(f"{where}: link to {s}, which does not exist")
                continue
            s = s.strip()
            if not s:
                continue
            first = s.split()[0]
            if os.path.basename(first) in HOSTS and len(s.split()) > 1:
                for m in check_command(helps, s):
                    faults.append(f"{where}: `{m}` is not in the host's --help")
                continue
            m = re.match(r"bash (scripts/[\w.-]+\.sh)(.*)", s)
            if m:
                script = os.path.join(root, m.group(1))
                if not os.path.exists(script):
                    faults.append(f"{where}: {m.group(1)} does not exist")
                else:
                    body = open(script, encoding="utf-8").read()
                    for opt in re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", m.group(2)):
                        if opt not in body:
                            faults.append(f"{where}: {m.group(1)} takes no {opt}")
                continue
            for suite in re.findall(r"--gtest_filter='?([A-Za-z0-9_]+)\.", s):
                if suites is None:
                    suites = set()
                    for top, dirs, files in os.walk(root):
                        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
                        for f in files:
                            if f.endswith(".cpp"):
                                t = open(os.path.join(top, f), encoding="utf-8", errors="replace").read()
                                suites.update(re.findall(r"\bTEST(?:_F|_P)?\(\s*(\w+)", t))
                if suite not in suites:
                    faults.append(f"{where}: no test suite {suite}")
            if " " in s or s.startswith(OUTSIDE) or s.startswith("-"):
                continue
            if re.fullmatch(r"[\w.+-]+(/[\w.+-]+)+/?", s) or re.fullmatch(r"[\w.+-]+/", s):
                if not path_exists(root, here, s):
                    faults.append(f"{where}: {s} does not exist")
            elif re.fullmatch(r"[\w.+-]+", s) and s.endswith(CODE_EXT) and not path_exists(root, here, s):
                found = any(s in files for top, dirs, files in os.walk(root)
                            if not any(part in SKIP_DIRS or part.startswith("build")
                                       for part in os.path.relpath(top, root).split(os.sep)))
                if not found:
                    faults.append(f"{where}: {s} does not exist")
    for f in faults:
        print(f)
    if faults:
        print(f"check_readmes: {len(faults)} names in the READMEs do not exist")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
