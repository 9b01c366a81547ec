#pragma once
// The byte layouts of the XPS plug-in's model data: the model entry with its
// capability record and defaults block, and the model cache that carries an
// entry between processes. The common tables and their cache are the Strata
// family's (same paper rows, same eighteen dither blocks, same 34896-byte
// file). Both builds keep their own file layout: ZEXV_UI's reference slots
// are 4 bytes, so its capability record and everything behind the slots
// move up. Every offset is a file format, so each is pinned.

#include <cstddef>

#include "driver/core/model_layout.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "xpsplugin/modeldata/xps_family.h"

constexpr size_t kXpsMediaRows = 28;
constexpr size_t kXpsSourceRows = 32;
constexpr size_t kXpsExtraSourceRows = 9;
constexpr size_t kXpsResolutionRows = 8;
constexpr size_t kXpsDitherBlocks = kStrataDitherTables;

#if defined(ZE_XPS_PCL_FAMILY)
using XpsReference = ze::Le32;
#else
using XpsReference = ze::Le64;
#endif

// The capability record: [PRINTERINFO] and [DITHER] of the model's files.
struct XpsModelCaps {
  ze::Le16 infoType;
  ze::LeText<65> modelName;
  ze::Le32 flags;
  ze::Le32 logoBitmapId;
  PaperList papers;      // the list in use (the country's, chosen at load)
  PaperList papersInch;  // "PaperSize_inch"
  PaperList papersMm;    // "PaperSize_mm"
  BYTE pad944[8];
  IndexList sources;
  IndexList extraSources;
  IndexList media;
#if !defined(ZE_XPS_PCL_FAMILY)
  BYTE pad1372[4];
#endif
  // The dither block of each mesh and line entry. These slots travel in
  // files, so they hold block numbers (1..18), never addresses.
  XpsReference meshDither[32];
  XpsReference lineDither[32];
  ze::Le32 defaultAvailableMemory;
  ze::Le16 pagesPerMinute;
  ze::Le16 modelId;
  ze::Le16 finisherType;  // bit 15 only in a sheet's copy: the finisher is installed
  BYTE meshEntries[32];
  BYTE lineEntries[32];
  ze::LeI16 qualityTypes[4];  // resolution rows of the qualities -4..-1; -1 not offered
#if defined(ZE_XPS_PCL_FAMILY)
  BYTE tail[10];
#else
  BYTE tail[14];
#endif
};

// The defaults block: the model name, then the UD keys at fixed offsets
// (xps_model_keys.h names them).
struct XpsModelDefaults {
  ze::LeText<64> modelName;
  BYTE fields[2412 - 128];
};
static_assert(sizeof(XpsModelDefaults) == 2412);

struct XpsModelEntry {
  ze::Le32 loaded;
  ze::Le16 verPaperFile;   // InitDataFile2's "Ver" when the entry was filled
  ze::Le16 verCommonFile;  // InitDataFile3's
  ze::Le16 verDefaultFile;
  ze::Le16 verCustomFile;
  ze::Le16 zero[2];
  XpsModelCaps caps;
  XpsModelDefaults defaults;
  FontSubstRow substitutions[32];
  ze::Le16 substitutionCapacity;  // always 32
  CustomSizeLimits limits;
  BYTE padLimits[2];
  ze::Le32 sourceMasks[kMaxPapers];  // per row of the common paper table
  ze::LeI16 paperFlags[kMaxPapers];
  MediaRow media[32];
  ze::LeI16 mediaCount;  // always 28
#if defined(ZE_XPS_PCL_FAMILY)
  BYTE padMedia[2];
#else
  BYTE padMedia[6];
#endif
  XpsModelCaps savedCaps;  // the saved-setting copies
  XpsModelDefaults savedDefaults;
#if !defined(ZE_XPS_PCL_FAMILY)
  BYTE tail[4];
#endif
};

struct XpsModelCacheFile {
  ze::Le32 size;
  XpsModelEntry entry;
};

static_assert(offsetof(XpsModelCaps, flags) == 132 && offsetof(XpsModelCaps, papers) == 140);
static_assert(offsetof(XpsModelCaps, papersInch) == 408 && offsetof(XpsModelCaps, papersMm) == 676);
static_assert(offsetof(XpsModelCaps, sources) == 952 && offsetof(XpsModelCaps, extraSources) == 1092);
static_assert(offsetof(XpsModelCaps, media) == 1232);
#if defined(ZE_XPS_PCL_FAMILY)
static_assert(sizeof(XpsModelCaps) == 1720);
static_assert(offsetof(XpsModelCaps, meshDither) == 1372 && offsetof(XpsModelCaps, lineDither) == 1500);
static_assert(offsetof(XpsModelCaps, defaultAvailableMemory) == 1628 && offsetof(XpsModelCaps, finisherType) == 1636);
static_assert(offsetof(XpsModelCaps, meshEntries) == 1638 && offsetof(XpsModelCaps, qualityTypes) == 1702);
static_assert(sizeof(XpsModelEntry) == 17664 && sizeof(XpsModelCacheFile) == 17668);
static_assert(offsetof(XpsModelEntry, defaults) == 1736 && offsetof(XpsModelEntry, substitutions) == 4148);
static_assert(offsetof(XpsModelEntry, limits) == 12406 && offsetof(XpsModelEntry, sourceMasks) == 12504);
static_assert(offsetof(XpsModelEntry, paperFlags) == 12760 && offsetof(XpsModelEntry, media) == 12888);
static_assert(offsetof(XpsModelEntry, mediaCount) == 13528);
static_assert(offsetof(XpsModelEntry, savedCaps) == 13532 && offsetof(XpsModelEntry, savedDefaults) == 15252);
#else
static_assert(sizeof(XpsModelCaps) == 1984);
static_assert(offsetof(XpsModelCaps, meshDither) == 1376 && offsetof(XpsModelCaps, lineDither) == 1632);
static_assert(offsetof(XpsModelCaps, defaultAvailableMemory) == 1888 && offsetof(XpsModelCaps, finisherType) == 1896);
static_assert(offsetof(XpsModelCaps, meshEntries) == 1898 && offsetof(XpsModelCaps, qualityTypes) == 1962);
static_assert(sizeof(XpsModelEntry) == 18200 && sizeof(XpsModelCacheFile) == 18204);
static_assert(offsetof(XpsModelEntry, defaults) == 2000 && offsetof(XpsModelEntry, substitutions) == 4412);
static_assert(offsetof(XpsModelEntry, substitutionCapacity) == 12668 && offsetof(XpsModelEntry, limits) == 12670);
static_assert(offsetof(XpsModelEntry, sourceMasks) == 12768 && offsetof(XpsModelEntry, paperFlags) == 13024);
static_assert(offsetof(XpsModelEntry, media) == 13152 && offsetof(XpsModelEntry, mediaCount) == 13792);
static_assert(offsetof(XpsModelEntry, savedCaps) == 13800 && offsetof(XpsModelEntry, savedDefaults) == 15784);
#endif
static_assert(offsetof(XpsModelEntry, caps) == 16);
static_assert(offsetof(XpsModelCacheFile, entry) == 4);

// The common cache is the Strata family's file.
using XpsCommonCacheFile = StrataCommonCacheFile;
static_assert(sizeof(XpsCommonCacheFile) == 34896);

// The head of the model table.
struct XpsModelTableHead {
  DWORD commonLoaded;
  SHORT verPaperFile;
  SHORT verCommonFile;
  SHORT count;
};
