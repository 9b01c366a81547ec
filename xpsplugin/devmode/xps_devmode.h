#pragma once
// The XPS plug-in's private part of the DEVMODE: 1448 bytes behind the core
// driver's DEVMODE and its own private data, the same in both builds. It is
// stored in spool files and saved preferences, so every field keeps its
// offset; gaps carry theirs in their names.

#include <cstddef>

#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/oemplugin/oem_devmode.h"
#include "platform/spooler/devmode.h"
#include "xpsplugin/modeldata/xps_layout.h"

constexpr DWORD kOemDevmodeSize = 1448;
constexpr DWORD kOemDevmodeSignature = 0x5A455549;  // 'ZEUI'
constexpr DWORD kOemDevmodeVersion = 1;
constexpr WORD kCcmRecordBytes = 256;  // up to 255 data bytes and the check byte

struct OemDevmodePart {
  ze::Le32 dwSize;
  ze::Le32 dwSignature;
  ze::Le32 dwVersion;
  ze::Le32 reserved12;
  ze::Le32 reserved16;
  ze::LeI32 dwFinishingMode;  // 0 N-up, 1 booklet, 2 poster
  ze::LeI32 pagesPerSheet;
  ze::LeI32 nupColumns;
  ze::LeI32 nupRows;
  ze::Le16 multiPort;
  ze::Le16 multiLand;
  ze::LeI32 dwPageBorder;
  ze::LeI32 multipage;
  BYTE pad48[4];
  ze::LeI32 bookletSignature;
  ze::Le32 bookletFlags;
  BYTE pad60[8];
  ze::LeI32 fitPaperSize;
  ze::Le32 fitPageFlags;
  ze::LeI16 fitPaperWidth;
  ze::LeI16 fitPaperLength;
  BYTE pad80[8];
  ze::LeI32 enlargeFactor;
  ze::LeI32 cstmX;
  ze::LeI32 cstmY;
  ze::Le32 posterFlags;
  ze::Le32 dwRegistColor;
  ze::LeI32 overlapWidth;
  ze::LeI32 enlarge;
  BYTE pad116[84];
  ze::LeI32 reserved200;
  BYTE pad204[16];
  ze::Le16 dizaling;
  ze::LeI16 hbrMode;
  ze::LeI16 grayBrightness;
  ze::LeI16 grayContrast;
  BYTE pad228[2];
  ze::LeI16 reserved230;
  ze::Le16 apColor;
  ze::LeI16 customWidth;
  ze::LeI16 customLength;
  ze::LeI16 userDefPaper;
  ze::LeI16 paperKind;
  ze::Le16 mediaType;
  ze::LeI16 prDensity;
  ze::LeI16 tonerSave;
  ze::LeI16 autoTray;
  ze::Le16 watermarkFlags;
  ze::LeText<20> watermarkName;
  ze::LeText<64> watermarkText;
  ze::LeText<32> watermarkFace;
  ze::Le16 watermarkSize;
  ze::LeI16 watermarkAngle;
  ze::Le32 watermarkColor;
  ze::LeI16 watermarkOffsetX;
  ze::LeI16 watermarkOffsetY;
  ze::LeI32 watermarkWeight;
  BYTE watermarkItalic;
  BYTE watermarkCharSet;
  ze::LeI16 watermarkPosition;
  ze::LeI16 watermarkTrim;
  ze::LeI16 landscapeNormal;
  ze::Le16 landscapeNormalByPaper;
  ze::LeI16 portDirect;
  ze::LeI16 printMode;
  ze::LeI16 printModeClass;
  ze::LeI16 fontSubstitution;
  ze::LeText<32> modelName;
  BYTE pad582[8];
  ze::LeI16 bandArea;
  ze::LeI16 bandAreaNup;
  ze::LeI16 bandAreaBooklet;
  ze::LeI16 bandWidth;
  ze::LeI16 bandWidthNup;
  ze::LeI16 bandWidthBooklet;
  ze::LeI16 colorMode;
  ze::LeI16 blackGeneration;
  ze::LeI16 reserved606;
  ze::LeI16 colorModeFlag;
  ze::LeI16 halftone;
  ze::LeI16 manualColor;
  ze::LeI16 colorAdjust;
  ze::LeI16 colorAdjustOpt;
  ze::LeI16 userColorTable;
  ze::LeI16 userColorNumber;
  ze::LeI16 colorBrightness;
  ze::LeI16 colorSaturation;
  ze::LeI16 layoutOption;
  ze::LeI16 reserved628;
  ze::LeI16 jobType;
  ze::LeI16 outputBin;
  ze::Le16 installedOptions;
  ze::LeI16 uiQuality;
  ze::Le16 sourceOption;
  ze::LeI16 colorProcess;
  BYTE pad642[2];
  ze::Le32 jobPin;
  ze::LeText<20> jobName;
  BYTE pad688[40];
  ze::Le32 jobTypeOption;
  ze::LeI16 blackFinishBit;
  ze::LeI16 blackFinishMode;
  ze::Le32 overlaySelect[4];
  ze::LeI16 overlayMode;
  ze::LeI16 imageOption;
  ze::LeI16 collate;
  ze::Le16 colorProcessMode;
  ze::LeI16 imageThinOut;
  ze::Le16 detailFlags;
  ze::Le16 colorFlags;
  ze::LeI16 reserved766;
  ze::Le16 overPrint;
  BYTE pad770[2];
  ze::Le32 finishingOption;
  BYTE pad776[12];
  ze::LeI16 coverPrint;
  ze::LeI16 coverSource;
  ze::LeI16 coverPrintThick;
  ze::LeI16 reserved794;
  ze::LeI16 altSource;
  ze::LeI16 mpfIsManual;
  ze::LeI16 envDocContents;
  ze::LeI16 envButtonEnable;
  ze::LeI16 envWarningDisplay;
  ze::LeI16 envThresholds[6];
  ze::LeI16 settingIndex;
  ze::LeText<32> settingName;
  ze::Le16 settingCount;
  ze::LeI16 driverSettingInfo;
  BYTE ccmRecord1[kCcmRecordBytes];
  ze::Le16 ccmRecord1Length;
  BYTE ccmRecord2[kCcmRecordBytes];
  ze::Le16 ccmRecord2Length;
  ze::Le16 paperCheckFlags;
  BYTE pad1406[8];
  ze::LeI16 colorDensity;
  ze::LeI16 superColor;
  ze::LeI16 blankPaperSkip;
  ze::Le16 watermarkOptions;
  ze::LeI16 dispType;
  ze::LeI16 ignoreDcs;
  ze::LeI16 monoSetupDialog;
  ze::LeI16 effectiveColorProcess;
  ze::LeI16 qualityIndex;
  ze::Le32 savedFields;
  ze::LeI16 manualDuplex;
  ze::LeI16 scalePercent;
  ze::Le32 jobId;
  BYTE pad1444[4];
};
static_assert(sizeof(OemDevmodePart) == kOemDevmodeSize);
static_assert(offsetof(OemDevmodePart, reserved16) == 16 && offsetof(OemDevmodePart, dwFinishingMode) == 20);
static_assert(offsetof(OemDevmodePart, multiPort) == 36 && offsetof(OemDevmodePart, multiLand) == 38);
static_assert(offsetof(OemDevmodePart, dwPageBorder) == 40 && offsetof(OemDevmodePart, multipage) == 44);
static_assert(offsetof(OemDevmodePart, bookletSignature) == 52 && offsetof(OemDevmodePart, bookletFlags) == 56);
static_assert(offsetof(OemDevmodePart, fitPaperSize) == 68 && offsetof(OemDevmodePart, fitPageFlags) == 72);
static_assert(offsetof(OemDevmodePart, fitPaperWidth) == 76 && offsetof(OemDevmodePart, fitPaperLength) == 78);
static_assert(offsetof(OemDevmodePart, enlargeFactor) == 88 && offsetof(OemDevmodePart, cstmX) == 92);
static_assert(offsetof(OemDevmodePart, cstmY) == 96 && offsetof(OemDevmodePart, posterFlags) == 100);
static_assert(offsetof(OemDevmodePart, dwRegistColor) == 104 && offsetof(OemDevmodePart, overlapWidth) == 108);
static_assert(offsetof(OemDevmodePart, enlarge) == 112 && offsetof(OemDevmodePart, reserved200) == 200);
static_assert(offsetof(OemDevmodePart, dizaling) == 220 && offsetof(OemDevmodePart, hbrMode) == 222);
static_assert(offsetof(OemDevmodePart, grayBrightness) == 224 && offsetof(OemDevmodePart, grayContrast) == 226);
static_assert(offsetof(OemDevmodePart, reserved230) == 230 && offsetof(OemDevmodePart, apColor) == 232);
static_assert(offsetof(OemDevmodePart, customWidth) == 234 && offsetof(OemDevmodePart, customLength) == 236);
static_assert(offsetof(OemDevmodePart, userDefPaper) == 238 && offsetof(OemDevmodePart, paperKind) == 240);
static_assert(offsetof(OemDevmodePart, mediaType) == 242 && offsetof(OemDevmodePart, prDensity) == 244);
static_assert(offsetof(OemDevmodePart, tonerSave) == 246 && offsetof(OemDevmodePart, autoTray) == 248);
static_assert(offsetof(OemDevmodePart, watermarkFlags) == 250 && offsetof(OemDevmodePart, watermarkName) == 252);
static_assert(offsetof(OemDevmodePart, watermarkText) == 292 && offsetof(OemDevmodePart, watermarkFace) == 420);
static_assert(offsetof(OemDevmodePart, watermarkSize) == 484 && offsetof(OemDevmodePart, watermarkAngle) == 486);
static_assert(offsetof(OemDevmodePart, watermarkColor) == 488 && offsetof(OemDevmodePart, watermarkOffsetX) == 492);
static_assert(offsetof(OemDevmodePart, watermarkOffsetY) == 494 && offsetof(OemDevmodePart, watermarkWeight) == 496);
static_assert(offsetof(OemDevmodePart, watermarkItalic) == 500 && offsetof(OemDevmodePart, watermarkCharSet) == 501);
static_assert(offsetof(OemDevmodePart, watermarkPosition) == 502 && offsetof(OemDevmodePart, watermarkTrim) == 504);
static_assert(offsetof(OemDevmodePart, landscapeNormal) == 506 && offsetof(OemDevmodePart, portDirect) == 510);
static_assert(offsetof(OemDevmodePart, printMode) == 512 && offsetof(OemDevmodePart, fontSubstitution) == 516);
static_assert(offsetof(OemDevmodePart, modelName) == 518 && offsetof(OemDevmodePart, bandArea) == 590);
static_assert(offsetof(OemDevmodePart, bandAreaNup) == 592 && offsetof(OemDevmodePart, bandWidth) == 596);
static_assert(offsetof(OemDevmodePart, bandWidthBooklet) == 600 && offsetof(OemDevmodePart, colorMode) == 602);
static_assert(offsetof(OemDevmodePart, blackGeneration) == 604 && offsetof(OemDevmodePart, colorModeFlag) == 608);
static_assert(offsetof(OemDevmodePart, halftone) == 610 && offsetof(OemDevmodePart, manualColor) == 612);
static_assert(offsetof(OemDevmodePart, colorAdjust) == 614 && offsetof(OemDevmodePart, colorAdjustOpt) == 616);
static_assert(offsetof(OemDevmodePart, userColorTable) == 618 && offsetof(OemDevmodePart, userColorNumber) == 620);
static_assert(offsetof(OemDevmodePart, colorBrightness) == 622 && offsetof(OemDevmodePart, colorSaturation) == 624);
static_assert(offsetof(OemDevmodePart, layoutOption) == 626 && offsetof(OemDevmodePart, reserved628) == 628);
static_assert(offsetof(OemDevmodePart, jobType) == 630 && offsetof(OemDevmodePart, outputBin) == 632);
static_assert(offsetof(OemDevmodePart, installedOptions) == 634 && offsetof(OemDevmodePart, uiQuality) == 636);
static_assert(offsetof(OemDevmodePart, sourceOption) == 638 && offsetof(OemDevmodePart, colorProcess) == 640);
static_assert(offsetof(OemDevmodePart, jobPin) == 644 && offsetof(OemDevmodePart, jobName) == 648);
static_assert(offsetof(OemDevmodePart, jobTypeOption) == 728 && offsetof(OemDevmodePart, blackFinishBit) == 732);
static_assert(offsetof(OemDevmodePart, blackFinishMode) == 734 && offsetof(OemDevmodePart, overlaySelect) == 736);
static_assert(offsetof(OemDevmodePart, overlayMode) == 752 && offsetof(OemDevmodePart, imageOption) == 754);
static_assert(offsetof(OemDevmodePart, collate) == 756 && offsetof(OemDevmodePart, colorProcessMode) == 758);
static_assert(offsetof(OemDevmodePart, imageThinOut) == 760 && offsetof(OemDevmodePart, detailFlags) == 762);
static_assert(offsetof(OemDevmodePart, colorFlags) == 764 && offsetof(OemDevmodePart, reserved766) == 766);
static_assert(offsetof(OemDevmodePart, overPrint) == 768 && offsetof(OemDevmodePart, finishingOption) == 772);
static_assert(offsetof(OemDevmodePart, coverPrint) == 788 && offsetof(OemDevmodePart, coverSource) == 790);
static_assert(offsetof(OemDevmodePart, coverPrintThick) == 792 && offsetof(OemDevmodePart, reserved794) == 794);
static_assert(offsetof(OemDevmodePart, altSource) == 796 && offsetof(OemDevmodePart, mpfIsManual) == 798);
static_assert(offsetof(OemDevmodePart, envDocContents) == 800 && offsetof(OemDevmodePart, envButtonEnable) == 802);
static_assert(offsetof(OemDevmodePart, envWarningDisplay) == 804 && offsetof(OemDevmodePart, envThresholds) == 806);
static_assert(offsetof(OemDevmodePart, settingIndex) == 818 && offsetof(OemDevmodePart, settingName) == 820);
static_assert(offsetof(OemDevmodePart, settingCount) == 884 && offsetof(OemDevmodePart, driverSettingInfo) == 886);
static_assert(offsetof(OemDevmodePart, ccmRecord1) == 888 && offsetof(OemDevmodePart, ccmRecord1Length) == 1144);
static_assert(offsetof(OemDevmodePart, ccmRecord2) == 1146 && offsetof(OemDevmodePart, ccmRecord2Length) == 1402);
static_assert(offsetof(OemDevmodePart, paperCheckFlags) == 1404 && offsetof(OemDevmodePart, colorDensity) == 1414);
static_assert(offsetof(OemDevmodePart, superColor) == 1416 && offsetof(OemDevmodePart, blankPaperSkip) == 1418);
static_assert(offsetof(OemDevmodePart, watermarkOptions) == 1420 && offsetof(OemDevmodePart, dispType) == 1422);
static_assert(offsetof(OemDevmodePart, ignoreDcs) == 1424 && offsetof(OemDevmodePart, monoSetupDialog) == 1426);
static_assert(offsetof(OemDevmodePart, effectiveColorProcess) == 1428 && offsetof(OemDevmodePart, qualityIndex) == 1430);
static_assert(offsetof(OemDevmodePart, savedFields) == 1432 && offsetof(OemDevmodePart, manualDuplex) == 1436);
static_assert(offsetof(OemDevmodePart, scalePercent) == 1438 && offsetof(OemDevmodePart, jobId) == 1440);

