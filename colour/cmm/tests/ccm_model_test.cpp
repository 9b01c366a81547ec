// The printer colour model's record handling and table access: kind mapping,
// the merge of parameter table and caller records, the delta record of the
// Lab-grid table, settings and factors, and the tables it selects.

#include "colour/cmm/ccm_rom_tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "colour/cmm/cms_module_state.h"
#include "colour/tables/cmdt_exports.h"
#include "platform/module/module.h"

namespace {

uint8_t* Bytes(CMS_CCMAdjustRecord& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* Bytes(const CMS_CCMAdjustRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }

CMS_CCMAdjustRecord Marked(uint8_t fill) {
  CMS_CCMAdjustRecord r;
  std::memset(&r, fill, sizeof r);
  r.mark = kCMS_CCMRecordMark;
  return r;
}

TEST(CCMKind, MapsTableTypeAndMode) {
  const int want[5][4] = {{0, 1, 1, 2}, {0, 0, 0, 2}, {1, 1, 1, 2}, {1, 0, 0, 2}, {2, 2, 2, 2}};
  for (int type = 0; type < 5; ++type)
    for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(CMS_MapCCMKind(type, mode), want[type][mode]) << type << mode;
  EXPECT_EQ(CMS_MapCCMKind(0, 3), 2);
  EXPECT_EQ(CMS_MapCCMKind(3, 0), 1);
  EXPECT_EQ(CMS_MapCCMKind(-1, 0), 2);
  EXPECT_EQ(CMS_MapCCMKind(0, -1), 2);
}

TEST(CCMRecordMerge, SelectorPicksTheCallersBlocks) {
  const CMS_CCMAdjustRecord table = Marked(0x11);
  struct Case {
    const char* name;
    float selector;
    bool mark;
    bool a[3];  // blocks 8..63, 64..191, 192..227 from the caller
  } cases[] = {
      {"0", 0.0f, true, {false, false, false}},  {"1", 1.0f, true, {true, false, false}},
      {"2", 2.0f, true, {false, true, false}},   {"3", 3.0f, true, {false, false, true}},
      {"4", 4.0f, true, {true, true, false}},    {"5", 5.0f, true, {true, false, true}},
      {"6", 6.0f, true, {false, true, true}},    {"7", 7.0f, true, {true, true, true}},
      {"2.5 acts as 2", 2.5f, true, {false, true, false}},
      {"8 is another value", 8.0f, true, {false, false, false}},
      {"negative", -1.0f, true, {false, false, false}},
      {"unmarked caller", 7.0f, false, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMS_CCMAdjustRecord caller = Marked(0x22);
    if (!c.mark) caller.mark = 0;
    caller.mergeSelector = c.selector;
    CMS_CCMAdjustRecord w;
    CMS_CCM_MergeRecords(table, &caller, w);
    const size_t bounds[4] = {8, 64, 192, 228};
    for (int b = 0; b < 3; ++b)
      for (size_t at = bounds[b]; at < bounds[b + 1]; ++at) {
        const CMS_CCMAdjustRecord& src = c.a[b] ? caller : table;
        ASSERT_EQ(Bytes(w)[at], Bytes(src)[at]) << "byte " << at;
      }
    EXPECT_EQ(std::memcmp(&w, &table, 8), 0);
  }
  CMS_CCMAdjustRecord w;
  CMS_CCM_MergeRecords(table, nullptr, w);
  EXPECT_EQ(std::memcmp(&w, &table, sizeof w), 0);
}

TEST(CCMRecordDelta, ValuesAreHeldToTheirRanges) {
  CMS_CCMAdjustRecord w = Marked(0), d = Marked(0);
  w.gammaGain[0] = 2.9f;  // gamma R
  d.gammaGain[0] = 0.5f;
  w.gammaGain[2] = 0.5f;  // gamma G
  d.gammaGain[2] = -0.4f;
  w.gammaGain[4] = 2.2f;  // gamma B
  d.gammaGain[4] = 0.1f;
  d.gammaGain[1] = 5.0f;  // a gain delta is not used
  const float ref[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
  for (int i = 0; i < 8; ++i) w.chromaticity[i] = ref[i];
  d.chromaticity[0] = 0.30f;  // red to (0.94, 0.33)
  d.chromaticity[3] = 0.05f;  // green y to 0.65: near enough
  w.hueShift[0] = 101;        // held primary
  d.hueShift[0] = -50;
  w.hueShift[1] = 90;
  d.hueShift[1] = 30;  // 120 -> 100
  w.anchorWeight[0] = 10;
  d.anchorWeight[0] = uint8_t(int8_t(-20));  // unsigned 10 - 20 -> 0
  w.anchorWeight[1] = 250;
  d.anchorWeight[1] = 10;  // 260 -> 255
  w.anchorLightness[0] = 195;
  d.anchorLightness[0] = 10;  // 205 -> 200
  w.greyOffsetT[0] = -95;
  d.greyOffsetT[0] = -10;  // -105 -> -100
  w.unused178[0] = 7;
  d.unused178[0] = 9;  // not read: stays
  w.viewWhite[0] = 0.3457f;
  w.viewWhite[1] = 0.3585f;
  d.viewWhite[1] = -0.5f;  // far below: onto the circle
  w.unused200[0] = 1234;
  d.unused200[0] = 99;

  ASSERT_FALSE(CMS_CCM_ApplyDeltaRecord(w, d));
  EXPECT_FLOAT_EQ(w.Gamma(0), 3.0f);
  EXPECT_FLOAT_EQ(w.Gamma(1), 0.33333334f);
  EXPECT_FLOAT_EQ(w.Gamma(2), 2.3f);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(w.Gain(c), 1.0f);
  EXPECT_NEAR(w.chromaticity[0], 0.84f, 1e-6);
  EXPECT_NEAR(w.chromaticity[1], 0.33f, 1e-6);
  EXPECT_FLOAT_EQ(w.chromaticity[3], 0.65f);
  EXPECT_EQ(w.hueShift[0], 101);
  EXPECT_EQ(w.hueShift[1], 100);
  EXPECT_EQ(w.anchorWeight[0], 0);
  EXPECT_EQ(w.anchorWeight[1], 255);
  EXPECT_EQ(w.anchorLightness[0], 200);
  EXPECT_EQ(w.greyOffsetT[0], -100);
  EXPECT_EQ(w.unused178[0], 7);
  EXPECT_NEAR(w.viewWhite[0], 0.3457f, 1e-6);
  EXPECT_NEAR(w.viewWhite[1], 0.1585f, 1e-6);
  EXPECT_EQ(w.unused200[0], 1234u);
}

TEST(CCMRecordDelta, MarksDecide) {
  CMS_CCMAdjustRecord w = Marked(3), d = Marked(3);
  d.mark = 0;
  const CMS_CCMAdjustRecord before = w;
  EXPECT_FALSE(CMS_CCM_ApplyDeltaRecord(w, d));  // no deltas
  EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0);
  w.mark = 0;
  EXPECT_TRUE(CMS_CCM_ApplyDeltaRecord(w, Marked(3)));
}

class RomTables : public CMS_CCM_RomTbls {
 public:
  bool Loaded() const { return tablesModule.Loaded(); }
};

TEST(CCMRomTables, SelectionsReachTheTableModule) {
  std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
  {
    RomTables t;
    ASSERT_TRUE(t.Loaded());
    HMODULE direct = LoadLibraryA("ZEHSCMDT.DLL");
    ASSERT_NE(direct, nullptr);
    // The model releases the module's instance after each lookup, so the
    // expected tables are looked up the same way.
    auto get = reinterpret_cast<CMDT_GetInstFn>(GetProcAddress(direct, "getinst"));
    auto del = reinterpret_cast<CMDT_DelInstFn>(GetProcAddress(direct, "delinst"));
    auto lutFn = reinterpret_cast<CMDT_GetTable6Fn>(GetProcAddress(direct, "stGetCCMLUT"));
    auto paramFn = reinterpret_cast<CMDT_GetTable1Fn>(GetProcAddress(direct, "stGetCCMPARAM"));
    auto otherFn = reinterpret_cast<CMDT_GetTableFn>(GetProcAddress(direct, "stGetOTHERTBL"));
    auto once = [&](auto fn, auto... args) {
      CMS_TableManager* inst = get();
      const void* t = fn(inst, args...);
      del(inst);
      return static_cast<const uint8_t*>(t);
    };
    auto param = [&](int k) { return once(paramFn, k); };
    auto lut = [&](int a, int b, int c, int d, int e, int f) { return once(lutFn, a, b, c, d, e, f); };
    for (int k = 0; k < 3; ++k) {
      t.SetKind(k);
      EXPECT_EQ(t.ParamTable(), param(k));
      EXPECT_NE(t.ParamTable(), nullptr);
    }
    t.SelectCCMLUT(0, 1, 1, 0, 3, 0);
    EXPECT_EQ(t.LutTable(), lut(0, 1, 1, 0, 3, 0));
    EXPECT_EQ(t.BlackMode(), 3);
    t.SelectCCMLUT(2, 1, 1, 1, 2, 2);
    EXPECT_EQ(t.LutTable(), lut(2, 1, 1, 1, 2, 2));
    t.SelectCCMLUT(0, 7, 1, 0, 3, 0);  // resolution class outside the module's range
    EXPECT_EQ(t.LutTable(), nullptr);
    t.LoadOtherTable();
    EXPECT_EQ(t.OtherTable(), once(otherFn));
    EXPECT_NE(t.OtherTable(), nullptr);
    FreeLibrary(direct);
  }
  std::strcpy(CMS_TablesDllPath, "NOSUCHMODULE.DLL");
  {
    RomTables t;
    EXPECT_FALSE(t.Loaded());
    t.SetKind(0);
    t.SelectCCMLUT(0, 1, 1, 0, 3, 0);
    t.LoadOtherTable();
    EXPECT_EQ(t.ParamTable(), nullptr);
    EXPECT_EQ(t.LutTable(), nullptr);
    EXPECT_EQ(t.OtherTable(), nullptr);
  }
  CMS_TablesDllPath[0] = 0;
}

}  // namespace
