#pragma once
// The readers of a model's DefaultFile and CustomFile (CustomFile first,
// key by key, every key with its built-in value) and of the data module's
// blocks that both the Strata settings model and the XPS plug-in's use:
// text, number-text and Yes/No keys, row lists, the dither entries, the
// font substitutions and the custom-size limits.

#include <string>

#include "driver/core/field_parsers.h"
#include "driver/core/model_data.h"
#include "driver/core/model_files.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/base/types.h"

struct ModelFlagKey {
  DWORD bit;
  const char16_t* key;
};

// A text key, or `builtIn` when neither file has it.
std::u16string ReadModelText(const ModelFiles& f, LPCWSTR section, LPCWSTR key, LPCWSTR builtIn);
// A number written as text (decimal or "0x"), or `builtIn`.
LONG ReadModelNumberText(const ModelFiles& f, LPCWSTR section, LPCWSTR key, LONG builtIn);
// [PRINTERINFO] Yes/No keys: a key's bit from "Yes", none from "No", the
// bit of `builtIn` for anything else or a missing key.
DWORD ReadModelFlags(const ModelFiles& f, const ModelFlagKey* keys, size_t count, DWORD builtIn);
// A [PRINTERINFO] number list into `rows`: at most `capacity` entries,
// those that name no row of their table (`limit` or more) left out. The
// number kept.
WORD ReadModelRowList(const ModelFiles& f, LPCWSTR key, LPCWSTR builtIn, ze::Le32* rows, size_t capacity, DWORD limit);
void ReadModelPaperList(const ModelFiles& f, LPCWSTR sizeKey, LPCWSTR orderKey, LPCWSTR builtIn, LONG order,
                        PaperList& list);
void ReadModelIndexList(const ModelFiles& f, LPCWSTR key, LPCWSTR orderKey, LPCWSTR builtIn, DWORD limit,
                        IndexList& list);
// [DITHER] mesh and line entries as read (at most 32 each) and the block
// number each selects: 1..9 for mesh, 10..18 for line entries, an entry out
// of its range the middle block of its kind (6, 15); 0 past the entries.
void ReadModelDitherEntries(const ModelFiles& f, BYTE (&mesh)[32], BYTE (&line)[32], DWORD (&meshBlocks)[32],
                            DWORD (&lineBlocks)[32]);
// [SUBSTTABLE] of the DefaultFile: keys 1, 2, ... up to the first missing
// one; rows past it stay as they are.
void ReadModelSubstitutions(const ModelFiles& f, FontSubstRow (&rows)[32]);
// [USERFREESIZE]: the six sets of eight values, each with its built-in text.
void ReadModelSizeLimits(const ModelFiles& f, CustomSizeLimits& limits);
// Resource `id` of type 263 of the data module into `out`; a resource of
// any other size than a block is not one and leaves `out` as it was.
void LoadDataModuleBlock(const std::u16string& module, int id, StrataDitherTable& out);

// The checks a record from a cache passes: each list keeps its count and
// names rows of its table only.
bool IsIndexListWithin(const IndexList& list, DWORD rows);
bool IsPaperListWithin(const PaperList& list);
// A common cache's paper rows: names terminated, data lengths within their
// fields; and the rows in use (up to the first empty one).
bool IsValidCommonPaperRows(const PaperRow (&rows)[kMaxPapers]);
WORD CountCommonPaperRows(const PaperRow (&rows)[kMaxPapers]);
// The common cache's dither blocks (in its slot order) from and into the
// blocks by resource id.
void TakeCommonCacheBlocks(const StrataCommonCacheFile& cache, StrataDitherTable (&blocks)[kStrataDitherTables]);
void PutCommonCacheBlocks(const StrataDitherTable (&blocks)[kStrataDitherTables], StrataCommonCacheFile& cache);
// A record of either family carries the versions it was built from.
template <class Record>
bool CarriesVersions(const Record& r, const DataFileVersions& v) {
  return r.verPaperFile.get() == v.paper && r.verCommonFile.get() == v.common && r.verDefaultFile.get() == v.defaults &&
         r.verCustomFile.get() == v.custom;
}
template <class Record>
void StampVersions(Record& r, const DataFileVersions& v) {
  r.verPaperFile.set(v.paper);
  r.verCommonFile.set(v.common);
  r.verDefaultFile.set(v.defaults);
  r.verCustomFile.set(v.custom);
}

// The common tables parsed afresh: the data module's dither blocks
// (InitDataFile1) and the whole paper table (InitDataFile2) with the
// family's name ids; the paper rows read.
WORD ParseCommonDataFiles(PaperRow (&papers)[kMaxPapers], StrataDitherTable (&blocks)[kStrataDitherTables],
                          PaperNameIdsFn nameIds);
// The common cache at `path` read whole, its paper rows passing the checks
// (the versions are the caller's to compare).
bool ReadCommonCacheFile(const std::u16string& path, StrataCommonCacheFile& cache);
// A common cache's paper rows and dither blocks into the common tables; the
// rows in use.
WORD TakeCommonCache(const StrataCommonCacheFile& cache, PaperRow (&papers)[kMaxPapers],
                     StrataDitherTable (&blocks)[kStrataDitherTables]);
