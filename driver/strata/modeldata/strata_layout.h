#pragma once
// The byte layouts of the Strata model data: the model record with its
// capability record and default block, the common tables every model
// shares, and the two cache files that carry them between processes (the
// user interface writes them, the graphics module reads them). Every offset
// is a file format, so each is pinned. The rows shared with the PCL family
// (paper rows, lists, size limits, media and substitution rows) are its
// layouts, reused.

#include <cstddef>

#include "driver/core/model_layout.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"

constexpr size_t kStrataDitherTables = 18;
constexpr size_t kStrataDitherBytes = 1284;
constexpr size_t kStrataSourceRows = 32;
constexpr size_t kStrataExtraSourceRows = 9;
constexpr size_t kStrataBuiltInMedia = 21;
constexpr size_t kStrataResolutionRows = 8;

// The capability record: [PRINTERINFO] and [DITHER] of the model's files.
struct StrataModelCaps {
  ze::Le16 infoType;
  ze::LeText<65> modelName;
  ze::Le32 flags;
  ze::Le32 logoBitmapId;
  PaperList papers;      // the list in use (chosen by the country at load)
  PaperList papersInch;  // "PaperSize_inch"
  PaperList papersMm;    // "PaperSize_mm"
  BYTE pad944[8];
  IndexList sources;       // rows of the standard source table
  IndexList extraSources;  // rows of the extra source table
  IndexList media;         // media rows of the record
  BYTE pad1372[4];
  // The dither table of each mesh and line entry, by number (1..18): a
  // record travels between processes in its cache, so it holds numbers and
  // each reader resolves them to its own tables (StrataDitherTableAt).
  ze::Le64 meshDither[32];
  ze::Le64 lineDither[32];
  ze::Le32 defaultAvailableMemory;
  ze::Le16 pagesPerMinute;
  ze::Le16 modelId;
  ze::Le16 finisherType;  // bit 15: a finisher is installed (a copy's own)
  BYTE meshEntries[32];
  BYTE lineEntries[32];
  ze::LeI16 qualityTypes[4];  // resolution rows of the qualities -4..-1; -1 not offered
  BYTE pad1970[6];
  ze::LeI16 uiResHighOnly;
  ze::LeText<64> anotoFontName;
  ze::LeI16 anotoFontSize;
  ze::LeI16 anotoFontSizeUnit;
  BYTE pad2110[2];
};
static_assert(sizeof(StrataModelCaps) == 2112);
static_assert(offsetof(StrataModelCaps, flags) == 132 && offsetof(StrataModelCaps, papers) == 140);
static_assert(offsetof(StrataModelCaps, papers) + offsetof(PaperList, count) == 396);
static_assert(offsetof(StrataModelCaps, papers) + offsetof(PaperList, defaultIndex) == 400);
static_assert(offsetof(StrataModelCaps, papersInch) == 408 && offsetof(StrataModelCaps, papersMm) == 676);
static_assert(offsetof(StrataModelCaps, papersInch) + offsetof(PaperList, count) == 664);
static_assert(offsetof(StrataModelCaps, papersMm) + offsetof(PaperList, defaultIndex) == 936);
static_assert(offsetof(StrataModelCaps, sources) == 952);
static_assert(offsetof(StrataModelCaps, sources) + offsetof(IndexList, count) == 1080);
static_assert(offsetof(StrataModelCaps, sources) + offsetof(IndexList, defaultIndex) == 1084);
static_assert(offsetof(StrataModelCaps, extraSources) == 1092 && offsetof(StrataModelCaps, media) == 1232);
static_assert(offsetof(StrataModelCaps, extraSources) + offsetof(IndexList, count) == 1220);
static_assert(offsetof(StrataModelCaps, media) + offsetof(IndexList, defaultIndex) == 1364);
static_assert(offsetof(StrataModelCaps, meshDither) == 1376 && offsetof(StrataModelCaps, lineDither) == 1632);
static_assert(offsetof(StrataModelCaps, defaultAvailableMemory) == 1888);
static_assert(offsetof(StrataModelCaps, modelId) == 1894 && offsetof(StrataModelCaps, finisherType) == 1896);
static_assert(offsetof(StrataModelCaps, meshEntries) == 1898 && offsetof(StrataModelCaps, lineEntries) == 1930);
static_assert(offsetof(StrataModelCaps, qualityTypes) == 1962 && offsetof(StrataModelCaps, uiResHighOnly) == 1976);
static_assert(offsetof(StrataModelCaps, anotoFontName) == 1978 && offsetof(StrataModelCaps, anotoFontSize) == 2106);
static_assert(offsetof(StrataModelCaps, anotoFontSizeUnit) == 2108);