// The printer's forms, as the form-number rules need them: the 1-based
// number's name and size (0.001 mm), from XpsEnumForms.
struct XpsPrinterForm {
  WCHAR name[64];
  LONG width, length;
};
// The forms of the printer (at most `capacity` copied); their number, or
// 0xFFFFFFFF when they cannot be read.
DWORD XpsGetPrinterForms(HANDLE printer, XpsPrinterForm* out, DWORD capacity);
// A form number: below 118 and in the model's list, that paper id; else the
// printer's form of that 1-based number matched by size against the model's
// papers above 256; 256 when none matches, 0xFFFF without forms.
WORD MapFormToModelPaper(HANDLE printer, const XpsModelCaps* caps, LONG number);

// The paper id at the model's default position (the first row when that is out of range).
WORD XpsDefaultPaperId(const XpsModelCaps* caps);

// DM_COLLATE in dmFields; with a value, `collate` and dmCollate become 1
// for 1 and 0 otherwise; without one, dmCollate takes `collate`.
void XpsUpdateCollateField(DEVMODEW* devmode, OemDevmodePart* part, const LONG* value);

// The ICM method and intent of the model (named by the capability record)
// in the public DEVMODE when the part asks for the system's colour
// matching (colour mode, manual colour, adjustment 2), else both cleared.
// Nothing changes when the model is not loaded; its result says whether it was.
BOOL ApplyModelIcmSettings(DEVMODEW* devmode, const OemDevmodePart* part, const XpsModelCaps* caps);