// The common tables written whole as the common cache at `path` with the
// paper and common data files' versions; `cache` is the work space.
void WriteCommonCacheFile(const std::u16string& path, WORD paperVersion, WORD commonVersion,
                          const PaperRow (&papers)[kMaxPapers], const StrataDitherTable (&blocks)[kStrataDitherTables],
                          StrataCommonCacheFile& cache);
// The common tables made current for the versions `v`: taken from the
// common cache when it carries them and `force` is off, else parsed afresh
// with the family's name ids, `parsed` run (may be null) and the cache
// written. The rows in use, or -1 (tables untouched) when no room was left
// for the work.
LONG LoadCommonTables(const DataFileVersions& v, BOOL force, PaperRow (&papers)[kMaxPapers],
                      StrataDitherTable (&blocks)[kStrataDitherTables], PaperNameIdsFn nameIds, void (*parsed)());

// What a family's capability record takes from its tables: the Yes/No keys
// and built-in flags, the built-in texts of the unsuffixed and the
// country paper lists, the rows of the source, extra-source and media
// tables, and what a quality the text leaves out holds.
struct ModelCapsRules {
  const ModelFlagKey* flagKeys;
  size_t flagKeyCount;
  DWORD builtInFlags;
  LPCWSTR paperList;
  LPCWSTR countryPaperList;
  DWORD sourceRows, extraSourceRows, mediaRows, resolutionRows;
  SHORT missingQuality;
};

// The [PRINTERINFO] and [DITHER] part of a capability record that both
// families lay out alike (their records differ in the width of the dither
// slots, which hold block numbers, and in what follows): the info type,
// flags, logo, the three paper lists, sources, extra sources, media, the
// dither entries, memory, speed, model id, finisher word and qualities.
template <typename Caps>
void ReadModelCapsBody(const ModelFiles& f, const ModelCapsRules& rules, Caps& caps) {
  caps.infoType.set(static_cast<WORD>(ReadModelInt(f, u"PRINTERINFO", u"InfoType", 0)));
  caps.flags.set(ReadModelFlags(f, rules.flagKeys, rules.flagKeyCount, rules.builtInFlags));
  caps.logoBitmapId.set(static_cast<DWORD>(ReadModelInt(f, u"PRINTERINFO", u"iLogoBmpID", 1)));
  ReadModelPaperList(f, u"PaperSize", u"PaperOrder", rules.paperList, 1, caps.papers);
  ReadModelPaperList(f, u"PaperSize_inch", u"PaperOrder_inch", rules.countryPaperList, 0, caps.papersInch);
  ReadModelPaperList(f, u"PaperSize_mm", u"PaperOrder_mm", rules.countryPaperList, 0, caps.papersMm);
  ReadModelIndexList(f, u"Source", u"SourceOrder", u"0,7,1,2,6", rules.sourceRows, caps.sources);
  ReadModelIndexList(f, u"PaperType", u"PaperTypeOrder", u"0,5,1,4,6,7,3,2", rules.extraSourceRows, caps.extraSources);
  ReadModelIndexList(f, u"MediaType", u"MediatypeOrder", u"0,1,2,3,4,5,9,10,7", rules.mediaRows, caps.media);
  DWORD mesh[32], line[32];
  ReadModelDitherEntries(f, caps.meshEntries, caps.lineEntries, mesh, line);
  for (size_t i = 0; i < 32; ++i) {
    caps.meshDither[i].set(mesh[i]);
    caps.lineDither[i].set(line[i]);
  }
  caps.defaultAvailableMemory.set(static_cast<DWORD>(ReadModelNumberText(f, u"PRINTERINFO", u"dwDefAvlMemory", 3696)));
  caps.pagesPerMinute.set(static_cast<WORD>(ReadModelInt(f, u"PRINTERINFO", u"wPPM", 18)));
  caps.modelId.set(static_cast<WORD>(ReadModelInt(f, u"PRINTERINFO", u"wModelID", 32)));
  const std::u16string finisher = ReadModelText(f, u"PRINTERINFO", u"wFinisherType", kStrataDefaultFinisherType);
  // The installed bit belongs to a sheet's copy, never to a file.
  caps.finisherType.set(StrataParseFinisherType(finisher.c_str()) & static_cast<WORD>(~kFinisherInstalled));
  ValueBuffer value(ReadModelText(f, u"PRINTERINFO", u"QualityType", u"3,2,1,0"));
  LONG types[4] = {rules.missingQuality, rules.missingQuality, rules.missingQuality, rules.missingQuality};
  ParseSignedNumberList(value.text, types, 4);
  for (int i = 0; i < 4; ++i)
    caps.qualityTypes[i].set(
        types[i] >= 0 && types[i] < static_cast<LONG>(rules.resolutionRows) ? static_cast<SHORT>(types[i]) : -1);
}
