/*
 * Fixes the byte format shared by the model data in memory and the two cache files. ModelEntry
 * gathers one model's capability record, default settings, font rows, size limits and media, and
 * ModelCacheFile puts a size in front of it; CommonCacheFile holds the paper and gray tables that
 * the model records refer to. The links between the parts are numbers, not pointers: a paper list
 * holds table rows and a gray slot holds a table number, so the bytes keep their meaning after a
 * reload. A change in the size of one field moves those behind it, and the static_asserts are
 * there to stop the build.
 */
#pragma once
// The byte layouts of the model data: the model entry with its capability
// record and default-settings block, the common paper table and gray tables,
// and the two cache files that hold them. They are the caches' format, so
// every offset is pinned; every field is a little-endian number read and
// written through its accessors (platform/base/little_endian.h).

#include <cstddef>
#include <cstdint>

#include "platform/base/little_endian.h"
#include "platform/base/types.h"

// Sizes the common paper table, the lists that index it and ModelEntry::sourceMasks, so a list has
// room to name each table row once. Raising it by one changes both cache formats: a PaperRow adds
// 184 bytes to the common file, and the model entry grows by three list rows and one mask, 16
// bytes.
constexpr size_t kMaxPapers = 64;
constexpr size_t kMaxListEntries = 32;
constexpr size_t kGraySlots = 32;
constexpr size_t kFontSubstRows = 32;
// Equal to kMaxListEntries, which lets ModelCaps::media name each row of the media table once. If
// the media table grows, the list has to grow with it.
constexpr size_t kMaxMediaRows = 32;
// One slot for each of the qualities -4, -3, -2 and -1, the values Windows calls DMRES_HIGH down
// to DMRES_DRAFT.
constexpr size_t kQualityRows = 4;

// A paper list of the capability record: row indexes into the common paper
// table, their count, the default entry and its companion word.
struct PaperList {
  // Only the first `count` elements belong to the list. Each is a row number of the common paper
  // table and so has to stay below 64 before it is used as an index.
  ze::Le32 rows[kMaxPapers];
  ze::Le16 count;
  // Padding arrays carry their offset within their own struct in their name: 64 rows of 4 bytes
  // and the 2-byte count end at 258. A pad that moves needs a new name as well as a new length.
  BYTE pad258[2];
  ze::Le32 defaultIndex;
  ze::Le16 companion;
  BYTE pad266[2];
};
// ModelCaps places three of these lists back to back, so an error here would be tripled there: 140
// + 268 = 408, 408 + 268 = 676, and 676 + 268 = 944, where pad944 starts.
static_assert(sizeof(PaperList) == 268);

// A list of up to 32 indexes (sources, extra sources, media).
struct IndexList {
  ze::Le32 rows[kMaxListEntries];
  ze::Le16 count;
  BYTE pad130[2];
  // Signed, unlike PaperList::defaultIndex: a stored -1 reads back as -1 here, while the unsigned
  // field would give 4294967295. Code that handles both list types can't use the same test for a
  // negative value.
  ze::LeI32 defaultIndex;
  BYTE pad136[4];
};
// The rows take 128 bytes, which puts count at 128 and defaultIndex at 132; pad136 fills up to
// 140. The three lists in ModelCaps therefore start 140 bytes apart, at 952, 1092 and 1232.
static_assert(sizeof(IndexList) == 140);

// The capability record: [PRINTERINFO] and [DITHER] of the model's data files.
struct ModelCaps {
  ze::Le16 infoType;
  // Holds 65 UTF-16 units, 130 bytes, which brings flags to offset 132. ModelDefaults::modelName
  // has room for 128 units, so a long name can fit there and not here.
  ze::LeText<65> modelName;
  ze::Le32 flags;
  ze::Le32 logoBitmapId;
  // All three lists have the same type, so one can be assigned to another as a whole, with its
  // count and default. Code that only needs the current papers reads this one and need not know
  // about the units of the other two.
  PaperList papers;       // the list in use (the country's, outside Japan)
  PaperList papersInch;   // "PaperSize_inch"
  PaperList papersMm;     // "PaperSize_mm"
  BYTE pad944[8];
  IndexList sources;       // rows of the built-in source table
  IndexList extraSources;  // rows of the built-in extra-source table
  IndexList media;         // rows of the model's media table
  // Moves the gray slots from 1372 to 1376, a multiple of 8, the width of one slot.
  BYTE pad1372[4];
  // Gray-table slots of the mesh and line screens: the number (1 to 3) of
  // the gray table the slot's selector named, 0 for none. Each reader
  // resolves numbers to its own copies of the tables.
  ze::Le64 grayMesh[kGraySlots];
  // A slot takes eight bytes although its number is at most 3. Line slot i lies at 1632 + 8 * i
  // and belongs to graySelectors[32 + i]: slot 5 is at offset 1672 and its selector has index 37.
  // Mesh slots use the selector with their own index.
  ze::Le64 grayLine[kGraySlots];
  ze::Le32 defaultAvailableMemory;
  ze::Le16 pagesPerMinute;
  ze::Le16 modelId;
  // In a device's own copy the top bit may be kFinisherInstalled, so mask it off before comparing
  // types: type 2 with the bit set reads as 0x8002.
  ze::Le16 finisherType;
  BYTE graySelectors[2 * kGraySlots];  // 32 mesh, then 32 line; 1, 2 or 3
  // Check for -1 before using an element as a row index. The signed type matters here, since an
  // unsigned word would turn -1 into 65535 and the test for a negative row would fail.
  ze::LeI16 qualityRows[kQualityRows];  // resolution-table rows of qualities -4..-1; -1: not offered
  ze::Le16 letterCountry;
  ze::Le32 intrayType;
  BYTE pad1976[2];
  ze::Le16 location;
  ze::Le16 uiResHighOnly;
  BYTE pad1982[2];
};
// ModelEntry places this record at 16, so its 1984 bytes end exactly where the default settings
// begin, at 2000.
static_assert(sizeof(ModelCaps) == 1984);
// The total size alone would not reveal two swapped fields of equal width, hence the checks on
// single offsets. They count from the start of the record; add 16 for the position in ModelEntry
// and 20 for the position in ModelCacheFile. The flags are thus at 132, 148 and 152.
static_assert(offsetof(ModelCaps, modelName) == 2 && offsetof(ModelCaps, flags) == 132);
static_assert(offsetof(ModelCaps, logoBitmapId) == 136 && offsetof(ModelCaps, papers) == 140);
// These sums look inside the nested list: 140 + 256 = 396. They catch a shift that leaves the
// list's size alone. If count and pad258 changed places, PaperList would still be 268 bytes, but
// this sum would become 398.
static_assert(offsetof(ModelCaps, papers) + offsetof(PaperList, count) == 396);
static_assert(offsetof(ModelCaps, papers) + offsetof(PaperList, defaultIndex) == 400);
static_assert(offsetof(ModelCaps, papers) + offsetof(PaperList, companion) == 404);
static_assert(offsetof(ModelCaps, papersInch) == 408 && offsetof(ModelCaps, papersMm) == 676);
static_assert(offsetof(ModelCaps, papersMm) + offsetof(PaperList, defaultIndex) == 936);
static_assert(offsetof(ModelCaps, sources) == 952);
static_assert(offsetof(ModelCaps, sources) + offsetof(IndexList, count) == 1080);
// The same kind of check for IndexList: 952 + 132 = 1084.
static_assert(offsetof(ModelCaps, sources) + offsetof(IndexList, defaultIndex) == 1084);
static_assert(offsetof(ModelCaps, extraSources) == 1092 && offsetof(ModelCaps, media) == 1232);
static_assert(offsetof(ModelCaps, media) + offsetof(IndexList, count) == 1360);
static_assert(offsetof(ModelCaps, media) + offsetof(IndexList, defaultIndex) == 1364);
static_assert(offsetof(ModelCaps, grayMesh) == 1376 && offsetof(ModelCaps, grayLine) == 1632);
static_assert(offsetof(ModelCaps, defaultAvailableMemory) == 1888 && offsetof(ModelCaps, pagesPerMinute) == 1892);
static_assert(offsetof(ModelCaps, modelId) == 1894 && offsetof(ModelCaps, finisherType) == 1896);
static_assert(offsetof(ModelCaps, graySelectors) == 1898 && offsetof(ModelCaps, qualityRows) == 1962);
static_assert(offsetof(ModelCaps, letterCountry) == 1970 && offsetof(ModelCaps, intrayType) == 1972);
static_assert(offsetof(ModelCaps, location) == 1978 && offsetof(ModelCaps, uiResHighOnly) == 1980);

