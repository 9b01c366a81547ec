// The device-font directory from the real font data module, and every way a
// damaged resource must fail the load; the glyph sets the module carries
// against Python's codecs.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "driver/pcl/gdi/font_directory.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"
#include "platform/strings/locale.h"

namespace ze::testing {
namespace {

using Resources = std::map<std::pair<UINT, UINT>, std::vector<BYTE>>;

// Stands in for the module's resource reader. A missing entry gives null and leaves the size
// unwritten. The pointer leads into the map's own vector, so it holds only while that entry is
// neither erased nor resized.
const BYTE* ReadMap(void* context, UINT type, UINT id, DWORD* size) {
  auto& m = *static_cast<Resources*>(context);
  auto it = m.find({type, id});
  if (it == m.end()) return nullptr;
  *size = static_cast<DWORD>(it->second.size());
  return it->second.data();
}

// Copies the resources of the given types out of a module, keyed by type and id. The bytes are
// copied because the module is unloaded before the map is returned.
Resources ModuleResources(LPCWSTR name, std::initializer_list<UINT> types) {
  Resources out;
  HMODULE m = LoadLibraryW(name);
  // An ASSERT cannot be used here, since it returns without a value and this function returns a
  // map.
  EXPECT_NE(m, nullptr);
  struct Ctx {
    Resources* out;
    UINT type;
  };
  for (UINT t : types) {
    // The callback captures nothing, so the map and the type reach it through this struct. It may
    // live on the stack because the enumeration ends before the loop moves on.
    Ctx ctx{&out, t};
    EnumResourceNamesW(
        m, MAKEINTRESOURCEW(t),
        [](HMODULE mod, LPCWSTR type, LPWSTR id, LONG_PTR p) -> BOOL {
          auto* c = reinterpret_cast<Ctx*>(p);
          DWORD size = 0;
          // Ids made from integers arrive as pointer values, so the pointer itself is the number.
          const UINT n = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(id));
          const BYTE* data = LoadResourceData(mod, n, c->type, &size);
          (*c->out)[{c->type, n}] = std::vector<BYTE>(data, data + size);
          (void)type;
          // TRUE keeps the enumeration going; FALSE would stop it after the first resource.
          return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&ctx));
  }
  FreeLibrary(m);
  return out;
}

// These helpers use memcpy because the offsets need not be aligned for the type. The vector must
// already reach past the written bytes, as nothing here grows it.
void Put32(std::vector<BYTE>& d, size_t at, DWORD v) { std::memcpy(&d[at], &v, 4); }
void Put64(std::vector<BYTE>& d, size_t at, uint64_t v) { std::memcpy(&d[at], &v, 8); }
DWORD Get32(const std::vector<BYTE>& d, size_t at) {
  DWORD v;
  std::memcpy(&v, &d[at], 4);
  return v;
}

// Holds a fresh copy of the real font resources for each test, so that a test can parse them from
// memory or damage a copy of them.
class FontDirectoryTest : public PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    resources_ = ModuleResources(u"ZEBJ_F00.DLL", {kFontDirectoryType, kOutlineDirectoryType, kFontMetricsType});
    // Stops a test early when the module gave too little. Indexing the map with a missing key
    // would otherwise quietly create an empty resource.
    ASSERT_GT(resources_.size(), 3u);
  }
  Resources resources_;
};

// Checks both ways in: loading through the opened printer, then parsing the same resources from
// memory under code page 932, which keeps all 23 records where 1252 keeps 19.
TEST_F(FontDirectoryTest, LoadsThroughThePrintersDataFile) {
  const ModelEntry* model = FindModelEntry(kColourModel);
  DeviceFontDirectory* d = LoadDeviceFontDirectory(printer_, model);
  ASSERT_NE(d, nullptr);
  // Code page 1252: the four Japanese records drop out, order kept.
  EXPECT_EQ(d->count, 19u);
  EXPECT_EQ(d->substituteCount, 3u);
  EXPECT_EQ(d->secondCount, 1u);
  EXPECT_EQ(std::u16string(d->second[0].name), u"Dummy");
  EXPECT_EQ(std::u16string(d->fonts[0].name), u"Courier");
  EXPECT_EQ(std::u16string(d->fonts[16].name), u"Arial");
  for (DWORD i = 0; i < d->count; ++i) {
    EXPECT_NE(d->fonts[i].metrics, nullptr) << i;
    EXPECT_EQ(d->fonts[i].record->codePage.get(), 0);
  }
  FreeDeviceFontDirectory(d);

  d = ParseDeviceFontDirectory(ReadMap, &resources_, 932, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->count, 23u);
  EXPECT_EQ(std::u16string(d->fonts[17].name), u"@Kaku Gothic");
  // The value is an index into the records: 16 names 17, the "@" face checked just above.
  EXPECT_EQ(d->fonts[16].record->verticalFace.get(), 17u);
  FreeDeviceFontDirectory(d);
}

