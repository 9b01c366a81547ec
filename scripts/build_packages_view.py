#!/usr/bin/env python3
"""build_packages_view.py DIR PACKAGE...: what a fresh Debian machine would
hold after installing only PACKAGE..., as a view the configure lookups can be
pointed at while the rest of the machine's packages stay installed.

The packages, everything they depend on (Depends and Pre-Depends, as
installed) and the base system (Essential and Priority: required) give the
set. Its files under the include and library folders are linked into
DIR/root (for CMAKE_FIND_ROOT_PATH); its pkg-config files into DIR/pkgconfig
(for PKG_CONFIG_LIBDIR). A package outside the set, the test-only ones
among them, cannot be found through the view.
"""

import os
import re
import sys

STATUS = "/var/lib/dpkg/status"
INFO = "/var/lib/dpkg/info"
# Where configure-time lookups of headers, libraries and package files look.
LOOKUP_ROOTS = ("/usr/include/", "/usr/lib/", "/lib/", "/usr/share/pkgconfig/", "/usr/share/cmake/",
                "/usr/local/include/", "/usr/local/lib/")
PKGCONFIG_DIR = re.compile(r"/(lib|share)/(pkgconfig|[^/]+/pkgconfig)/[^/]+\.pc$")


def installed_packages():
    """Package name -> its status fields, for installed packages only."""
    packages = {}
    with open(STATUS, encoding="utf-8", errors="replace") as f:
        for block in f.read().split("\n\n"):
            fields, key = {}, None
            for line in block.splitlines():
                if line[:1] in (" ", "\t") and key:
                    fields[key] += "\n" + line
                elif ":" in line:
                    key, _, value = line.partition(":")
                    fields[key] = value.strip()
            if "Package" in fields and fields.get("Status", "").endswith(" installed"):
                packages.setdefault(fields["Package"], fields)
    return packages


def closure(roots, packages):
    providers = {}
    for name, fields in packages.items():
        for item in fields.get("Provides", "").split(","):
            virtual = item.split("(")[0].strip()
            if virtual:
                providers.setdefault(virtual, []).append(name)

    def resolve(alternatives):
        for alternative in alternatives.split("|"):
            name = alternative.split("(")[0].split("[")[0].strip().split(":")[0]
            if name in packages:
                return name
            for provider in providers.get(name, []):
                return provider
        return None

    wanted, stack = set(), list(roots)
    while stack:
        name = stack.pop()
        if name in wanted:
            continue
        wanted.add(name)
        fields = packages[name]
        for key in ("Depends", "Pre-Depends"):
            for dependency in fields.get(key, "").split(","):
                if dependency.strip():
                    found = resolve(dependency)
                    if found and found not in wanted:
                        stack.append(found)
    return wanted


def files_of(name, fields):
    arch = fields.get("Architecture", "")
    for candidate in (f"{INFO}/{name}:{arch}.list", f"{INFO}/{name}.list"):
        if os.path.exists(candidate):
            with open(candidate, encoding="utf-8", errors="replace") as f:
                return [line.rstrip("\n") for line in f]
    return []


def link(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if not os.path.lexists(target):
        os.symlink(source, target)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    view, asked = sys.argv[1], sys.argv[2:]
    packages = installed_packages()
    missing = [p for p in asked if p not in packages]
    if missing:
        sys.exit("build_packages_view.py: not installed: " + " ".join(missing))
    base = [n for n, f in packages.items() if f.get("Essential") == "yes" or f.get("Priority") == "required"]
    chosen = closure(asked + base, packages)
    root, pkgconfig = os.path.join(view, "root"), os.path.join(view, "pkgconfig")
    os.makedirs(pkgconfig, exist_ok=True)
    for name in sorted(chosen):
        for path in files_of(name, packages[name]):
            if not path.startswith(LOOKUP_ROOTS) or os.path.isdir(path) or not os.path.lexists(path):
                continue
            link(path, root + path)
            if PKGCONFIG_DIR.search(path):
                link(path, os.path.join(pkgconfig, os.path.basename(path)))
    print(f"{len(chosen)} of {len(packages)} installed packages visible")


if __name__ == "__main__":
    main()
