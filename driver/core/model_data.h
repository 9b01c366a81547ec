#pragma once
// The model table: one ModelEntry per model, filled from the driver's data
// files (ZEBJ.DAT beside the module, and the paper, shared, default and
// custom data files it names) and cached in two files under the common
// application-data folder, plus the common paper table and gray tables all
// models share. The user-interface module parses and writes the caches; the
// graphics module only reads them (module_state.h chooses which).
//
// Entries are added and never removed or moved: an entry's address stays
// valid until the module unloads. Caches are trusted only when every count,
// index and text in them keeps its range; any other cache counts as missing.

#include <string>

#include "driver/core/model_check.h"
#include "driver/core/model_files.h"
#include "driver/core/model_layout.h"
#include "platform/base/types.h"

// Loads (or reloads after a data file's "Ver" changed, or when forced) the
// model's entry. User-interface reader: true when the entry's stamp differs
// from `stamp`, which then receives the entry's four versions and two zeros.
// Graphics reader: caches only; `stamp` and `force` are not used; false.
BOOL LoadModelData(LPCWSTR model, DataStamp* stamp, BOOL force);
// Why the user interface's last load of the model's data refused it (see
// model_check.h; reported once to the event log), or null. A refused model
// has an empty entry and no cache: nothing is to be built from it.
const ModelDataFault* ModelDataFaultOf(LPCWSTR model);
// The entry whose model name equals `model` (ASCII letters folded), or null.
ModelEntry* FindModelEntry(LPCWSTR model);
// The shared capability record with "InfoType" bit 0 cleared and (user
// interface, outside Japan) the country's paper list in place.
ModelCaps* GetModelCaps(LPCWSTR model);
ModelDefaults* GetModelDefaults(LPCWSTR model);
// Frees the table and the common tables (module detach).
void FreeModelTable();

// The common tables.
PaperRow* CommonPaperRows();       // kMaxPapers rows
WORD PaperRowCount();              // rows read from the paper data file (64 until one is parsed)
const GrayTable* CommonGrayTable(int number);  // 1 to 3, else null

// A value of the driver data file; with `withFolder` the module's folder
// ahead of it. The length read, 0 when missing.
DWORD ReadDriverDataString(LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD size, BOOL withFolder);
// The cache file of a data file, in the driver's folder of the common
// application data (Zepdata\Drv\<family>): its name up to its first '.'
// and ".cah"; empty when the name has no '.' in its first 256 characters.
// Returns 0.
int GetCacheFilePath(LPWSTR out, LPCWSTR dataFileName);
// The cache file of the data file [section] key of the driver data file
// names; empty when the item is missing.
std::u16string DataItemCachePath(LPCWSTR section, LPCWSTR key);
// Opens a cache file of exactly `size` bytes whose leading 32-bit word is
// `size`: the open file, with the whole file in `*data` (locked global
// memory); INVALID_HANDLE_VALUE and null otherwise.
HANDLE OpenCacheFile(LPCWSTR path, DWORD size, LPVOID* data);
void CloseCacheFile(HANDLE file, LPVOID data);

// The checks a cache passes before it is used (also what a parse keeps).
bool IsValidModelEntry(const ModelEntry& entry, LPCWSTR model, WORD paperRows);
bool IsValidCommonCache(const CommonCacheFile& cache);

// Fills an entry from the model's data files (capability record, defaults,
// font substitutions, source masks, size limits, media rows).
void LoadModelEntryFromDataFiles(LPCWSTR model, ModelEntry& entry);

// The four data files' current versions: paper, common (shared), default
// and custom. A cache built from other versions is rebuilt.
struct DataFileVersions {
  WORD paper = 0, common = 0, defaults = 0, custom = 0;
};
DataFileVersions ReadDataFileVersions(const ModelFiles& files);

// For a family of its own record layout. The full path of a [Common] data
// file of the driver data file (bare names only), or empty.
std::u16string CommonDataFilePath(LPCWSTR key);
// A whole cache of exactly `size` bytes whose first word is `size`.
bool ReadCacheFile(const std::u16string& path, void* out, DWORD size);
// Creates or replaces a cache file; one that cannot be written is skipped.
void WriteCacheFile(const std::u16string& path, const void* data, DWORD size);
// [AllPaper] of the paper data file: rows until the first missing number,
// at most 64 (rows past them zero); the family's name string and second
// (help) ids of each row's paper id from `nameIds` (null: the PCL table).
using PaperNameIdsFn = void (*)(WORD paperId, size_t row, WORD* nameId, WORD* secondId);
WORD ParseAllPaperTable(const std::u16string& file, PaperRow (&rows)[kMaxPapers], PaperNameIdsFn nameIds);