// Capability flags (ModelCaps::flags).
constexpr DWORD kCapTrue1200 = 0x00000001;
// Each flag is a single bit, combined with | and tested with &: duplex and collate together are
// 0x20 | 0x400 = 0x420. The word is stored in the cache with the rest of the record, so giving a
// bit a new meaning would change how an existing cache file is read.
constexpr DWORD kCapResidentFont = 0x00000002;
constexpr DWORD kCapJapan = 0x00000004;
constexpr DWORD kCapA3Printer = 0x00000008;
constexpr DWORD kCapNoWatermark = 0x00000010;
constexpr DWORD kCapDuplex = 0x00000020;
constexpr DWORD kCapDirectRaster = 0x00000040;
constexpr DWORD kCapHeiseFont = 0x00000080;
// The numbering has gaps: 0x100, 0x80000 and 0x400000 have no constant here. A new flag can't be
// derived by simply doubling the one before it without looking at the values that follow.
constexpr DWORD kCapEnvRotate = 0x00000200;
constexpr DWORD kCapCollate = 0x00000400;
constexpr DWORD kCapFontSubstitution = 0x00000800;
constexpr DWORD kCapDuplexOption = 0x00001000;
constexpr DWORD kCapFast600 = 0x00002000;
constexpr DWORD kCapOnlyFast600 = 0x00004000;
constexpr DWORD kCapMonochrome = 0x00008000;
constexpr DWORD kCapReversePortrait = 0x00010000;
constexpr DWORD kCapMKK = 0x00020000;
constexpr DWORD kCapGL2 = 0x00040000;
constexpr DWORD kCapMTPShortFeed = 0x00100000;
constexpr DWORD kCapFinisher = 0x00200000;
constexpr DWORD kCapWideUserDefinePaper = 0x00800000;
constexpr DWORD kCapMPTDuplex = 0x01000000;
constexpr DWORD kCapEnvMode = 0x02000000;
constexpr DWORD kCapShortMenu = 0x04000000;
constexpr DWORD kCapValCode = 0x08000000;
constexpr DWORD kCapColorOnly = 0x10000000;
// The finisher word's installed bit, set in each device's own copy of the
// record from its DEVMODE, never read from a data file.
constexpr WORD kFinisherInstalled = 0x8000;

