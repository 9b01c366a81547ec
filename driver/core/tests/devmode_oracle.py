#!/usr/bin/python3
# Independent reading of the driver's 4424-byte DEVMODE with struct, at the
# offsets and widths the record's format fixes (written from the format's
# own tables, not from the C++ layout).
#
#   devmode_oracle.py dump FILE
#       "NAME VALUE" for every field, formatted as drvui show formats it.
#   devmode_oracle.py defaults FILE CACHE_FOLDER DRIVER_FOLDER MODEL
#       checks a freshly built default against the model's default block and
#       capability record, read from its cache file: "check NAME" for each
#       rule that holds, "mismatch NAME got WANT" for one that does not.
import os
import struct
import sys

# name, offset, kind, count (kind: h H i I B text bytes hidden)
FIELDS = [
    ("dmDeviceName", 0, "text", 32), ("dmSpecVersion", 64, "H", 1), ("dmDriverVersion", 66, "H", 1),
    ("dmSize", 68, "H", 1), ("dmDriverExtra", 70, "H", 1), ("dmFields", 72, "I", 1),
    ("dmOrientation", 76, "h", 1), ("dmPaperSize", 78, "h", 1), ("dmPaperLength", 80, "h", 1),
    ("dmPaperWidth", 82, "h", 1), ("dmScale", 84, "h", 1), ("dmCopies", 86, "h", 1),
    ("dmDefaultSource", 88, "h", 1), ("dmPrintQuality", 90, "h", 1), ("dmColor", 92, "h", 1),
    ("dmDuplex", 94, "h", 1), ("dmYResolution", 96, "h", 1), ("dmTTOption", 98, "h", 1),
    ("dmCollate", 100, "h", 1), ("dmFormName", 102, "text", 32), ("dmLogPixels", 166, "H", 1),
    ("dmBitsPerPel", 168, "I", 1), ("dmPelsWidth", 172, "I", 1), ("dmPelsHeight", 176, "I", 1),
    ("dmDisplayFlags", 180, "I", 1), ("dmDisplayFrequency", 184, "I", 1), ("dmICMMethod", 188, "I", 1),
    ("dmICMIntent", 192, "I", 1), ("dmMediaType", 196, "I", 1), ("dmDitherType", 200, "I", 1),
    ("dmReserved1", 204, "I", 1), ("dmReserved2", 208, "I", 1), ("dmPanningWidth", 212, "I", 1),
    ("dmPanningHeight", 216, "I", 1),
    # Layout, N-up, booklet and poster.
    ("layoutMode", 220, "i", 1), ("pagesPerSheet", 224, "i", 1), ("nupColumns", 228, "i", 1),
    ("nupRows", 232, "i", 1), ("nupOrder", 236, "I", 1), ("pageBorder", 240, "i", 1), ("nupIndex", 244, "i", 1),
    ("longPaperFlags", 248, "i", 1), ("bookletSignature", 252, "i", 1), ("bookletFlags", 256, "I", 1),
    ("zero260", 260, "i", 1), ("zero264", 264, "i", 1), ("fitPaperId", 268, "i", 1), ("fitFlags", 272, "I", 1),
    ("fitPaperWidth", 276, "h", 1), ("fitPaperLength", 278, "h", 1), ("driverScale", 280, "i", 1),
    ("scalingOff", 284, "i", 1), ("posterSheets", 288, "i", 1), ("posterColumns", 292, "i", 1),
    ("posterRows", 296, "i", 1), ("posterFlags", 300, "I", 1), ("registrationColor", 304, "I", 1),
    ("overlapWidth", 308, "i", 1), ("posterSizeIndex", 312, "i", 1), ("zero316", 316, "i", 1),
    ("flag400", 400, "i", 1), ("jobInfoWatermarkFlags", 404, "H", 1), ("defaultCopies", 406, "h", 1),
    ("manualDuplexPages", 408, "i", 1), ("manualDuplex", 412, "h", 1), ("outputBinCopy", 414, "h", 1),
    ("manualDuplex416", 416, "h", 1), ("manualDuplex418", 418, "h", 1),
    # Image, colour and quality.
    ("imageMode", 420, "H", 1), ("darkness", 422, "h", 1), ("optionBits424", 424, "H", 1),
    ("selector426", 426, "h", 1), ("zero428", 428, "h", 1), ("colorFlag", 430, "H", 1), ("contrast", 432, "h", 1),
    ("selector434", 434, "h", 1), ("customWidth", 436, "h", 1), ("customLength", 438, "h", 1),
    ("scalePreset", 440, "h", 1), ("patternScale", 446, "h", 1), ("one448", 448, "h", 1),
    ("paper264Option", 450, "h", 1), ("lowResolutionOption", 452, "h", 1), ("selector454", 454, "h", 1),
    ("densitySelector", 456, "h", 1), ("mediaType", 458, "B", 1), ("zero459", 459, "B", 1),
    ("flag460", 460, "h", 1), ("selector462", 462, "H", 1), ("zero464", 464, "h", 1),
    ("basePatternScale", 466, "h", 1), ("zero468", 468, "h", 1), ("tonerSave", 470, "h", 1),
    ("watermarkFlags", 472, "H", 1), ("watermarkName", 474, "text", 20), ("watermarkText", 514, "text", 64),
    ("watermarkFace", 642, "text", 32), ("watermarkText2", 706, "text", 32), ("watermarkSize", 770, "h", 1),
    ("watermarkAngle", 772, "h", 1), ("watermarkColor", 776, "I", 1), ("watermarkX", 780, "h", 1),
    ("watermarkY", 782, "h", 1), ("watermarkItalic", 784, "H", 1), ("watermarkWeight", 788, "i", 1),
    ("watermarkCharSet", 792, "H", 1), ("selector794", 794, "h", 1), ("printOffsetX", 796, "h", 1),
    ("printOffsetY", 798, "h", 1), ("autoTray", 800, "h", 1), ("landscapeDirection", 804, "h", 1),
    ("one806", 806, "h", 1), ("zero808", 808, "h", 1), ("renderMode", 810, "h", 1),
    ("usePrinterFonts", 812, "h", 1), ("fontMode", 814, "h", 1), ("modelName", 816, "text", 32),
    ("pageMemoryKB", 880, "i", 1), ("firstPageBack", 884, "h", 1), ("bandArea", 886, "h", 1),
    ("bandAreaNup", 888, "h", 1), ("bandAreaBooklet", 890, "h", 1), ("bandWidth", 892, "h", 1),
    ("bandWidthNup", 894, "h", 1), ("bandWidthBooklet", 896, "h", 1), ("colorOutput", 898, "h", 1),
    ("blackFinishFlag", 900, "h", 1), ("colorImageSmooth", 902, "h", 1), ("flag904", 904, "h", 1),
    ("halftone", 906, "h", 1), ("colorTab", 908, "h", 1), ("colorAdjust", 910, "h", 1),
    ("colorAdjustOption", 912, "h", 1), ("cmSettingsKind", 914, "h", 1), ("cmSettingsNumber", 916, "h", 1),
    ("colorDarkness", 918, "h", 1), ("colorContrast", 920, "h", 1), ("reductionByGraphics", 922, "h", 1),
    ("printToFile", 924, "h", 1), ("jobType", 926, "h", 1), ("outputBin", 928, "h", 1),
    ("installedOptions", 930, "H", 1), ("uiQuality", 932, "h", 1), ("sourceOption", 934, "H", 1),
    ("colorMode", 936, "h", 1), ("pin", 940, "hidden", 4), ("jobName", 944, "text", 20),
    ("jobNameKept", 984, "text", 20),
    # Job, paper handling, finishing and the data stamp.
    ("jobOptions", 1024, "I", 1), ("blackFinishDerived", 1028, "h", 1), ("blackFinishMode", 1030, "h", 1),
    ("overlayIds", 1032, "i", 4), ("overlayPrinting", 1048, "h", 1), ("sendColorFiles", 1050, "h", 1),
    ("driverCollate", 1052, "h", 1), ("colorProcessMode", 1054, "h", 1), ("imageThinning", 1056, "h", 1),
    ("portraitDirection", 1058, "h", 1), ("detailBits", 1060, "H", 1), ("renderOptions", 1062, "H", 1),
    ("count1064", 1064, "h", 1), ("overprint", 1066, "H", 1), ("finishing", 1068, "I", 1),
    ("stamp", 1072, "H", 6), ("coverPrint", 1084, "h", 1), ("coverSource", 1086, "h", 1),
    ("coverThickness", 1088, "h", 1), ("defaultsCopy310", 1090, "h", 1), ("defaultsCopy312", 1092, "h", 1),
    ("mpTrayIsManual", 1094, "h", 1), ("documentCheck", 1096, "h", 1), ("envCheck", 1098, "h", 7),
    ("driverSettingIndex", 1112, "h", 1), ("driverSettingName", 1114, "text", 32),
    ("driverSettingCount", 1178, "h", 1), ("settingHasPaper", 1180, "h", 1), ("envCheckOn", 1182, "h", 1),
    ("cmBlockT", 1184, "bytes", 256), ("cmLengthT", 1440, "h", 1), ("cmBlockV", 1442, "bytes", 256),
    ("cmLengthV", 1698, "h", 1), ("paperFeed", 1700, "H", 1), ("noticeBits", 1704, "I", 1),
    ("flateCompression", 1708, "h", 1), ("flateLevel", 1710, "h", 1), ("longEdgeState", 1712, "h", 1),
    ("watermarkPosition", 1716, "h", 1), ("watermarkFrame", 1718, "h", 1), ("cmyDensity", 1720, "h", 1),
    ("longPaperCut", 1722, "h", 1), ("longPaperWidth", 1724, "h", 1), ("longPaperLength", 1726, "h", 1),
    ("longPaperPrintMode", 1728, "h", 1), ("longPaperAdjustMode", 1730, "h", 1),
    ("longPaperStart", 1732, "i", 1), ("longPaperCutAt", 1736, "i", 1), ("longPaperMargin", 1740, "H", 1),
    ("gproColor", 1742, "bytes", 7), ("textGraphicsBlack", 1749, "B", 1), ("punchUnit", 1750, "B", 1),
    ("finishPosition", 1751, "B", 1), ("staplePosition", 1752, "B", 1), ("punchHoles", 1753, "B", 1),
    ("jobText1", 1754, "text", 128), ("jobText2", 2010, "text", 32), ("jobText3", 2074, "hidden", 64),
    ("jobText4", 2138, "text", 128), ("letterCountry", 2394, "h", 1), ("appQuality", 2396, "h", 1),
    ("codePrint", 2400, "h", 1), ("codePrintPassword", 2402, "h", 1), ("codePrintCustom", 2404, "h", 3),
    ("codePrintDensity", 2410, "h", 1), ("codePrintRegions", 2412, "h", 1),
    ("codePrintScrambled", 2414, "hidden", 20), ("codePrintMode", 2446, "h", 1), ("codePrintLite", 2448, "h", 1),
    ("codePrintAccess", 2450, "h", 1), ("codePrintType", 2452, "h", 1), ("codePrintAnswer", 2454, "h", 1),
    ("codePrintPasswordText", 2456, "hidden", 32), ("jobInfoTextFlags", 2488, "H", 1),
    ("spoolBlocked", 2490, "h", 1), ("colorOption2776", 2776, "h", 1), ("superColor", 2788, "h", 1),
    ("flag2790", 2790, "h", 1), ("colorDensity", 2792, "h", 1), ("fontAliasOff", 2796, "i", 1),
    ("autoColorBlackMode", 2800, "h", 1), ("patternSize", 2802, "h", 1), ("monoSetupDialog", 2804, "h", 1),
    ("colorModeKept", 2806, "h", 1), ("colorTabKept", 2808, "h", 1), ("customSizeMax", 2810, "h", 1),
    ("graphicsTrueBlackOff", 2812, "h", 1), ("uaUseLogin", 2814, "h", 1), ("uaUserName", 2816, "text", 256),
    ("uaPassword", 3328, "hidden", 512), ("uaGuest", 3840, "h", 1), ("uaSaveUserInfo", 3842, "h", 1),
    ("uaNotInDomain", 3844, "h", 1), ("applicationName", 3846, "text", 64), ("trapping", 3974, "h", 1),
    ("lpUiCut", 3976, "h", 1), ("lpUiPrintMode", 3978, "h", 1), ("lpUiAdjustMode", 3980, "h", 1),
    ("lpUiStart", 3984, "i", 1), ("lpUiCutAt", 3988, "i", 1), ("lpUiMargin", 3992, "H", 1),
    ("lpCustomStart", 3996, "i", 1), ("lpCustomCut", 4000, "i", 1), ("lpMarginConverted", 4004, "h", 1),
    ("lpWidthInch", 4006, "h", 1), ("lpLengthInch", 4008, "H", 1), ("lpUiWidthInch", 4010, "h", 1),
    ("lpUiLengthInch", 4012, "H", 1), ("lpCutOnFly", 4014, "h", 1), ("lpUiCutOnFly", 4016, "h", 1),
    ("lpPrintRegionOff", 4018, "h", 1), ("fixedWatermark", 4020, "h", 1), ("uaAccessControl", 4024, "i", 1),
    ("uaText1", 4028, "bytes", 257), ("uaText2", 4285, "bytes", 71), ("lpDisplayUnit", 4356, "h", 1),
    ("preview", 4360, "i", 1), ("tonerSave100", 4364, "i", 1), ("tonerSaveItem", 4368, "h", 1),
    ("mptSizeCheck", 4370, "h", 1), ("installDuplex", 4372, "i", 1), ("icPrintName", 4376, "i", 1),
    ("lpCutMode", 4380, "h", 1), ("lpUiCutMode", 4382, "h", 1), ("lpDisabled", 4384, "h", 1),
    ("redOnBlackDialog", 4386, "h", 1), ("trueBlackSave", 4388, "H", 1), ("blackRgb", 4392, "I", 6),
    ("tonerSaveColor", 4416, "h", 1), ("tonerSaveMono", 4418, "h", 1), ("monoTonerSave", 4420, "i", 1),
]


