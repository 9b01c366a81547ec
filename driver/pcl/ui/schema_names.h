#pragma once
// The PrintTicket provider's vocabulary: the run-time name table of every
// print-schema name it writes or reads, and the static records that tie
// each feature, option and parameter to a name, a namespace, a display
// string and the DEVMODE value it stands for. Documents are built and read
// from these tables only, so each keyword is spelled once.

#include <cstddef>

#include "driver/common/printschema/schema_vocab.h"

constexpr size_t kSchemaNameCount = 205;

// Fills every entry (idempotent); run at every bind.
void BuildPrintSchemaNameTable();
// The entry, or null before the first bind and outside the table.
LPCWSTR SchemaName(DWORD index);

// Namespace entries.
constexpr DWORD kNsFramework = 1, kNsKeywords = 2, kNsPrivate = 3, kNsXsi = 4, kNsXsd = 5;

using printschema::SchemaNameRecord;
LPCWSTR SchemaNamespace(const SchemaNameRecord& r);

// Features and parameters.
constexpr SchemaNameRecord kSnapshotParameter = {54, kNsPrivate, 0, 0};
constexpr SchemaNameRecord kMediaSizeFeature = {55, kNsKeywords, 20011, 0};
constexpr SchemaNameRecord kMediaWidthProperty = {103, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kMediaHeightProperty = {104, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kCustomWidthParameter = {105, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kCustomHeightParameter = {106, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kImageableSizeProperty = {107, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kInputBinFeature = {115, kNsKeywords, 20012, 0};
constexpr SchemaNameRecord kFeedTypeProperty = {127, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kLongEdgeFeedParameter = {129, kNsPrivate, 0, 0};
constexpr SchemaNameRecord kMediaTypeFeature = {130, kNsKeywords, 20013, 0};
constexpr SchemaNameRecord kDuplexFeature = {160, kNsKeywords, 20090, 0};
constexpr SchemaNameRecord kResolutionFeature = {164, kNsKeywords, 20091, 0};
constexpr SchemaNameRecord kResolutionXProperty = {186, kNsKeywords, 0, 0};  // the public scored properties of PageResolution
constexpr SchemaNameRecord kResolutionYProperty = {187, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kLevelProperty = {188, kNsPrivate, 0, 0};
constexpr SchemaNameRecord kCopiesParameter = {189, kNsKeywords, 20101, 0};
constexpr SchemaNameRecord kCollateFeature = {190, kNsKeywords, 20102, 0};
constexpr SchemaNameRecord kOrientationFeature = {193, kNsKeywords, 20103, 0};
constexpr SchemaNameRecord kOutputColorFeature = {196, kNsKeywords, 20135, 0};
constexpr SchemaNameRecord kDeviceBppProperty = {199, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kDriverBppProperty = {200, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kScalingFeature = {201, kNsKeywords, 20108, 0};
constexpr SchemaNameRecord kScaleProperty = {203, kNsKeywords, 0, 0};
constexpr SchemaNameRecord kScaleParameter = {204, kNsKeywords, 0, 0};

// Option rows (value: dmPaperSize, dmDefaultSource, the media type id,
// dmDuplex; collate: the driver collate field; orientation: dmOrientation;
// output colour: dmColor).
constexpr size_t kMediaSizeRowCount = 46, kInputBinRowCount = 9, kMediaTypeRowCount = 28, kDuplexRowCount = 3;
extern const SchemaNameRecord kMediaSizeRows[kMediaSizeRowCount];
extern const SchemaNameRecord kInputBinRows[kInputBinRowCount];  // the first (AutoSelect) is the fallback
extern const SchemaNameRecord kMediaTypeRows[kMediaTypeRowCount];  // the first (None) is the fallback
extern const SchemaNameRecord kDuplexRows[kDuplexRowCount];
extern const SchemaNameRecord kCollateRows[2];      // Uncollated, Collated
extern const SchemaNameRecord kOrientationRows[2];  // Portrait, Landscape
extern const SchemaNameRecord kScalingRows[2];      // CustomSquare, None
extern const SchemaNameRecord kOutputColorRows[2];  // Grayscale (8 bits), Color (24)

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
