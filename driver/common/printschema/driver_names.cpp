/*
 * Lays out the name table shared by the drivers and adds the job settings to a capabilities
 * document. FillDriverSchemaNameTable strings the fixed arrays and a family's own names together
 * in index order and hands the run to FillSchemaNameTable. CapsAddDriverJobSettings works from
 * records that refer to those names by number, so a name's place in the arrays matters as much as
 * its text.
 */
#include "driver/common/printschema/driver_names.h"

#include <algorithm>

namespace printschema {

namespace {

// Entry i has the table index 63 + i: JapanHagakiPostcard, at 10, is 73.
constexpr LPCWSTR kPapers63[] = {
    u"NorthAmericaLetter", u"NorthAmericaLegal", u"User0000000268", u"OtherMetricFolio", u"NorthAmericaExecutive",
    u"NorthAmericaTabloid", u"User0000000269", u"NorthAmericaTabloidExtra", u"User0000000266", u"User0000000267",
    u"JapanHagakiPostcard", u"JapanDoubleHagakiPostcardRotated", u"JapanChou3Envelope", u"JapanChou4Envelope",
    u"JapanYou4Envelope", u"JapanKaku2Envelope", u"JapanKaku3Envelope", u"User0000000259", u"User0000000271",
    u"ISODLEnvelope", u"ISOC4Envelope", u"ISOC5Envelope", u"ISOC6Envelope", u"NorthAmericaNumber9Envelope",
    u"NorthAmericaNumber10Envelope", u"NorthAmericaMonarchEnvelope", u"NorthAmericaStatement", u"User0000000270",
    u"User0000000275", u"User0000000276", u"User0000000277",
};
// This guards the count, not the order: two swapped names would still pass, each at the other's
// index.
static_assert(std::size(kPapers63) == 94 - 63);

// Starts at 102. DriverSchemaRecordsAt refers to PageImageableSize as 107 and to JobInputBin as
// 115, so a new name cannot simply go in between.
constexpr LPCWSTR kSizes102[] = {
    u"User0000000256", u"MediaSizeWidth", u"MediaSizeHeight", u"PageMediaSizeMediaSizeWidth",
    u"PageMediaSizeMediaSizeHeight", u"PageImageableSize", u"ImageableSizeWidth", u"ImageableSizeHeight",
    u"ImageableArea", u"OriginWidth", u"OriginHeight", u"ExtentWidth", u"ExtentHeight", u"JobInputBin",
    u"PageInputBin", u"AutoSelect",
};
static_assert(std::size(kSizes102) == 118 - 102);

constexpr LPCWSTR kBins120[] = {
    u"User0000000257", u"User0000000258", u"Upper", u"User0000000259", u"User0000000260", u"User0000000261",
    u"User0000000262", u"FeedType", u"LongEdgeFeed", u"PageLongEdgeFeed", u"PageMediaType", u"None",
    u"PlainTissue", u"PlainMediumTissue", u"PlainMedium", u"PlainMediumHeavy", u"PlainHeavy", u"PlainUltraHeavy",
    u"LabelMedium", u"LabelHeavy", u"Transparency", u"PlainUltraHeavy2", u"PlainUltraHeavy3", u"PlainUltraHeavy4",
    u"PhotographicGlossy", u"PhotographicGlossyMedium", u"PhotographicGlossyUltraHeavy", u"PhotographicGlossyHeavy",
    u"PhotographicGlossyEnhanced", u"UserDefined1", u"UserDefined2", u"UserDefined3", u"UserDefined4",
    u"UserDefined5", u"UserDefined6", u"UserDefined7", u"UserDefined8", u"UserDefined9", u"UserDefined10",
    u"DocumentDuplex", u"JobDuplexAllDocumentsContiguously", u"OneSided", u"TwoSidedLongEdge", u"TwoSidedShortEdge",
};
// 120 + 44 = 164, where a family's extras or else the job settings begin.
static_assert(std::size(kBins120) == kDriverOwnNamesFirst - 120);

// From PageResolution on; DriverSchemaRecordsAt counts from its first.
constexpr LPCWSTR kJobNames[] = {
    u"PageResolution", u"X0300Y0300L2", u"X0600Y0600L2", u"X0600Y1200L2", u"X0600Y0600L4", u"X1200Y1200L2",
    u"X1200Y2400L2", u"X1200Y1200L4", u"X0600Y2400L2", u"X0600Y0600L16", u"X0600Y0600L32", u"X1200Y0600L16",
    u"300", u"600", u"1200", u"2400", u"4800", u"2", u"4", u"8", u"16", u"32", u"ResolutionX", u"ResolutionY",
    u"Level", u"JobCopiesAllDocuments", u"JobCollateAllDocuments", u"Collated", u"Uncollated", u"PageOrientation",
    u"Portrait", u"Landscape", u"PageOutputColor", u"Color", u"Grayscale", u"DeviceBitsPerPixel",
    u"DriverBitsPerPixel", u"PageScaling", u"CustomSquare", u"Scale", u"PageScalingScale",
};
static_assert(std::size(kJobNames) == kDriverJobNameCount);

// Bounds the local array in FillDriverSchemaNameTable; extras past the sixteenth are not placed.
constexpr size_t kMaxExtras = 16;

}  // namespace

void FillDriverSchemaNameTable(std::atomic<LPCWSTR>* table, const DriverOwnNames& own) {
  const size_t extras = std::min(own.extras.size(), kMaxExtras);
  // Sized for the most extras. The parts ahead of them fill 1 + 31 + 8 + 16 + 2 + 44 = 102 places,
  // from 62 to 163.
  LPCWSTR names[DriverSchemaNameCount(kMaxExtras) - kCommonSchemaNameCount];
  LPCWSTR* at = names;
  auto put = [&at](std::span<const LPCWSTR> part) { at = std::copy(part.begin(), part.end(), at); };
  put({&own.paper62, 1});
  put(kPapers63);
  put(own.papers94);
  put(kSizes102);
  // Indexes 118 and 119 share one name; both places are filled so that kBins120 starts at 120.
  put({&own.manualBin, 1});
  put({&own.manualBin, 1});
  put(kBins120);
  put(own.extras.first(extras));
  put(kJobNames);
  // The count covers the whole table, while `names` begins after the common ones. Without extras
  // PageResolution lands at 164, with three at 167.
  FillSchemaNameTable(table, DriverSchemaNameCount(extras), names);
}

// A step runs only if those before it succeeded, so the result is the first failure or the last
// step's code.
HRESULT CapsAddDriverJobSettings(const CapsDoc& c, const DriverSchemaRecords& r, bool monochrome) {
  HRESULT hr = CapsAddTwoOptionFeature(c, r.collate, r.collateRows);
  if (SUCCEEDED(hr))
    hr = CapsAddParameterDef(c, {r.copies, ParamType::kInteger, u"copies", 1, 999, 1, u"1", u"Unconditional"});
  if (SUCCEEDED(hr)) hr = CapsAddTwoOptionFeature(c, r.orientation, r.orientationRows);
  if (SUCCEEDED(hr)) hr = CapsAddScaling(c, r.scaling, r.scalingRows, r.scale, r.scaleParameter);
  // The upper limit comes before the lower one in this list: 400, then 25.
  if (SUCCEEDED(hr))
    hr = CapsAddParameterDef(c, {r.scaleParameter, ParamType::kInteger, u"percent", 1, 400, 25, u"100", u"Optional"});
  if (SUCCEEDED(hr)) hr = CapsAddOutputColor(c, OutputColorNamesOf(r), monochrome);
  return hr;
}

}  // namespace printschema
