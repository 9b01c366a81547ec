#pragma once
// The Strata PrintTicket provider's vocabulary: the run-time table of every
// print-schema name it writes or reads (207 entries, refilled at every
// bind) and the records tying each feature, option and parameter to a
// name, a namespace, a display string and its DEVMODE value.

#include <cstddef>

#include "driver/common/printschema/schema_vocab.h"

using printschema::ResolutionOption;
using printschema::SchemaNameRecord;

constexpr size_t kStrataSchemaNameCount = 207;

void BuildStrataSchemaNameTable();
// The entry, or null before the first bind and outside the table.
LPCWSTR StrataSchemaName(DWORD index);

constexpr DWORD kStrataNsKeywords = 2, kStrataNsPrivate = 3;

// Features, parameters and properties.
constexpr SchemaNameRecord kStrataSnapshotParameter = {54, kStrataNsPrivate, 0, 0};
constexpr SchemaNameRecord kStrataMediaSizeFeature = {55, kStrataNsKeywords, 20011, 0};
constexpr SchemaNameRecord kStrataMediaWidthProperty = {103, kStrataNsKeywords, 0, 0};
constexpr SchemaNameRecord kStrataMediaHeightProperty = {104, kStrataNsKeywords, 0, 0};
constexpr SchemaNameRecord kStrataCustomWidthParameter = {105, kStrataNsKeywords, 0, 0};
constexpr SchemaNameRecord kStrataCustomHeightParameter = {106, kStrataNsKeywords, 0, 0};
constexpr SchemaNameRecord kStrataInputBinFeature = {115, kStrataNsKeywords, 20012, 0};
constexpr SchemaNameRecord kStrataLongEdgeFeedParameter = {129, kStrataNsPrivate, 0, 0};
constexpr SchemaNameRecord kStrataMediaTypeFeature = {130, kStrataNsKeywords, 20013, 0};
constexpr SchemaNameRecord kStrataDuplexFeature = {160, kStrataNsKeywords, 20090, 0};
constexpr SchemaNameRecord kStrataResolutionFeature = {166, kStrataNsKeywords, 20091, 0};
constexpr SchemaNameRecord kStrataResolutionXProperty = {188, kStrataNsKeywords, 0, 0};  // the public scored properties of PageResolution
constexpr SchemaNameRecord kStrataResolutionYProperty = {189, kStrataNsKeywords, 0, 0};
constexpr SchemaNameRecord kStrataLevelProperty = {190, kStrataNsPrivate, 0, 0};
constexpr SchemaNameRecord kStrataCopiesParameter = {191, kStrataNsKeywords, 20101, 0};
constexpr SchemaNameRecord kStrataCollateFeature = {192, kStrataNsKeywords, 20102, 0};
constexpr SchemaNameRecord kStrataOrientationFeature = {195, kStrataNsKeywords, 20103, 0};
constexpr SchemaNameRecord kStrataOutputColorFeature = {198, kStrataNsKeywords, 20135, 0};
constexpr SchemaNameRecord kStrataDeviceBppProperty = {201, kStrataNsKeywords, 0, 0};
constexpr SchemaNameRecord kStrataDriverBppProperty = {202, kStrataNsKeywords, 0, 0};
constexpr SchemaNameRecord kStrataScalingFeature = {203, kStrataNsKeywords, 20108, 0};
constexpr SchemaNameRecord kStrataScaleProperty = {205, kStrataNsKeywords, 0, 0};
constexpr SchemaNameRecord kStrataScaleParameter = {206, kStrataNsKeywords, 0, 0};
constexpr printschema::ImageableNames kStrataImageableNames = {107, 108, 109, 110, 111, 112, 113, 114, kStrataNsKeywords};

// Option rows (value: dmPaperSize, dmDefaultSource, mediaType, dmDuplex;
// collate: `collate`; orientation: dmOrientation; colour: dmColor).
constexpr size_t kStrataMediaSizeRowCount = 43, kStrataInputBinRowCount = 9, kStrataMediaTypeRowCount = 17,
                 kStrataDuplexRowCount = 5;
extern const SchemaNameRecord kStrataMediaSizeRows[kStrataMediaSizeRowCount];
extern const SchemaNameRecord kStrataInputBinRows[kStrataInputBinRowCount];    // the first (AutoSelect) is the fallback
extern const SchemaNameRecord kStrataMediaTypeRows[kStrataMediaTypeRowCount];  // the first (None) is the fallback
extern const SchemaNameRecord kStrataDuplexRows[kStrataDuplexRowCount];
extern const SchemaNameRecord kStrataCollateRows[2];      // Uncollated, Collated
extern const SchemaNameRecord kStrataOrientationRows[2];  // Portrait, Landscape
extern const SchemaNameRecord kStrataScalingRows[2];      // CustomSquare, None
extern const SchemaNameRecord kStrataOutputColorRows[2];  // Grayscale, Color

// The resolution options by the row a model's quality slot names (rows 0
// to 7 are the rows of the Strata resolution table); rows 4 and 6 have none.
constexpr size_t kStrataResolutionOptionCount = 13;
extern const ResolutionOption kStrataResolutionOptions[kStrataResolutionOptionCount];
