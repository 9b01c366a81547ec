"""Reads the Strata caches and a default DEVMODE by the byte layouts of the
settings model, independently of the C++ headers, and checks them against
the sample data files as configparser reads them.

  strata_oracle.py caches DRIVER_FOLDER CACHE_FOLDER MODEL DEFAULT_FILE CUSTOM_FILE
  strata_oracle.py devmode DRIVER_FOLDER DEVMODE_FILE MODEL DEFAULT_FILE CUSTOM_FILE

Exit status 0 when every field agrees; each disagreement is printed."""

import configparser
import os
import struct
import sys

errors = []


def check(what, got, want):
    if got != want:
        errors.append(f"{what}: {got!r}, expected {want!r}")


def ini(path):
    p = configparser.ConfigParser(interpolation=None, strict=False)
    p.optionxform = str
    if os.path.exists(path):
        p.read(path, encoding="latin-1")
    return p


def value(files, section, key, default=None):
    """The custom file's value, else the default file's."""
    for f in files:
        if f.has_section(section) and key in f[section]:
            return f[section][key]
    return default


def ver(f):
    return int(f["VERSION"]["Ver"]) if f.has_section("VERSION") and "Ver" in f["VERSION"] else 0


def wide(b):
    s = b.decode("utf-16-le")
    return s.split("\0", 1)[0]


def caches(driver, cache, model, default_name, custom_name):
    dat = ini(os.path.join(driver, "ZEHS.DAT"))
    paper_file = ini(os.path.join(driver, dat["Common"]["InitDataFile2"]))
    common_file = ini(os.path.join(driver, dat["Common"]["InitDataFile3"]))
    d, c = ini(os.path.join(driver, default_name)), ini(os.path.join(driver, custom_name))
    common = open(os.path.join(cache, dat["Common"]["InitDataFile1"].split(".")[0] + ".cah"), "rb").read()
    check("common size", len(common), 34896)
    size, v2, v3 = struct.unpack_from("<IHH", common, 0)
    check("common size word", size, 34896)
    check("common stamps", (v2, v3), (ver(paper_file), ver(common_file)))
    n = 1
    while f"AllPaper{n}" in paper_file["AllPaper"]:
        want = int(paper_file["AllPaper"][f"AllPaper{n}"].split(",")[0])
        got = struct.unpack_from("<H", common, 8 + 184 * (n - 1))[0]
        check(f"paper row {n} id", got, want)
        n += 1
    rec = open(os.path.join(cache, default_name.split(".")[0] + ".cah"), "rb").read()
    check("model cache size", len(rec), 18348)
    check("model size word", struct.unpack_from("<I", rec, 0)[0], 18348)
    base = 4
    loaded, *stamps = struct.unpack_from("<IHHHH", rec, base)
    check("loaded", loaded, 1)
    check("model stamps", stamps, [ver(paper_file), ver(common_file), ver(d), ver(c)])
    check("caps model name", wide(rec[base + 18 : base + 18 + 130]), model)
    check("defaults model name", wide(rec[base + 2128 : base + 2128 + 256]), model)
    free = value([c, d], "USERFREESIZE", "UDFreeSize_Portrait", "2159,2970,2550,3507,900,1480,1062,1748")
    limits = struct.unpack_from("<8h", rec, base + 12810 + 32)
    check("free-size limits", list(limits), [int(x) for x in free.split(",")])
    check("substitution count", struct.unpack_from("<h", rec, base + 12808)[0], 32)
    check("media rows", struct.unpack_from("<h", rec, base + 13804)[0], 21)
    check("model id", struct.unpack_from("<H", rec, base + 16 + 1894)[0],
          int(value([c, d], "PRINTERINFO", "wModelID", "32")))
    copies = int(value([c, d], "COPIES", "UDCopies", "1"))
    check("UDCopies", struct.unpack_from("<h", rec, base + 2128 + 286)[0], copies)


def devmode(driver, path, model, default_name, custom_name):
    dat = ini(os.path.join(driver, "ZEHS.DAT"))
    d, c = ini(os.path.join(driver, default_name)), ini(os.path.join(driver, custom_name))
    paper_file = ini(os.path.join(driver, dat["Common"]["InitDataFile2"]))
    common_file = ini(os.path.join(driver, dat["Common"]["InitDataFile3"]))
    b = open(path, "rb").read()
    check("length", len(b), 1868)
    spec, drv, size, extra, fields = struct.unpack_from("<HHHHI", b, 64)
    check("public sizes", (spec, drv, size, extra), (0x401, 0x500, 220, 1648))
    check("DM_COLLATE and the base fields", fields & 0x8F03, 0x8F03)
    copies = int(value([c, d], "COPIES", "UDCopies", "1"))
    check("dmCopies", struct.unpack_from("<h", b, 86)[0], copies if 1 <= copies <= 999 else 1)
    check("dmPrintQuality", struct.unpack_from("<h", b, 90)[0], int(value([c, d], "RESOLUTION", "UDPrintQuality", "600")))
    check("modelName", wide(b[820:884]), model)
    check("jobType", struct.unpack_from("<h", b, 930)[0], 0)
    options = (1 if int(value([c, d], "OPTION", "UDFinisher", "0")) else 0) | \
              (8 if int(value([c, d], "OPTION", "UDDuplex", "0")) else 0)
    check("installedOptions", struct.unpack_from("<H", b, 934)[0] & 0x9, options)
    check("duplex field", bool(fields & 0x1000), bool(options & 8))
    check("dataStamp", list(struct.unpack_from("<6h", b, 1076)), [ver(paper_file), ver(common_file), ver(d), ver(c), 0, 0])
    check("uiQuality", struct.unpack_from("<h", b, 936)[0], int(value([c, d], "RESOLUTION", "UDUiQuality", "-3")))


if __name__ == "__main__":
    {"caches": caches, "devmode": devmode}[sys.argv[1]](*sys.argv[2:])
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)