// Model flags of the Strata family that the PCL family names otherwise.
constexpr DWORD kStrataCapOptionTray = 0x04000000;
constexpr DWORD kStrataCapOperationPanel = 0x08000000;
constexpr DWORD kStrataCapFastMonoPrint = 0x10000000;
constexpr DWORD kStrataCapOfficeDocument = 0x20000000;
constexpr DWORD kStrataCapPermanentOverlay = 0x40000000;
constexpr DWORD kStrataCapNo56Scale = 0x80000000;
constexpr DWORD kStrataBuiltInFlags = 0x806;

// The default block: the model name, then the UD keys at fixed offsets
// (strata_defaults.h names them).
struct StrataModelDefaults {
  ze::LeText<128> modelName;
  BYTE fields[2424 - 256];
};
static_assert(sizeof(StrataModelDefaults) == 2424);

// One model's data, and the body of its cache file.
struct StrataModelRecord {
  ze::Le32 loaded;
  ze::Le16 verPaperFile;   // InitDataFile2's "Ver" when the record was built
  ze::Le16 verCommonFile;  // InitDataFile3's
  ze::Le16 verDefaultFile;
  ze::Le16 verCustomFile;
  BYTE pad12[4];
  StrataModelCaps caps;
  StrataModelDefaults defaults;
  FontSubstRow fontSubst[32];
  ze::Le16 fontSubstCount;  // always 32
  CustomSizeLimits limits;
  BYTE pad12906[2];
  ze::Le32 sourceMasks[kMaxPapers];  // per row of the common paper table
  MediaRow media[32];
  ze::LeI16 mediaCount;
  BYTE pad13806[18344 - 13806];
};
static_assert(sizeof(StrataModelRecord) == 18344);
static_assert(offsetof(StrataModelRecord, caps) == 16 && offsetof(StrataModelRecord, defaults) == 2128);
static_assert(offsetof(StrataModelRecord, fontSubst) == 4552 && offsetof(StrataModelRecord, fontSubstCount) == 12808);
static_assert(offsetof(StrataModelRecord, limits) == 12810 && offsetof(StrataModelRecord, sourceMasks) == 12908);
static_assert(offsetof(StrataModelRecord, media) == 13164 && offsetof(StrataModelRecord, mediaCount) == 13804);

// The header of the model table (its records are kept apart, see
// strata_model_data.h).
struct StrataModelTableHeader {
  ze::Le32 commonLoaded;
  ze::Le16 verPaperFile;
  ze::Le16 verCommonFile;
  ze::Le16 recordCount;
  BYTE pad10[6];
};
static_assert(sizeof(StrataModelTableHeader) == 16);

struct StrataDitherTable {
  BYTE bytes[kStrataDitherBytes];
};

struct StrataCommonCacheFile {
  ze::Le32 size;
  ze::Le16 verPaperFile;
  ze::Le16 verCommonFile;
  PaperRow papers[kMaxPapers];
  StrataDitherTable dither[kStrataDitherTables];  // in kStrataCacheDitherOrder
};
static_assert(sizeof(StrataCommonCacheFile) == 34896);
static_assert(offsetof(StrataCommonCacheFile, papers) == 8 && offsetof(StrataCommonCacheFile, dither) == 11784);
// The resource id of each dither slot of the common cache.
constexpr int kStrataCacheDitherOrder[kStrataDitherTables] = {1, 2, 3, 4, 7, 5, 8, 6, 9, 10, 11, 12, 13, 16, 14, 17, 15, 18};

struct StrataModelCacheFile {
  ze::Le32 size;
  StrataModelRecord record;
};
static_assert(sizeof(StrataModelCacheFile) == 18348);