// The default-settings block: the UD keys of the model's data files.
struct ModelDefaults {
  // The block is filled in layers. The pass over the DefaultFile falls back to the built-in
  // values, and the pass over the CustomFile falls back to the block which the first pass made.
  // With a 2 in the DefaultFile and no such key in the CustomFile the field ends as 2; with the
  // key in neither file it keeps the built-in value, zero for a number.
  ze::LeText<128> modelName;
  ze::LeI32 UDfitpage;
  ze::LeI32 defaultPaperId;
  // The 16-bit fields hold -32768 to 32767, so a larger number from a data file can't be kept in
  // one. Widening a field to 32 bits would move the rest of the block.
  ze::LeI16 defaultPaperWidth;
  ze::LeI16 defaultPaperHeight;
  ze::LeI16 UDCoverPrint;
  ze::LeI16 UDSource_Cover;
  ze::LeI16 coverSourceId;
  ze::LeI16 UDCoverPrintThick;
  ze::LeI16 UDDriverSetting_Pinfof;
  ze::LeI16 UDOrientation;
  ze::LeI16 UDPortDirect;
  ze::LeI16 UDLandDirect;
  ze::LeI16 UDLongEdge;
  ze::LeI16 UDCopies;
  ze::LeI16 UDwJobType;
  ze::LeI16 UDfCollate;
  ze::LeI32 UDdwJobTypeOption;
  ze::LeI16 UDSouceOption;
  ze::LeI16 UDautotray;
  ze::LeI16 UDsizechk;
  ze::LeI16 UDDuplex;
  ze::LeI16 UDHdd;
  ze::LeI16 UDJobSpool;
  ze::LeI16 UDFinisher;
  ze::LeI16 passCopy310;
  ze::LeI16 passCopy312;
  // passCopy312 ends at 314, and these two bytes let the 32-bit UDdwFinishingMode start at 316, a
  // multiple of 4. pad574 and pad610 serve the same end.
  BYTE pad314[2];
  ze::LeI32 UDdwFinishingMode;
  ze::LeI32 UDmultipage;
  ze::LeI32 UDdwPageBorder;
  ze::LeI32 UDmultiPort;
  ze::LeI32 UDmultiLand;
  ze::LeI32 UDdwSignature;
  ze::LeI32 UD2UP;
  ze::LeI32 UDRightToLeft;
  ze::LeI32 UDSyncOrderBooklet;
  ze::LeI32 UDReverseBooklet;
  ze::LeI32 UDEnlarge;
  ze::LeI32 UDRegistMarks;
  ze::LeI32 UDdwRegistColor;
  ze::LeI32 UDOverlap;
  ze::LeI32 UDOverlapWidth;
  ze::LeI32 UDCstmX;
  ze::LeI32 UDCstmY;
  ze::LeI32 UDDirectionPort;
  ze::LeI32 UDDirectionAuto;
  ze::LeI16 UDdmScale;
  ze::LeI16 UDBandArea_Nup;
  ze::LeI16 UDBandArea_BookLet;
  ze::LeI16 UDBandWidth_Nup;
  ze::LeI16 UDBandWidth_BookLet;
  ze::LeI16 UDOutputBin;
  ze::LeI32 passCopy404;
  ze::LeI32 passCopy408;
  ze::LeI16 UDColorProcessMode;
  ze::LeI16 UDdmDuplex;
  ze::LeI16 colourClass;  // no key: the DEVMODE builder's colour class, kept for the change test
  ze::LeI16 UDhalftone;
  ze::LeI16 UDcoloradjust;
  ze::LeI16 UDcoloradjustOpt;
  ze::LeI16 UDfOverPrint;
  ze::LeI16 UDBlackFinish;
  ze::LeI16 UDfColor;
  ze::LeI16 UDPrintQuality;
  ze::LeI16 UDImageThinOut;
  ze::LeI16 UDfDriverExpand;
  ze::LeI16 UDRop_MultiColor;
  ze::LeI16 UDAlMatte;
  ze::LeI16 UDSpoolEMF;
  ze::LeI16 UDTIFF;
  ze::LeI16 UDAdjLine;
  ze::LeI16 UDAP_Collate;
  ze::LeI16 UDOUTorBIT;
  ze::LeI16 passCopy450;
  // The length counts UTF-16 units, not bytes: 20 units take 40 bytes, and 452 + 40 = 492 is where
  // UDwFontSize starts.
  ze::LeText<20> passCopyText452;
  ze::LeI16 UDwFontSize;
  ze::LeI16 UDwAngle;
  // Has the same 32 units as lfFaceName in the Windows LOGFONTW structure. The built-in block puts
  // "Arial" here, the one value in it that is not zero.
  ze::LeText<32> UDszFont;
  ze::LeI32 UDlfWeight;
  // A single byte at 564, followed by three bytes of padding so that UDdwColor starts at 568.
  ze::Le<int8_t> UDlfItalic;
  BYTE pad565[3];
  ze::LeI32 UDdwColor;
  ze::LeI16 passCopy572;
  BYTE pad574[2];
  ze::LeI32 UDxOffset;
  ze::LeI32 UDyOffset;
  ze::LeI16 UDBasePos;
  ze::LeI16 UDTrim;
  ze::LeI16 UDWM_XOffset;
  ze::LeI16 UDWM_YOffset;
  ze::LeI16 UDDocContents;
  ze::LeI16 UDEnvWarningDlg;
  ze::LeI16 UDFreeHdd_General32;
  ze::LeI16 UDFreeMem_General32;
  ze::LeI16 UDFreeGdi_General32;
  ze::LeI16 UDFreeHdd_DTP32;
  ze::LeI16 UDFreeMem_DTP32;
  ze::LeI16 UDFreeGdi_DTP32;
  ze::LeI16 UDEnableEnv;
  BYTE pad610[2];
  ze::LeI32 passCopy612;
  ze::LeI16 UDTonerSave;
  ze::LeI16 UDColorDarkness;
  ze::LeI16 UDColorContrast;
  ze::LeI16 UDDarkness;
  ze::LeI16 UDContrast;
  ze::LeI16 UDMPFisManual;
  // About two thirds of the block is this gap: 628 + 1744 = 2372, the offset of
  // UDMaintenanceCycle. A field placed in it must be taken off its length. A 2-byte field at 628,
  // for instance, leaves pad630 with 1742 bytes.
  BYTE pad628[1744];
  ze::LeI16 UDMaintenanceCycle;
  ze::LeI16 compressionSupported;
  ze::LeI16 compressionLevel;
  ze::LeI16 UDUiQuality;
  ze::LeI16 UDUsePrinterFont;
  ze::LeI16 UDCMYDensity;
  ze::LeI16 UDPaperCut;
  ze::LeI16 longPaperWidth;
  ze::LeI16 longPaperHeight;
  ze::LeI16 UDSLP_PrtMode;
  ze::LeI16 UDSLP_AdjMode;
  BYTE pad2394[2];
  ze::LeI32 UDSLP_Start;
  ze::LeI32 UDSLP_Cut;
  ze::LeI16 UDSLP_Margin;
  ze::LeI16 UDSLP_Cut_Disabled;
  ze::LeI16 UDSLP_CutFly;
  ze::LeI16 UDSLP_PrtRgnOFF;
  // Twelve one-byte settings start here and run to UDColorTabPosition at 2423. Each holds -128 to
  // 127. Twelve is a multiple of 4, so UDDepth can follow at 2424 without padding.
  ze::Le<int8_t> UDGProColorMode;
  ze::Le<int8_t> UDGProInRGBProf;
  ze::Le<int8_t> UDGProInCMYKProf;
  ze::Le<int8_t> UDGProOutProfile;
  ze::Le<int8_t> UDGProRndrIntent;
  ze::Le<int8_t> UDGProPrecision;
  ze::Le<int8_t> UDGProBlackMode;
  ze::Le<int8_t> UDfPunchUnit;
  ze::Le<int8_t> UDfPosition;
  ze::Le<int8_t> UDfStaplePos;
  ze::Le<int8_t> UDfPunchHole;
  ze::Le<int8_t> UDColorTabPosition;
  ze::LeI32 UDDepth;
  ze::LeI16 UDColorImageSmooth;
  ze::LeI16 UDScaleField;
  ze::Le<int8_t> UDGProTxeGraBlack;
  BYTE pad2433[1];
  // ModelCaps has a field of the same name, but unsigned. The two compare equal only for values up
  // to 32767; the bits 0xFFFF are -1 here and 65535 there.
  ze::LeI16 letterCountry;
  ze::LeI32 UDUseOffset;
  ze::LeI16 UDOffsetX;
  ze::LeI16 UDOffsetY;
  ze::LeI16 UDShowAPQuality;
  ze::LeI16 UDAPQuality;
  ze::LeI16 UDHideDuplex;
  ze::LeI16 UDValCode;
  ze::LeI16 UDValCode_del;
  ze::LeI16 UDValCode_custom1;
  ze::LeI16 UDValCode_custom2;
  ze::LeI16 UDValCode_custom3;
  ze::LeI16 UDValCode_density;
  ze::LeI16 UDValCode_regions;
  ze::LeI16 UDValCode_off_lev;
  ze::LeI16 UDValCode_Lite;
  ze::LeI16 UDValCode_Access;
  ze::LeI16 UDValCode_Type;
  // Sixteen UTF-16 units, 32 bytes, from 2472 to 2503. If a terminator is kept, fifteen units
  // remain for the text.
  ze::LeText<16> UDValCode_Pass;
  ze::LeI16 UDJobInfo;
  ze::LeI16 UDSuperColor;
  ze::LeI16 UDColorDensity;
  BYTE pad2510[2];
  ze::LeI32 UDbDisableFontAlias;
  ze::LeI16 UDAutoColorBkMode;
  ze::LeI16 UDPatternSize;
  ze::LeI16 UDMonoStupDlg;
  ze::LeI16 UDCustomSizeMaxNum;
  ze::LeI16 UDPopBlkGen;
  ze::LeI16 UDCriptJobOnly;
  ze::LeI16 UDUA_UseWinLogin;
  ze::LeI16 UDUA_Guest;
  ze::LeI16 UDUA_SaveUserInfo;
  ze::LeI16 UDFinisherMinSizeX;
  ze::LeI16 UDFinisherMinSizeY;
  ze::LeI16 UDFinisherMaxSizeX;
  ze::LeI16 UDFinisherMaxSizeY;
  ze::LeI16 UDHideHDD;
  ze::LeI16 UDNTrapp;
  BYTE pad2546[2];
  ze::LeI16 UDdmCollate;
  ze::LeI16 UDCollateStyle;
  ze::LeI16 UDFixWMK;
  ze::LeI16 UDICMMethod;
  ze::LeI16 UDICMIntent;
  ze::LeI16 UDMonoRender;
  ze::LeI16 UDBitmapDRTRender;
  ze::LeI16 UDBitmapIDX1Render;
  ze::LeI16 UDBitmapIDX4Render;
  ze::LeI16 UDBitmapIDX8Render;
  ze::LeI16 UDGraphicsRender;
  ze::LeI16 UDTextRender;
  ze::LeI16 UDHideFinisher;
  ze::LeI16 UDDispTypeSLP;
  ze::LeI32 UDPreview;
  ze::LeI16 zero2580;
  BYTE pad2582[2];
  // This pair is stored apart from UDSLP_Start and UDSLP_Cut at 2396 and 2400, so writing one pair
  // leaves the other as it was.
  ze::LeI32 UDSLP_Start_UI;
  ze::LeI32 UDSLP_Cut_UI;
  ze::LeI16 UDsizechk_MPT;
  BYTE pad2594[2];
  ze::LeI32 UDbTonerSave_100;
  ze::LeI16 UDsTonerSaveItem;
  ze::LeI16 UDTrayNum;
  ze::LeI16 UDBlackLetter;
  BYTE pad2606[2];
  ze::LeI32 UDICPrint_Name;
  ze::LeI16 UDNoRePrint;
  ze::LeI16 UDSLP_CutMode;
  ze::LeI16 UDSLP_Disable;
  ze::LeI16 UDCardAuth;
  ze::LeI16 UDRedOnBlackStupDlg;
  ze::LeI16 UDTrue_K_Save;
  ze::LeI32 UDK_RGB_LimitColor;
  ze::LeI32 UDK_RGB_LimitMono;
  ze::LeI32 UDK_RGB_ThresholdColor;
  ze::LeI32 UDK_RGB_ThresholdMono;
  ze::LeI32 UDK_RGB_DensityColor;
  ze::LeI32 UDK_RGB_DensityMono;
  ze::LeI16 UDTonerSaveValueColor;
  ze::LeI16 UDTonerSaveValueMono;
  // Ends the block at 2652 + 4 = 2656. A field added after it would push the font rows and
  // everything behind them in ModelEntry, so a new setting needs existing padding to keep the
  // format.
  ze::LeI32 UDbMonoTonerSave;
};
static_assert(sizeof(ModelDefaults) == 2656);
// The block has long runs of neighbours with the same width, where a swap would go unnoticed by
// the size check. Exchanging UDTIFF and UDAdjLine would leave 2656 bytes but turn 442 and 444
// around, and the values in an existing cache would change places.
static_assert(offsetof(ModelDefaults, modelName) == 0);
static_assert(offsetof(ModelDefaults, UDfitpage) == 256);
static_assert(offsetof(ModelDefaults, defaultPaperId) == 260);
static_assert(offsetof(ModelDefaults, defaultPaperWidth) == 264);
static_assert(offsetof(ModelDefaults, defaultPaperHeight) == 266);
static_assert(offsetof(ModelDefaults, UDCoverPrint) == 268);
static_assert(offsetof(ModelDefaults, UDSource_Cover) == 270);
static_assert(offsetof(ModelDefaults, coverSourceId) == 272);
static_assert(offsetof(ModelDefaults, UDCoverPrintThick) == 274);
static_assert(offsetof(ModelDefaults, UDDriverSetting_Pinfof) == 276);
static_assert(offsetof(ModelDefaults, UDOrientation) == 278);
static_assert(offsetof(ModelDefaults, UDPortDirect) == 280);
static_assert(offsetof(ModelDefaults, UDLandDirect) == 282);
static_assert(offsetof(ModelDefaults, UDLongEdge) == 284);
static_assert(offsetof(ModelDefaults, UDCopies) == 286);
static_assert(offsetof(ModelDefaults, UDwJobType) == 288);
static_assert(offsetof(ModelDefaults, UDfCollate) == 290);
static_assert(offsetof(ModelDefaults, UDdwJobTypeOption) == 292);
static_assert(offsetof(ModelDefaults, UDSouceOption) == 296);
static_assert(offsetof(ModelDefaults, UDautotray) == 298);
static_assert(offsetof(ModelDefaults, UDsizechk) == 300);
static_assert(offsetof(ModelDefaults, UDDuplex) == 302);
static_assert(offsetof(ModelDefaults, UDHdd) == 304);
static_assert(offsetof(ModelDefaults, UDJobSpool) == 306);
static_assert(offsetof(ModelDefaults, UDFinisher) == 308);
static_assert(offsetof(ModelDefaults, passCopy310) == 310);
static_assert(offsetof(ModelDefaults, passCopy312) == 312);
static_assert(offsetof(ModelDefaults, UDdwFinishingMode) == 316);
static_assert(offsetof(ModelDefaults, UDmultipage) == 320);
static_assert(offsetof(ModelDefaults, UDdwPageBorder) == 324);
static_assert(offsetof(ModelDefaults, UDmultiPort) == 328);
static_assert(offsetof(ModelDefaults, UDmultiLand) == 332);
static_assert(offsetof(ModelDefaults, UDdwSignature) == 336);
static_assert(offsetof(ModelDefaults, UD2UP) == 340);
static_assert(offsetof(ModelDefaults, UDRightToLeft) == 344);
static_assert(offsetof(ModelDefaults, UDSyncOrderBooklet) == 348);
static_assert(offsetof(ModelDefaults, UDReverseBooklet) == 352);
static_assert(offsetof(ModelDefaults, UDEnlarge) == 356);
static_assert(offsetof(ModelDefaults, UDRegistMarks) == 360);
static_assert(offsetof(ModelDefaults, UDdwRegistColor) == 364);
static_assert(offsetof(ModelDefaults, UDOverlap) == 368);
static_assert(offsetof(ModelDefaults, UDOverlapWidth) == 372);
static_assert(offsetof(ModelDefaults, UDCstmX) == 376);
static_assert(offsetof(ModelDefaults, UDCstmY) == 380);
static_assert(offsetof(ModelDefaults, UDDirectionPort) == 384);
static_assert(offsetof(ModelDefaults, UDDirectionAuto) == 388);
static_assert(offsetof(ModelDefaults, UDdmScale) == 392);
static_assert(offsetof(ModelDefaults, UDBandArea_Nup) == 394);
static_assert(offsetof(ModelDefaults, UDBandArea_BookLet) == 396);
static_assert(offsetof(ModelDefaults, UDBandWidth_Nup) == 398);
static_assert(offsetof(ModelDefaults, UDBandWidth_BookLet) == 400);
static_assert(offsetof(ModelDefaults, UDOutputBin) == 402);
static_assert(offsetof(ModelDefaults, passCopy404) == 404);
static_assert(offsetof(ModelDefaults, passCopy408) == 408);
static_assert(offsetof(ModelDefaults, UDColorProcessMode) == 412);
static_assert(offsetof(ModelDefaults, UDdmDuplex) == 414);
static_assert(offsetof(ModelDefaults, colourClass) == 416);
static_assert(offsetof(ModelDefaults, UDhalftone) == 418);
static_assert(offsetof(ModelDefaults, UDcoloradjust) == 420);
static_assert(offsetof(ModelDefaults, UDcoloradjustOpt) == 422);
static_assert(offsetof(ModelDefaults, UDfOverPrint) == 424);
static_assert(offsetof(ModelDefaults, UDBlackFinish) == 426);
static_assert(offsetof(ModelDefaults, UDfColor) == 428);
static_assert(offsetof(ModelDefaults, UDPrintQuality) == 430);
static_assert(offsetof(ModelDefaults, UDImageThinOut) == 432);
static_assert(offsetof(ModelDefaults, UDfDriverExpand) == 434);
static_assert(offsetof(ModelDefaults, UDRop_MultiColor) == 436);
static_assert(offsetof(ModelDefaults, UDAlMatte) == 438);
static_assert(offsetof(ModelDefaults, UDSpoolEMF) == 440);
static_assert(offsetof(ModelDefaults, UDTIFF) == 442);
static_assert(offsetof(ModelDefaults, UDAdjLine) == 444);
static_assert(offsetof(ModelDefaults, UDAP_Collate) == 446);
static_assert(offsetof(ModelDefaults, UDOUTorBIT) == 448);
static_assert(offsetof(ModelDefaults, passCopy450) == 450);
static_assert(offsetof(ModelDefaults, passCopyText452) == 452);
static_assert(offsetof(ModelDefaults, UDwFontSize) == 492);
static_assert(offsetof(ModelDefaults, UDwAngle) == 494);
static_assert(offsetof(ModelDefaults, UDszFont) == 496);
static_assert(offsetof(ModelDefaults, UDlfWeight) == 560);
static_assert(offsetof(ModelDefaults, UDlfItalic) == 564);
static_assert(offsetof(ModelDefaults, UDdwColor) == 568);
static_assert(offsetof(ModelDefaults, passCopy572) == 572);
static_assert(offsetof(ModelDefaults, UDxOffset) == 576);
static_assert(offsetof(ModelDefaults, UDyOffset) == 580);
static_assert(offsetof(ModelDefaults, UDBasePos) == 584);
static_assert(offsetof(ModelDefaults, UDTrim) == 586);
static_assert(offsetof(ModelDefaults, UDWM_XOffset) == 588);
static_assert(offsetof(ModelDefaults, UDWM_YOffset) == 590);
static_assert(offsetof(ModelDefaults, UDDocContents) == 592);
static_assert(offsetof(ModelDefaults, UDEnvWarningDlg) == 594);
static_assert(offsetof(ModelDefaults, UDFreeHdd_General32) == 596);
static_assert(offsetof(ModelDefaults, UDFreeMem_General32) == 598);
static_assert(offsetof(ModelDefaults, UDFreeGdi_General32) == 600);
static_assert(offsetof(ModelDefaults, UDFreeHdd_DTP32) == 602);
static_assert(offsetof(ModelDefaults, UDFreeMem_DTP32) == 604);
static_assert(offsetof(ModelDefaults, UDFreeGdi_DTP32) == 606);
static_assert(offsetof(ModelDefaults, UDEnableEnv) == 608);
static_assert(offsetof(ModelDefaults, passCopy612) == 612);
static_assert(offsetof(ModelDefaults, UDTonerSave) == 616);
static_assert(offsetof(ModelDefaults, UDColorDarkness) == 618);
static_assert(offsetof(ModelDefaults, UDColorContrast) == 620);
static_assert(offsetof(ModelDefaults, UDDarkness) == 622);
static_assert(offsetof(ModelDefaults, UDContrast) == 624);
static_assert(offsetof(ModelDefaults, UDMPFisManual) == 626);
static_assert(offsetof(ModelDefaults, UDMaintenanceCycle) == 2372);
static_assert(offsetof(ModelDefaults, compressionSupported) == 2374);
static_assert(offsetof(ModelDefaults, compressionLevel) == 2376);
static_assert(offsetof(ModelDefaults, UDUiQuality) == 2378);
static_assert(offsetof(ModelDefaults, UDUsePrinterFont) == 2380);
static_assert(offsetof(ModelDefaults, UDCMYDensity) == 2382);
static_assert(offsetof(ModelDefaults, UDPaperCut) == 2384);
static_assert(offsetof(ModelDefaults, longPaperWidth) == 2386);
static_assert(offsetof(ModelDefaults, longPaperHeight) == 2388);
static_assert(offsetof(ModelDefaults, UDSLP_PrtMode) == 2390);
static_assert(offsetof(ModelDefaults, UDSLP_AdjMode) == 2392);
static_assert(offsetof(ModelDefaults, UDSLP_Start) == 2396);
static_assert(offsetof(ModelDefaults, UDSLP_Cut) == 2400);
static_assert(offsetof(ModelDefaults, UDSLP_Margin) == 2404);
static_assert(offsetof(ModelDefaults, UDSLP_Cut_Disabled) == 2406);
static_assert(offsetof(ModelDefaults, UDSLP_CutFly) == 2408);
static_assert(offsetof(ModelDefaults, UDSLP_PrtRgnOFF) == 2410);
static_assert(offsetof(ModelDefaults, UDGProColorMode) == 2412);
static_assert(offsetof(ModelDefaults, UDGProInRGBProf) == 2413);
static_assert(offsetof(ModelDefaults, UDGProInCMYKProf) == 2414);
static_assert(offsetof(ModelDefaults, UDGProOutProfile) == 2415);
static_assert(offsetof(ModelDefaults, UDGProRndrIntent) == 2416);
static_assert(offsetof(ModelDefaults, UDGProPrecision) == 2417);
static_assert(offsetof(ModelDefaults, UDGProBlackMode) == 2418);
static_assert(offsetof(ModelDefaults, UDfPunchUnit) == 2419);
static_assert(offsetof(ModelDefaults, UDfPosition) == 2420);
static_assert(offsetof(ModelDefaults, UDfStaplePos) == 2421);
static_assert(offsetof(ModelDefaults, UDfPunchHole) == 2422);
static_assert(offsetof(ModelDefaults, UDColorTabPosition) == 2423);
static_assert(offsetof(ModelDefaults, UDDepth) == 2424);
static_assert(offsetof(ModelDefaults, UDColorImageSmooth) == 2428);
static_assert(offsetof(ModelDefaults, UDScaleField) == 2430);
static_assert(offsetof(ModelDefaults, UDGProTxeGraBlack) == 2432);
static_assert(offsetof(ModelDefaults, letterCountry) == 2434);
static_assert(offsetof(ModelDefaults, UDUseOffset) == 2436);
static_assert(offsetof(ModelDefaults, UDOffsetX) == 2440);
static_assert(offsetof(ModelDefaults, UDOffsetY) == 2442);
static_assert(offsetof(ModelDefaults, UDShowAPQuality) == 2444);
static_assert(offsetof(ModelDefaults, UDAPQuality) == 2446);
static_assert(offsetof(ModelDefaults, UDHideDuplex) == 2448);
static_assert(offsetof(ModelDefaults, UDValCode) == 2450);
static_assert(offsetof(ModelDefaults, UDValCode_del) == 2452);
static_assert(offsetof(ModelDefaults, UDValCode_custom1) == 2454);
static_assert(offsetof(ModelDefaults, UDValCode_custom2) == 2456);
static_assert(offsetof(ModelDefaults, UDValCode_custom3) == 2458);
static_assert(offsetof(ModelDefaults, UDValCode_density) == 2460);
static_assert(offsetof(ModelDefaults, UDValCode_regions) == 2462);
static_assert(offsetof(ModelDefaults, UDValCode_off_lev) == 2464);
static_assert(offsetof(ModelDefaults, UDValCode_Lite) == 2466);
static_assert(offsetof(ModelDefaults, UDValCode_Access) == 2468);
static_assert(offsetof(ModelDefaults, UDValCode_Type) == 2470);
static_assert(offsetof(ModelDefaults, UDValCode_Pass) == 2472);
static_assert(offsetof(ModelDefaults, UDJobInfo) == 2504);
static_assert(offsetof(ModelDefaults, UDSuperColor) == 2506);
static_assert(offsetof(ModelDefaults, UDColorDensity) == 2508);
static_assert(offsetof(ModelDefaults, UDbDisableFontAlias) == 2512);
static_assert(offsetof(ModelDefaults, UDAutoColorBkMode) == 2516);
static_assert(offsetof(ModelDefaults, UDPatternSize) == 2518);
static_assert(offsetof(ModelDefaults, UDMonoStupDlg) == 2520);
static_assert(offsetof(ModelDefaults, UDCustomSizeMaxNum) == 2522);
static_assert(offsetof(ModelDefaults, UDPopBlkGen) == 2524);
static_assert(offsetof(ModelDefaults, UDCriptJobOnly) == 2526);
static_assert(offsetof(ModelDefaults, UDUA_UseWinLogin) == 2528);
static_assert(offsetof(ModelDefaults, UDUA_Guest) == 2530);
static_assert(offsetof(ModelDefaults, UDUA_SaveUserInfo) == 2532);
static_assert(offsetof(ModelDefaults, UDFinisherMinSizeX) == 2534);
static_assert(offsetof(ModelDefaults, UDFinisherMinSizeY) == 2536);
static_assert(offsetof(ModelDefaults, UDFinisherMaxSizeX) == 2538);
static_assert(offsetof(ModelDefaults, UDFinisherMaxSizeY) == 2540);
static_assert(offsetof(ModelDefaults, UDHideHDD) == 2542);
static_assert(offsetof(ModelDefaults, UDNTrapp) == 2544);
static_assert(offsetof(ModelDefaults, UDdmCollate) == 2548);
static_assert(offsetof(ModelDefaults, UDCollateStyle) == 2550);
static_assert(offsetof(ModelDefaults, UDFixWMK) == 2552);
static_assert(offsetof(ModelDefaults, UDICMMethod) == 2554);
static_assert(offsetof(ModelDefaults, UDICMIntent) == 2556);
static_assert(offsetof(ModelDefaults, UDMonoRender) == 2558);
static_assert(offsetof(ModelDefaults, UDBitmapDRTRender) == 2560);
static_assert(offsetof(ModelDefaults, UDBitmapIDX1Render) == 2562);
static_assert(offsetof(ModelDefaults, UDBitmapIDX4Render) == 2564);
static_assert(offsetof(ModelDefaults, UDBitmapIDX8Render) == 2566);
static_assert(offsetof(ModelDefaults, UDGraphicsRender) == 2568);
static_assert(offsetof(ModelDefaults, UDTextRender) == 2570);
static_assert(offsetof(ModelDefaults, UDHideFinisher) == 2572);
static_assert(offsetof(ModelDefaults, UDDispTypeSLP) == 2574);
static_assert(offsetof(ModelDefaults, UDPreview) == 2576);
static_assert(offsetof(ModelDefaults, zero2580) == 2580);
static_assert(offsetof(ModelDefaults, UDSLP_Start_UI) == 2584);
static_assert(offsetof(ModelDefaults, UDSLP_Cut_UI) == 2588);
static_assert(offsetof(ModelDefaults, UDsizechk_MPT) == 2592);
static_assert(offsetof(ModelDefaults, UDbTonerSave_100) == 2596);
static_assert(offsetof(ModelDefaults, UDsTonerSaveItem) == 2600);
static_assert(offsetof(ModelDefaults, UDTrayNum) == 2602);
static_assert(offsetof(ModelDefaults, UDBlackLetter) == 2604);
static_assert(offsetof(ModelDefaults, UDICPrint_Name) == 2608);
static_assert(offsetof(ModelDefaults, UDNoRePrint) == 2612);
static_assert(offsetof(ModelDefaults, UDSLP_CutMode) == 2614);
static_assert(offsetof(ModelDefaults, UDSLP_Disable) == 2616);
static_assert(offsetof(ModelDefaults, UDCardAuth) == 2618);
static_assert(offsetof(ModelDefaults, UDRedOnBlackStupDlg) == 2620);
static_assert(offsetof(ModelDefaults, UDTrue_K_Save) == 2622);
static_assert(offsetof(ModelDefaults, UDK_RGB_LimitColor) == 2624);
static_assert(offsetof(ModelDefaults, UDK_RGB_LimitMono) == 2628);
static_assert(offsetof(ModelDefaults, UDK_RGB_ThresholdColor) == 2632);
static_assert(offsetof(ModelDefaults, UDK_RGB_ThresholdMono) == 2636);
static_assert(offsetof(ModelDefaults, UDK_RGB_DensityColor) == 2640);
static_assert(offsetof(ModelDefaults, UDK_RGB_DensityMono) == 2644);
static_assert(offsetof(ModelDefaults, UDTonerSaveValueColor) == 2648);
static_assert(offsetof(ModelDefaults, UDTonerSaveValueMono) == 2650);
static_assert(offsetof(ModelDefaults, UDbMonoTonerSave) == 2652);
// One font substitution row: TrueType face, device font, a value.
struct FontSubstRow {
  // Both names have room for 64 UTF-16 units, 128 bytes each, which puts value at 256.
  ze::LeText<64> faceName;
  ze::LeText<64> deviceFont;
  ze::LeI16 value;
};
// A row is not a multiple of 4 bytes long. Row i of the entry's table starts at 4656 + 258 * i, so
// row 1 is at 4914, and 32 rows end at 12912, the place of fontSubstCount.
static_assert(sizeof(FontSubstRow) == 258);

