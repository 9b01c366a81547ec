/*
 * Lays out one flat record that code uses both as named fields and as raw bytes, then names the
 * bits and array slots of its packed words. The default builder clears the record, fills it from
 * the model defaults and derives some fields from others, so several values come in groups that
 * must agree: active and per-layout band sizes, metric and inch lengths, settings and their
 * user-interface copies. Compile-time checks stop a build in which a listed field has moved. The
 * inline helpers choose which of two fields counts or work on one half of a shared word.
 */
#pragma once
// The PCL family's DEVMODE: the 220-byte public part and the driver's
// 4204-byte private part, 4424 bytes in all. The spooler stores it with
// printers and jobs, and the graphics module reads what the user interface
// wrote, so every offset is pinned; every field is a little-endian number
// read and written through its accessors. Offsets in comments and in the
// code's constants count from the start of the whole record.

#include <cstddef>

#include "driver/core/model_layout.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/spooler/devmode.h"

// Stored in dmDriverVersion of a built record.
constexpr WORD kDriverDevmodeVersion = 0x500;
// The total less the public part, 4424 - 220. It is a WORD because dmDriverExtra, which carries
// it, is one.
constexpr WORD kDriverExtra = 4204;
constexpr DWORD kDriverDevmodeSize = 4424;
// An incoming DEVMODE of this driver has at least this private part.
constexpr WORD kMinOwnDriverExtra = 660;

// Must stay a plain record without virtual functions or owning members: the builder clears it with
// memset and the accessors below view it as bytes. The pad arrays are explicit, so a new field has
// to take its bytes from a pad and leave the remaining pad at the right length.
struct DriverDevmode {
  DEVMODEW pub;

  // Layout: N-up, booklet and poster.
  ze::LeI32 layoutMode;        // 220: 0 N-up, 1 booklet, 2 poster
  // Built as 1, like the columns and rows, even when nupIndex already holds another default
  // choice.
  ze::LeI32 pagesPerSheet;     // 224, from nupIndex
  ze::LeI32 nupColumns;        // 228
  ze::LeI32 nupRows;           // 232
  // Both orientations are kept at once. Portrait choice 1 and landscape choice 2 give 0x2 |
  // 0x40000 = 0x40002; a choice outside 0 to 3 sets no bit in its half.
  ze::Le32 nupOrder;           // 236: portrait bit 0x1..0x8, landscape 0x10000..0x80000
  ze::LeI32 pageBorder;        // 240
  ze::LeI32 nupIndex;          // 244: 0..6
  // Set from the final paper id, so it has to be refreshed when dmPaperSize changes.
  ze::LeI32 longPaperFlags;    // 248: bit 0 a long (banner) paper
  ze::LeI32 bookletSignature;  // 252
  // Built from four model switches: 0x2 right to left, 0x20 UD2UP, 0x40 UDSyncOrderBooklet, 0x80
  // UDReverseBooklet.
  ze::Le32 bookletFlags;       // 256
  ze::LeI32 zero260;
  ze::LeI32 zero264;          // 264: zero when built; the booklet's page count while printing
  ze::LeI32 fitPaperId;        // 268: fit-to-page output paper
  ze::Le32 fitFlags;           // 272: bit 0 fit to page, bit 4 cleared when the output paper is replaced
  ze::LeI16 fitPaperWidth;     // 276: copy of the custom size (0.1 mm)
  ze::LeI16 fitPaperLength;    // 278
  // The builder gives the scale to this field or to dmScale and sets the other to 100, so that it
  // is not applied twice. A scale of 70 is stored as 70 here and 100 there with driver-side
  // scaling, and the other way round without it.
  ze::LeI32 driverScale;       // 280: percent, with driver-side scaling
  // Built as 1 only when driver-side scaling is on while the model's scale field is off.
  ze::LeI32 scalingOff;        // 284: 1 = scaling switched off
  // The builder maps index 1 to 4 sheets, index 2 to 9 and any other index to 2.
  ze::LeI32 posterSheets;      // 288: 2, 4, 9, -1 custom (from posterSizeIndex)
  ze::LeI32 posterColumns;     // 292
  ze::LeI32 posterRows;        // 296
  ze::Le32 posterFlags;        // 300: 0x1 automatic, 0x2 portrait, 0x4 marks, 0x8 overlap
  ze::Le32 registrationColor;  // 304: 0x00BBGGRR
  ze::LeI32 overlapWidth;      // 308
  ze::LeI32 posterSizeIndex;   // 312
  ze::LeI32 zero316;
  BYTE pad320[80];
  ze::LeI32 flag400;
  ze::Le16 jobInfoWatermarkFlags;  // 404
  // Takes the model's copy count as it stands, while dmCopies is also held to 1 to 999.
  ze::LeI16 defaultCopies;         // 406
  ze::LeI32 manualDuplexPages;     // 408
  ze::LeI16 manualDuplex;          // 412
  // Built with the same value as outputBin.
  ze::LeI16 outputBinCopy;         // 414
  ze::LeI16 manualDuplex416;
  ze::LeI16 manualDuplex418;