TEST_F(FontDirectoryTest, FirstMatchingModelRowIsLinked) {
  // GPTR zero-fills the entry, so the rows not named below have empty device fonts. The block is
  // declared before the directory and outlives it, which matters because the directory points into
  // the model.
  const ze::GlobalBlock block(GlobalAlloc(GPTR, sizeof(ModelEntry)));
  ASSERT_TRUE(block);
  auto* model = static_cast<ModelEntry*>(block.get());
  model->fontSubstCount.set(32);
  // Writes only the low byte of each UTF-16 unit, which is enough for ASCII. The zero-filled block
  // supplies the high bytes and the terminator.
  auto name = [](ze::LeText<64>& t, const char16_t* s) {
    for (int i = 0; s[i]; ++i) t.b[2 * i] = static_cast<BYTE>(s[i]);
  };
  // Rows 3 and 5 both match when case is ignored, so linking to row 3 shows that the lower row
  // wins and that case does not count.
  name(model->fontSubst[3].deviceFont, u"HELVETICA");
  name(model->fontSubst[5].deviceFont, u"Helvetica");
  DeviceFontDirectory* d = ParseDeviceFontDirectory(ReadMap, &resources_, 1252, model);
  ASSERT_NE(d, nullptr);
  // Compares addresses: the link points at the caller's row, not at a copy of it.
  EXPECT_EQ(d->fonts[8].modelRow, &model->fontSubst[3]);
  EXPECT_EQ(d->fonts[0].modelRow, nullptr);
  FreeDeviceFontDirectory(d);
}

// Each damage, on a copy of the real resources: the load fails whole.
TEST_F(FontDirectoryTest, DamagedResourcesFailTheLoad) {
  const size_t r0 = 8;  // the first record
  // The resource's first DWORD is its record count. As an index it is one past the last record,
  // which the vertical-face case uses.
  const DWORD count = Get32(resources_[{kFontDirectoryType, 1}], 0);
  struct Case {
    const char* name;
    void (*damage)(Resources&, DWORD count);
  } cases[] = {
      {"one byte longer than its header says", [](Resources& r, DWORD) { r[{272, 1}].push_back(0); }},
      {"shorter than a header", [](Resources& r, DWORD) { r[{272, 1}].resize(6); }},
      {"more records than bytes",
       [](Resources& r, DWORD) { Put32(r[{272, 1}], 0, 0x10000000); }},
      {"name offset past the end",
       [](Resources& r, DWORD) { Put64(r[{272, 1}], 8, r[{272, 1}].size()); }},
      {"name offset inside the records",
       [](Resources& r, DWORD) { Put64(r[{272, 1}], 8, 4); }},
      {"odd name offset", [](Resources& r, DWORD) {
         // Adding 1 to a real offset keeps it within the resource, so it is the odd value that has
         // to be caught.
         auto& d = r[{272, 1}];
         uint64_t v;
         std::memcpy(&v, &d[8], 8);
         Put64(d, 8, v + 1);
       }},
      {"name without its terminator", [](Resources& r, DWORD) {
         // Overwrites the final two bytes, so the last UTF-16 unit is no longer zero and the name
         // runs up to the end of the data.
         auto& d = r[{272, 1}];
         d[d.size() - 1] = 'x';
         d[d.size() - 2] = 'x';
       }},
      {"cell table past the end", [](Resources& r, DWORD) {
         // Fields are counted from the first record, which starts at byte 8, so these writes land
         // at bytes 56 and 48.
         auto& d = r[{272, 1}];
         Put32(d, 8 + 48, 1000);
         Put64(d, 8 + 40, 16);
       }},
      {"vertical face past the records", [](Resources& r, DWORD n) { Put32(r[{272, 1}], 8 + 56, n); }},
      {"metrics IFIMETRICS offset past the end",
       [](Resources& r, DWORD) { Put32(r[{258, 1}], 12, static_cast<DWORD>(r[{258, 1}].size()) - 8); }},
      {"metrics kerning pairs past the end",
       [](Resources& r, DWORD) { Put32(r[{258, 9}], 16, 0x40000000); }},
      {"metrics printer name past the end", [](Resources& r, DWORD) { Put32(r[{258, 2}], 8, 0xFFFFFFF0); }},
      {"metrics face-name offset outside the IFIMETRICS", [](Resources& r, DWORD) {
         // The DWORD at byte 12 says where the IFIMETRICS starts, so the damaged field is found
         // relative to it and not at a fixed place.
         auto& m = r[{258, 3}];
         Put32(m, Get32(m, 12) + 16, 0x7FFF0000);
       }},
      {"metrics of another version", [](Resources& r, DWORD) { Put32(r[{258, 4}], 0, 0x20000); }},
      {"missing second directory", [](Resources& r, DWORD) { r.erase({373, 2}); }},
      {"missing first directory", [](Resources& r, DWORD) { r.erase({272, 1}); }},
  };
  for (const Case& c : cases) {
    // Each case starts from an undamaged copy, so a failure belongs to the one damage named in the
    // message.
    Resources damaged = resources_;
    c.damage(damaged, count);
    EXPECT_EQ(ParseDeviceFontDirectory(ReadMap, &damaged, 1252, nullptr), nullptr) << c.name;
  }
  // A proportional Japanese face without its double-byte widths, only under
  // the Japanese code page (elsewhere the record is dropped unread).
  Resources cut = resources_;
  // Cuts the block short but leaves it present. A block that is absent is tolerated, as the last
  // part of this test shows.
  cut[{258, 19}].resize(1000);
  EXPECT_EQ(ParseDeviceFontDirectory(ReadMap, &cut, 932, nullptr), nullptr);
  DeviceFontDirectory* d = ParseDeviceFontDirectory(ReadMap, &cut, 1252, nullptr);
  EXPECT_NE(d, nullptr);
  FreeDeviceFontDirectory(d);
  // A missing metrics block leaves that font without metrics.
  Resources none = resources_;
  none.erase({258, 1});
  d = ParseDeviceFontDirectory(ReadMap, &none, 1252, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->fonts[0].metrics, nullptr);
  // The next font keeps its metrics, so one absent block does not shift or clear the others.
  EXPECT_NE(d->fonts[1].metrics, nullptr);
  FreeDeviceFontDirectory(d);
  (void)r0;
}

