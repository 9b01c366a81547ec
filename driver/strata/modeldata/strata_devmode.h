/*
 * Gives the byte layout of the printer settings record and the functions that create, merge and
 * convert it. BuildStrataDefaultDevmode comes first, because MergeStrataDevmode expects a complete
 * record of a loaded model to lay the incoming settings over. ConvertDevmodeCopy works from the
 * sizes two records state, so it can pair records of different lengths. The remaining functions
 * work on a record already in this layout. The assertions after the struct turn any shifted field
 * into a build error, since the same bytes are read outside this module.
 */
#pragma once
// The Strata DEVMODE: the 220-byte public DEVMODEW followed by a 1648-byte
// private part, 1868 bytes in all. It travels between processes (the
// spooler, the graphics module, stored printer defaults), so every field
// keeps its offset; fields without a name carry their offset in theirs.
// The graphics module reads the same bytes.

#include <cstddef>

#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/spooler/devmode.h"

// Spans both parts, 220 + 1648 = 1868. WORD matches the 16-bit size fields that a DEVMODEW uses to
// describe itself.
constexpr WORD kStrataDevmodeSize = 1868;
// The private part alone, the quantity a DEVMODEW carries in dmDriverExtra. No assertion compares
// it with the struct, so a change to the private part has to be made here as well as in
// kStrataDevmodeSize.
constexpr WORD kStrataDriverExtra = 1648;
// Equals the Windows DM_SPECVERSION value 0x0401, which describes the public part; the private
// layout is not versioned by it.
constexpr WORD kStrataSpecVersion = 0x401;
constexpr WORD kStrataDriverVersion = 0x500;