  // Image, colour and quality.
  ze::Le16 imageMode;            // 420: low byte selector, high byte level
  // Range -50 to 50 in a built record, with 0 as the replacement; contrast follows the same rule.
  ze::LeI16 darkness;            // 422
  ze::Le16 optionBits424;
  ze::LeI16 selector426;
  ze::LeI16 zero428;
  ze::Le16 colorFlag;            // 430
  ze::LeI16 contrast;            // 432
  ze::LeI16 selector434;
  // Together with customLength, this is the size of papers 256, 263 and 264, which have no table
  // entry to look up. A width of 210 mm is stored as 2100.
  ze::LeI16 customWidth;         // 436: 0.1 mm
  ze::LeI16 customLength;        // 438
  ze::LeI16 scalePreset;         // 440: -1 none, 0..5 presets, 6 custom
  BYTE pad442[4];
  ze::LeI16 patternScale;        // 446
  ze::LeI16 one448;
  ze::LeI16 paper264Option;      // 450
  ze::LeI16 lowResolutionOption; // 452
  ze::LeI16 selector454;
  ze::LeI16 densitySelector;     // 456
  // One byte only: the builder narrows the media id to it, so an id above 255 would lose its high
  // part.
  BYTE mediaType;                // 458
  BYTE zero459;
  ze::LeI16 flag460;
  ze::Le16 selector462;
  ze::LeI16 zero464;
  ze::LeI16 basePatternScale;    // 466
  ze::LeI16 zero468;
  ze::LeI16 tonerSave;           // 470
  ze::Le16 watermarkFlags;       // 472
  // Text fields count 16-bit characters, so 20 characters take 40 bytes and the next field starts
  // at 474 + 40 = 514.
  ze::LeText<20> watermarkName;  // 474
  ze::LeText<64> watermarkText;  // 514
  ze::LeText<32> watermarkFace;  // 642
  ze::LeText<32> watermarkText2; // 706
  ze::LeI16 watermarkSize;       // 770
  ze::LeI16 watermarkAngle;      // 772
  BYTE pad774[2];
  ze::Le32 watermarkColor;       // 776
  ze::LeI16 watermarkX;          // 780
  ze::LeI16 watermarkY;          // 782
  ze::Le16 watermarkItalic;      // 784
  BYTE pad786[2];
  ze::LeI32 watermarkWeight;     // 788
  ze::Le16 watermarkCharSet;     // 792
  ze::LeI16 selector794;
  ze::LeI16 printOffsetX;        // 796
  ze::LeI16 printOffsetY;        // 798
  ze::LeI16 autoTray;            // 800
  BYTE pad802[2];
  // Inverted against the model default: a default of 0 is stored as 1, anything else as 0.
  // portraitDirection is not inverted.
  ze::LeI16 landscapeDirection;  // 804
  ze::LeI16 one806;
  ze::LeI16 zero808;
  // Built as a pair with fontMode: 0 goes with font mode 2 on a model with kCapResidentFont, 1
  // with font mode 1 on the others.
  ze::LeI16 renderMode;          // 810: 0 device drawing, 1 raster
  ze::LeI16 usePrinterFonts;     // 812
  ze::LeI16 fontMode;            // 814
  ze::LeText<32> modelName;      // 816
  // Computed from the resolution that uiQuality resolves to, not read from the model defaults.
  ze::LeI32 pageMemoryKB;        // 880
  ze::LeI16 firstPageBack;       // 884
  // bandArea and bandWidth are the active pair. The builder copies the booklet values into them
  // when the layout is 1 and the N-up values otherwise, so a later change of layoutMode leaves
  // them stale until they are copied again.
  ze::LeI16 bandArea;            // 886
  ze::LeI16 bandAreaNup;         // 888
  // Stays 0 on a model without kCapDuplex, while bandWidthBooklet is filled for every model.
  ze::LeI16 bandAreaBooklet;     // 890
  ze::LeI16 bandWidth;           // 892
  ze::LeI16 bandWidthNup;        // 894
  ze::LeI16 bandWidthBooklet;    // 896
  // The builder writes it only for models with kCapResidentFont; for the others it keeps the 0 of
  // the cleared record.
  ze::LeI16 colorOutput;         // 898: 1 colour, 0 monochrome
  // This flag, blackFinishMode and the low bits of renderOptions all encode the same model value,
  // so they have to change together.
  ze::LeI16 blackFinishFlag;     // 900
  ze::LeI16 colorImageSmooth;    // 902
  ze::LeI16 flag904;
  ze::LeI16 halftone;            // 906
  // The same tab position can give another number here on a model with the short menu, so this
  // value alone does not name a menu entry.
  ze::LeI16 colorTab;            // 908
  ze::LeI16 colorAdjust;         // 910
  ze::LeI16 colorAdjustOption;   // 912
  ze::LeI16 cmSettingsKind;      // 914: 1 gamma, 0 colour
  ze::LeI16 cmSettingsNumber;    // 916
  ze::LeI16 colorDarkness;       // 918
  ze::LeI16 colorContrast;       // 920
  ze::LeI16 reductionByGraphics; // 922
  ze::LeI16 printToFile;         // 924
  ze::LeI16 jobType;             // 926: 0 normal, 1 proof, 2 secure
  ze::LeI16 outputBin;           // 928
  // Holds the kOpt bits defined below. The builder reads the duplex bit back to decide whether
  // DM_DUPLEX is offered in dmFields.
  ze::Le16 installedOptions;     // 930
  // One of the negative levels -4 to -1 in a built record. When dmPrintQuality is itself negative
  // it wins and is copied here, so the two cannot disagree.
  ze::LeI16 uiQuality;           // 932
  ze::Le16 sourceOption;         // 934
  // Built as 1 for any non-zero colour class, which includes class 2, where dmColor says
  // monochrome.
  ze::LeI16 colorMode;           // 936
  BYTE pad938[2];
  ze::LeI32 pin;                 // 940
  ze::LeText<20> jobName;        // 944
  ze::LeText<20> jobNameKept;    // 984

