#!/usr/bin/python3
# Independent reading of an INI file with Python's configparser (keys
# folded to lower case, duplicates and repeats allowed): one line per key,
# "section<TAB>key<TAB>value", in file order. ini_oracle.py FILE [SECTION...]
import configparser
import sys

path = sys.argv[1]
raw = open(path, "rb").read()
text = raw[2:].decode("utf-16-le") if raw[:2] == b"\xff\xfe" else raw.decode("utf-8-sig")
parser = configparser.ConfigParser(interpolation=None, strict=False, delimiters=("=",),
                                   comment_prefixes=(";",), inline_comment_prefixes=None)
parser.read_string(text)
wanted = sys.argv[2:]
for section in parser.sections():
    if wanted and section.lower() not in [w.lower() for w in wanted]:
        continue
    for key, value in parser.items(section, raw=True):
        print(f"{section}\t{key}\t{value}")