// Each glyph set must pass the validator, then is written to a file and compared by a Python
// script. Set 6 also gets one mapping looked up by hand, and damaged copies of the first set must
// be refused.
TEST_F(FontDirectoryTest, GlyphSetsMatchPythonCodecs) {
  Resources sets = ModuleResources(u"ZEBJ_UM.DLL", {kGlyphSetType});
  ASSERT_EQ(sets.size(), 4u);
  for (auto& [key, data] : sets) {
    EXPECT_TRUE(ValidGlyphSet(data.data(), static_cast<DWORD>(data.size()))) << key.second;
    const std::string path = root_ + "/gs" + std::to_string(key.second) + ".bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    // The script's error output is merged in, so a Python failure shows up in the test message.
    const std::string cmd = "/usr/bin/python3 '" + SourceDir() + "/driver/pcl/gdi/tests/glyph_set_oracle.py' " +
                            std::to_string(key.second) + " '" + path + "' 2>&1";
    std::string out;
    // If the command cannot start, the output stays empty and the search for the verdict fails the
    // test.
    FILE* p = popen(cmd.c_str(), "r");
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    // The newline belongs to the match, so the count must be 0 and not merely begin with that
    // digit.
    EXPECT_NE(out.find("wrong 0\n"), std::string::npos) << key.second << "\n" << out;
    std::printf("glyph set %u: %s", key.second, out.c_str());
    if (key.second == 6) {
      // U+3000 is 0x8140.
      DWORD runs = Get32(data, 12), head = Get32(data, 0), k = 0;
      bool found = false;
      for (DWORD r = 0; r < runs && !found; ++r) {
        // Runs start at byte 16 and take 8 bytes each, with the first character and then the glyph
        // count as little-endian words.
        const WORD first = static_cast<WORD>(data[16 + 8 * r] | data[17 + 8 * r] << 8);
        const WORD n = static_cast<WORD>(data[18 + 8 * r] | data[19 + 8 * r] << 8);
        // The sum is done in int, so a run ending at 0xFFFF gives 0x10000 and does not wrap to 0.
        if (first <= 0x3000 && 0x3000 < first + n) {
          // Codes are stored as one DWORD per glyph in run order. If 100 glyphs came before a run
          // starting at 0x2FFE, U+3000 would be entry 102, at head + 408.
          EXPECT_EQ(Get32(data, head + 4 * (k + 0x3000 - first)), 0x8140u);
          found = true;
        }
        // Counts the glyphs of the runs already passed, which is the table index where the next
        // run begins.
        k += n;
      }
      EXPECT_TRUE(found);
    }
  }
  // Damaged glyph sets.
  std::vector<BYTE> g = sets.begin()->second;
  std::vector<BYTE> bad = g;
  Put32(bad, 8, Get32(bad, 8) + 1);  // one glyph more than the runs hold
  EXPECT_FALSE(ValidGlyphSet(bad.data(), static_cast<DWORD>(bad.size())));
  bad = g;
  Put32(bad, 12, Get32(bad, 12) + 1);  // header size disagrees with the runs
  EXPECT_FALSE(ValidGlyphSet(bad.data(), static_cast<DWORD>(bad.size())));
  // Only the stated size shrinks. The last four bytes are still in memory, so the refusal must
  // come from the size check.
  EXPECT_FALSE(ValidGlyphSet(g.data(), static_cast<DWORD>(g.size() - 4)));
}

}  // namespace
}  // namespace ze::testing