  // Job, paper handling, finishing and the data stamp.
  ze::Le32 jobOptions;           // 1024
  ze::LeI16 blackFinishDerived;  // 1028
  // Recoded from the model value: 2 becomes 3, 1 becomes 0 and anything else 1.
  ze::LeI16 blackFinishMode;     // 1030
  ze::LeI32 overlayIds[4];       // 1032
  ze::LeI16 overlayPrinting;     // 1048
  ze::LeI16 sendColorFiles;      // 1050
  ze::LeI16 driverCollate;       // 1052
  ze::LeI16 colorProcessMode;    // 1054
  ze::LeI16 imageThinning;       // 1056
  ze::LeI16 portraitDirection;   // 1058
  // One word for unrelated switches. Only the two bits named below the record have constants; the
  // builder also sets 0x8, 0x20, 0x40, 0x80, 0x1000 and 0x8000 from model switches.
  ze::Le16 detailBits;           // 1060
  // 0x100 may be set on any model. 0x1, 0x2 and 0x4 (exactly one of them), 0x20 and 0x1000 are
  // built only for a model with kCapMKK.
  ze::Le16 renderOptions;        // 1062
  ze::LeI16 count1064;
  ze::Le16 overprint;            // 1066
  // Because two settings share these 32 bits, code that changes the stapling must keep the upper
  // half. The builder sets bit 0 when the model has a staple position.
  ze::Le32 finishing;            // 1068: stapling and finishing bits; its high word (1070) is the punching word
  // Six words, 12 bytes, ending where coverPrint starts at 1084.
  DataStamp stamp;               // 1072
  ze::LeI16 coverPrint;          // 1084
  ze::LeI16 coverSource;         // 1086
  ze::LeI16 coverThickness;      // 1088
  ze::LeI16 defaultsCopy310;     // 1090
  ze::LeI16 defaultsCopy312;     // 1092
  ze::LeI16 mpTrayIsManual;      // 1094
  ze::LeI16 documentCheck;       // 1096
  // The order is fixed by the builder: the warning dialog switch, then the free disk, memory and
  // GDI values for general use, then the same three for DTP.
  ze::LeI16 envCheck[7];         // 1098
  ze::LeI16 driverSettingIndex;  // 1112
  ze::LeText<32> driverSettingName;  // 1114
  ze::LeI16 driverSettingCount;  // 1178
  ze::LeI16 settingHasPaper;     // 1180
  ze::LeI16 envCheckOn;          // 1182
  BYTE cmBlockT[256];            // 1184
  ze::LeI16 cmLengthT;           // 1440
  BYTE cmBlockV[256];            // 1442
  ze::LeI16 cmLengthV;           // 1698
  // 0x1 is the model's size check, 0x2 its long-edge switch, the latter only with kCapA3Printer.
  ze::Le16 paperFeed;            // 1700
  BYTE pad1702[2];
  ze::Le32 noticeBits;           // 1704
  ze::LeI16 flateCompression;    // 1708
  ze::LeI16 flateLevel;          // 1710
  ze::LeI16 longEdgeState;       // 1712
  BYTE pad1714[2];
  ze::LeI16 watermarkPosition;   // 1716
  ze::LeI16 watermarkFrame;      // 1718
  // A built record holds 0, 16, 17 or 18; any other model value is stored as 0.
  ze::LeI16 cmyDensity;          // 1720
  ze::LeI16 longPaperCut;        // 1722
  // In 0.1 mm, as is the length; the inch fields from 4006 on are computed from these two and do
  // not follow a later change by themselves.
  ze::LeI16 longPaperWidth;      // 1724
  ze::LeI16 longPaperLength;     // 1726
  ze::LeI16 longPaperPrintMode;  // 1728
  ze::LeI16 longPaperAdjustMode; // 1730
  ze::LeI32 longPaperStart;      // 1732
  ze::LeI32 longPaperCutAt;      // 1736
  ze::Le16 longPaperMargin;      // 1740
  // Indexed by GproColorByte. The model defaults are signed bytes stored bit for bit, so a default
  // of -1 reads here as 255.
  BYTE gproColor[7];             // 1742: mode, RGB, CMYK, output profile, intent, precision, black mode
  BYTE textGraphicsBlack;        // 1749
  BYTE punchUnit;                // 1750
  BYTE finishPosition;           // 1751
  // Also the source of bit 0 of finishing when the record is built.
  BYTE staplePosition;           // 1752
  BYTE punchHoles;               // 1753
  ze::LeText<128> jobText1;      // 1754
  ze::LeText<32> jobText2;       // 2010
  ze::LeText<32> jobText3;       // 2074: a department password, sent as typed; never logged
  ze::LeText<128> jobText4;      // 2138
  ze::LeI16 letterCountry;       // 2394
  ze::LeI16 appQuality;          // 2396
  BYTE pad2398[2];
  ze::LeI16 codePrint;           // 2400
  ze::LeI16 codePrintPassword;   // 2402
  ze::LeI16 codePrintCustom[3];  // 2404
  ze::LeI16 codePrintDensity;    // 2410
  ze::LeI16 codePrintRegions;    // 2412
  BYTE codePrintScrambled[20];   // 2414
  BYTE pad2434[12];
  ze::LeI16 codePrintMode;       // 2446
  ze::LeI16 codePrintLite;       // 2448
  ze::LeI16 codePrintAccess;     // 2450
  ze::LeI16 codePrintType;       // 2452
  ze::LeI16 codePrintAnswer;     // 2454
  // Written through StoreCodePrintPassword, not by a plain text copy, since the bytes are not
  // readable text.
  BYTE codePrintPasswordText[32];  // 2456: held protected (devmode_secrets.h)
  ze::Le16 jobInfoTextFlags;     // 2488
  ze::LeI16 spoolBlocked;        // 2490
  BYTE pad2492[284];
  ze::LeI16 colorOption2776;
  BYTE pad2778[10];
  ze::LeI16 superColor;          // 2788
  ze::LeI16 flag2790;
  ze::LeI16 colorDensity;        // 2792
  BYTE pad2794[2];
  ze::LeI32 fontAliasOff;        // 2796
  // Built as 0, 2 or 3 when the model says so and as 1 for any other value.
  ze::LeI16 autoColorBlackMode;  // 2800
  ze::LeI16 patternSize;         // 2802
  ze::LeI16 monoSetupDialog;     // 2804
  ze::LeI16 colorModeKept;       // 2806
  ze::LeI16 colorTabKept;        // 2808
  ze::LeI16 customSizeMax;       // 2810
  ze::LeI16 graphicsTrueBlackOff;  // 2812
  ze::LeI16 uaUseLogin;          // 2814
  ze::LeText<256> uaUserName;    // 2816
  BYTE uaPassword[512];          // 3328: held protected, its last character zero
  ze::LeI16 uaGuest;             // 3840
  ze::LeI16 uaSaveUserInfo;      // 3842
  ze::LeI16 uaNotInDomain;       // 3844
  ze::LeText<64> applicationName;  // 3846
  ze::LeI16 trapping;            // 3974
  ze::LeI16 lpUiCut;             // 3976: long paper, the user interface's copies
  ze::LeI16 lpUiPrintMode;       // 3978
  ze::LeI16 lpUiAdjustMode;      // 3980
  BYTE pad3982[2];
  // Converted from lpCustomStart in the unit chosen by lpDisplayUnit, and keeps its sign.
  ze::LeI32 lpUiStart;           // 3984
  // Converted from lpCustomCut with the same factors, so it goes stale when the unit or the custom
  // value changes.
  ze::LeI32 lpUiCutAt;           // 3988
  ze::Le16 lpUiMargin;           // 3992
  BYTE pad3994[2];
  ze::LeI32 lpCustomStart;       // 3996: in the unit of lpDisplayUnit
  ze::LeI32 lpCustomCut;         // 4000
  // longPaperMargin times 10000 / 6000, rounded: a margin of 600 gives 1000.
  ze::LeI16 lpMarginConverted;   // 4004
  // A width of 2100 (210 mm) gives (2100 * 1000 + 127) / 254 = 8268, that is 8.268 inches.
  ze::LeI16 lpWidthInch;         // 4006: 1/1000 inch
  // A length of 12000 (1200 mm) gives 47244, which is above the 32767 a signed 16-bit field can
  // hold.
  ze::Le16 lpLengthInch;         // 4008: unsigned, a long paper reaches 47244
  ze::LeI16 lpUiWidthInch;       // 4010
  ze::Le16 lpUiLengthInch;       // 4012
  ze::LeI16 lpCutOnFly;          // 4014
  ze::LeI16 lpUiCutOnFly;        // 4016
  ze::LeI16 lpPrintRegionOff;    // 4018
  ze::LeI16 fixedWatermark;      // 4020
  BYTE pad4022[2];
  ze::LeI32 uaAccessControl;     // 4024: the user-authentication module's block, to 4355
  // 257 bytes from an even offset put uaText2 on the odd offset 4285; its 71 bytes then end the
  // block at 4355. Both are byte arrays, so the odd start needs no padding.
  BYTE uaText1[257];             // 4028
  BYTE uaText2[71];              // 4285
  ze::LeI16 lpDisplayUnit;       // 4356: 0 inch, else millimetre
  BYTE pad4358[2];
  ze::LeI32 preview;             // 4360
  ze::LeI32 tonerSave100;        // 4364
  ze::LeI16 tonerSaveItem;       // 4368
  ze::LeI16 mptSizeCheck;        // 4370
  ze::LeI32 installDuplex;       // 4372
  ze::LeI32 icPrintName;         // 4376
  ze::LeI16 lpCutMode;           // 4380
  ze::LeI16 lpUiCutMode;         // 4382
  ze::LeI16 lpDisabled;          // 4384
  ze::LeI16 redOnBlackDialog;    // 4386
  ze::Le16 trueBlackSave;        // 4388
  BYTE pad4390[2];
  // Six 4-byte values up to 4415, indexed by BlackRgbColour.
  ze::Le32 blackRgb[6];          // 4392: limits colour/mono, thresholds, densities
  // Range -100 to 100 in a built record, with 30 as the replacement, as for tonerSaveMono.
  ze::LeI16 tonerSaveColor;      // 4416
  ze::LeI16 tonerSaveMono;       // 4418
  // The last field: 4420 + 4 closes the record at 4424, so nothing can be appended without
  // changing the size every stored record has.
  ze::LeI32 monoTonerSave;       // 4420