// One set of custom-size limits: maximum width and height in 0.1 mm and in
// 1/300 inch, then the minimums the same way.
struct SizeLimits {
  // The same limit is held in two units, so an update has to set both. A signed word reaches
  // 3276.7 mm in the first unit but only 32767 / 300, about 109 inches or 2774 mm, in the second,
  // so the 1/300 inch value sets the ceiling.
  ze::LeI16 maxWidthMm, maxHeightMm, maxWidthDots, maxHeightDots;
  ze::LeI16 minWidthMm, minHeightMm, minWidthDots, minHeightDots;
};
static_assert(sizeof(SizeLimits) == 16);

// [USERFREESIZE]: the resolution-change, free-size and finisher sets, each
// portrait then landscape.
struct CustomSizeLimits {
  // Six sets of 16 bytes, in pairs: resolution change at 0, free size at 32, finisher at 64.
  // Within a pair the landscape set lies 16 bytes after the portrait one.
  SizeLimits dpiChangePortrait, dpiChangeLandscape;
  SizeLimits freeSizePortrait, freeSizeLandscape;
  SizeLimits finisherPortrait, finisherLandscape;
};
static_assert(sizeof(CustomSizeLimits) == 96);

// One row of a model's media table, addressed by the row indexes in ModelCaps::media. The named
// fields take 10 bytes and the padding doubles that, so row i starts at 20 * i.
struct MediaRow {
  ze::Le16 mediaId;
  ze::Le16 nameId;
  // Being 32 bits wide, the mask can tell apart at most 32 sources, as many as an IndexList can
  // hold.
  ze::Le32 sourceMask;
  ze::LeI16 value;
  BYTE pad10[10];
};
static_assert(sizeof(MediaRow) == 20);

