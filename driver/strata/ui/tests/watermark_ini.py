#!/usr/bin/python3
"""A section of ZEHS.INI through configparser, for the dialog tests.

  watermark_ini.py [--section NAME] write INI KEY=VALUE ...   replaces the section with these keys
  watermark_ini.py [--section NAME] read INI                  prints KEY=VALUE, one a line, in file order

The section is [Watermark] unless named.
"""
import configparser
import sys

SECTION = "Watermark"
if sys.argv[1] == "--section":
    SECTION = sys.argv[2]
    del sys.argv[1:3]
path = sys.argv[2]
p = configparser.ConfigParser(interpolation=None, strict=False)
p.optionxform = str
p.read(path, encoding="utf-8-sig")
if sys.argv[1] == "write":
    if p.has_section(SECTION):
        p.remove_section(SECTION)
    p.add_section(SECTION)
    for kv in sys.argv[3:]:
        k, v = kv.split("=", 1)
        p.set(SECTION, k, v)
    with open(path, "w", encoding="utf-8") as f:
        p.write(f, space_around_delimiters=False)
else:
    if p.has_section(SECTION):
        for k, v in p.items(SECTION):
            print(f"{k}={v}")