  // The raw view for functions that take the whole record as bytes, such as UpdateCollateField.
  BYTE* bytes() { return reinterpret_cast<BYTE*>(this); }
  const BYTE* bytes() const { return reinterpret_cast<const BYTE*>(this); }
  // Offsets into this view are 220 lower than those listed above: watermarkName is at 474 - 220 =
  // 254.
  BYTE* privatePart() { return bytes() + sizeof(DEVMODEW); }
  const BYTE* privatePart() const { return bytes() + sizeof(DEVMODEW); }
};

static_assert(sizeof(DriverDevmode) == kDriverDevmodeSize);
// With the check above this also fixes sizeof(DEVMODEW) at 220; a platform header with a longer
// public part would fail here.
static_assert(sizeof(DriverDevmode) - sizeof(DEVMODEW) == kDriverExtra);
// The field name is the message, so a failed build says which field moved.
#define ZE_DM_AT(field, offset) static_assert(offsetof(DriverDevmode, field) == (offset), #field)
// A field that changes size moves all those behind it, and the checks then fail in a row. The
// failing line with the lowest offset stands next to the cause. Pads are not listed: their
// neighbours fix them.
ZE_DM_AT(layoutMode, 220);
ZE_DM_AT(pagesPerSheet, 224);
ZE_DM_AT(nupColumns, 228);
ZE_DM_AT(nupRows, 232);
ZE_DM_AT(nupOrder, 236);
ZE_DM_AT(pageBorder, 240);
ZE_DM_AT(nupIndex, 244);
ZE_DM_AT(longPaperFlags, 248);
ZE_DM_AT(bookletSignature, 252);
ZE_DM_AT(bookletFlags, 256);
ZE_DM_AT(zero260, 260);
ZE_DM_AT(zero264, 264);
ZE_DM_AT(fitPaperId, 268);
ZE_DM_AT(fitFlags, 272);
ZE_DM_AT(fitPaperWidth, 276);
ZE_DM_AT(fitPaperLength, 278);
ZE_DM_AT(driverScale, 280);
ZE_DM_AT(scalingOff, 284);
ZE_DM_AT(posterSheets, 288);
ZE_DM_AT(posterColumns, 292);
ZE_DM_AT(posterRows, 296);
ZE_DM_AT(posterFlags, 300);
ZE_DM_AT(registrationColor, 304);
ZE_DM_AT(overlapWidth, 308);
ZE_DM_AT(posterSizeIndex, 312);
ZE_DM_AT(zero316, 316);
ZE_DM_AT(flag400, 400);
ZE_DM_AT(jobInfoWatermarkFlags, 404);
ZE_DM_AT(defaultCopies, 406);
ZE_DM_AT(manualDuplexPages, 408);
ZE_DM_AT(manualDuplex, 412);
ZE_DM_AT(outputBinCopy, 414);
ZE_DM_AT(manualDuplex416, 416);
ZE_DM_AT(manualDuplex418, 418);
ZE_DM_AT(imageMode, 420);
ZE_DM_AT(darkness, 422);
ZE_DM_AT(optionBits424, 424);
ZE_DM_AT(selector426, 426);
ZE_DM_AT(zero428, 428);
ZE_DM_AT(colorFlag, 430);
ZE_DM_AT(contrast, 432);
ZE_DM_AT(selector434, 434);
ZE_DM_AT(customWidth, 436);
ZE_DM_AT(customLength, 438);
ZE_DM_AT(scalePreset, 440);
ZE_DM_AT(patternScale, 446);
ZE_DM_AT(one448, 448);
ZE_DM_AT(paper264Option, 450);
ZE_DM_AT(lowResolutionOption, 452);
ZE_DM_AT(selector454, 454);
ZE_DM_AT(densitySelector, 456);
ZE_DM_AT(mediaType, 458);
ZE_DM_AT(zero459, 459);
ZE_DM_AT(flag460, 460);
ZE_DM_AT(selector462, 462);
ZE_DM_AT(zero464, 464);
ZE_DM_AT(basePatternScale, 466);
ZE_DM_AT(zero468, 468);
ZE_DM_AT(tonerSave, 470);
ZE_DM_AT(watermarkFlags, 472);
ZE_DM_AT(watermarkName, 474);
ZE_DM_AT(watermarkText, 514);
ZE_DM_AT(watermarkFace, 642);
ZE_DM_AT(watermarkText2, 706);
ZE_DM_AT(watermarkSize, 770);
ZE_DM_AT(watermarkAngle, 772);
ZE_DM_AT(watermarkColor, 776);
ZE_DM_AT(watermarkX, 780);
ZE_DM_AT(watermarkY, 782);
ZE_DM_AT(watermarkItalic, 784);
ZE_DM_AT(watermarkWeight, 788);
ZE_DM_AT(watermarkCharSet, 792);
ZE_DM_AT(selector794, 794);
ZE_DM_AT(printOffsetX, 796);
ZE_DM_AT(printOffsetY, 798);
ZE_DM_AT(autoTray, 800);
ZE_DM_AT(landscapeDirection, 804);
ZE_DM_AT(one806, 806);
ZE_DM_AT(zero808, 808);
ZE_DM_AT(renderMode, 810);
ZE_DM_AT(usePrinterFonts, 812);
ZE_DM_AT(fontMode, 814);
ZE_DM_AT(modelName, 816);
ZE_DM_AT(pageMemoryKB, 880);
ZE_DM_AT(firstPageBack, 884);
ZE_DM_AT(bandArea, 886);
ZE_DM_AT(bandAreaNup, 888);
ZE_DM_AT(bandAreaBooklet, 890);
ZE_DM_AT(bandWidth, 892);
ZE_DM_AT(bandWidthNup, 894);
ZE_DM_AT(bandWidthBooklet, 896);
ZE_DM_AT(colorOutput, 898);
ZE_DM_AT(blackFinishFlag, 900);
ZE_DM_AT(colorImageSmooth, 902);
ZE_DM_AT(flag904, 904);
ZE_DM_AT(halftone, 906);
ZE_DM_AT(colorTab, 908);
ZE_DM_AT(colorAdjust, 910);
ZE_DM_AT(colorAdjustOption, 912);
ZE_DM_AT(cmSettingsKind, 914);
ZE_DM_AT(cmSettingsNumber, 916);
ZE_DM_AT(colorDarkness, 918);
ZE_DM_AT(colorContrast, 920);
ZE_DM_AT(reductionByGraphics, 922);
ZE_DM_AT(printToFile, 924);
ZE_DM_AT(jobType, 926);
ZE_DM_AT(outputBin, 928);
ZE_DM_AT(installedOptions, 930);
ZE_DM_AT(uiQuality, 932);
ZE_DM_AT(sourceOption, 934);
ZE_DM_AT(colorMode, 936);
ZE_DM_AT(pin, 940);
ZE_DM_AT(jobName, 944);
ZE_DM_AT(jobNameKept, 984);
ZE_DM_AT(jobOptions, 1024);
ZE_DM_AT(blackFinishDerived, 1028);
ZE_DM_AT(blackFinishMode, 1030);
ZE_DM_AT(overlayIds, 1032);
ZE_DM_AT(overlayPrinting, 1048);
ZE_DM_AT(sendColorFiles, 1050);
ZE_DM_AT(driverCollate, 1052);
ZE_DM_AT(colorProcessMode, 1054);
ZE_DM_AT(imageThinning, 1056);
ZE_DM_AT(portraitDirection, 1058);
ZE_DM_AT(detailBits, 1060);
ZE_DM_AT(renderOptions, 1062);
ZE_DM_AT(count1064, 1064);
ZE_DM_AT(overprint, 1066);
ZE_DM_AT(finishing, 1068);
ZE_DM_AT(stamp, 1072);
ZE_DM_AT(coverPrint, 1084);
ZE_DM_AT(coverSource, 1086);
ZE_DM_AT(coverThickness, 1088);
ZE_DM_AT(defaultsCopy310, 1090);
ZE_DM_AT(defaultsCopy312, 1092);
ZE_DM_AT(mpTrayIsManual, 1094);
ZE_DM_AT(documentCheck, 1096);
ZE_DM_AT(envCheck, 1098);
ZE_DM_AT(driverSettingIndex, 1112);
ZE_DM_AT(driverSettingName, 1114);
ZE_DM_AT(driverSettingCount, 1178);
ZE_DM_AT(settingHasPaper, 1180);
ZE_DM_AT(envCheckOn, 1182);
ZE_DM_AT(cmBlockT, 1184);
ZE_DM_AT(cmLengthT, 1440);
ZE_DM_AT(cmBlockV, 1442);
ZE_DM_AT(cmLengthV, 1698);
ZE_DM_AT(paperFeed, 1700);
ZE_DM_AT(noticeBits, 1704);
ZE_DM_AT(flateCompression, 1708);
ZE_DM_AT(flateLevel, 1710);
ZE_DM_AT(longEdgeState, 1712);
ZE_DM_AT(watermarkPosition, 1716);
ZE_DM_AT(watermarkFrame, 1718);
ZE_DM_AT(cmyDensity, 1720);
ZE_DM_AT(longPaperCut, 1722);
ZE_DM_AT(longPaperWidth, 1724);
ZE_DM_AT(longPaperLength, 1726);
ZE_DM_AT(longPaperPrintMode, 1728);
ZE_DM_AT(longPaperAdjustMode, 1730);
ZE_DM_AT(longPaperStart, 1732);
ZE_DM_AT(longPaperCutAt, 1736);
ZE_DM_AT(longPaperMargin, 1740);
ZE_DM_AT(gproColor, 1742);
ZE_DM_AT(textGraphicsBlack, 1749);
ZE_DM_AT(punchUnit, 1750);
ZE_DM_AT(finishPosition, 1751);
ZE_DM_AT(staplePosition, 1752);
ZE_DM_AT(punchHoles, 1753);
ZE_DM_AT(jobText1, 1754);
ZE_DM_AT(jobText2, 2010);
ZE_DM_AT(jobText3, 2074);
ZE_DM_AT(jobText4, 2138);
ZE_DM_AT(letterCountry, 2394);
ZE_DM_AT(appQuality, 2396);
ZE_DM_AT(codePrint, 2400);
ZE_DM_AT(codePrintPassword, 2402);
ZE_DM_AT(codePrintCustom, 2404);
ZE_DM_AT(codePrintDensity, 2410);
ZE_DM_AT(codePrintRegions, 2412);
ZE_DM_AT(codePrintScrambled, 2414);
ZE_DM_AT(codePrintMode, 2446);
ZE_DM_AT(codePrintLite, 2448);
ZE_DM_AT(codePrintAccess, 2450);
ZE_DM_AT(codePrintType, 2452);
ZE_DM_AT(codePrintAnswer, 2454);
ZE_DM_AT(codePrintPasswordText, 2456);
ZE_DM_AT(jobInfoTextFlags, 2488);
ZE_DM_AT(spoolBlocked, 2490);
ZE_DM_AT(colorOption2776, 2776);
ZE_DM_AT(superColor, 2788);
ZE_DM_AT(flag2790, 2790);
ZE_DM_AT(colorDensity, 2792);
ZE_DM_AT(fontAliasOff, 2796);
ZE_DM_AT(autoColorBlackMode, 2800);
ZE_DM_AT(patternSize, 2802);
ZE_DM_AT(monoSetupDialog, 2804);
ZE_DM_AT(colorModeKept, 2806);
ZE_DM_AT(colorTabKept, 2808);
ZE_DM_AT(customSizeMax, 2810);
ZE_DM_AT(graphicsTrueBlackOff, 2812);
ZE_DM_AT(uaUseLogin, 2814);
ZE_DM_AT(uaUserName, 2816);
ZE_DM_AT(uaPassword, 3328);
ZE_DM_AT(uaGuest, 3840);
ZE_DM_AT(uaSaveUserInfo, 3842);
ZE_DM_AT(uaNotInDomain, 3844);
ZE_DM_AT(applicationName, 3846);
ZE_DM_AT(trapping, 3974);
ZE_DM_AT(lpUiCut, 3976);
ZE_DM_AT(lpUiPrintMode, 3978);
ZE_DM_AT(lpUiAdjustMode, 3980);
ZE_DM_AT(lpUiStart, 3984);
ZE_DM_AT(lpUiCutAt, 3988);
ZE_DM_AT(lpUiMargin, 3992);
ZE_DM_AT(lpCustomStart, 3996);
ZE_DM_AT(lpCustomCut, 4000);
ZE_DM_AT(lpMarginConverted, 4004);
ZE_DM_AT(lpWidthInch, 4006);
ZE_DM_AT(lpLengthInch, 4008);
ZE_DM_AT(lpUiWidthInch, 4010);
ZE_DM_AT(lpUiLengthInch, 4012);
ZE_DM_AT(lpCutOnFly, 4014);
ZE_DM_AT(lpUiCutOnFly, 4016);
ZE_DM_AT(lpPrintRegionOff, 4018);
ZE_DM_AT(fixedWatermark, 4020);
ZE_DM_AT(uaAccessControl, 4024);
ZE_DM_AT(uaText1, 4028);
ZE_DM_AT(uaText2, 4285);
ZE_DM_AT(lpDisplayUnit, 4356);
ZE_DM_AT(preview, 4360);
ZE_DM_AT(tonerSave100, 4364);
ZE_DM_AT(tonerSaveItem, 4368);
ZE_DM_AT(mptSizeCheck, 4370);
ZE_DM_AT(installDuplex, 4372);
ZE_DM_AT(icPrintName, 4376);
ZE_DM_AT(lpCutMode, 4380);
ZE_DM_AT(lpUiCutMode, 4382);
ZE_DM_AT(lpDisabled, 4384);
ZE_DM_AT(redOnBlackDialog, 4386);
ZE_DM_AT(trueBlackSave, 4388);
ZE_DM_AT(blackRgb, 4392);
ZE_DM_AT(tonerSaveColor, 4416);
ZE_DM_AT(tonerSaveMono, 4418);
ZE_DM_AT(monoTonerSave, 4420);
#undef ZE_DM_AT