// One model's data, and the body of its cache file.
struct ModelEntry {
  // Part of the cached bytes too, since ModelCacheFile contains the whole entry; there it lies at
  // offset 4, directly after the size.
  ze::Le32 loaded;
  // The four version words show which state of the data files the entry was built from, so a
  // changed file can be told from an unchanged one. They stand in the same order as the first four
  // words of DataStamp.
  ze::Le16 verPaperFile;   // InitDataFile2's "Ver" when the entry was filled
  ze::Le16 verSharedFile;  // InitDataFile3's
  ze::Le16 verDefaultFile;
  ze::Le16 verCustomFile;
  BYTE pad12[4];
  ModelCaps caps;
  ModelDefaults defaults;
  FontSubstRow fontSubst[kFontSubstRows];
  // Because it is constant, this count does not tell how many rows hold a substitution; that has
  // to be judged from the rows themselves.
  ze::Le16 fontSubstCount;  // always 32
  CustomSizeLimits limits;
  BYTE pad13010[2];
  // Runs parallel to CommonCacheFile::papers: element i belongs to paper row i. The entry and the
  // common table must therefore come from the same paper data, or a mask would be applied to the
  // wrong paper. Both structures record verPaperFile, which makes a comparison possible.
  ze::Le32 sourceMasks[kMaxPapers];  // per row of the common paper table
  MediaRow media[kMaxMediaRows];
  ze::Le16 mediaCount;
  // Fills the entry from 13910 to 18552. As with pad628, a field added here has to shorten the
  // array by its own size.
  BYTE pad13910[4642];
};
static_assert(sizeof(ModelEntry) == 18552);
static_assert(offsetof(ModelEntry, caps) == 16 && offsetof(ModelEntry, caps) + offsetof(ModelCaps, modelName) == 18);
static_assert(offsetof(ModelEntry, defaults) == 2000 && offsetof(ModelEntry, fontSubst) == 4656);
static_assert(offsetof(ModelEntry, fontSubstCount) == 12912 && offsetof(ModelEntry, limits) == 12914);
static_assert(offsetof(ModelEntry, sourceMasks) == 13012 && offsetof(ModelEntry, media) == 13268);
static_assert(offsetof(ModelEntry, mediaCount) == 13908);

