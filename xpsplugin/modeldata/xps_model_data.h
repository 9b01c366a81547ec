#pragma once
// The XPS plug-in's model table and common tables, filled by
// XpsLoadModelData from the driver's data files (ZEXW.DAT beside the
// module, the data module and the files it names) or from the two cache
// files in the common data folder.
//
// Entries are allocated one by one and never moved or removed, so an
// entry's address stays valid until the table is freed (module detach): a
// load that adds a model cannot leave another thread's pointer dangling.
// Loads run under the module lock; a failed allocation leaves the model
// unknown, never an entry marked loaded half-filled. Once loaded an entry
// is not written by any look-up; a sheet that changes a bit (the installed
// finisher) changes its own copy.
// Caches lie in a folder other programs can write: one is taken only when
// its size, first word, every version stamp and the model name match and
// every count and index keeps its range; any other is ignored and
// rewritten whole.

#include "platform/base/types.h"
#include "xpsplugin/modeldata/xps_layout.h"

// Makes sure the table holds an up-to-date entry for the model; a nonzero
// `force` reparses the common tables and the entry and rewrites both
// caches. 0.
int XpsLoadModelData(LPCWSTR model, LPVOID reserved, BOOL force);
// The loaded entry whose capability-record name equals `model` (ASCII
// letters folded), first in table order; null for a null or empty name or
// no match.
const XpsModelEntry* XpsFindModelEntry(LPCWSTR model);
// The defaults block of the loaded entry whose defaults-block name is `model`.
const XpsModelDefaults* XpsGetModelDefaults(LPCWSTR model);
// The entry a capability record belongs to: its own when it is one of the
// table's, else the entry of its model name (for a sheet's copy).
const XpsModelEntry* XpsEntryOf(const XpsModelCaps* caps);
// Frees the table and resets the common tables (module detach).
void XpsFreeModelTable();
XpsModelTableHead XpsTableHead();

// The common tables: 64 paper rows, the rows the last parse read (64 until
// one ran), the dither block of a resource id 1..18 (null otherwise).
const PaperRow* XpsPaperRows();
// The same rows, for the display names the string module gives them
// (XpsLoadAllPaperNames, under the names' lock).
PaperRow* XpsPaperRowsToName();
SHORT XpsPaperCount();
const StrataDitherTable* XpsDitherBlock(int number);

// One value of the driver data file; with `prefix` the driver folder ahead
// of it. The value's length, 0 when missing.
DWORD XpsReadDriverDataString(LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD size, BOOL prefix);
// The data file's watermark list into the module INI's watermark section,
// ahead of the user's own entries. 0.
int XpsImportDataFileWatermarks(LPCWSTR initDataFile3, int count);

// The grammars of [PaperSourceType] and [AllMediatype], and of "wFinisherType".
DWORD XpsParseSourceTerms(LPCWSTR text);
WORD XpsParseFinisherTerms(LPCWSTR text);
// An entry filled from the model's files alone (no table, no cache): what a
// load parses. The common tables must be current.
void XpsLoadModelEntryFromDataFiles(LPCWSTR model, XpsModelEntry& entry);
// Writes `entry` as its model's cache (the DefaultFile name cut at its '.',
// ".cah", in the cache folder), so the next load takes it while its stamps
// hold. The model's own INI files are never written. 1, or 0 when the
// data file names no DefaultFile for the model.
BOOL XpsSaveModelDefaultFile(const XpsModelEntry& entry);
// The checks a cached entry passes before it is used.
bool IsValidXpsEntry(const XpsModelEntry& entry, LPCWSTR model);
