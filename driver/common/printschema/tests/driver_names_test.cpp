/*
 * Fills a driver name table, then checks that fixed indexes and the indexes held in the schema
 * records lead to the expected strings. The same checks run with zero and with two extra names,
 * because the extras sit ahead of the job settings and shift their indexes. The table must be
 * filled before any lookup, and the records must be built from the same number of extras.
 */
#include "driver/common/printschema/driver_names.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace printschema;

// Every record names the entry its feature is written with, in a table
// without extras and in one whose extras move the job settings on.
TEST(DriverNames, RecordsNameTheirEntriesWhereverTheJobSettingsStart) {
  constexpr LPCWSTR kTwo[] = {u"ExtraOne", u"ExtraTwo"};
  for (size_t extras : {size_t{0}, size_t{2}}) {
    SCOPED_TRACE(extras);
    // Sized for the larger run and zeroed, so the run without extras leaves entries past its count
    // that can be checked for null.
    std::atomic<LPCWSTR> table[DriverSchemaNameCount(2)] = {};
    const DriverOwnNames own = {u"Own62", {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}, u"Bin",
                                std::span<const LPCWSTR>(kTwo, extras)};
    FillDriverSchemaNameTable(table, own);
    const size_t count = DriverSchemaNameCount(extras);
    // Returns marker text for an index past the count or a null entry, so a bad record shows up as
    // a failed comparison instead of a crash.
    auto at = [&](DWORD i) -> std::u16string {
      if (i >= count) return u"<outside>";
      LPCWSTR s = table[i].load();
      return s ? s : u"<null>";
    };
    for (size_t i = 0; i < count; ++i) EXPECT_NE(table[i].load(), nullptr) << i;
    if (extras == 0) {
      // Only the run without extras has an entry here; with two, count equals the array size and
      // this read would be out of bounds.
      EXPECT_EQ(table[count].load(), nullptr);
    }
    EXPECT_EQ(at(62), u"Own62");
    // The eight names run from 94 to 101, so the last, "h", is at 94 + 7.
    EXPECT_EQ(at(94), u"a");
    EXPECT_EQ(at(101), u"h");
    // The single bin string fills two neighbouring entries.
    EXPECT_EQ(at(118), u"Bin");
    EXPECT_EQ(at(119), u"Bin");
    if (extras) {
      EXPECT_EQ(at(kDriverOwnNamesFirst + 1), u"ExtraTwo");
    }

    // The job settings start after the extras, so this base moves up by two in the second run.
    const DriverSchemaRecords r = DriverSchemaRecordsAt(static_cast<DWORD>(kDriverOwnNamesFirst + extras));
    const struct {
      const SchemaNameRecord& record;
      const char16_t* name;
    } kCases[] = {
        {r.snapshot, u"PageDevmodeSnapshot"},    {r.mediaSize, u"PageMediaSize"},
        {r.mediaWidth, u"MediaSizeWidth"},       {r.customHeight, u"PageMediaSizeMediaSizeHeight"},
        {r.imageableSize, u"PageImageableSize"}, {r.inputBin, u"JobInputBin"},
        {r.longEdgeFeed, u"PageLongEdgeFeed"},   {r.mediaType, u"PageMediaType"},
        {r.duplex, u"JobDuplexAllDocumentsContiguously"},
        {r.resolution, u"PageResolution"},       {r.resolutionX, u"ResolutionX"},
        {r.level, u"Level"},                     {r.copies, u"JobCopiesAllDocuments"},
        {r.collate, u"JobCollateAllDocuments"},  {r.collateRows[0], u"Uncollated"},
        {r.collateRows[1], u"Collated"},         {r.orientation, u"PageOrientation"},
        {r.orientationRows[0], u"Portrait"},     {r.orientationRows[1], u"Landscape"},
        {r.outputColor, u"PageOutputColor"},     {r.outputColorRows[0], u"Grayscale"},
        {r.outputColorRows[1], u"Color"},        {r.deviceBpp, u"DeviceBitsPerPixel"},
        {r.driverBpp, u"DriverBitsPerPixel"},    {r.scaling, u"PageScaling"},
        {r.scalingRows[0], u"CustomSquare"},     {r.scalingRows[1], u"None"},
        {r.scale, u"Scale"},                     {r.scaleParameter, u"PageScalingScale"},
    };
    // Compares text, not pointers, since at() returns a string.
    for (const auto& c : kCases) EXPECT_EQ(at(c.record.name), c.name);
    EXPECT_EQ(at(r.imageable.extentHeight), u"ExtentHeight");
    EXPECT_EQ(at(kNsPrivate), kPrivateNs);
  }
}

}  // namespace
