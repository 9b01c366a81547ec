#!/usr/bin/env python3
"""Cases of check_readmes.py: a small tree whose README names what exists and what does not."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

README = """# tree
`lib/code.cpp` and `lib/` exist; [the guide](lib/guide.md) too; `code.cpp` alone is found.
`lib/gone.h` does not, nor [a link](docs/none.md), nor `vanished.cpp`.
`corpus/NAME/` is a placeholder. `ZE_SETTING` is no path.

```sh
bash scripts/run.sh --fast
bash scripts/run.sh --slow
bash scripts/absent.sh
drvui sheet PRINTER --png DIR
drvui sheet PRINTER --bogus
drvui remove PRINTER
build/bin/x_tests --gtest_filter='KnownSuite.*'
build/bin/x_tests --gtest_filter='LostSuite.*'
```
"""

HELP = """#!/bin/sh
echo "usage: drvui sheet PRINTER [--png DIR]"
"""

EXPECTED = [
    "README.md:3: lib/gone.h does not exist",
    "README.md:3: vanished.cpp does not exist",
    "README.md:3: link to docs/none.md, which does not exist",
    "README.md:8: scripts/run.sh takes no --slow",
    "README.md:9: scripts/absent.sh does not exist",
    "README.md:11: `drvui --bogus` is not in the host's --help",
    "README.md:12: `drvui remove` is not in the host's --help",
    "README.md:14: no test suite LostSuite",
]


def main():
    with tempfile.TemporaryDirectory() as root:
        for path, text in {"README.md": README, "lib/code.cpp": "TEST(KnownSuite, A) {}\n",
                           "lib/guide.md": "", "scripts/run.sh": "# --fast\n"}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            open(os.path.join(root, path), "w").write(text)
        bindir = os.path.join(root, "bin")
        os.makedirs(bindir)
        host = os.path.join(bindir, "drvui")
        open(host, "w").write(HELP)
        os.chmod(host, 0o755)
        r = subprocess.run([sys.executable, os.path.join(HERE, "check_readmes.py"), root, bindir],
                           capture_output=True, text=True)
        got = [l for l in r.stdout.splitlines() if not l.startswith("check_readmes:")]
        if got != EXPECTED or r.returncode != 1:
            print("expected:", *EXPECTED, "got (rc %d):" % r.returncode, *got, sep="\n  ")
            return 1
    print("check_readmes cases: all found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