// A printable block of a paper row: sizes in 1/300 inch, a byte count.
struct PrintableArea {
  // The two margins give the corner of the block and width and height its extent, all in 1/300
  // inch, so they can be set against PaperRow's width and height without conversion.
  ze::Le16 width, height, marginX, marginY, textBytes;
};
static_assert(sizeof(PrintableArea) == 10);

// A row of the common paper table.
struct PaperRow {
  ze::Le16 paperId;
  ze::Le16 nameId;
  // With the user-sized bit set in attributes this is a format, not finished text, so it has to be
  // expanded before it is shown.
  ze::LeText<64> name;
  ze::Le16 secondNameId;
  ze::Le16 attributes;  // bit 0: user-sized, the name a format; 16: a long paper
  ze::Le32 paperValue;
  // A4, 210 mm wide, comes to 2100 * 300 / 254, about 2480. The unsigned word goes up to 65535, a
  // little over 218 inches, well beyond what the signed SizeLimits can express.
  ze::Le16 width;   // 1/300 inch
  ze::Le16 height;
  PrintableArea portrait;
  // Room for eight bytes, at 154 to 161, between the two areas. A text of more than eight bytes
  // would run into the landscape area.
  BYTE portraitText[8];
  PrintableArea landscape;
  BYTE landscapeText[8];
  // Zero means the size is unknown in this unit, not a sheet without width, so test for it before
  // calculating; the 1/300 inch width is a separate field.
  ze::Le16 widthMm;  // 0.1 mm; 0: not given
  ze::Le16 heightMm;
};
static_assert(sizeof(PaperRow) == 184);
static_assert(offsetof(PaperRow, secondNameId) == 132 && offsetof(PaperRow, paperValue) == 136);
static_assert(offsetof(PaperRow, portrait) == 144 && offsetof(PaperRow, portraitText) == 154);
static_assert(offsetof(PaperRow, landscape) == 162 && offsetof(PaperRow, landscapeText) == 172);
static_assert(offsetof(PaperRow, widthMm) == 180);