// The part's black finish (bit, generation, mode) derived from its own
// colour flags, colour process and halftone; bit 8 of the adjusted flags.
WORD XpsResolveBlackFinish(OemDevmodePart* part);
// The poster's sheet orientation (1 portrait, 2 landscape) for the DEVMODE's
// paper and the part's poster and fit-to-page settings.
SHORT XpsGetPosterSheetOrientation(const DEVMODEW* devmode, const OemDevmodePart* part, const XpsModelCaps* caps);

// The printer's device options into the part (for its model).
void XpsApplyDeviceOptionsToDevmode(HANDLE printer, OemDevmodePart* part);

// The DEVMODE operations on the core driver's parameter block; 1 or 0.
BOOL BuildDefaultOemDevmode(const OEMDMPARAM* param);
BOOL ConvertOemDevmode(const OEMDMPARAM* param);
BOOL ValidateOemDevmode(const OEMDMPARAM* param);
// The part inside a DEVMODE of `bufferSize` bytes, or null. Never writes.
const OemDevmodePart* FindOemDevmodePart(const DEVMODEW* devmode, size_t bufferSize);

// The colour-matching records. Each loader 1, or 0 with the lengths cleared.
BOOL LoadColorMatchingRecordsFromFile(OemDevmodePart* part);
BOOL LoadColorMatchingRecordsFromIni(HANDLE printer, OemDevmodePart* part);
// The texts (512 characters each) of the preset's records whose count is 228; 0 without the file.
BOOL ReadColorMatchingHexStrings(const OemDevmodePart* part, LPWSTR nt, LPWSTR nv);
// "000000E4" and two upper-case digits per byte, within 512 characters.
void FormatColorMatchingHex(const BYTE* data, size_t count, LPWSTR out);
// Stores n data bytes and their check byte (the sum comes to 0x55).
void StoreColorMatchingRecord(BYTE* record, ze::Le16* length, const BYTE* data, size_t n);
