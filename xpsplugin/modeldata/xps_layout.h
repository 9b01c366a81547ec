#pragma once
// The byte layouts of the XPS plug-in's model data: the model entry with its
// capability record and defaults block, and the model cache that carries an
// entry between processes. The common tables and their cache are the Strata
// family's (same paper rows, same eighteen dither blocks, same 34896-byte
// file). The PCL-family module's files keep its own layout, with 4-byte
// reference slots. Every offset is a file format, so each is pinned.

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

// The capability record: [PRINTERINFO] and [DITHER] of the model's files.
// Every module works on the wide layout; the narrow one below is only the
// PCL-family module's files.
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
  BYTE pad1372[4];
  // The dither block of each mesh and line entry. These slots travel in
  // files, so they hold block numbers (1..18), never addresses.
  ze::Le64 meshDither[32];
  ze::Le64 lineDither[32];
  ze::Le32 defaultAvailableMemory;
  ze::Le16 pagesPerMinute;
  ze::Le16 modelId;
  ze::Le16 finisherType;  // bit 15 only in a sheet's copy: the finisher is installed
  BYTE meshEntries[32];
  BYTE lineEntries[32];
  ze::LeI16 qualityTypes[4];  // resolution rows of the qualities -4..-1; -1 not offered
  BYTE tail[14];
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
  BYTE padMedia[6];
  XpsModelCaps savedCaps;  // the saved-setting copies
  XpsModelDefaults savedDefaults;
  BYTE tail[4];
};

struct XpsModelCacheFile {
  ze::Le32 size;
  XpsModelEntry entry;
};

// The narrow layouts: 4-byte reference slots, so the capability record and
// everything behind the slots move up.
struct XpsNarrowModelCaps {
  ze::Le16 infoType;
  ze::LeText<65> modelName;
  ze::Le32 flags;
  ze::Le32 logoBitmapId;
  PaperList papers;
  PaperList papersInch;
  PaperList papersMm;
  BYTE pad944[8];
  IndexList sources;
  IndexList extraSources;
  IndexList media;
  ze::Le32 meshDither[32];
  ze::Le32 lineDither[32];
  ze::Le32 defaultAvailableMemory;
  ze::Le16 pagesPerMinute;
  ze::Le16 modelId;
  ze::Le16 finisherType;
  BYTE meshEntries[32];
  BYTE lineEntries[32];
  ze::LeI16 qualityTypes[4];
  BYTE tail[10];
};

struct XpsNarrowModelEntry {
  ze::Le32 loaded;
  ze::Le16 verPaperFile;
  ze::Le16 verCommonFile;
  ze::Le16 verDefaultFile;
  ze::Le16 verCustomFile;
  ze::Le16 zero[2];
  XpsNarrowModelCaps caps;
  XpsModelDefaults defaults;
  FontSubstRow substitutions[32];
  ze::Le16 substitutionCapacity;
  CustomSizeLimits limits;
  BYTE padLimits[2];
  ze::Le32 sourceMasks[kMaxPapers];
  ze::LeI16 paperFlags[kMaxPapers];
  MediaRow media[32];
  ze::LeI16 mediaCount;
  BYTE padMedia[2];
  XpsNarrowModelCaps savedCaps;
  XpsModelDefaults savedDefaults;
};

struct XpsNarrowModelCacheFile {
  ze::Le32 size;
  XpsNarrowModelEntry entry;
};

static_assert(offsetof(XpsModelCaps, flags) == 132 && offsetof(XpsModelCaps, papers) == 140);
static_assert(offsetof(XpsModelCaps, papersInch) == 408 && offsetof(XpsModelCaps, papersMm) == 676);
static_assert(offsetof(XpsModelCaps, sources) == 952 && offsetof(XpsModelCaps, extraSources) == 1092);
static_assert(offsetof(XpsModelCaps, media) == 1232);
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
static_assert(offsetof(XpsModelEntry, caps) == 16);
static_assert(offsetof(XpsModelCacheFile, entry) == 4);

static_assert(offsetof(XpsNarrowModelCaps, flags) == 132 && offsetof(XpsNarrowModelCaps, papers) == 140);
static_assert(offsetof(XpsNarrowModelCaps, papersInch) == 408 && offsetof(XpsNarrowModelCaps, papersMm) == 676);
static_assert(offsetof(XpsNarrowModelCaps, sources) == 952 && offsetof(XpsNarrowModelCaps, extraSources) == 1092);
static_assert(offsetof(XpsNarrowModelCaps, media) == 1232);
static_assert(sizeof(XpsNarrowModelCaps) == 1720);
static_assert(offsetof(XpsNarrowModelCaps, meshDither) == 1372 && offsetof(XpsNarrowModelCaps, lineDither) == 1500);
static_assert(offsetof(XpsNarrowModelCaps, defaultAvailableMemory) == 1628 &&
              offsetof(XpsNarrowModelCaps, finisherType) == 1636);
static_assert(offsetof(XpsNarrowModelCaps, meshEntries) == 1638 && offsetof(XpsNarrowModelCaps, qualityTypes) == 1702);
static_assert(sizeof(XpsNarrowModelEntry) == 17664 && sizeof(XpsNarrowModelCacheFile) == 17668);
static_assert(offsetof(XpsNarrowModelEntry, defaults) == 1736 && offsetof(XpsNarrowModelEntry, substitutions) == 4148);
static_assert(offsetof(XpsNarrowModelEntry, limits) == 12406 && offsetof(XpsNarrowModelEntry, sourceMasks) == 12504);
static_assert(offsetof(XpsNarrowModelEntry, paperFlags) == 12760 && offsetof(XpsNarrowModelEntry, media) == 12888);
static_assert(offsetof(XpsNarrowModelEntry, mediaCount) == 13528);
static_assert(offsetof(XpsNarrowModelEntry, savedCaps) == 13532 &&
              offsetof(XpsNarrowModelEntry, savedDefaults) == 15252);
static_assert(offsetof(XpsNarrowModelEntry, caps) == 16);
static_assert(offsetof(XpsNarrowModelCacheFile, entry) == 4);

// Between the two layouts. The slots hold block numbers, so narrowing keeps
// them; the bytes the wide layout alone has are zero, and a narrow record
// read and written back is the same bytes.
void XpsWidenCaps(const XpsNarrowModelCaps& from, XpsModelCaps& to);
void XpsNarrowCaps(const XpsModelCaps& from, XpsNarrowModelCaps& to);
void XpsWidenEntry(const XpsNarrowModelEntry& from, XpsModelEntry& to);
void XpsNarrowEntry(const XpsModelEntry& from, XpsNarrowModelEntry& to);

// The running family's file sizes.
size_t XpsCapsFileBytes();
size_t XpsModelCacheFileBytes();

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
