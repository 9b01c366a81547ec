// The colour table module through the platform loader: the directory and its
// index formulas, the Lab-grid table format, and the generated tables'
// physical sanity (ranges and monotonicity, not exact bytes).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "colour/tables/cmdt_exports.h"
#include "colour/tables/cmdt_table_manager.h"
#include "platform/module/module.h"

namespace {

// Assembling the value byte by byte makes the result independent of the host's byte order and of
// the alignment of p. The casts come before the shifts so that a high top byte is not shifted into
// the sign bit of an int.
uint32_t LE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t LE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// memcpy carries the bits over without an aliasing violation; this relies on float being a 32-bit
// type with the tables' encoding.
float F32(const uint8_t* p) {
  const uint32_t v = LE32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
double F64(const uint8_t* p) {
  uint64_t v = 0;
  // Starts at the most significant byte, p[7], so that each shift makes room for the next lower
  // one.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// Loads the module once for the whole suite, then looks up the exports and takes an instance for
// each test. TearDown deletes that instance, so every test starts from a newly built directory.
class TablesModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryA("ZEHSCMDT.DLL");
    ASSERT_NE(module_, nullptr) << "ZEHSCMDT.so not found (ZE_BUILD_BIN)";
  }
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }
  template <typename Fn>
  static Fn Get(const char* name) {
    auto fn = ze::ProcAddress<Fn>(module_, name);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. SetUp therefore reports every missing name before its own ASSERT_TRUE stops
    // the test.
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  void SetUp() override {
    getinst = Get<CMDT_GetInstFn>("getinst");
    delinst = Get<CMDT_DelInstFn>("delinst");
    other = Get<CMDT_GetTableFn>("stGetOTHERTBL");
    ccmparam = Get<CMDT_GetTable1Fn>("stGetCCMPARAM");
    bktbl = Get<CMDT_GetTable1Fn>("stGetBKTBL");
    filterconf = Get<CMDT_GetTable1Fn>("stGetFILTERCONF");
    gamma = Get<CMDT_GetTable4Fn>("stGetGAMMATBL");
    datarf = Get<CMDT_GetTable4Fn>("stGetDATARF_C");
    convert = Get<CMDT_GetTable4Fn>("stGetCONVERT");
    gradat = Get<CMDT_GetTable4Fn>("stGetGRADATDENSITY");
    target = Get<CMDT_GetTable4Fn>("stGetTARGETDENSITY");
    lut = Get<CMDT_GetTable6Fn>("stGetCCMLUT");
    ASSERT_TRUE(getinst && delinst && other && ccmparam && bktbl && filterconf && gamma && datarf && convert &&
                gradat && target && lut);
    inst = getinst();
    ASSERT_NE(inst, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, when delinst may still be null. A null
    // inst needs no test, since delinst ignores it.
    if (delinst) delinst(inst);
  }
  const uint8_t* P(const void* p) { return static_cast<const uint8_t*>(p); }

  // Static because GoogleTest constructs a new fixture object for each test, while the module
  // handle has to last for the suite.
  static HMODULE module_;
  CMDT_GetInstFn getinst = nullptr;
  CMDT_DelInstFn delinst = nullptr;
  CMDT_GetTableFn other = nullptr;
  CMDT_GetTable1Fn ccmparam = nullptr, bktbl = nullptr, filterconf = nullptr;
  CMDT_GetTable4Fn gamma = nullptr, datarf = nullptr, convert = nullptr, gradat = nullptr, target = nullptr;
  CMDT_GetTable6Fn lut = nullptr;
  CMS_TableManager* inst = nullptr;
};
HMODULE TablesModule::module_ = nullptr;

// --- index formulas ------------------------------------------------------------

TEST(CmdtIndex, ConfigurationAndLutFormulas) {
  // The expected indices are written out as numbers, so an error in the formulas cannot cancel
  // itself. For "mode 3 everything" they are 48 * 3 + 12 * 3 + 3 * 3 + 2 = 191, and 4 * 191 + 1 =
  // 765 with the flag set.
  struct Case {
    const char* name;
    int mode, res, kind, depth, flag, configuration, lut;
  } cases[] = {
      {"all zero", 0, 0, 0, 0, 0, 0, 0},
      {"kind 1", 0, 0, 1, 0, 0, 1, 4},
      {"kind 2", 0, 0, 2, 0, 0, 2, 8},
      {"kind 3 acts as 1", 0, 0, 3, 0, 0, 1, 4},
      {"kind -1 acts as 1", 0, 0, -1, 0, 0, 1, 4},
      {"flag 1", 0, 0, 0, 0, 1, 0, 1},
      {"flag -5 counts as set", 0, 0, 0, 0, -5, 0, 1},
      {"depth 2", 0, 0, 0, 2, 0, 6, 24},
      {"depth 4 acts as 0", 0, 0, 0, 4, 0, 0, 0},
      {"res 3", 0, 3, 0, 0, 0, 36, 144},
      {"mode 1", 1, 0, 0, 0, 0, 48, 192},
      {"mode 3 everything", 3, 3, 2, 3, 1, 191, 765},
      {"mode 9 acts as 0", 9, 1, 1, 2, 0, 19, 76},
      {"mode -1 acts as 0", -1, 1, 1, 2, 1, 19, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cmdt::ConfigurationIndex(c.mode, c.res, c.kind, c.depth), c.configuration);
    EXPECT_EQ(cmdt::LutIndex(c.mode, c.res, c.kind, c.flag, c.depth), c.lut);
  }
  // The resolution class is the one argument that is refused; the others fold into range, as the
  // cases above show.
  EXPECT_EQ(cmdt::ConfigurationIndex(0, 4, 0, 0), -1);
  EXPECT_EQ(cmdt::LutIndex(0, -1, 0, 0, 0), -1);
}

TEST_F(TablesModule, SmallAccessorsSelectTheirTables) {
  EXPECT_EQ(bktbl(inst, 7), bktbl(inst, 3));
  EXPECT_EQ(bktbl(inst, -1), bktbl(inst, 3));
  // Compares neighbours only, up to tables 2 and 3; it would not notice table 0 equal to table 2.
  for (int t = 0; t < 3; ++t) EXPECT_NE(bktbl(inst, t), bktbl(inst, t + 1)) << t;
  EXPECT_EQ(ccmparam(inst, 2), ccmparam(inst, 1));
  EXPECT_NE(ccmparam(inst, 1), ccmparam(inst, 0));
  EXPECT_EQ(ccmparam(inst, 3), ccmparam(inst, 0));
  EXPECT_EQ(ccmparam(inst, -2), ccmparam(inst, 0));
  for (int t : {1, 2, 3, 4, -1}) EXPECT_EQ(filterconf(inst, t), filterconf(inst, 0)) << t;
  EXPECT_NE(other(inst), nullptr);
}

TEST_F(TablesModule, ConfigurationCatalogue) {
  // (res, depth, kind) of the three own tables, then a shared one.
  const void* own0 = gamma(inst, 0, 0, 1, 0);
  // The arguments run mode, class, kind, depth. These two calls differ only in depth, 0 against 2,
  // and reach catalogue tables 1 and 2.
  const void* own1 = gamma(inst, 0, 1, 1, 0);
  const void* own2 = gamma(inst, 0, 1, 1, 2);
  const void* common = gamma(inst, 0, 2, 1, 0);
  EXPECT_TRUE(own0 != own1 && own1 != own2 && own0 != own2 && common != own0 && common != own1 && common != own2);
  EXPECT_EQ(gamma(inst, 9, 0, 1, 0), own0);  // mode 9 is mode 0
  // This reads entry 144 + 12 + 6 + 1 = 163 while own2 came from entry 19, so it shows two entries
  // sharing one table.
  EXPECT_EQ(gamma(inst, 3, 1, 7, 2), own2);  // mode makes no difference; kind 7 is 1
  EXPECT_EQ(gamma(inst, 0, 1, 0, 0), common);
  EXPECT_EQ(gamma(inst, 0, 1, 1, 5), own1);  // depth 5 is depth 0
  for (auto fn : {convert, gradat, target}) {
    EXPECT_NE(fn(inst, 0, 0, 1, 0), fn(inst, 0, 1, 1, 0));
    // Both calls land on the shared table, through kinds 0 and 2, although mode, class and depth
    // differ as well.
    EXPECT_EQ(fn(inst, 2, 3, 0, 1), fn(inst, 1, 2, 2, 3));
  }
  // DATARF_C: the common table also serves resolution class 0.
  EXPECT_EQ(datarf(inst, 0, 0, 1, 0), datarf(inst, 0, 3, 2, 3));
  EXPECT_NE(datarf(inst, 0, 1, 1, 0), datarf(inst, 0, 0, 1, 0));
  EXPECT_NE(datarf(inst, 0, 1, 1, 2), datarf(inst, 0, 1, 1, 0));
  EXPECT_EQ(gamma(inst, 0, 4, 1, 0), nullptr);  // resolution class out of range
}

TEST_F(TablesModule, LabGridSets) {
  // The arguments run mode, class, kind, flag, black mode, depth. a0 to a5 walk the three pairs of
  // set A with the flag off and on, and the last two entries of the list below are set B.
  const void* a0 = lut(inst, 0, 0, 1, 0, 3, 0);
  const void* a1 = lut(inst, 0, 0, 1, 1, 3, 0);
  const void* a2 = lut(inst, 2, 1, 1, 0, 3, 0);
  const void* a3 = lut(inst, 2, 1, 1, 1, 3, 0);
  const void* a4 = lut(inst, 0, 1, 1, 0, 3, 2);
  const void* a5 = lut(inst, 0, 1, 1, 1, 3, 2);
  const std::vector<const void*> distinct = {a0, a1, a2, a3, a4, a5, lut(inst, 0, 0, 0, 0, 2, 0),
                                             lut(inst, 0, 0, 0, 1, 2, 0)};
  for (size_t i = 0; i < distinct.size(); ++i)
    for (size_t j = i + 1; j < distinct.size(); ++j) EXPECT_NE(distinct[i], distinct[j]) << i << " " << j;
  // Kind 0 has no table of its own, so it falls back to the first pair, the one that a0 and a1
  // came from; flag 7 counts as 1.
  EXPECT_EQ(lut(inst, 1, 3, 0, 0, 3, 1), a0);
  EXPECT_EQ(lut(inst, 1, 3, 0, 7, 3, 1), a1);
  // Black mode 2: set B whatever the other arguments.
  for (int res = 0; res < 4; ++res)
    for (int flag = 0; flag < 2; ++flag)
      EXPECT_EQ(lut(inst, res, res, 1, flag, 2, 2 * flag), distinct[6 + flag]) << res << flag;
}

TEST_F(TablesModule, NullInstanceAndLifetime) {
  EXPECT_EQ(other(nullptr), nullptr);
  EXPECT_EQ(ccmparam(nullptr, 1), nullptr);
  EXPECT_EQ(bktbl(nullptr, 0), nullptr);
  EXPECT_EQ(filterconf(nullptr, 0), nullptr);
  for (auto fn : {gamma, datarf, convert, gradat, target}) EXPECT_EQ(fn(nullptr, 0, 0, 1, 0), nullptr);
  EXPECT_EQ(lut(nullptr, 0, 0, 1, 0, 3, 0), nullptr);
  delinst(nullptr);

  EXPECT_EQ(getinst(), inst);  // the same instance until delinst
  const uint8_t* table = P(bktbl(inst, 1));
  // 1040 bytes are the whole table, copied now so that the comparison after delinst covers all of
  // it.
  std::vector<uint8_t> copy(table, table + 1040);
  delinst(inst);
  EXPECT_EQ(std::memcmp(table, copy.data(), copy.size()), 0);
  // inst has to be replaced here, because the old pointer is dangling and TearDown will pass inst
  // to delinst again.
  inst = getinst();  // made again
  ASSERT_NE(inst, nullptr);
  // The address is unchanged because the tables belong to the module and the instance only points
  // at them.
  EXPECT_EQ(P(bktbl(inst, 1)), table);
}

// --- Lab-grid table format -----------------------------------------------------

struct LabGrid {
  // Points at a table inside the module and owns nothing, so it must not be used after the module
  // is unloaded.
  const uint8_t* t;
  // Each axis has 24 floats, 96 bytes. The last one, axis 2 with i = 23, sits at 232 + 192 + 92 =
  // 516, so the nodes start right after it at 520.
  float Break(int axis, int i) const { return F32(t + 232 + 96 * axis + 4 * i); }
  // Nodes are 4 bytes each with k running fastest: 24 * 4 = 96 bytes for a step in j and 24 * 96 =
  // 2304 for a step in i.
  const uint8_t* Node(int i, int j, int k) const { return t + 520 + 2304 * i + 96 * j + 4 * k; }
  // Trilinear interpolation: finds the cell and the fraction along each axis, then blends the
  // cell's eight corners. Only the first three bytes of a node are blended; the fourth is left
  // out. Values outside the grid are clamped to its edge.
  void Lookup(const float lab[3], float out[3]) const {
    int cell[3];
    float f[3];
    for (int axis = 0; axis < 3; ++axis) {
      const float v = lab[axis];
      if (v <= Break(axis, 0)) {
        cell[axis] = 0, f[axis] = 0;
      } else if (v >= Break(axis, 23)) {
        // The upper edge uses cell 22 with fraction 1, not cell 23, because the blend also reads
        // the node one step further along each axis.
        cell[axis] = 22, f[axis] = 1;
      } else {
        // Ends at i = 22 at the latest, since v is below breakpoint 23 here. A value equal to
        // breakpoint 5 moves on to cell 5 with fraction 0, not to the end of cell 4.
        int i = 0;
        while (!(v < Break(axis, i + 1))) ++i;
        cell[axis] = i;
        f[axis] = (v - Break(axis, i)) / (Break(axis, i + 1) - Break(axis, i));
      }
    }
    const uint8_t* base = Node(cell[0], cell[1], cell[2]);
    // Indexed by the bits of c: bit 2 steps axis 0 (2304), bit 1 axis 1 (96) and bit 0 axis 2 (4).
    // Corner 5 is therefore 2304 + 4 = 2308, and the weights below must use the same bits.
    const int offsets[8] = {0, 4, 96, 100, 2304, 2308, 2400, 2404};
    for (int ch = 0; ch < 3; ++ch) {
      float sum = 0;
      for (int c = 0; c < 8; ++c) {
        // The eight weights add up to 1 apart from rounding, so the result stays within the range
        // of the corner bytes.
        const float w = ((c & 4) ? f[0] : 1 - f[0]) * ((c & 2) ? f[1] : 1 - f[1]) * ((c & 1) ? f[2] : 1 - f[2]);
        sum += w * base[offsets[c] + ch];
      }
      out[ch] = sum;
    }
  }
};

TEST_F(TablesModule, LabGridFormatReadsBack) {
  for (int black : {3, 2})
    for (int flag = 0; flag < 2; ++flag) {
      SCOPED_TRACE(testing::Message() << "black " << black << " flag " << flag);
      const LabGrid g{P(lut(inst, 0, 1, 1, flag, black, 0))};
      for (int i = 0; i < 64; ++i) EXPECT_EQ(g.t[i], 0) << i;
      EXPECT_EQ(LE32(g.t + 64), 299792458u);
      for (int i = 68; i < 232; ++i) EXPECT_EQ(g.t[i], 0) << i;
      // The breakpoints must rise strictly, because Lookup divides by the difference of two
      // neighbours.
      for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 23; ++i) EXPECT_LT(g.Break(axis, i), g.Break(axis, i + 1));
      for (int axis = 0; axis < 3; ++axis) {
        // The tail repeats the ends of each axis, the three upper ones first and then the three
        // lower ones.
        EXPECT_EQ(F32(g.t + 55828 + 4 * axis), g.Break(axis, 23));
        EXPECT_EQ(F32(g.t + 55840 + 4 * axis), g.Break(axis, 0));
      }
      // The last node starts at 520 + 52992 + 2208 + 92 = 55812, so the node block ends at 55816,
      // where the tail begins.
      EXPECT_EQ(g.Node(23, 23, 23) + 4 - g.t, 55816);
      for (int off : {55816, 55820, 55824, 55825, 55826, 55827}) EXPECT_EQ(g.t[off], 0) << off;
      // Set B carries no black channel.
      if (black != 3) {
        // Looks at the fourth byte of all 13824 nodes. ASSERT stops at the first failure instead
        // of reporting thousands.
        for (int n = 0; n < 24 * 24 * 24; ++n) ASSERT_EQ(g.t[520 + 4 * n + 3], 0) << n;
      }
      // Paper white is no toner; full black is dark in every channel.
      EXPECT_EQ(g.t[55817] + g.t[55818] + g.t[55819], 0);
      // The bound depends on the set: set A only has to be above 0 here, while set B must exceed
      // 200 in each of the three channels.
      for (int c = 0; c < 3; ++c) EXPECT_GT(g.t[55821 + c], black == 3 ? 0 : 200);
      // Gamut samples: 6 grey-axis XYZ triples getting darker, then 150
      // surface samples, all in range.
      float lastY = 2.0f;
      // Y is the second float of a 12-byte triple, hence the + 4. lastY starts at 2, above the
      // range allowed below, so the first sample is held to no tighter bound than that.
      for (int s = 0; s < 6; ++s) {
        const float Y = F32(g.t + 55852 + 12 * s + 4);
        EXPECT_LT(Y, lastY);
        lastY = Y;
      }
      // 6 + 150 triples are 468 floats, which end at byte 55852 + 1872 = 57724.
      for (int s = 0; s < 156 * 3; ++s) {
        const float v = F32(g.t + 55852 + 4 * s);
        EXPECT_TRUE(v > 0.0f && v < 1.0f) << s;
      }
    }
}

TEST_F(TablesModule, LabGridLookupEdgesAndPhysics) {
  const LabGrid g{P(lut(inst, 0, 0, 1, 0, 2, 0))};
  float out[3];
  // On a breakpoint: that node exactly.
  const float on[3] = {g.Break(0, 5), g.Break(1, 7), g.Break(2, 11)};
  g.Lookup(on, out);
  // On a breakpoint the fractions are all 0, so one corner has weight 1 and the others 0, and no
  // neighbour may leak into the result.
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(out[c], g.Node(5, 7, 11)[c]);
  // Beyond every axis: a corner node exactly.
  const float low[3] = {-10, -200, -200}, high[3] = {120, 200, 200};
  g.Lookup(low, out);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(out[c], g.Node(0, 0, 0)[c]);
  // Here the clamp gives cell 22 and fraction 1 on each axis, so node 23, 23, 23 is reached
  // through corner 7 of the last cell.
  g.Lookup(high, out);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(out[c], g.Node(23, 23, 23)[c]);
  // Paper white needs (almost) no toner; a mid grey needs all three; on the
  // neutral axis the toner falls as lightness rises.
  const float white[3] = {95, 0, -2}, grey[3] = {50, 0, 0};
  g.Lookup(white, out);
  // A sum over three channels of up to 255 each, so the bound allows 12 out of 765.
  EXPECT_LT(out[0] + out[1] + out[2], 12.0f);
  g.Lookup(grey, out);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(out[c] > 60 && out[c] < 200) << c;
  // Large enough that the first lightness passes whatever its sum is.
  float last = 1e9f;
  for (float L = 20; L <= 95; L += 5) {
    const float lab[3] = {L, 0, 0};
    g.Lookup(lab, out);
    const float sum = out[0] + out[1] + out[2];
    // Allows a rise of 1 between steps, so small unevenness from byte-valued nodes does not fail
    // the test.
    EXPECT_LE(sum, last + 1.0f) << L;
    last = sum;
  }
  // A saturated cyan wants cyan, not magenta.
  const float cyan[3] = {56, -36, -48};
  g.Lookup(cyan, out);
  EXPECT_GT(out[0], 200);
  EXPECT_LT(out[1], 40);
}

// --- generated tables: ranges and monotonicity ------------------------------------

TEST_F(TablesModule, DensityTablesAreMonotoneAndInRange) {
  // With kind 1, these classes and depths reach all four catalogue tables: class 0 at depth 0
  // gives table 0, class 1 gives 1 and 2, and the rest give 3.
  for (int res = 0; res < 4; ++res)
    for (int depth : {0, 2}) {
      SCOPED_TRACE(testing::Message() << "res " << res << " depth " << depth);
      // gradat holds 16 bytes for each of four channels and target holds 20, which is why the two
      // strides below differ.
      const uint8_t* gr = P(gradat(inst, 0, res, 1, depth));
      const uint8_t* tg = P(target(inst, 0, res, 1, depth));
      for (int c = 0; c < 4; ++c) {
        EXPECT_GE(gr[16 * c], 5);
        EXPECT_LE(gr[16 * c], 12);
        // The gradation must rise at every step, whereas the aim checked next may stay level
        // between steps.
        for (int k = 0; k < 15; ++k) EXPECT_LT(gr[16 * c + k], gr[16 * c + k + 1]) << c << " " << k;
        for (int k = 0; k < 15; ++k) EXPECT_LE(tg[20 * c + k], tg[20 * c + k + 1]) << c << " " << k;
        EXPECT_LE(tg[20 * c + 15], gr[16 * c + 15]);  // the aim lies within reach
        EXPECT_LE(tg[20 * c + 16], 1);
        EXPECT_LE(tg[20 * c + 17], tg[20 * c + 18]);
      }
      const uint8_t* gm = P(gamma(inst, 0, res, 1, depth));
      EXPECT_EQ(gm[0], 0);
      EXPECT_GE(gm[255], 250);
      for (int i = 0; i < 255; ++i) EXPECT_LE(gm[i], gm[i + 1]) << i;
      // The mono curve takes back the dot gain: mid tones get less toner.
      EXPECT_LT(gm[128], 128);

      const uint8_t* cv = P(convert(inst, 0, res, 1, depth));
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 7; ++k) {
          // Skips a first block of 4 * 7 * 256 = 7168 bytes. The second block is as large and ends
          // at 14336, where the 28 floats read below begin.
          const uint8_t* t2 = cv + 7168 + c * 1792 + k * 256;
          for (int d = 0; d < 255; ++d) ASSERT_LE(t2[d], t2[d + 1]);
          const float a = F32(cv + 14336 + (7 * c + k) * 4);
          EXPECT_TRUE(a >= 0 && a <= 1);
        }
      const uint8_t* rf = P(datarf(inst, 0, res, 1, depth));
      for (int c = 0; c < 4; ++c) {
        // The reference blocks follow two sets of 4 * 25 rows of 384 bytes, 76800 in all. Of each
        // block's 34 doubles the test reads the first 17: 16 rising values and one that must be
        // positive.
        const uint8_t* ref = rf + 76800 + c * 272;
        for (int k = 0; k < 15; ++k) EXPECT_LT(F64(ref + 8 * k), F64(ref + 8 * k + 8));
        EXPECT_GT(F64(ref + 8 * 16), 0.0);  // v[0]
        for (int s = 0; s < 25; ++s)
          for (int set = 0; set < 2; ++set)
            for (int k = 0; k < 15; ++k) {
              // Strides from the outside in: 38400 for a set, 9600 for a channel (25 rows) and 384
              // for a row. A row has room for 48 doubles, and only the first 16 are checked.
              const uint8_t* row0 = rf + set * 38400 + c * 9600 + s * 384;
              ASSERT_LT(F64(row0 + 8 * k), F64(row0 + 8 * k + 8));
            }
      }
    }
  const uint8_t* fc = P(filterconf(inst, 0));
  for (int c = 0; c < 4; ++c)
    for (int p = 0; p < 7; ++p) {
      // Seven floats for each channel, starting at float 115; the last one read is 115 + 21 + 6 =
      // 142.
      const float d = F32(fc + 4 * (115 + 7 * c + p));
      EXPECT_TRUE(d > 0.0f && d <= 2.55f);
      // Skipped for p = 0, where the float before belongs to the previous channel or lies ahead of
      // the block.
      if (p) { EXPECT_GT(d, F32(fc + 4 * (114 + 7 * c + p))); }
    }
}

