#pragma once
// The Strata model table and the common tables, filled by LoadStrataModelData
// from the driver's data files (STRATA family folder of the driver core:
// ZEHS.DAT beside the module, the data module and files it names) or from
// the two cache files under the common application-data folder.
//
// Records are allocated one by one and never moved or removed, so a record's
// address stays valid until the table is freed (module detach); once loaded,
// a record is never written by a look-up or a merge: callers that change a
// bit of a capability record (the installed finisher) change their own copy.
// Caches are outside input: a cache whose counts, indexes or names break a
// bound counts as missing and is rebuilt.

#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/types.h"

// Makes sure the model's record and the common tables are current (under the
// module lock). 1 when `stamp` (six words, may be null) differs from the
// record's four versions; `stamp` then receives them and two zeros.
BOOL LoadStrataModelData(LPCWSTR model, DataStamp* stamp, BOOL force);
// Frees the table and resets the common tables (module detach).
void FreeStrataModelTable();

// The record of a loaded model (name compared with ASCII letters folded), or
// null (null or empty name, no table, not loaded).
const StrataModelRecord* StrataFindModelCaps(LPCWSTR model);
const StrataModelDefaults* StrataFindModelDefaults(LPCWSTR model);
// The capability record of a loaded model (the country's paper list was put
// in place at load), or null.
const StrataModelCaps* StrataGetModelCaps(LPCWSTR model);
// One default of a loaded model changed (the installer's duplex choice):
// the record and the model's cache file both carry it, so later sheets and
// the graphics module start from it. FALSE when the model is not loaded.
BOOL StrataWriteModelDefault(LPCWSTR model, WORD offset, LONG value, int width = 2);
// The record a capability record belongs to: its own when it is one of the
// table's, else the record of its model name (for a caller's copy).
const StrataModelRecord* StrataRecordOf(const StrataModelCaps* caps);
// The table's header (count and the common versions), for tests and tools.
StrataModelTableHeader StrataTableHeader();

// The common tables.
const PaperRow* StrataPaperRows();  // 64 rows
WORD StrataPaperRowCount();         // rows the last parse or cache gave
// The display names of the rows the last load gave, from their name string
// ids in the string module (under the module lock); rows whose string is
// missing keep their data-file name.
void StrataLoadAllPaperNames(HMODULE strings);
// Dither table 1..18; null for any other number.
const StrataDitherTable* StrataDitherTableAt(int number);

// [section] key of ZEHS.DAT into `out` (with `withFolder` the module folder
// ahead of it); the length of the value.
DWORD StrataReadDataFileItem(LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD size, BOOL withFolder);

// The grammars of [PaperSourceType], [AllMediatype] and "wFinisherType".
DWORD StrataParseSourceMask(LPCWSTR text);
WORD StrataParseFinisherType(LPCWSTR text);
constexpr char16_t kStrataDefaultSourceMask[] = u"TRAY.12345AMPD_ + STK.UD + FIN.UD + EJS23L23PS";
constexpr char16_t kStrataDefaultFinisherType[] = u"PUNCH.2__ + TRAY._2_45";

// The checks a cached record passes before it is used: its names are the
// model's, and every count and index keeps its range.
bool IsValidStrataRecord(const StrataModelRecord& record, LPCWSTR model);

// The user paper list (the machine INI's user paper section): header {i16
// highest id, at least 284 so that user papers start at 285; i16 count; i16
// "UpdateNo"}, then 90-byte records. Loaded at attach, reloaded when the
// section's "UpdateNo" changed; both under the module lock.
constexpr WORD kStrataHighestBuiltInPaper = 284;
void StrataLoadUserPaperList();
void RefreshUserPaperList();
void StrataFreeUserPaperList();
HGLOBAL StrataUserPaperList();

// The user paper list read again from the machine INI for a reset: its
// numDefine 0 keeps the list held; the new block is built before the old
// one is freed, and a failed build keeps the old one (under the module lock).
void StrataReloadUserPaperListForReset();
