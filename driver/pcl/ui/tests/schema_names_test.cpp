/*
 * Checks the name table that schema indices point into, and the option rows that hold such indices
 * instead of strings. Names read as null until BuildPrintSchemaNameTable has filled the table, so
 * the first test has to run before anything else in the process builds it. The later tests build
 * it themselves and do not depend on the order.
 */
#include "driver/pcl/ui/schema_names.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "driver/common/printschema/schema_doc.h"
#include "driver/core/lookups.h"

namespace {

// Null becomes visible text because a u16string cannot be built from a null pointer, and because
// entry 0 of the built table is a real empty string that must stay distinct from null.
std::u16string Of(DWORD index) {
  LPCWSTR s = SchemaName(index);
  return s ? s : u"<null>";
}

TEST(SchemaNames, TheTableIsWholeOnlyOnceBuilt) {
  // Nothing in this test program binds a provider before this line.
  for (DWORD i = 0; i < kSchemaNameCount; ++i) ASSERT_EQ(SchemaName(i), nullptr) << i;
  BuildPrintSchemaNameTable();
  BuildPrintSchemaNameTable();  // idempotent
  for (DWORD i = 1; i < kSchemaNameCount; ++i) EXPECT_NE(Of(i), u"") << i;
  EXPECT_EQ(Of(0), u"");
  // One past the last index gives null instead of reading beyond the table.
  EXPECT_EQ(SchemaName(kSchemaNameCount), nullptr);
  EXPECT_EQ(Of(kNsFramework), printschema::kFrameworkNs);
  EXPECT_EQ(Of(kNsKeywords), printschema::kKeywordsNs);
  EXPECT_EQ(Of(kNsPrivate), printschema::kPrivateNs);
  EXPECT_EQ(Of(kNsXsi), printschema::kXsiNs);
  EXPECT_EQ(Of(kNsXsd), printschema::kXsdNs);
  // Spot checks across the table: the ends of each group.
  EXPECT_EQ(Of(54), u"PageDevmodeSnapshot");
  EXPECT_EQ(Of(85), u"ISOC6Envelope");
  EXPECT_EQ(Of(119), u"Manual");
  EXPECT_EQ(Of(158), u"UserDefined10");
  EXPECT_EQ(Of(175), u"X1200Y0600L16");
  EXPECT_EQ(Of(204), u"PageScalingScale");
}

TEST(SchemaNames, OptionRowsNameWhatTheyStandFor) {
  BuildPrintSchemaNameTable();
  struct Table {
    const char* name;
    const SchemaNameRecord* rows;
    size_t count;
  } tables[] = {{"media sizes", kMediaSizeRows, kMediaSizeRowCount},
                {"input bins", kInputBinRows, kInputBinRowCount},
                {"media types", kMediaTypeRows, kMediaTypeRowCount},
                {"duplex", kDuplexRows, kDuplexRowCount}};
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    std::set<std::u16string> names;
    for (size_t i = 0; i < t.count; ++i) {
      const SchemaNameRecord& r = t.rows[i];
      EXPECT_TRUE(r.ns == kNsKeywords || r.ns == kNsPrivate) << i;
      // insert().second is false for a repeated name, which would leave a lookup by name with two
      // candidate rows.
      EXPECT_TRUE(names.insert(Of(r.name)).second) << "twice: " << i;
      // A private name is this driver's own: "User" + ten digits of its value, or a word.
      const std::u16string n = Of(r.name);
      // 4 letters and 10 digits make 14 characters: User0000000269 must stand in the row whose
      // value is 269.
      if (n.rfind(u"User", 0) == 0 && n.size() == 14) {
        EXPECT_EQ(std::stol(std::string(n.begin() + 4, n.end())), r.value) << i;
      }
    }
  }
  // Two names lead to 269: the lookup by value answers with the private one, while the public
  // keyword still finds the same value by name.
  EXPECT_EQ(Of(FindRowByValue(kMediaSizeRows, kMediaSizeRowCount, 269)->name), u"User0000000269");
  EXPECT_EQ(FindRowByName(kMediaSizeRows, kMediaSizeRowCount, u"NorthAmericaTabloidExtra")->value, 269);
  // A name can be in the table (this one is entry 85) without any row offering it.
  EXPECT_EQ(FindRowByName(kMediaSizeRows, kMediaSizeRowCount, u"ISOC6Envelope"), nullptr);
  EXPECT_EQ(FindRowByName(kMediaSizeRows, kMediaSizeRowCount, nullptr), nullptr);
  EXPECT_EQ(FindRowByValue(kMediaTypeRows, kMediaTypeRowCount, 8), nullptr);
  // The three keyword media types.
  size_t keywords = 0;
  for (size_t i = 0; i < kMediaTypeRowCount; ++i) keywords += kMediaTypeRows[i].ns == kNsKeywords;
  EXPECT_EQ(keywords, 3u);
}

TEST(SchemaNames, ResolutionRowsAreTheCoresRowsWithTheProvidersColumns) {
  BuildPrintSchemaNameTable();
  for (size_t r = 0; r < kResolutionOptionCount; ++r) {
    SCOPED_TRACE(r);
    const ResolutionOption& o = kResolutionOptions[r];
    // Name index 0 marks a row without a name; rows 4 and 6 are the two, and the remaining checks
    // skip them.
    EXPECT_EQ(o.name == 0, r == 4 || r == 6);
    if (!o.name) continue;
    char expected[40];
    // Both resolutions are padded to four digits and the level is not: 1200 by 600 at level 16
    // gives X1200Y0600L16.
    std::snprintf(expected, sizeof expected, "X%04ldY%04ldL%ld", static_cast<long>(o.x), static_cast<long>(o.y),
                  static_cast<long>(o.level));
    EXPECT_EQ(Of(o.name), std::u16string(expected, expected + std::strlen(expected)));
    EXPECT_EQ(FindResolutionOption(Of(o.name).c_str()), static_cast<LONG>(r));
    if (r < kResolutionRows) { EXPECT_EQ(ResolutionRowAt(r).dpi, o.x); }
  }
  EXPECT_EQ(static_cast<LONG>(kResolutionOptionCount), kLastQualityRow + 1);
}

}  // namespace