// Fields use explicit little-endian wrappers, read with get() and written with set(), so the
// stored byte order does not depend on the compiler. The pad arrays spell out every gap and put
// each 32-bit field on an offset divisible by four. Inserting, removing or widening a field moves
// everything behind it, so new data has to take over padding bytes of exactly the same total
// width.
struct StrataDevmode {
  // By Windows convention the private data starts dmSize bytes into a DEVMODE. The fields below
  // therefore line up only with a record whose public part is 220 bytes; one with a shorter public
  // part has its private bytes at another offset, which is why conversion treats the two parts
  // separately.
  DEVMODEW pub;
  ze::LeI32 dwFinishingMode;
  ze::LeI32 pagesPerSheet;
  ze::LeI32 nupColumns;
  ze::LeI32 nupRows;
  // This and the next field are 16 bits wide and together fill 236 to 239, which keeps
  // dwPageBorder on the four-byte boundary at 240.
  ze::Le16 multiPort;
  ze::Le16 multiLand;
  ze::LeI32 dwPageBorder;
  ze::LeI32 multipage;
  ze::LeI32 field248;
  ze::LeI32 bookletSignature;
  ze::Le32 bookletFlags;
  ze::LeI32 field260;
  ze::LeI32 field264;
  ze::LeI32 fitPaperSize;
  ze::Le32 fitPageFlags;
  ze::LeI16 defaultPaperWidth;
  ze::LeI16 defaultPaperLength;
  ze::LeI32 scalePercent;
  ze::LeI32 preview;
  ze::LeI32 enlargeFactor;
  ze::LeI32 cstmX;
  ze::LeI32 cstmY;
  ze::Le32 posterFlags;
  ze::Le32 dwRegistColor;
  ze::LeI32 overlapWidth;
  ze::LeI32 enlarge;
  ze::LeI32 field316;
  // Holds the place from 320 up to field400: 320 + 80 = 400. A field carved out of it must shrink
  // the array by its own width.
  BYTE pad320[80];
  ze::LeI32 field400;
  // Covers 404 to 419, so that the run of 16-bit fields begins at 420.
  BYTE pad404[16];
  ze::Le16 dizaling;
  ze::LeI16 darkness;
  ze::LeI16 field424;
  ze::LeI16 field426;
  ze::LeI16 field428;
  ze::LeI16 apColor;
  ze::LeI16 contrast;
  ze::LeI16 field434;
  ze::LeI16 customWidth;
  ze::LeI16 customLength;
  ze::LeI16 expand;
  ze::LeI16 nupOrder;
  ze::LeI16 pageBorderCopy;
  ze::LeI16 hbrMode;
  ze::LeI16 field448;
  ze::LeI16 userDefPaper;
  ze::LeI16 field452;
  ze::LeI16 field454;
  ze::LeI16 prDensity;
  ze::LeI16 mediaType;
  ze::LeI16 field460;
  ze::LeI16 field462;
  ze::LeI16 paperKind;
  ze::LeI16 hbrModeDefault;
  ze::LeI16 field468;
  ze::LeI16 tonerSave;
  ze::Le16 watermarkFlags;
  // The LeText argument counts 16-bit units, not bytes: 20 units take 40 bytes, so the next text
  // starts at 474 + 40 = 514.
  ze::LeText<20> watermarkName;
  ze::LeText<64> watermarkText;
  ze::LeText<32> watermarkFace;
  ze::LeText<32> field706;
  ze::Le16 watermarkSize;
  ze::LeI16 watermarkAngle;
  // The 16-bit angle ends at 774; two bytes more bring the 32-bit colour to 776, a multiple of
  // four.
  BYTE pad774[2];
  ze::Le32 watermarkColor;
  ze::LeI16 watermarkOffsetX;
  ze::LeI16 watermarkOffsetY;
  ze::LeI16 watermarkItalic;
  BYTE pad786[2];
  ze::LeI32 watermarkWeight;
  ze::LeI16 watermarkCharSet;
  ze::LeI16 watermarkPosition;
  ze::LeI16 watermarkTrim;
  ze::LeI16 field798;
  ze::LeI16 field800;
  ze::LeI16 field802;
  ze::LeI16 autoTray;
  ze::LeI16 anoto;
  ze::LeI16 landDirect;
  ze::LeI16 field810;
  ze::LeI16 scaleFieldLock;
  ze::LeI16 printMode;
  ze::LeI16 fontSubstitution;
  ze::LeI16 printModeClass;
  // 32 units, 64 bytes, from 820 to 883. A longer name cannot be given room here without moving
  // availableMemory.
  ze::LeText<32> modelName;
  ze::LeI32 availableMemory;
  ze::LeI16 field888;
  ze::LeI16 bandArea;
  ze::LeI16 bandAreaNup;
  ze::LeI16 bandAreaBooklet;
  ze::LeI16 bandWidth;
  ze::LeI16 bandWidthNup;
  ze::LeI16 bandWidthBooklet;
  ze::LeI16 colorMode;
  ze::LeI16 blackGeneration;
  ze::LeI16 field906;
  ze::LeI16 field908;
  ze::LeI16 halftone;
  ze::LeI16 userColorSwitch;
  ze::LeI16 colorAdjust;
  ze::LeI16 colorAdjustOpt;
  ze::LeI16 field918;
  ze::LeI16 field920;
  ze::LeI16 colorDarkness;
  ze::LeI16 colorContrast;
  ze::LeI16 ignoreApScale;
  ze::LeI16 field928;
  ze::LeI16 jobType;
  ze::LeI16 outputBin;
  // StrataApplyDeviceOptions lets only the bits of 0x2B in from the printer's stored value, so a
  // stored 0xFF arrives as 0x2B. StrataWriteDeviceOptions stores the word as it stands, without
  // that mask.
  ze::Le16 installedOptions;
  ze::LeI16 uiQuality;
  // Loaded from the printer through the mask 0x107, which keeps bits 0 to 2 and bit 8: a stored
  // 0x1FF becomes 0x107.
  ze::Le16 sourceOption;
  ze::LeI16 colorProcess;
  BYTE pad942[2];
  ze::Le32 jobPin;
  // Plain bytes, unlike the LeText fields, so the capacity is 40 bytes and no wrapper handles the
  // character width.
  BYTE jobTypeText[40];
  BYTE field988[40];
  ze::LeI32 jobTypeOption;
  ze::LeI16 blackFinishBit;
  ze::LeI16 blackFinishMode;
  // Four 32-bit words, 1036 + 4 * 4 = 1052, where overlayMode follows.
  ze::Le32 overlaySelect[4];
  ze::LeI16 overlayMode;
  ze::LeI16 field1054;
  ze::LeI16 collate;
  ze::LeI16 colorProcessMode;
  ze::LeI16 imageThinOut;
  ze::LeI16 portDirect;
  ze::Le16 detailFlags;
  // StrataResolveBlackFinish derives the black-finish fields from this word, so they stay at their
  // earlier values after a change here until it runs again.
  ze::Le16 colorFlags;
  ze::LeI16 field1068;
  ze::LeI16 overPrint;
  ze::Le32 finishingOption;
  ze::LeI16 dataStamp[6];
  ze::LeI16 coverPrint;
  ze::LeI16 coverSource;
  ze::LeI16 coverPrintThick;
  ze::LeI16 field1094;
  ze::LeI16 field1096;
  ze::LeI16 mpfIsManual;
  // Also kept in the printer's data. It is written through WORD and read back through int16_t, so
  // -1 is stored as 65535 and comes back as -1.
  ze::LeI16 envDocContents;
  // Only element 0 is exchanged with the printer's data, under the name EnvWarningDisplay;
  // elements 1 to 6 are left alone by that path.
  ze::LeI16 envChecks[7];
  ze::LeI16 field1116;
  // Bridges 1118 to 1184. The 66 bytes are counted from the end of field1116, so widening that
  // field means shortening this array.
  BYTE pad1118[66];
  ze::LeI16 driverSettingInfo;
  ze::LeI16 enableEnv;
  BYTE userColorData1[256];
  // The array before it has room for 256 bytes, while this signed 16-bit type can also hold
  // negative numbers and numbers up to 32767. The array's capacity, not this field, is the limit
  // for access.
  ze::LeI16 userColorData1Size;
  BYTE userColorData2[256];
  ze::LeI16 userColorData2Size;
  ze::Le16 paperCheckFlags;
  // Eight bytes, 1706 to 1713; colorDensity at 1714 needs only two-byte alignment.
  BYTE pad1706[8];
  ze::LeI16 colorDensity;
  ze::LeI16 superColor;
  ze::LeI16 blankPaperSkip;
  ze::LeI16 watermarkOptions;
  ze::LeI16 dispType;
  ze::LeI16 ignoreDcs;
  ze::LeI16 monoSetupDialog;
  ze::LeI16 effectiveColorProcess;
  BYTE pad1730[2];
  ze::LeI32 trueBlackTonerSave;
  ze::LeText<64> appName;
  ze::LeI16 scaleCenter;
  // Brings the end from 1866 to 1868, the size that records state and a multiple of four.
  BYTE pad1866[2];
};
// Catches a change in the trailing padding, which none of the offset checks below would notice
// because no field follows it.
static_assert(sizeof(StrataDevmode) == kStrataDevmodeSize);
// The 220 also proves the size of the public part: its two 32-character names must use 16-bit
// characters, and a 32-bit character type would push this field 128 bytes further.
static_assert(offsetof(StrataDevmode, dwFinishingMode) == 220 && offsetof(StrataDevmode, pagesPerSheet) == 224);
static_assert(offsetof(StrataDevmode, nupColumns) == 228 && offsetof(StrataDevmode, nupRows) == 232);
static_assert(offsetof(StrataDevmode, multiPort) == 236 && offsetof(StrataDevmode, multiLand) == 238);
static_assert(offsetof(StrataDevmode, dwPageBorder) == 240 && offsetof(StrataDevmode, multipage) == 244);
static_assert(offsetof(StrataDevmode, field248) == 248 && offsetof(StrataDevmode, bookletSignature) == 252);
static_assert(offsetof(StrataDevmode, bookletFlags) == 256 && offsetof(StrataDevmode, field260) == 260);
static_assert(offsetof(StrataDevmode, field264) == 264 && offsetof(StrataDevmode, fitPaperSize) == 268);
static_assert(offsetof(StrataDevmode, fitPageFlags) == 272 && offsetof(StrataDevmode, defaultPaperWidth) == 276);
static_assert(offsetof(StrataDevmode, defaultPaperLength) == 278 && offsetof(StrataDevmode, scalePercent) == 280);
static_assert(offsetof(StrataDevmode, preview) == 284 && offsetof(StrataDevmode, enlargeFactor) == 288);
static_assert(offsetof(StrataDevmode, cstmX) == 292 && offsetof(StrataDevmode, cstmY) == 296);
static_assert(offsetof(StrataDevmode, posterFlags) == 300 && offsetof(StrataDevmode, dwRegistColor) == 304);
static_assert(offsetof(StrataDevmode, overlapWidth) == 308 && offsetof(StrataDevmode, enlarge) == 312);
// Pads are not asserted themselves; the field after one shows whether its length is right, as
// field400 does here for pad320.
static_assert(offsetof(StrataDevmode, field316) == 316 && offsetof(StrataDevmode, field400) == 400);
static_assert(offsetof(StrataDevmode, dizaling) == 420 && offsetof(StrataDevmode, darkness) == 422);
static_assert(offsetof(StrataDevmode, field424) == 424 && offsetof(StrataDevmode, field426) == 426);
static_assert(offsetof(StrataDevmode, field428) == 428 && offsetof(StrataDevmode, apColor) == 430);
static_assert(offsetof(StrataDevmode, contrast) == 432 && offsetof(StrataDevmode, field434) == 434);
static_assert(offsetof(StrataDevmode, customWidth) == 436 && offsetof(StrataDevmode, customLength) == 438);
static_assert(offsetof(StrataDevmode, expand) == 440 && offsetof(StrataDevmode, nupOrder) == 442);
static_assert(offsetof(StrataDevmode, pageBorderCopy) == 444 && offsetof(StrataDevmode, hbrMode) == 446);
static_assert(offsetof(StrataDevmode, field448) == 448 && offsetof(StrataDevmode, userDefPaper) == 450);
static_assert(offsetof(StrataDevmode, field452) == 452 && offsetof(StrataDevmode, field454) == 454);
static_assert(offsetof(StrataDevmode, prDensity) == 456 && offsetof(StrataDevmode, mediaType) == 458);
static_assert(offsetof(StrataDevmode, field460) == 460 && offsetof(StrataDevmode, field462) == 462);
static_assert(offsetof(StrataDevmode, paperKind) == 464 && offsetof(StrataDevmode, hbrModeDefault) == 466);
static_assert(offsetof(StrataDevmode, field468) == 468 && offsetof(StrataDevmode, tonerSave) == 470);
static_assert(offsetof(StrataDevmode, watermarkFlags) == 472 && offsetof(StrataDevmode, watermarkName) == 474);
static_assert(offsetof(StrataDevmode, watermarkText) == 514 && offsetof(StrataDevmode, watermarkFace) == 642);
static_assert(offsetof(StrataDevmode, field706) == 706 && offsetof(StrataDevmode, watermarkSize) == 770);
static_assert(offsetof(StrataDevmode, watermarkAngle) == 772 && offsetof(StrataDevmode, watermarkColor) == 776);
static_assert(offsetof(StrataDevmode, watermarkOffsetX) == 780 && offsetof(StrataDevmode, watermarkOffsetY) == 782);
static_assert(offsetof(StrataDevmode, watermarkItalic) == 784 && offsetof(StrataDevmode, watermarkWeight) == 788);
static_assert(offsetof(StrataDevmode, watermarkCharSet) == 792 && offsetof(StrataDevmode, watermarkPosition) == 794);
static_assert(offsetof(StrataDevmode, watermarkTrim) == 796 && offsetof(StrataDevmode, field798) == 798);
static_assert(offsetof(StrataDevmode, field800) == 800 && offsetof(StrataDevmode, field802) == 802);
static_assert(offsetof(StrataDevmode, autoTray) == 804 && offsetof(StrataDevmode, anoto) == 806);
static_assert(offsetof(StrataDevmode, landDirect) == 808 && offsetof(StrataDevmode, field810) == 810);
static_assert(offsetof(StrataDevmode, scaleFieldLock) == 812 && offsetof(StrataDevmode, printMode) == 814);
static_assert(offsetof(StrataDevmode, fontSubstitution) == 816 && offsetof(StrataDevmode, printModeClass) == 818);
static_assert(offsetof(StrataDevmode, modelName) == 820 && offsetof(StrataDevmode, availableMemory) == 884);
static_assert(offsetof(StrataDevmode, field888) == 888 && offsetof(StrataDevmode, bandArea) == 890);
static_assert(offsetof(StrataDevmode, bandAreaNup) == 892 && offsetof(StrataDevmode, bandAreaBooklet) == 894);
static_assert(offsetof(StrataDevmode, bandWidth) == 896 && offsetof(StrataDevmode, bandWidthNup) == 898);
static_assert(offsetof(StrataDevmode, bandWidthBooklet) == 900 && offsetof(StrataDevmode, colorMode) == 902);
static_assert(offsetof(StrataDevmode, blackGeneration) == 904 && offsetof(StrataDevmode, field906) == 906);
static_assert(offsetof(StrataDevmode, field908) == 908 && offsetof(StrataDevmode, halftone) == 910);
static_assert(offsetof(StrataDevmode, userColorSwitch) == 912 && offsetof(StrataDevmode, colorAdjust) == 914);
static_assert(offsetof(StrataDevmode, colorAdjustOpt) == 916 && offsetof(StrataDevmode, field918) == 918);
static_assert(offsetof(StrataDevmode, field920) == 920 && offsetof(StrataDevmode, colorDarkness) == 922);
static_assert(offsetof(StrataDevmode, colorContrast) == 924 && offsetof(StrataDevmode, ignoreApScale) == 926);
static_assert(offsetof(StrataDevmode, field928) == 928 && offsetof(StrataDevmode, jobType) == 930);
static_assert(offsetof(StrataDevmode, outputBin) == 932 && offsetof(StrataDevmode, installedOptions) == 934);
static_assert(offsetof(StrataDevmode, uiQuality) == 936 && offsetof(StrataDevmode, sourceOption) == 938);
static_assert(offsetof(StrataDevmode, colorProcess) == 940 && offsetof(StrataDevmode, jobPin) == 944);
static_assert(offsetof(StrataDevmode, jobTypeText) == 948 && offsetof(StrataDevmode, field988) == 988);
static_assert(offsetof(StrataDevmode, jobTypeOption) == 1028 && offsetof(StrataDevmode, blackFinishBit) == 1032);
static_assert(offsetof(StrataDevmode, blackFinishMode) == 1034 && offsetof(StrataDevmode, overlaySelect) == 1036);
static_assert(offsetof(StrataDevmode, overlayMode) == 1052 && offsetof(StrataDevmode, field1054) == 1054);
static_assert(offsetof(StrataDevmode, collate) == 1056 && offsetof(StrataDevmode, colorProcessMode) == 1058);
static_assert(offsetof(StrataDevmode, imageThinOut) == 1060 && offsetof(StrataDevmode, portDirect) == 1062);
static_assert(offsetof(StrataDevmode, detailFlags) == 1064 && offsetof(StrataDevmode, colorFlags) == 1066);
static_assert(offsetof(StrataDevmode, field1068) == 1068 && offsetof(StrataDevmode, overPrint) == 1070);
static_assert(offsetof(StrataDevmode, finishingOption) == 1072 && offsetof(StrataDevmode, dataStamp) == 1076);
static_assert(offsetof(StrataDevmode, coverPrint) == 1088 && offsetof(StrataDevmode, coverSource) == 1090);
static_assert(offsetof(StrataDevmode, coverPrintThick) == 1092 && offsetof(StrataDevmode, field1094) == 1094);
static_assert(offsetof(StrataDevmode, field1096) == 1096 && offsetof(StrataDevmode, mpfIsManual) == 1098);
static_assert(offsetof(StrataDevmode, envDocContents) == 1100 && offsetof(StrataDevmode, envChecks) == 1102);
static_assert(offsetof(StrataDevmode, field1116) == 1116 && offsetof(StrataDevmode, driverSettingInfo) == 1184);
static_assert(offsetof(StrataDevmode, enableEnv) == 1186 && offsetof(StrataDevmode, userColorData1) == 1188);
// The 256-byte blocks put their sizes at 1188 + 256 = 1444 and 1446 + 256 = 1702.
static_assert(offsetof(StrataDevmode, userColorData1Size) == 1444 && offsetof(StrataDevmode, userColorData2) == 1446);
static_assert(offsetof(StrataDevmode, userColorData2Size) == 1702 && offsetof(StrataDevmode, paperCheckFlags) == 1704);
static_assert(offsetof(StrataDevmode, colorDensity) == 1714 && offsetof(StrataDevmode, superColor) == 1716);
static_assert(offsetof(StrataDevmode, blankPaperSkip) == 1718 && offsetof(StrataDevmode, watermarkOptions) == 1720);
static_assert(offsetof(StrataDevmode, dispType) == 1722 && offsetof(StrataDevmode, ignoreDcs) == 1724);
static_assert(offsetof(StrataDevmode, monoSetupDialog) == 1726 && offsetof(StrataDevmode, effectiveColorProcess) == 1728);
static_assert(offsetof(StrataDevmode, trueBlackTonerSave) == 1732 && offsetof(StrataDevmode, appName) == 1736);
// A new field needs its own check in this list, and with it the matching entry wherever the layout
// is described by offset.
static_assert(offsetof(StrataDevmode, scaleCenter) == 1864);
// The default of a model into `out` (its capability record, the device
// name, the model name keying its default block). 1; 0 when the model is
// not loaded (`out` is then zeroed).
int BuildStrataDefaultDevmode(StrataDevmode* out, const StrataModelCaps* caps, LPCWSTR deviceName, LPCWSTR model);
// Merges an incoming DEVMODE of any driver and size (`inSize` bytes may be
// read, no more; null or 0: none) into `dm`, a complete Strata DEVMODE of a
// loaded model. The incoming bytes are never written. Always 1.
int MergeStrataDevmode(StrataDevmode* dm, const void* incoming, size_t inSize);
// The ICM fields from the model's defaults; nothing without a record.
void ApplyStrataIcmSettings(StrataDevmode* dm, const StrataModelCaps* caps);
// The black-finish fields from `colorFlags`; bit 8 of the adjusted flags.
int StrataResolveBlackFinish(StrataDevmode* dm);
void ApplyCollateDefault(StrataDevmode* dm, const LONG* collateKey);
// Both records are const, so the choice is reported through the return value and the DEVMODE stays
// as it was.
int ChoosePosterDirection(const StrataDevmode* dm, const StrataModelCaps* caps);
// DrvConvertDevMode's size and copy step: 1 done, 2 the caller goes on,
// 0 with the last error set.
int StrataConvertDevmodeStep(const DEVMODEW* in, DEVMODEW* out, DWORD* size, DWORD mode);
// Copies the public and private parts a DEVMODE says it has (each part the
// smaller of the two sizes) and keeps the output's sizes and driver
// version; the bytes copied, -1 on a bad pair.
LONG ConvertDevmodeCopy(const DEVMODEW* in, DEVMODEW* out);