TEST_F(TablesModule, BlackTablesAndConstants) {
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    const uint8_t* b = P(bktbl(inst, t));
    EXPECT_EQ(LE16(b), 0);
    // The table opens with 256 16-bit values, so entry 255 is at byte 510, and a second run of 256
    // begins at byte 512.
    for (int i = 0; i < 255; ++i) ASSERT_LE(LE16(b + 2 * i), LE16(b + 2 * i + 2));
    EXPECT_GT(LE16(b + 510), 30000);
    for (int i = 0; i < 256; ++i) {
      const int limit = LE16(b + 512 + 2 * i);
      // The bounds are 2 * 255 and 4 * 255.
      ASSERT_TRUE(limit >= 510 && limit <= 1020) << i;
    }
    // Every table makes the post-process generate black from three channels.
    EXPECT_NE(LE32(b + 1024) & 2, 0u);
  }
  const uint8_t* o = P(other(inst));
  const float Y = F32(o + 260);
  EXPECT_TRUE(Y > 0.8f && Y < 1.0f);
  // The two cone matrices are each other's inverse.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      // Multiplies row r of the first matrix by column c of the second. Both are stored row by row
      // as nine floats, so the second starts 36 bytes after the first.
      for (int k = 0; k < 3; ++k) sum += F32(o + 55664 + 4 * (3 * r + k)) * F32(o + 55700 + 4 * (3 * k + c));
      // The tolerance leaves room for the rounding of entries stored as 32-bit floats.
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-5);
    }
  const uint8_t* p = P(ccmparam(inst, 0));
  EXPECT_EQ(LE32(p + 64), 0x11DE784Au);
  EXPECT_FLOAT_EQ(F32(p + 8), 2.2f);
}

}  // namespace
