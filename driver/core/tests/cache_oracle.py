#!/usr/bin/python3
# Independent reading of the model-data caches: decodes the common cache
# (13332 bytes) and a model's cache (18556 bytes) with struct at the offsets
# the file format fixes, and checks them against the driver's data files
# read with configparser. Prints "check NAME" for each field that agrees and
# "mismatch NAME got WANT" for one that does not.
#   cache_oracle.py CACHE_FOLDER DRIVER_FOLDER MODEL LETTER_COUNTRY(0|1)
import configparser
import os
import re
import struct
import sys

cache_folder, driver_folder, model, letter = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"


def ini(name):
    p = configparser.ConfigParser(interpolation=None, strict=False, delimiters=("=",), comment_prefixes=(";",),
                                  inline_comment_prefixes=None)
    p.optionxform = str.lower
    path = os.path.join(driver_folder, name)
    if os.path.exists(path):
        p.read_string(open(path, encoding="utf-8-sig").read())
    return p


def get(p, section, key):
    for s in p.sections():
        if s.lower() == section.lower() and p.has_option(s, key.lower()):
            return p.get(s, key.lower())
    return None


def numbers(text):
    """Number fields: decimal digits, or hexadecimal after 0x; ';' ends the value."""
    text = text.split(";")[0]
    out = []
    for field in text.split(","):
        m = re.search(r"0[xX]([0-9a-fA-F]+)", field)
        digits = "".join(c for c in field if c.isdigit())
        value = int(m.group(1), 16) if m else (int(digits) if digits else 0)
        out.append(-value if "-" in field else value)
    return out


failures = 0


def check(name, got, want):
    global failures
    if got == want:
        print(f"check {name}")
    else:
        failures += 1
        print(f"mismatch {name} {got!r} {want!r}")


def utf16(b):
    s = b.decode("utf-16-le")
    return s.split("\0")[0]


data = ini("ZEBJ.DAT")
paper_file, shared_file = get(data, "Common", "InitDataFile2"), get(data, "Common", "InitDataFile3")
default_file, custom_file = get(data, model, "DefaultFile"), get(data, model, "CustomFile")
defaults, custom, papers_ini, shared = ini(default_file), ini(custom_file), ini(paper_file), ini(shared_file)


def version(p):
    v = get(p, "VERSION", "Ver")
    return int(v) if v else 0


def model_key(section, key):
    v = get(custom, section, key)
    return v if v is not None else get(defaults, section, key)


# The common cache.
common = open(os.path.join(cache_folder, get(data, "Common", "InitDataFile1").split(".")[0] + ".cah"), "rb").read()
check("common size", len(common), 13332)
check("common size word", struct.unpack_from("<I", common, 0)[0], 13332)
check("common paper version", struct.unpack_from("<H", common, 4)[0], version(papers_ini))
check("common shared version", struct.unpack_from("<H", common, 6)[0], version(shared))
rows = []
for n in range(64):
    value = get(papers_ini, "AllPaper", f"AllPaper{n + 1}")
    if value is None:
        break
    rows.append(value)
for i, value in enumerate(rows):
    row = common[8 + 184 * i: 8 + 184 * (i + 1)]
    paper_id, = struct.unpack_from("<H", row, 0)
    name = re.search(r'"([^"]*)"', value).group(1)
    name = re.sub(r"\\x([0-9a-fA-F]{1,2})", lambda m: chr(int(m.group(1), 16)), name)
    fields = numbers(re.sub(r'"[^"]*"', "0", value))
    check(f"row {i} id", paper_id, fields[0])
    check(f"row {i} name", utf16(row[4:132]), name)
    check(f"row {i} attributes", struct.unpack_from("<H", row, 134)[0], fields[2])
    check(f"row {i} value", struct.unpack_from("<I", row, 136)[0], fields[3])
    check(f"row {i} size", struct.unpack_from("<HH", row, 140), (fields[4], fields[5]))
    mm = get(papers_ini, "AllPaper", f"AllPaper_mmSize{i + 1}")
    check(f"row {i} millimetres", struct.unpack_from("<HH", row, 180), tuple(numbers(mm)) if mm else (0, 0))
    port = get(papers_ini, "AllPaper", f"AllPaper_port{i + 1}")
    if port:
        check(f"row {i} portrait area", struct.unpack_from("<HHHHH", row, 144), tuple(numbers(port)[:5]))
