#pragma once
// The PrintTicket provider's vocabulary: the run-time name table of every
// print-schema name it writes or reads, and the static records that tie
// each feature, option and parameter to a name, a namespace, a display
// string and the DEVMODE value it stands for. Documents are built and read
// from these tables only, so each keyword is spelled once.

#include <cstddef>

#include "driver/common/printschema/driver_names.h"

// Its own names: the private papers 257, 280 to 286 and 258, and the
// manual-feed bin by its public name; nothing after the duplex options.
constexpr size_t kSchemaNameCount = printschema::DriverSchemaNameCount(0);

// Fills every entry (idempotent); run at every bind.
void BuildPrintSchemaNameTable();
// The entry, or null before the first bind and outside the table.
LPCWSTR SchemaName(DWORD index);

using printschema::kNsFramework, printschema::kNsKeywords, printschema::kNsPrivate, printschema::kNsXsi,
    printschema::kNsXsd;

using printschema::SchemaNameRecord;
LPCWSTR SchemaNamespace(const SchemaNameRecord& r);

// Features, parameters and the two-option rows.
inline constexpr printschema::DriverSchemaRecords kPclSchema =
    printschema::DriverSchemaRecordsAt(printschema::kDriverOwnNamesFirst);

// Option rows (value: dmPaperSize, dmDefaultSource, the media type id,
// dmDuplex).
constexpr size_t kMediaSizeRowCount = 46, kInputBinRowCount = 9, kMediaTypeRowCount = 28, kDuplexRowCount = 3;
extern const SchemaNameRecord kMediaSizeRows[kMediaSizeRowCount];
extern const SchemaNameRecord kInputBinRows[kInputBinRowCount];  // the first (AutoSelect) is the fallback
extern const SchemaNameRecord kMediaTypeRows[kMediaTypeRowCount];  // the first (None) is the fallback
extern const SchemaNameRecord kDuplexRows[kDuplexRowCount];

// The provider's columns of the resolution rows: a row number is the index
// that a model's capability record stores for each print quality (rows up
// to 7 are the rows of the core's resolution table, whose dpi is X here).
// Rows 4 and 6 have no option (name 0).
using printschema::ResolutionOption;
constexpr size_t kResolutionOptionCount = 13;
extern const ResolutionOption kResolutionOptions[kResolutionOptionCount];

// First row with that value / that local name, or null.
using printschema::FindRowByValue;
inline const SchemaNameRecord* FindRowByName(const SchemaNameRecord* rows, size_t count, const char16_t* local) {
  return printschema::FindRowByName(SchemaName, rows, count, local);
}
// The resolution row named so, or -1.
inline LONG FindResolutionOption(const char16_t* local) {
  return printschema::FindResolutionOption(SchemaName, kResolutionOptions, kResolutionOptionCount, local);
}
