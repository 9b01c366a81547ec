"""Prints every key of a model's files as configparser reads them, the
custom file's value over the default file's: one line per key,
SECTION<TAB>KEY<TAB>VALUE.

  ini_oracle.py DEFAULT_FILE CUSTOM_FILE"""

import configparser
import sys


def read(path):
    p = configparser.ConfigParser(interpolation=None, strict=False)
    p.optionxform = str
    p.read(path, encoding="latin-1")
    return p


merged = {}
for path in sys.argv[1:3]:
    for section in (p := read(path)).sections():
        for key, value in p[section].items():
            merged[(section, key)] = value
for (section, key), value in sorted(merged.items()):
    print(f"{section}\t{key}\t{value}")
