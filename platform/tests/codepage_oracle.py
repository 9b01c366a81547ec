#!/usr/bin/python3
"""Python's codecs as the reading of a Windows code page, for strings_test.

codepage_oracle.py PAGE prints three lines of blank-separated tokens, '-'
where the codec refuses:
  the character of each single byte 00..FF (hexadecimal code point);
  for a double-byte page, the text of each pair of a byte 81..FE and a byte
  40..FE, in that order (code points joined by '+': two single-byte
  characters, or one double-byte character; else an empty line);
  the bytes of each character U+0000..U+FFFF but the surrogates (a
  look-alike, bytes that read back as another character, counts as refused).
"""
import sys

page = int(sys.argv[1])
codec = "cp%d" % page
double = page in (932, 936, 949, 950)


def decode(data):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return "-"
    return "+".join("%x" % ord(c) for c in text)


singles = [decode(bytes([b])) for b in range(256)]
pairs = []
if double:
    pairs = [decode(bytes([lead, trail])) for lead in range(0x81, 0xFF) for trail in range(0x40, 0xFF)]


def encode(c):
    try:
        data = chr(c).encode(codec)
    except UnicodeEncodeError:
        return "-"
    return data.hex() if data.decode(codec) == chr(c) else "-"


chars = [encode(c) for c in range(0x10000) if not 0xD800 <= c < 0xE000]
print(" ".join(singles))
print(" ".join(pairs))
print(" ".join(chars))
