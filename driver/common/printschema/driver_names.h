#pragma once
// The name table the GDI drivers' PrintTicket providers share: after the
// common names, both place the papers, the imageable size, the bins, the
// media types and the duplex options at the same indexes (62 to 163); a
// family may then place names of its own, and the job settings follow
// (PageResolution to PageScalingScale, 41 names). The records of the
// features, parameters and two-option rows are the same for both but for
// where those job settings start. Each family keeps its option rows, its
// resolution options and the few names of its own (DriverOwnNames).

#include <atomic>
#include <cstddef>
#include <span>

#include "driver/common/printschema/schema_vocab.h"

namespace printschema {

// Namespace entries of every provider's table.
constexpr DWORD kNsFramework = 1, kNsKeywords = 2, kNsPrivate = 3, kNsXsi = 4, kNsXsd = 5;

// The first index after the duplex options, and the count of the job
// settings' names.
constexpr DWORD kDriverOwnNamesFirst = 164;
constexpr size_t kDriverJobNameCount = 41;

// What a family's table says in its own words.
struct DriverOwnNames {
  LPCWSTR paper62;                  // the private paper at 62
  LPCWSTR papers94[8];              // the private papers at 94 to 101
  LPCWSTR manualBin;                // the manual-feed bin, at 118 and 119
  std::span<const LPCWSTR> extras;  // placed from 164 on, before the job settings
};

// The size of the table with that many extras.
constexpr size_t DriverSchemaNameCount(size_t extras) { return kDriverOwnNamesFirst + extras + kDriverJobNameCount; }

// Stores the whole table (DriverSchemaNameCount(own.extras.size()) entries).
void FillDriverSchemaNameTable(std::atomic<LPCWSTR>* table, const DriverOwnNames& own);

// The records both tables hold; `job` is the index of PageResolution.
struct DriverSchemaRecords {
  SchemaNameRecord snapshot, mediaSize, mediaWidth, mediaHeight, customWidth, customHeight, imageableSize, inputBin,
      feedType, longEdgeFeed, mediaType, duplex;
  SchemaNameRecord resolution, resolutionX, resolutionY, level, copies, collate, orientation, outputColor, deviceBpp,
      driverBpp, scaling, scale, scaleParameter;
  SchemaNameRecord collateRows[2];      // Uncollated, Collated (the driver collate field)
  SchemaNameRecord orientationRows[2];  // Portrait, Landscape (dmOrientation)
  SchemaNameRecord scalingRows[2];      // CustomSquare, None
  SchemaNameRecord outputColorRows[2];  // Grayscale (8 bits), Color (24) (dmColor)
  ImageableNames imageable;
};

constexpr DriverSchemaRecords DriverSchemaRecordsAt(DWORD job) {
  constexpr DWORD K = kNsKeywords, P = kNsPrivate;
  return {
      {54, P, 0, 0},
      {55, K, 20011, 0},
      {103, K, 0, 0},
      {104, K, 0, 0},
      {105, K, 0, 0},
      {106, K, 0, 0},
      {107, K, 0, 0},
      {115, K, 20012, 0},
      {127, K, 0, 0},
      {129, P, 0, 0},
      {130, K, 20013, 0},
      {160, K, 20090, 0},
      {job, K, 20091, 0},
      {job + 22, K, 0, 0},  // the public scored properties of PageResolution
      {job + 23, K, 0, 0},
      {job + 24, P, 0, 0},
      {job + 25, K, 20101, 0},
      {job + 26, K, 20102, 0},
      {job + 29, K, 20103, 0},
      {job + 32, K, 20135, 0},
      {job + 35, K, 0, 0},
      {job + 36, K, 0, 0},
      {job + 37, K, 20108, 0},
      {job + 39, K, 0, 0},
      {job + 40, K, 0, 0},
      {{job + 28, K, 20001, 0}, {job + 27, K, 20002, 1}},
      {{job + 30, K, 20104, 1}, {job + 31, K, 20105, 2}},
      {{job + 38, K, 20002, 0}, {29, K, 20001, 0}},
      {{job + 34, K, 20137, 1}, {job + 33, K, 20136, 2}},
      {107, 108, 109, 110, 111, 112, 113, 114, K},
  };
}

// The bundles the shared reads and writes take, over a family's records
// (which must outlive them).
constexpr ResolutionNames ResolutionNamesOf(const DriverSchemaRecords& r) {
  return {r.resolution, r.resolutionX, r.resolutionY, r.level};
}
constexpr OutputColorNames OutputColorNamesOf(const DriverSchemaRecords& r) {
  return {r.outputColor, r.outputColorRows, r.deviceBpp, r.driverBpp};
}
constexpr ScalingNames ScalingNamesOf(const DriverSchemaRecords& r) {
  return {r.scaling, r.scalingRows, r.scale, r.scaleParameter};
}

// The capabilities' job settings, in this order: collate, copies (1 to
// 999), orientation, scaling and its scale parameter (25 to 400 %, 100 by
// default) and the output colour; the first failure ends them.
HRESULT CapsAddDriverJobSettings(const CapsDoc& c, const DriverSchemaRecords& r, bool monochrome);

}  // namespace printschema
