#!/usr/bin/env python3
"""Reads a saved-setting file and a user paper table with the layouts'
own tables (not the code's headers). Prints name=value lines; exits 1 when
a file breaks its layout.

usage: xps_settings_oracle.py setting FILE | users FILE"""
import struct
import sys

# The setting file: block count, then {type, size, record} per block; the
# capability record is 1984 bytes (1720 in the PCL-family build), the
# defaults block 2412. Model names: capability record offset 2, defaults 0.
CAPS = {4406: 1984, 4142: 1720}


def name(data, at, chars):
    return data[at:at + 2 * chars].decode("utf-16-le").split("\0")[0]


def setting(data):
    if len(data) not in CAPS:
        print("bad size", len(data))
        return 1
    caps = CAPS[len(data)]
    count, t1, s1 = struct.unpack_from("<hhh", data, 0)
    t2, s2 = struct.unpack_from("<hh", data, 6 + caps)
    print(f"count={count}")
    print(f"block1={t1},{s1}")
    print(f"block2={t2},{s2}")
    print(f"capsModel={name(data, 6 + 2, 64)}")
    d = 10 + caps
    print(f"defaultsModel={name(data, d, 64)}")
    print(f"UDDriverSetting_Pinfof={struct.unpack_from('<h', data, d + 276)[0]}")
    print(f"UDCopies={struct.unpack_from('<h', data, d + 286)[0]}")
    return 0 if (count, t1, s1, t2, s2) == (2, 1, caps, 2, 2412) else 1


def users(data):
    highest, count = struct.unpack_from("<hh", data, 0)
    if len(data) != 4 + 138 * count:
        print("bad size", len(data), count)
        return 1
    print(f"highest={highest}")
    print(f"count={count}")
    for i in range(count):
        at = 4 + 138 * i
        pid = struct.unpack_from("<h", data, at)[0]
        w, h, env, unit = struct.unpack_from("<hhhh", data, at + 130)
        print(f"row{i}={pid},{name(data, at + 2, 64)},{w},{h},{env},{unit}")
    return 0 if highest >= 356 else 1


if __name__ == "__main__":
    data = open(sys.argv[2], "rb").read()
    sys.exit(setting(data) if sys.argv[1] == "setting" else users(data))
