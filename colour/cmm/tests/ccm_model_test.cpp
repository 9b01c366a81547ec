// The printer colour model's record handling and table access: kind mapping,
// the merge of parameter table and caller records, the delta record of the
// Lab-grid table, settings and factors, and the tables it selects.

#include "colour/cmm/ccm_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "colour/cmm/ccm_rom_tables.h"
#include "colour/cmm/cms_module_state.h"
#include "colour/tables/cmdt_exports.h"
#include "platform/module/module.h"

namespace {

uint8_t* Bytes(CMS_CCMAdjustRecord& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* Bytes(const CMS_CCMAdjustRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }

// Fills the record with one byte value so that a merged byte tells by itself which record it came
// from, then restores the mark, without which the merge ignores a caller's record and the delta
// step finds no deltas.
CMS_CCMAdjustRecord Marked(uint8_t fill) {
  CMS_CCMAdjustRecord r;
  std::memset(&r, fill, sizeof r);
  r.mark = kCMS_CCMRecordMark;
  return r;
}

// Rows are table types, columns modes. Mode 3 and type 4 give 2 whatever the other value is, and a
// negative type or mode gives 2 as well.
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
    // Not a bit mask: 3 takes the third block alone and 4 the first two, while 0, 8 and negative
    // values keep the table's blocks.
    float selector;
    bool mark;
    bool a[3];  // blocks 8..63, 64..191, 192..227 from the caller
  } cases[] = {
      {"0", 0.0f, true, {false, false, false}},
      {"1", 1.0f, true, {true, false, false}},
      {"2", 2.0f, true, {false, true, false}},
      {"3", 3.0f, true, {false, false, true}},
      {"4", 4.0f, true, {true, true, false}},
      {"5", 5.0f, true, {true, false, true}},
      {"6", 6.0f, true, {false, true, true}},
      {"7", 7.0f, true, {true, true, true}},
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

// Pairs are a working value and its delta, and the sum is held to the field's range. The gammas
// sum to 3.4, 0.1 and 2.3 and end as 3, 1/3 and 2.3. Even places of gammaGain hold gammas and odd
// ones gains; the gains end as 1 although the working record holds 0 and one delta is 5.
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
  // Chromaticities are held to a distance and not to a range: 0.94 is 0.30 from the reference 0.64
  // and is pulled back along the same line to 0.84, at radius 0.2. Green's shift of 0.05 lies
  // inside the circle and passes.
  d.chromaticity[0] = 0.30f;  // red to (0.94, 0.33)
  d.chromaticity[3] = 0.05f;  // green y to 0.65: near enough
  // 101 is a marker for "hold" and not a shift, so the delta must not be added; the sum 51 would
  // silently turn it into an ordinary shift.
  w.hueShift[0] = 101;        // held primary
  d.hueShift[0] = -50;
  w.hueShift[1] = 90;
  d.hueShift[1] = 30;  // 120 -> 100
  w.anchorWeight[0] = 10;
  // The delta byte is read as signed: -20 is stored as 236, and adding that unsigned to 10 would
  // give 246 and not 0.
  d.anchorWeight[0] = uint8_t(int8_t(-20));  // unsigned 10 - 20 -> 0
  w.anchorWeight[1] = 250;
  // The sum needs more than a byte, since 260 would wrap to 4 before the limit of 255 could act.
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

// An unmarked delta record means that there is nothing to add: success, with the working record
// unchanged to the byte. An unmarked working record is an error, returned as true.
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
  // The path has to be set before the object is made, since the module is expected to be loaded
  // right after construction.
  std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
  {
    RomTables t;
    ASSERT_TRUE(t.Loaded());
    // Loading the same module twice in one process yields the same image, which is why table
    // addresses from this handle can be compared with those the class returns. The extra load is
    // given back by FreeLibrary below.
    HMODULE direct = LoadLibraryA("ZEHSCMDT.DLL");
    ASSERT_NE(direct, nullptr);
    // The model releases the module's instance after each lookup, so the
    // expected tables are looked up the same way.
    auto get = ze::ProcAddress<CMDT_GetInstFn>(direct, "getinst");
    auto del = ze::ProcAddress<CMDT_DelInstFn>(direct, "delinst");
    auto lutFn = ze::ProcAddress<CMDT_GetTable6Fn>(direct, "stGetCCMLUT");
    auto paramFn = ze::ProcAddress<CMDT_GetTable1Fn>(direct, "stGetCCMPARAM");
    auto otherFn = ze::ProcAddress<CMDT_GetTableFn>(direct, "stGetOTHERTBL");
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
    // A refused selection has to clear the table pointer; keeping the one from the previous call
    // would let a caller go on with the wrong table.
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

// ---- the configured model --------------------------------------------------

namespace {

class CCMModel : public ::testing::Test {
 protected:
  void SetUp() override { std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL"); }
  void TearDown() override { CMS_TablesDllPath[0] = 0; }

  // The Lab-grid table the model selects, looked up as it does.
  static const uint8_t* LabGrid(int mode, int res, int kind, int flag, int black, int depth) {
    HMODULE direct = LoadLibraryA("ZEHSCMDT.DLL");
    auto get = ze::ProcAddress<CMDT_GetInstFn>(direct, "getinst");
    auto del = ze::ProcAddress<CMDT_DelInstFn>(direct, "delinst");
    auto lut = ze::ProcAddress<CMDT_GetTable6Fn>(direct, "stGetCCMLUT");
    CMS_TableManager* inst = get();
    const void* t = lut(inst, mode, res, kind, flag, black, depth);
    del(inst);
    FreeLibrary(direct);  // the model's own load keeps the module in memory
    return static_cast<const uint8_t*>(t);
  }
};

// CMS_GetCCMInstance hands out the same pointer while a model lives, so just one Model may own it;
// a second owner would delete it twice. Deleting also makes the next call create a new model.
struct ModelDeleter {
  void operator()(CMS_CCM* m) const { delete m; }
};
using Model = std::unique_ptr<CMS_CCM, ModelDeleter>;

TEST_F(CCMModel, OneModelAtATime) {
  Model m(CMS_GetCCMInstance());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(CMS_GetCCMInstance(), m.get());
  m.reset();  // the destructor clears the process-wide pointer
  Model again(CMS_GetCCMInstance());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(CMS_GetCCMInstance(), again.get());
}

TEST_F(CCMModel, PaperWhiteAndFullBlackFromTheTables) {
  for (int black : {3, 2}) {
    SCOPED_TRACE(black);
    Model m(CMS_GetCCMInstance());
    ASSERT_FALSE(m->Configure(nullptr, 0, 0, 1, 1, 0, black, 0));
    uint8_t out[4];
    const uint8_t white[3] = {255, 255, 255}, dark[3] = {0, 0, 0};
    m->ConvertRGB(white, out);
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
    const float labWhite[3] = {100, 0, 0};
    m->ConvertLab(labWhite, out);
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
    m->ConvertRGB(dark, out);
    if (black == 3) {
      EXPECT_EQ(out[0] & out[1] & out[2], 255);
    } else {
      // With black 2 the dark colour is not tied to full inks, so the expected bytes are read from
      // the table that the model selected with the same arguments.
      const uint8_t* table = LabGrid(0, 1, 1, 0, black, 0);
      ASSERT_NE(table, nullptr);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], table[55821 + k]) << k;
    }
  }
}

TEST_F(CCMModel, CallersRecordReachesTheWorkingRecord) {
  Model m(CMS_GetCCMInstance());
  CMS_CCMAdjustRecord caller;
  std::memset(&caller, 0, sizeof caller);
  caller.mark = kCMS_CCMRecordMark;
  caller.mergeSelector = 3;  // the viewing block from the caller
  caller.viewWhite[0] = 0.35f;
  caller.viewWhite[1] = 0.36f;
  caller.gammaGain[0] = 9.0f;  // not taken with selector 3
  ASSERT_FALSE(m->Configure(&caller, 0, 0, 1, 1, 0, 3, 0));
  EXPECT_FLOAT_EQ(m->Params().record.viewWhite[0], 0.35f);
  EXPECT_FLOAT_EQ(m->Params().record.viewWhite[1], 0.36f);
  // The caller's 9 would show here as 9, or as 3 if held to the gamma limit; the strict bound
  // excludes both.
  EXPECT_LT(m->Params().record.Gamma(0), 3.0f);
  EXPECT_EQ(m->Params().record.mark, kCMS_CCMRecordMark);
}

// Held primaries: with every hue shift at "hold" (101) from the caller,
// pure red lands on the printer's red and prints with pure inks.
TEST_F(CCMModel, HeldPrimariesPrintWithPureInks) {
  Model m(CMS_GetCCMInstance());
  CMS_CCMAdjustRecord caller;
  // A first run is needed to obtain a complete working record; the caller's record is then a copy
  // with changed hue shifts, so the other settings stay as the tables give them.
  ASSERT_FALSE(m->Configure(nullptr, 0, 0, 1, 1, 0, 3, 0));
  caller = m->Params().record;
  caller.mergeSelector = 2;  // the settings block from the caller
  for (int8_t& h : caller.hueShift) h = 101;
  // Must precede the next instance call. With the old model alive that call would return the same
  // pointer, and reset would then delete the object it had just been given.
  m.reset();
  m.reset(CMS_GetCCMInstance());
  ASSERT_FALSE(m->Configure(&caller, 0, 0, 1, 1, 0, 3, 0));
  const uint8_t primaries[6][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
  // Each ink row is 255 minus the colour row: red (255, 0, 0) prints as (0, 255, 255). The fourth
  // ink is not compared.
  const uint8_t inks[6][3] = {{0, 255, 255}, {0, 0, 255}, {255, 0, 255}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}};
  for (int i = 0; i < 6; ++i) {
    uint8_t out[4];
    m->ConvertRGB(primaries[i], out);
    EXPECT_EQ(out[0], inks[i][0]) << i;
    EXPECT_EQ(out[1], inks[i][1]) << i;
    EXPECT_EQ(out[2], inks[i][2]) << i;
  }
}

// A copy converts every colour as the model itself does, whatever the order
// of the colours on either (each colour's result depends on it alone); a
// model that is not configured has no copy.
TEST_F(CCMModel, CopiesConvertAsTheModelDoes) {
  {
    Model fresh(CMS_GetCCMInstance());
    EXPECT_EQ(fresh->MakeCopy(), nullptr);
  }
  CMS_CCMAdjustRecord held;
  {
    Model m(CMS_GetCCMInstance());
    ASSERT_FALSE(m->Configure(nullptr, 0, 0, 1, 1, 0, 3, 0));
    held = m->Params().record;
  }
  held.mergeSelector = 2;
  for (int8_t& h : held.hueShift) h = 101;
  struct Case {
    const char* name;
    const CMS_CCMAdjustRecord* record;
    int black, flag;
  } cases[] = {{"CMY", nullptr, 3, 0}, {"CMYK flag 1", nullptr, 2, 1}, {"held primaries", &held, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m(CMS_GetCCMInstance());
    ASSERT_FALSE(m->Configure(c.record, 0, 0, 1, 1, c.flag, c.black, 0));
    std::unique_ptr<CMS_CCM> copy = m->MakeCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(CMS_GetCCMInstance(), m.get());  // the copy is not the process-wide model
    std::vector<std::array<float, 3>> labs;
    for (float L = 0; L <= 100; L += 12.5f)
      for (float a = -128; a <= 127; a += 17)
        for (float b = -128; b <= 127; b += 23) labs.push_back({L, a, b});
    std::vector<std::array<uint8_t, 4>> mine(labs.size()), theirs(labs.size());
    for (size_t i = 0; i < labs.size(); ++i) m->ConvertLab(labs[i].data(), mine[i].data());
    // The copy goes through the list backwards, so the two convert different colours before a
    // given one, and state carried over from an earlier conversion would show as a difference.
    for (size_t i = labs.size(); i-- > 0;) copy->ConvertLab(labs[i].data(), theirs[i].data());
    for (size_t i = 0; i < labs.size(); ++i) ASSERT_EQ(mine[i], theirs[i]) << labs[i][0] << " " << labs[i][1] << " " << labs[i][2];
    // The three base-9 digits of n, times 32, give the channels: n = 105 has the digits 1, 2, 6
    // and gives (32, 64, 192). Steps of 7 visit 105 of the 729 values.
    for (int n = 0; n < 9 * 9 * 9; n += 7) {
      const uint8_t rgb[3] = {uint8_t(n / 81 * 32), uint8_t(n / 9 % 9 * 32), uint8_t(std::min(n % 9 * 32, 255))};
      uint8_t x[4], y[4];
      copy->ConvertRGB(rgb, y);
      m->ConvertRGB(rgb, x);
      ASSERT_EQ(std::memcmp(x, y, 4), 0) << n;
    }
  }
}

TEST_F(CCMModel, WithoutTablesConfigurationFails) {
  // Cleared after SetUp and before the model is made, so that neither construction nor Configure
  // finds a module.
  CMS_TablesDllPath[0] = 0;
  Model m(CMS_GetCCMInstance());
  EXPECT_TRUE(m->Configure(nullptr, 0, 0, 1, 1, 0, 3, 0));
  std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
  Model ok(nullptr);
  // The first model has to go before the second is asked for; otherwise ok would own the same
  // pointer, and it would be the model that was made without tables.
  m.reset();
  ok.reset(CMS_GetCCMInstance());
  EXPECT_TRUE(ok->Configure(nullptr, 0, 0, 9, 1, 0, 3, 0));  // resolution class outside the module's range
}

}  // namespace