// Installed options (installedOptions, 930).
constexpr WORD kOptFinisher = 0x1, kOptHardDisk = 0x2, kOptEncryptedOnly = 0x4, kOptDuplexUnit = 0x8;
// The union of the five option bits, 0x1 + 0x2 + 0x4 + 0x8 + 0x20 = 0x2F. Bit 0x10 is not an
// option and falls outside, so a new option has to be added to the mask too.
constexpr WORD kOptCardAuth = 0x20, kOptMask = 0x2F;
// Detail bits (detailBits, 1060).
constexpr WORD kDetailDriverScaling = 0x1, kDetailAppCollate = 0x10;
// The job's collation: the application's when the driver leaves it to the
// application, else the driver's own.
inline SHORT JobCollate(const DriverDevmode& d) {
  // Reading dmCollate or driverCollate directly would ignore this choice.
  return (d.detailBits.get() & kDetailAppCollate) ? d.pub.dmCollate.get() : d.driverCollate.get();
}
// The punching word: the high half of the finishing bits (1070).
inline WORD PunchingWord(const DriverDevmode& d) { return static_cast<WORD>(d.finishing.get() >> 16); }
// Keeps the stapling half: 0x00030001 becomes 0x00000001.
inline void ClearPunchingWord(DriverDevmode& d) { d.finishing.set(d.finishing.get() & 0xFFFF); }
// Job options (jobOptions, 1024).
constexpr DWORD kJobKeepOnDisk = 0x4;
// The colour-matching bytes (gproColor, 1742-1748).
enum GproColorByte : size_t {
  // The enumerators are plain array indexes from 0, so their order is the byte order of the stored
  // record and must not change.
  kGproMode,           // 1742
  kGproRgbProfile,     // 1743
  kGproCmykProfile,    // 1744
  kGproOutputProfile,  // 1745
  kGproIntent,         // 1746
  kGproPrecision,      // 1747: the colour operation type
  kGproBlackMode,      // 1748: bit 0 the black generation
};
// The black RGB colours (blackRgb, 4392-4412), each 0x00BBGGRR.
enum BlackRgbColour : size_t {
  // Indexes in stored order, colour before mono in each pair: index 3 is at 4392 + 3 * 4 = 4404.
  kBlackLimitColour,      // 4392
  kBlackLimitMono,        // 4396
  kBlackThresholdColour,  // 4400
  kBlackThresholdMono,    // 4404
  kBlackDensityColour,    // 4408
  kBlackDensityMono,      // 4412
};
// Checks the last index of each enum against its offset, so an enumerator added or removed before
// it breaks the build: 1742 + 6 here, 4392 + 4 * 5 below.
static_assert(offsetof(DriverDevmode, gproColor) + kGproBlackMode == 1748);
static_assert(offsetof(DriverDevmode, blackRgb) + sizeof(ze::Le32) * kBlackDensityMono == 4412);

// The DEVMODE's texts, read within their fields (an incoming record may lack
// a terminator); comparison folds ASCII letters.
bool SameText(const ze::LeText<32>& field, LPCWSTR text);
// Compares the model names only; two records of one model with different settings are the same
// here.
bool SameModel(const DriverDevmode& a, const DriverDevmode& b);
// The model name (31 characters at most) into `out` (32 characters).
void ModelNameOf(const DriverDevmode& dm, WCHAR (&out)[32]);

// The stamp words 1072-1078 against a stamp; words 1080 and 1082 are not
// compared.
bool SameStamp(const DataStamp& a, const DataStamp& b);
// The four words, then 1080 and 1082 cleared.
void WriteStamp(DriverDevmode& dm, const DataStamp& stamp);
