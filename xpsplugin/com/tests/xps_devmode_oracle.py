#!/usr/bin/env python3
"""Decodes a DEVMODE file of `drvui xps devmode` with the part's own table:
220 public bytes, the core's private bytes, then the 1448-byte part. Prints
name=value lines; exits 1 when the part breaks a rule every part keeps."""
import struct
import sys

PUBLIC = 220

# offset, struct code, name (a selection of the table, in its order).
FIELDS = [
    (0, "I", "dwSize"), (4, "I", "dwSignature"), (8, "I", "dwVersion"),
    (20, "i", "dwFinishingMode"), (24, "i", "pagesPerSheet"), (28, "i", "nupColumns"), (32, "i", "nupRows"),
    (36, "H", "multiPort"), (38, "H", "multiLand"), (40, "i", "dwPageBorder"), (44, "i", "multipage"),
    (52, "i", "bookletSignature"), (68, "i", "fitPaperSize"), (72, "I", "fitPageFlags"),
    (76, "h", "fitPaperWidth"), (78, "h", "fitPaperLength"), (88, "i", "enlargeFactor"), (112, "i", "enlarge"),
    (220, "H", "dizaling"), (234, "h", "customWidth"), (236, "h", "customLength"), (242, "H", "mediaType"),
    (244, "h", "prDensity"), (506, "h", "landscapeNormal"), (512, "h", "printMode"), (514, "h", "printModeClass"),
    (598, "h", "bandWidthNup"), (602, "h", "colorMode"), (604, "h", "blackGeneration"), (632, "h", "outputBin"),
    (634, "H", "installedOptions"), (638, "H", "sourceOption"), (640, "h", "colorProcess"),
    (728, "I", "jobTypeOption"), (734, "h", "blackFinishMode"), (756, "h", "collate"), (762, "H", "detailFlags"),
    (764, "H", "colorFlags"), (766, "h", "reserved766"), (772, "I", "finishingOption"),
    (1144, "H", "ccmRecord1Length"), (1402, "H", "ccmRecord2Length"), (1428, "h", "effectiveColorProcess"),
    (1430, "h", "qualityIndex"), (1432, "I", "savedFields"), (1436, "h", "manualDuplex"), (1438, "h", "scalePercent"),
    (224, "h", "grayBrightness"), (226, "h", "grayContrast"), (232, "H", "apColor"), (238, "h", "userDefPaper"),
    (248, "h", "autoTray"), (508, "H", "landscapeNormalByPaper"), (510, "h", "portDirect"), (590, "h", "bandArea"), (592, "h", "bandAreaNup"),
    (596, "h", "bandWidth"), (608, "h", "colorModeFlag"), (610, "h", "halftone"), (612, "h", "manualColor"),
    (614, "h", "colorAdjust"), (616, "h", "colorAdjustOpt"), (618, "h", "userColorTable"),
    (620, "h", "userColorNumber"), (622, "h", "colorBrightness"), (624, "h", "colorSaturation"),
    (788, "h", "coverPrint"), (790, "h", "coverSource"), (792, "h", "coverPrintThick"), (798, "h", "mpfIsManual"),
    (818, "h", "settingIndex"), (1404, "H", "paperCheckFlags"),
    (222, "h", "hbrMode"), (246, "h", "tonerSave"), (250, "H", "watermarkFlags"), (630, "h", "jobType"),
    (636, "h", "uiQuality"), (644, "I", "jobPin"), (736, "I", "overlay1"), (740, "I", "overlay2"),
    (744, "I", "overlay3"), (748, "I", "overlay4"), (752, "h", "overlayMode"), (760, "h", "imageThinOut"),
    (1416, "h", "superColor"),
    (56, "I", "bookletFlags"), (92, "i", "cstmX"), (96, "i", "cstmY"), (100, "I", "posterFlags"),
    (104, "I", "dwRegistColor"), (108, "i", "overlapWidth"), (594, "h", "bandAreaBooklet"),
    (600, "h", "bandWidthBooklet"), (626, "h", "layoutOption"),
]
PUB = [(72, "I", "dmFields"), (76, "h", "dmOrientation"), (78, "h", "dmPaperSize"), (86, "h", "dmCopies"),
       (88, "h", "dmDefaultSource"), (90, "h", "dmPrintQuality"), (92, "h", "dmColor"), (94, "h", "dmDuplex"),
       (80, "h", "dmPaperLength"), (82, "h", "dmPaperWidth"), (100, "h", "dmCollate")]
# The core's own bytes: its tag, then the option of each feature (position + 1,
# 0 while unset) and the public value each option stands for.
# A public field the DEVMODE does not carry (its dmFields bit) is not compared.
CORE = [(12, "coreOrientation", (1, 2), "dmOrientation", 0x1), (13, "coreDuplex", (1, 2, 3), "dmDuplex", 0x1000),
        (14, "coreCollate", (0, 1), "dmCollate", 0x8000)]
NUP = {0: (1, 1, 1), 1: (2, 1, 2), 2: (4, 2, 2), 3: (6, 2, 3), 4: (8, 2, 4), 5: (9, 3, 3), 6: (16, 4, 4)}


def main(path):
    data = open(path, "rb").read()
    size, extra = struct.unpack_from("<HH", data, 68)
    if size != PUBLIC or len(data) != size + extra:
        print("bad sizes", size, extra, len(data))
        return 1
    part = data[len(data) - 1448:]
    v = {name: struct.unpack_from("<" + code, part, off)[0] for off, code, name in FIELDS}
    v.update({name: struct.unpack_from("<" + code, data, off)[0] for off, code, name in PUB})
    v["modelName"] = part[518:582].decode("utf-16-le").split("\0")[0]
    core = data[PUBLIC:len(data) - 1448]
    if len(core) >= 16 and core[:12] == b"ZE XPS CORE\0":
        v.update({name: core[off] for off, name, _, _, _ in CORE})
    for k, x in v.items():
        print(f"{k}={x}")
    bad = []
    if (v["dwSize"], v["dwSignature"], v["dwVersion"]) != (1448, 0x5A455549, 1):
        bad.append("header")
    if v["multipage"] not in NUP or NUP[v["multipage"]] != (v["pagesPerSheet"], v["nupColumns"], v["nupRows"]):
        bad.append("n-up")
    # Grey scale keeps the colour process to go back to.
    if v["colorMode"] == 1 and v["effectiveColorProcess"] != v["colorProcess"]:
        bad.append("colour process copy")
    if v["printModeClass"] != (1 if v["printMode"] == 1 else 2):
        bad.append("print mode class")
    if v["installedOptions"] & ~0x2B or v["sourceOption"] & ~0x107:
        bad.append("options")
    if v["ccmRecord1Length"] > 255 or v["ccmRecord2Length"] > 255:
        bad.append("record length")
    if (v["dmFields"] & 0xF03) != 0xF03 or bool(v["dmFields"] & 0x1000) != bool(v["installedOptions"] & 8):
        bad.append("fields")
    for off, name, values, public, bit in CORE:
        if v.get(name) and (v[name] > len(values) or (v["dmFields"] & bit and values[v[name] - 1] != v[public])):
            bad.append(name)
    for b in bad:
        print("broken:", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