check("row past the table", struct.unpack_from("<H", common, 8 + 184 * len(rows))[0] if len(rows) < 64 else 0, 0)
for g in range(3):
    w, h = struct.unpack_from("<HH", common, 11784 + 516 * g)
    check(f"gray table {g + 1} fits", w * h <= 256 and w > 0, True)

# The model's cache.
cache = open(os.path.join(cache_folder, default_file.split(".")[0] + ".cah"), "rb").read()
check("model size", len(cache), 18556)
check("model size word", struct.unpack_from("<I", cache, 0)[0], 18556)
e = cache[4:]
check("versions", struct.unpack_from("<HHHH", e, 4),
      (version(papers_ini), version(shared), version(defaults), version(custom)))
caps = e[16:16 + 1984]
check("model name", utf16(caps[2:132]), model)
flag_keys = [(0x1, "True1200"), (0x2, "ResidentFont"), (0x4, "Japan"), (0x8, "A3Printer"), (0x10, "NoWatermark"),
             (0x20, "Duplex"), (0x40, "DirectRaster"), (0x200, "EnvRotate"), (0x400, "Collate"),
             (0x800, "FontSubstitution"), (0x1000, "DuplexOption"), (0x2000, "Fast600"), (0x4000, "OnlyFast600"),
             (0x8000, "Monochrome"), (0x10000, "ReversePortrait"), (0x20000, "MKK"), (0x40000, "GL2"),
             (0x100000, "MTP_ShortFeed"), (0x200000, "Finisher"), (0x800000, "WideUserDefinePaper"),
             (0x1000000, "MPT_Duplex"), (0x2000000, "EnvMode"), (0x4000000, "ShortMenu"), (0x8000000, "ValCode"),
             (0x10000000, "ColorOnly")]
flags = 0
for bit, key in flag_keys:
    v = (model_key("PRINTERINFO", key) or "").strip().lower()
    if v == "yes" or (v != "no" and 0x01842C2E & bit):
        flags |= bit
check("flags", struct.unpack_from("<I", caps, 132)[0], flags)
row_count = len(rows)
country_list = "PaperSize_inch" if letter else "PaperSize_mm"
listed = [r for r in numbers(model_key("PRINTERINFO", country_list) or "") if r < row_count] or [0]
count, = struct.unpack_from("<H", caps, 396)
check("paper list of the country", list(struct.unpack_from(f"<{count}I", caps, 140)), listed)
check("letter country word", struct.unpack_from("<H", caps, 1970)[0], 1 if letter else 0)
sources = numbers(model_key("PRINTERINFO", "Source") or "0,1,2,3,4,5,7")
check("sources", list(struct.unpack_from(f"<{struct.unpack_from('<H', caps, 1080)[0]}I", caps, 952)), sources)
quality = numbers(model_key("PRINTERINFO", "QualityType") or "3,2,1,0")
check("quality rows", list(struct.unpack_from("<4h", caps, 1962)), quality)
check("pages per minute", struct.unpack_from("<H", caps, 1892)[0], int(model_key("PRINTERINFO", "wPPM") or 30))
check("available memory", struct.unpack_from("<I", caps, 1888)[0],
      numbers(model_key("PRINTERINFO", "dwDefAvlMemory") or "3696")[0])
block = e[2000:2000 + 2656]
check("defaults model name", utf16(block[0:256]), model)
copies = model_key("COPIES", "UDCopies")
check("UDCopies", struct.unpack_from("<h", block, 286)[0], int(copies) if copies else 1)
check("UDwJobType", struct.unpack_from("<h", block, 288)[0], 0)
spool = model_key("DETAILSETTING", "UDSpoolEMF")
check("UDSpoolEMF", struct.unpack_from("<h", block, 440)[0], 0 if spool and int(spool) == 1 else 1)
check("font substitution rows", struct.unpack_from("<H", e, 12912)[0], 32)
free = model_key("USERFREESIZE", "UDFreeSize_Portrait")
check("free-size limits", list(struct.unpack_from("<8h", e, 12946)),
      numbers(free) if free else [3280, 12000, 3874, 14173, 762, 1270, 900, 1500])
check("media rows", struct.unpack_from("<H", e, 13908)[0], 27)
check("media row 8", struct.unpack_from("<HH", e, 13268 + 20 * 8), (13, 1305))
check("reserved tail", e[13910:18552], bytes(18552 - 13910))
sys.exit(1 if failures else 0)