constexpr WORD kPaperUserSized = 0x1;
// Written in decimal, but a single bit as well, 0x10. A long paper that is also user-sized has
// attributes 0x11, so the two are tested with & and not with ==.
constexpr WORD kPaperLong = 16;

// A halftone screen: its cells, a tone ramp and a threshold matrix of
// width x height bytes.
struct GrayTable {
  // The product of width and height may not exceed 256, the length of the matrix. A 16 x 16 screen
  // fills it and an 8 x 8 one uses 64 bytes. The array does not grow with the two numbers, so
  // values from a file must be checked against it.
  ze::Le16 width;
  ze::Le16 height;
  // With 256 entries, an index held in a byte can't leave the ramp.
  BYTE ramp[256];
  BYTE matrix[256];
};
static_assert(sizeof(GrayTable) == 516);

// The cache of what the models share: an 8-byte head, 64 paper rows of 184 bytes, which end at
// 11784, and three gray tables of 516 bytes, which end at 13332. The versions of the paper and
// shared data files stand in the head, before the tables.
struct CommonCacheFile {
  ze::Le32 size;
  ze::Le16 verPaperFile;
  ze::Le16 verSharedFile;
  PaperRow papers[kMaxPapers];
  // The gray slots of ModelCaps number these tables from 1 and keep 0 for none, while the array
  // counts from 0. A slot's number is therefore not an index as it stands; 3 would point past the
  // end.
  GrayTable gray[3];
};
static_assert(sizeof(CommonCacheFile) == 13332);
static_assert(offsetof(CommonCacheFile, papers) == 8 && offsetof(CommonCacheFile, gray) == 11784);

// The cache of one model: a size and then the entry, which carries its own version words. Offsets
// in the file are those of ModelEntry plus 4, so the default settings begin at 2004.
struct ModelCacheFile {
  ze::Le32 size;
  ModelEntry entry;
};
// Holds only because the little-endian types do not ask for 8-byte alignment. A plain 64-bit
// integer in the gray slots could make the compiler move entry to offset 8, and the file layout
// would change.
static_assert(sizeof(ModelCacheFile) == 18556);

// The data-version stamp kept in every DEVMODE: the "Ver" of the paper,
// shared, default and custom data files, then two zero words.
struct DataStamp {
  // Indexes 0 to 3 are the paper, shared, default and custom versions, and 4 and 5 stay zero.
  // ReadFileVersion returns 0 for a missing file, so a zero at index 3 is normal for a model
  // without a CustomFile.
  ze::Le16 words[6];
};
static_assert(sizeof(DataStamp) == 12);
