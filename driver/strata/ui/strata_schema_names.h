#pragma once
// The Strata PrintTicket provider's vocabulary: the run-time table of every
// print-schema name it writes or reads (207 entries, refilled at every
// bind) and the records tying each feature, option and parameter to a
// name, a namespace, a display string and its DEVMODE value.

#include <cstddef>

#include "driver/common/printschema/driver_names.h"

using printschema::ResolutionOption;
using printschema::SchemaNameRecord;

// Its own names: the private papers B6, Nagagata 40, B6 half and 278 to
// 283, the manual-feed bin as a private one, and the two manual duplex
// options after the public ones.
constexpr size_t kStrataSchemaNameCount = printschema::DriverSchemaNameCount(2);

void BuildStrataSchemaNameTable();
// The entry, or null before the first bind and outside the table.
LPCWSTR StrataSchemaName(DWORD index);

constexpr DWORD kStrataNsKeywords = printschema::kNsKeywords, kStrataNsPrivate = printschema::kNsPrivate;

// Features, parameters and the two-option rows.
inline constexpr printschema::DriverSchemaRecords kStrataSchema =
    printschema::DriverSchemaRecordsAt(printschema::kDriverOwnNamesFirst + 2);

// Option rows (value: dmPaperSize, dmDefaultSource, mediaType, dmDuplex).
constexpr size_t kStrataMediaSizeRowCount = 43, kStrataInputBinRowCount = 9, kStrataMediaTypeRowCount = 17,
                 kStrataDuplexRowCount = 5;
extern const SchemaNameRecord kStrataMediaSizeRows[kStrataMediaSizeRowCount];
extern const SchemaNameRecord kStrataInputBinRows[kStrataInputBinRowCount];    // the first (AutoSelect) is the fallback
extern const SchemaNameRecord kStrataMediaTypeRows[kStrataMediaTypeRowCount];  // the first (None) is the fallback
extern const SchemaNameRecord kStrataDuplexRows[kStrataDuplexRowCount];

// The resolution options by the row a model's quality slot names (rows 0
// to 7 are the rows of the Strata resolution table); rows 4 and 6 have none.
constexpr size_t kStrataResolutionOptionCount = 13;
extern const ResolutionOption kStrataResolutionOptions[kStrataResolutionOptionCount];