def decode(dm, kind, offset, count):
    if kind == "text":
        s = dm[offset:offset + 2 * count].decode("utf-16-le").split("\0")[0]
        return '"' + "".join(c if 0x20 <= ord(c) < 0x7F and c not in '"\\' else "\\u%04x" % ord(c) for c in s) + '"'
    if kind == "bytes":
        return dm[offset:offset + count].hex()
    if kind == "hidden":
        return "set" if any(dm[offset:offset + count]) else "empty"
    return " ".join(str(v) for v in struct.unpack_from("<%d%s" % (count, kind), dm, offset))


def values(dm):
    return {name: decode(dm, kind, offset, count) for name, offset, kind, count in FIELDS}


def number(dm, offset, kind):
    return struct.unpack_from("<" + kind, dm, offset)[0]


failures = 0


def check(name, got, want):
    global failures
    if got == want:
        print(f"check {name}")
    else:
        failures += 1
        print(f"mismatch {name} {got!r} {want!r}")


def defaults(dm, cache_folder, driver_folder, model):
    """The builder's rules that read one default or capability each."""
    import configparser
    data = configparser.ConfigParser(interpolation=None, strict=False, delimiters=("="),
                                     comment_prefixes=(";",))
    data.optionxform = str.lower
    data.read_string(open(os.path.join(driver_folder, "ZEBJ.DAT"), encoding="utf-8-sig").read())
    default_file = data.get(model, "defaultfile")
    cache = open(os.path.join(cache_folder, default_file.split(".")[0] + ".cah"), "rb").read()[4:]
    caps, block = cache[16:16 + 1984], cache[2000:2000 + 2656]

    def ud(offset, kind="h"):
        return struct.unpack_from("<" + kind, block, offset)[0]

    flags = struct.unpack_from("<I", caps, 132)[0]
    d = lambda offset, kind="h": number(dm, offset, kind)
    check("header", (d(64, "H"), d(66, "H"), d(68, "H"), d(70, "H")), (0x401, 0x500, 220, 4204))
    check("model name", dm[816:880].decode("utf-16-le").split("\0")[0], model[:31])
    check("stamp left zero", dm[1072:1084], bytes(12))
    duplex_unit = ud(302) != 0
    want_fields = 0x40F03 | (0x1000 if duplex_unit else 0)
    check("dmFields base bits", d(72, "I") & 0x40F03 | (d(72, "I") & 0x1000), want_fields)
    check("dmOrientation", d(76), ud(278) if ud(278) in (1, 2) else 1)
    copies = ud(286)
    check("dmCopies", d(86), copies if 1 <= copies <= 999 else 1)
    check("dmDuplex", d(94), ud(414) if flags & 0x20 else 0)
    check("dmTTOption", d(98), 2 if ud(448) else 4)
    check("dmCollate", d(100), ud(2548) if d(72, "I") & 0x8000 else 0)
    # The bits per pel follow the quality chosen (932), as the merge sets them:
    # the finest screen only at the best level.
    finest = 4 if flags & 0x4000000 and flags & 0x1 else 5
    check("dmBitsPerPel", d(168, "I"), finest if d(932) == -4 else 1)
    check("dmFormName empty", dm[102:166], bytes(64))
    check("darkness", d(422), ud(622) if -50 <= ud(622) <= 50 else 0)
    check("contrast", d(432), ud(624) if -50 <= ud(624) <= 50 else 0)
    check("defaultCopies", d(406), copies)
    check("outputBin", d(928), ud(402))
    check("jobType", d(926), ud(288))
    check("sourceOption", d(934, "H"), ud(296) & 0xFFFF)
    options = (1 if ud(308) else 0) | (2 if ud(304) else 0) | (4 if ud(2526) in (1, 2) else 0) | \
              (8 if ud(302) else 0) | (0x20 if ud(2618) else 0)
    check("installedOptions", d(930, "H"), options)
    check("jobOptions", d(1024, "I"), 0x1A | (1 if ud(292, "i") else 0))
    check("layout", d(220, "i"), 0 if ud(316, "i") == 1 and (not flags & 0x20 or not ud(302)) else ud(316, "i"))
    check("pages per sheet, columns, rows", (d(224, "i"), d(228, "i"), d(232, "i")), (1, 1, 1))
    check("pageBorder", d(240, "i"), ud(324, "i"))
    check("bookletSignature", d(252, "i"), ud(336, "i"))
    check("fitFlags", d(272, "I"), 1 if ud(256, "i") else 0)
    check("fitPaperId", d(268, "i"), ud(260, "i"))
    check("registrationColor", d(304, "I"), ud(364, "i") & 0xFFFFFFFF)
    check("landscapeDirection", d(804), 1 if ud(282) == 0 else 0)
    check("renderMode, fontMode", (d(810), d(814)), (0, 2) if flags & 0x2 else (1, 1))
    check("blackFinishFlag", d(900), 0 if ud(426) == 2 else 1)
    check("halftone", d(906), ud(418))
    check("colorAdjust", d(910), ud(420))
    check("sendColorFiles", d(1050), 1)
    check("driverCollate", d(1052), ud(290))
    check("imageThinning", d(1056), ud(432) if 33 <= ud(432) <= 100 else 100)
    check("longPaperCutAt", d(1736, "i"), ud(2400, "i") if 0 <= ud(2400, "i") <= 32767 or ud(2400, "i") == 50000 else 0)
    check("codePrintType", d(2452), ud(2470) if ud(2470) in (0, 1) else 0)
    check("count1064", d(1064), 2)
    check("coverSource", d(1086), ud(272))
    check("envCheck", [d(1098 + 2 * i) for i in range(7)], [ud(594 + 2 * i) for i in range(7)])
    check("flateCompression, flateLevel", (d(1708), d(1710)), (ud(2374), ud(2376)))
    check("longPaper width, length", (d(1724), d(1726)), (ud(2386), ud(2388)))
    check("lpWidthInch", d(4006), (d(1724) * 1000 + 127) // 254)
    check("lpMarginConverted", d(4004), (d(1740, "H") * 10000 + 3000) // 6000)
    check("gproColor", list(dm[1742:1749]), [b & 0xFF for b in block[2412:2419]])
    check("punch and staple bytes", list(dm[1750:1754]), list(block[2419:2423]))
    check("codePrint words", [d(2400 + 2 * i) for i in range(7)], [ud(2450 + 2 * i) for i in range(7)])
    check("codePrintMode", d(2446), ud(2464))
    check("code-print password not in the clear",
          block[2472:2504] == bytes(32) and dm[2456:2488] == bytes(32) or dm[2456:2488] != block[2472:2504], True)
    check("letterCountry", d(2394), ud(2434))
    check("customSizeMax", d(2810), ud(2522))
    check("blackRgb", [d(4392 + 4 * i, "I") for i in range(6)],
          [v if v <= 0xFFFFFF else (0x151515 if i < 2 else 0x0A0A0A)
           for i, v in enumerate(struct.unpack_from("<6I", block, 2624))])
    for name, offset in (("tonerSaveColor", 4416), ("tonerSaveMono", 4418)):
        check(name, d(offset), ud(offset - 4416 + 2648) if -100 <= ud(offset - 4416 + 2648) <= 100 else 30)
    check("scale is never 0", d(84) != 0 and d(280, "i") != 0, True)
    check("user-authentication block", (d(4024, "i"), dm[4028], dm[4285]), (0, 0, 0))
    check("scalePreset", d(440), -1)
    check("one448, selector434, densitySelector", (d(448), d(434), d(456)), (1, 2, 2))


mode = sys.argv[1]
dm = open(sys.argv[2], "rb").read()
if len(dm) != 4424:
    print(f"mismatch size {len(dm)} 4424")
    sys.exit(1)
if mode == "dump":
    for name, value in values(dm).items():
        print(f"{name} {value}")
elif mode == "defaults":
    defaults(dm, sys.argv[3], sys.argv[4], sys.argv[5])
sys.exit(1 if failures else 0)
