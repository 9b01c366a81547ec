# Encodes each argument (hex of UTF-16LE) with Python's own codec and
# applies the escape rules per character: prints the hex of the result.
import sys

codec = sys.argv[1]
for arg in sys.argv[2:]:
    text = bytes.fromhex(arg).decode('utf-16-le')[:64]
    out = b''
    for ch in text:
        b = ch.encode(codec, errors='replace')
        if b == b'\\':
            b = b'\\\\'
        elif b == b'"' or (len(b) == 1 and (b[0] < 0x20 or b[0] == 0x7F)):
            b = b' '
        out += b
    print(out.hex())
