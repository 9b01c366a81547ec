// The engine objects a graphics module draws with: clip regions and their
// enumeration, colour translations, brushes and their realisation by the
// module, and drawing routed to the module's hooked entries.

#include <algorithm>
#include <random>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/engine.h"
#include "platform/tests/gdi_engine_fixture.h"

using ze::testing::TestBitmap;

namespace {

using Pixels = std::set<std::pair<LONG, LONG>>;

// Rectangles are half-open, so {0, 0, 2, 2} gives four pixels, and an empty or inverted one gives
// none because its loops do not run. The set swallows repeats: overlapping rectangles and their
// disjoint union compare equal here, which is why the region test compares areas as well.
Pixels Cover(const std::vector<RECTL>& rects) {
  Pixels p;
  for (const RECTL& r : rects)
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) p.insert({x, y});
  return p;
}

// The whole enumeration, batch by batch, with the batch sizes seen.
std::vector<RECTL> Enumerate(CLIPOBJ* clip, ULONG direction, ULONG perBatch, std::vector<ULONG>* batches = nullptr) {
  CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, direction, 0);
  // One ULONG for the count and four for each RECTL: 50 per batch makes 201 ULONGs, or 804 bytes.
  std::vector<ULONG> buffer(1 + 4 * perBatch);
  std::vector<RECTL> out;
  BOOL more;
  // Ends the loop after 1000 batches if CLIPOBJ_bEnum keeps answering TRUE, so a walk that does
  // not advance fails a comparison instead of hanging the run.
  int guard = 0;
  do {
    more = CLIPOBJ_bEnum(clip, static_cast<ULONG>(buffer.size() * sizeof(ULONG)), buffer.data());
    auto* e = reinterpret_cast<ENUMRECTS*>(buffer.data());
    if (batches) batches->push_back(e->c);
    // The batch is taken before `more` is tested, because the one that answers FALSE can still
    // carry the last rectangles.
    for (ULONG i = 0; i < e->c; ++i) out.push_back(e->arcl[i]);
  } while (more && ++guard < 1000);
  return out;
}

// Equal coverage does not prove the pieces disjoint, so their summed area must also equal the
// number of covered pixels. In the first case two 10 x 10 squares share 25 pixels: the union has
// 175, while handing the input back unchanged would cover the same pixels with an area of 200.
TEST(EngineClip, RegionIsTheUnionInDisjointRectangles) {
  struct Case {
    const char* name;
    std::vector<RECTL> rects;
    ULONG complexity;
  } cases[] = {
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, DC_COMPLEX},
      {"one inside another", {{0, 0, 10, 10}, {2, 2, 4, 4}}, DC_RECT},
      {"side by side joins", {{0, 0, 5, 8}, {5, 0, 9, 8}}, DC_RECT},
      {"stacked joins", {{1, 0, 6, 3}, {1, 3, 6, 9}}, DC_RECT},
      {"empty and inverted add nothing", {{3, 3, 3, 9}, {8, 8, 2, 2}, {1, 1, 4, 4}}, DC_RECT},
      {"L shape", {{0, 0, 4, 12}, {0, 8, 12, 12}}, DC_COMPLEX},
      {"apart", {{0, 0, 2, 2}, {6, 6, 8, 8}, {0, 6, 2, 8}}, DC_COMPLEX},
  };
  // The complexity describes the merged region, not the number of inputs: {0, 0, 5, 8} and {5, 0,
  // 9, 8} join into {0, 0, 9, 8}, a single rectangle, and so give DC_RECT.
  for (const Case& c : cases) {
    CLIPOBJ* clip = ze::gdi::MakeClipRegion(c.rects.data(), static_cast<ULONG>(c.rects.size()));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->iDComplexity, c.complexity) << c.name;
    const std::vector<RECTL> got = Enumerate(clip, CD_ANY, 50);
    size_t area = 0;
    for (const RECTL& r : got) area += static_cast<size_t>(r.right - r.left) * (r.bottom - r.top);
    const Pixels expected = Cover(c.rects);
    EXPECT_EQ(Cover(got), expected) << c.name;
    EXPECT_EQ(area, expected.size()) << c.name << ": rectangles overlap";
    LONG l = 1 << 30, t = 1 << 30, r = -(1 << 30), b = -(1 << 30);
    // The right and bottom bounds are exclusive, hence the + 1 on the last covered column and row.
    for (const auto& [x, y] : expected) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
    EXPECT_EQ(clip->rclBounds.left, l) << c.name;
    EXPECT_EQ(clip->rclBounds.top, t) << c.name;
    EXPECT_EQ(clip->rclBounds.right, r) << c.name;
    EXPECT_EQ(clip->rclBounds.bottom, b) << c.name;
    EngDeleteClip(clip);
  }
  // Many rectangles thrown over each other.
  std::mt19937 rng(39);
  // The generator's fixed seed gives the same rectangles on each run. Corners lie in 0..59 and
  // sides are 1 to 12 long, so 300 of them on a field about 71 pixels wide overlap heavily, and
  // none is empty.
  std::vector<RECTL> thrown;
  for (int i = 0; i < 300; ++i) {
    const LONG x = rng() % 60, y = rng() % 60;
    thrown.push_back({x, y, x + 1 + static_cast<LONG>(rng() % 12), y + 1 + static_cast<LONG>(rng() % 12)});
  }
  CLIPOBJ* many = ze::gdi::MakeClipRegion(thrown.data(), static_cast<ULONG>(thrown.size()));
  const std::vector<RECTL> pieces = Enumerate(many, CD_RIGHTDOWN, 50);
  size_t area = 0;
  for (const RECTL& r : pieces) area += static_cast<size_t>(r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(Cover(pieces), Cover(thrown));
  EXPECT_EQ(area, Cover(thrown).size());
  EngDeleteClip(many);

  // No rectangles at all still makes a clip object, and it must be DC_RECT rather than DC_TRIVIAL:
  // a trivial clip means no clipping, so drawing would cover the whole target where nothing may be
  // drawn.
  CLIPOBJ* none = ze::gdi::MakeClipRegion(nullptr, 0);
  EXPECT_EQ(none->iDComplexity, DC_RECT);
  EXPECT_TRUE(Enumerate(none, CD_ANY, 50).empty());
  EngDeleteClip(none);
}

TEST(EngineClip, CountLimitAndBatches) {
  // 120 separate squares: more than two batches of 50.
  std::vector<RECTL> squares;
  // Squares of 2 x 2 on a grid of pitch 3 leave a one-pixel gap, so none can join with a
  // neighbour. Number 13 is in column 1, row 1: {3, 3, 5, 5}.
  for (LONG i = 0; i < 120; ++i) squares.push_back({(i % 12) * 3, (i / 12) * 3, (i % 12) * 3 + 2, (i / 12) * 3 + 2});
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(squares.data(), 120);
  EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
  // The count is returned when it is within the limit, and a limit of exactly 120 still passes.
  // Above the limit the answer is 0xFFFFFFFF, and a limit of 0 is treated as a limit too, not as
  // "unlimited".
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 200), 120u);
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 120), 120u);
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 50), 0xFFFFFFFFu);
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0), 0xFFFFFFFFu);

  // The drivers' buffer: one count and 50 rectangles, 804 bytes.
  struct {
    ULONG c;
    RECTL arcl[50];
  } buffer;
  // CLIPOBJ_bEnum writes a count followed directly by rectangles, so this struct must have no
  // padding: 4 + 50 * 16 = 804.
  static_assert(sizeof buffer == 804);
  // The limit of 50 is below the 120 rectangles, yet the walk that follows yields them all: the
  // limit affects the returned count and does not cut the enumeration short.
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 50);
  std::vector<ULONG> counts;
  std::vector<BOOL> more;
  std::vector<RECTL> seen;
  // One call more than the three expected, so a walk that fails to stop shows up as a wrong list
  // of counts instead of looping on.
  for (int i = 0; i < 4; ++i) {
    more.push_back(CLIPOBJ_bEnum(clip, sizeof buffer, &buffer.c));
    counts.push_back(buffer.c);
    // The third call answers FALSE and still delivers 20 rectangles; stopping before this insert
    // would lose them.
    seen.insert(seen.end(), buffer.arcl, buffer.arcl + buffer.c);
    if (!more.back()) break;
  }
  EXPECT_EQ(counts, (std::vector<ULONG>{50, 50, 20}));
  EXPECT_EQ(more, (std::vector<BOOL>{TRUE, TRUE, FALSE}));
  EXPECT_EQ(Cover(seen), Cover(squares));
  EXPECT_EQ(seen.size(), 120u);

  // Starting again restarts the walk; a buffer without room for one
  // rectangle ends it instead of answering "more" for ever.
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 50);
  EXPECT_TRUE(CLIPOBJ_bEnum(clip, sizeof buffer, &buffer.c));
  EXPECT_EQ(buffer.c, 50u);
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 50);
  // 4 + 16 - 1 = 19 bytes hold the count but not a whole rectangle. The count must be written as
  // 0, because a caller reads it whatever the answer is.
  EXPECT_FALSE(CLIPOBJ_bEnum(clip, sizeof(ULONG) + sizeof(RECTL) - 1, &buffer.c));
  EXPECT_EQ(buffer.c, 0u);
  EngDeleteClip(clip);
}

TEST(EngineClip, EachDirectionOrdersBandsAndRectangles) {
  // A chequer of 4 x 4 cells: four bands of two rectangles each.
  std::vector<RECTL> cells;
  // Even rows take columns 0 and 2, odd rows 1 and 3. The cells touch at corners alone, so the
  // region cannot merge them and keeps eight rectangles.
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = y % 2; x < 4; x += 2) cells.push_back({x * 10, y * 10, x * 10 + 10, y * 10 + 10});
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(cells.data(), static_cast<ULONG>(cells.size()));
  struct Case {
    ULONG direction;
    bool downwards, rightwards;
  } cases[] = {{CD_RIGHTDOWN, true, true}, {CD_LEFTDOWN, true, false}, {CD_RIGHTUP, false, true}, {CD_LEFTUP, false, false}};
  for (const Case& c : cases) {
    // Batches of three split the eight rectangles as 3, 3, 2, which cuts through bands, so the
    // order has to hold across calls as well as within one batch.
    const std::vector<RECTL> got = Enumerate(clip, c.direction, 3);
    ASSERT_EQ(got.size(), 8u) << c.direction;
    EXPECT_EQ(Cover(got), Cover(cells)) << c.direction;
    for (size_t i = 1; i < got.size(); ++i) {
      const RECTL &a = got[i - 1], &b = got[i];
      // A change of top means the walk moved to another band, which tests the vertical half of the
      // direction; an equal top means the same band, where left must move the horizontal way.
      // CD_LEFTDOWN, for example, goes down the bands but from right to left in each.
      if (a.top != b.top) {
        EXPECT_EQ(a.top < b.top, c.downwards) << c.direction << " at " << i;
      } else {
        EXPECT_EQ(a.left < b.left, c.rightwards) << c.direction << " at " << i;
      }
    }
  }
  // CD_ANY promises no order, so coverage is compared and nothing else; one rectangle per batch is
  // the smallest buffer that still makes progress.
  EXPECT_EQ(Cover(Enumerate(clip, CD_ANY, 1)), Cover(cells));
  EngDeleteClip(clip);
}

TEST(EngineClip, ClipsTheDriverFillsAndItsOwn) {
  // A clip from EngCreateClip starts trivial; made a rectangle by the
  // driver it enumerates its bounds.
  CLIPOBJ* made = EngCreateClip();
  EXPECT_EQ(made->iDComplexity, DC_TRIVIAL);
  // The driver writes the fields directly and no call tells the engine, so the enumeration has to
  // work from the fields as they stand after the change.
  made->iDComplexity = DC_RECT;
  made->rclBounds = {2, 3, 7, 9};
  std::vector<RECTL> got = Enumerate(made, CD_RIGHTDOWN, 50);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].left, 2);
  EXPECT_EQ(got[0].bottom, 9);
  EXPECT_EQ(CLIPOBJ_cEnumStart(made, FALSE, CT_RECTANGLES, CD_ANY, 50), 1u);
  EngDeleteClip(made);

  // A CLIPOBJ the engine never made answers its bounds once.
  CLIPOBJ own{};
  // DC_COMPLEX claims several rectangles, but no region stands behind this object. The engine must
  // recognise that it did not make it and fall back to rclBounds rather than look for region data.
  // ENUMRECTS has room for one rectangle, which is enough here.
  own.iDComplexity = DC_COMPLEX;
  own.rclBounds = {0, 0, 4, 4};
  ENUMRECTS e{};
  EXPECT_EQ(CLIPOBJ_cEnumStart(&own, FALSE, CT_RECTANGLES, CD_ANY, 50), 1u);
  EXPECT_FALSE(CLIPOBJ_bEnum(&own, sizeof e, &e.c));
  EXPECT_EQ(e.c, 1u);
  EXPECT_EQ(e.arcl[0].right, 4);
}

TEST(EngineXlate, TablesBitfieldsAndByteOrder) {
  const ULONG palette[3] = {0x00112233, 0x00FF0000, 0x000000FF};  // 0x00RRGGBB
  XLATEOBJ* table = ze::gdi::MakeXlate({PAL_INDEXED, palette, 3, {}}, PAL_RGB);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->flXlate & XO_TABLE, XO_TABLE);
  EXPECT_EQ(table->cEntries, 3u);
  EXPECT_EQ(table->pulXlate[1], 0x000000FFu);  // red in the device's 0x00BBGGRR
  EXPECT_EQ(XLATEOBJ_iXlate(table, 0), 0x00332211u);
  EXPECT_EQ(XLATEOBJ_iXlate(table, 2), 0x00FF0000u);
  // An index equal to cEntries is outside the table and answers 0xFFFFFFFF, a value no 24-bit
  // colour can take.
  EXPECT_EQ(XLATEOBJ_iXlate(table, 3), 0xFFFFFFFFu);
  ULONG out[4] = {};
  // The source palette comes back as it was supplied, 0x00112233, not as the translated 0x00332211
  // that pulXlate holds. A smaller count limits the copy, and a count of 0 with no buffer asks for
  // the number of entries, so a caller can size its array first.
  EXPECT_EQ(XLATEOBJ_cGetPalette(table, XO_SRCPALETTE, 4, out), 3u);
  EXPECT_EQ(out[0], 0x00112233u);
  EXPECT_EQ(XLATEOBJ_cGetPalette(table, XO_SRCPALETTE, 2, out), 2u);
  EXPECT_EQ(XLATEOBJ_cGetPalette(table, XO_SRCPALETTE, 0, nullptr), 3u);
  EXPECT_EQ(XLATEOBJ_cGetPalette(table, XO_SRCBITFIELDS, 3, out), 0u);

  // A 24-bpp DIB (blue first) onto the RGB device reverses the bytes, the
  // test both graphics modules make with 0x123456.
  XLATEOBJ* bgr = ze::gdi::MakeXlate({PAL_BGR, nullptr, 0, {}}, PAL_RGB);
  // Neither flag may be set: XO_TRIVIAL would tell a driver to copy pixels unchanged, and XO_TABLE
  // would send it to pulXlate, which has no meaning for 24-bit values.
  EXPECT_EQ(bgr->flXlate & (XO_TRIVIAL | XO_TABLE), 0u);
  EXPECT_EQ(XLATEOBJ_iXlate(bgr, 0x123456), 0x563412u);
  EXPECT_EQ(XLATEOBJ_cGetPalette(bgr, XO_SRCBITFIELDS, 3, out), 3u);
  EXPECT_EQ(std::vector<ULONG>(out, out + 3), (std::vector<ULONG>{0xFF0000, 0xFF00, 0xFF}));
  // Three masks do not fit in two entries, so the answer is 0 rather than a partial copy, unlike
  // the palette query above.
  EXPECT_EQ(XLATEOBJ_cGetPalette(bgr, XO_SRCBITFIELDS, 2, out), 0u);
  EXPECT_EQ(XLATEOBJ_cGetPalette(bgr, XO_SRCPALETTE, 3, out), 0u);
  // The destination is PAL_RGB, whose red is in the low byte, so its first mask is 0xFF where the
  // source's was 0xFF0000.
  EXPECT_EQ(XLATEOBJ_cGetPalette(bgr, XO_DESTBITFIELDS, 3, out), 3u);
  EXPECT_EQ(out[0], 0xFFu);

  XLATEOBJ* same = ze::gdi::MakeXlate({PAL_RGB, nullptr, 0, {}}, PAL_RGB);
  EXPECT_EQ(same->flXlate, XO_TRIVIAL);
  EXPECT_EQ(same->iUniq, 1u);
  EXPECT_EQ(XLATEOBJ_iXlate(same, 0x123456), 0x123456u);
  // iUniq lets a driver recognise a translation it has cached, so two different translations must
  // not share a value.
  EXPECT_NE(bgr->iUniq, table->iUniq);
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 0xABCDEF), 0xABCDEFu);

  // 5-5-5 and 5-6-5 words: each channel scaled to eight bits, rounded.
  struct Word {
    ULONG masks[3];
    ULONG value, rgb;
  } words[] = {
      {{0x7C00, 0x03E0, 0x001F}, 0x7FFF, 0x00FFFFFF}, {{0x7C00, 0x03E0, 0x001F}, 0x7C00, 0x000000FF},
      {{0x7C00, 0x03E0, 0x001F}, 0x0010, 0x00840000}, {{0x7C00, 0x03E0, 0x001F}, 0x8000, 0},
      {{0xF800, 0x07E0, 0x001F}, 0x07E0, 0x0000FF00}, {{0xF800, 0x07E0, 0x001F}, 0x0020, 0x00000400},
  };
  // The 5-bit blue 0x0010 is 16 of 31: 16 * 255 / 31 = 131.6, rounded to 132 = 0x84, and blue
  // lands in the high byte, 0x00840000. The 6-bit green 0x0020 is 1 of 63, which gives 4. Bit
  // 0x8000 lies outside the 5-5-5 masks and must not leak into the result.
  for (const Word& w : words) {
    XLATEOBJ* x = ze::gdi::MakeXlate({PAL_BITFIELDS, nullptr, 0, {w.masks[0], w.masks[1], w.masks[2]}}, PAL_RGB);
    EXPECT_EQ(XLATEOBJ_iXlate(x, w.value), w.rgb) << std::hex << w.value;
    EXPECT_EQ(XLATEOBJ_cGetPalette(x, XO_SRCBITFIELDS, 3, out), 3u);
    EXPECT_EQ(out[1], w.masks[1]);
    ze::gdi::DeleteXlate(x);
  }

  // Refused with null: an indexed source with no entries, bitfields whose green mask is empty, and
  // an indexed destination.
  EXPECT_EQ(ze::gdi::MakeXlate({PAL_INDEXED, palette, 0, {}}, PAL_RGB), nullptr);
  EXPECT_EQ(ze::gdi::MakeXlate({PAL_BITFIELDS, nullptr, 0, {0x7C00, 0, 0x1F}}, PAL_RGB), nullptr);
  EXPECT_EQ(ze::gdi::MakeXlate({PAL_RGB, nullptr, 0, {}}, PAL_INDEXED), nullptr);
  for (XLATEOBJ* x : {table, bgr, same}) ze::gdi::DeleteXlate(x);
}

// ---- a module's side, for realisation and routing ----

struct Module {
  // Written by the entries below and read by the tests. realiseAnswer and allocate go the other
  // way: a test sets them to choose what the module answers and how much memory it asks for. SetUp
  // resets the whole struct, so counts start from 0 in each test.
  int realisations = 0;
  BOOL realiseAnswer = TRUE;
  ULONG allocate = 64;
  PVOID allocated = nullptr;
  SURFOBJ* target = nullptr;
  ULONG hatch = 0, patternFormat = 0, patternFirst = 0, paletteCount = 0;
  bool hadMask = false;
  std::vector<std::string> calls;
} g_module;

// Plays the module's brush realisation: it notes the arguments, takes the memory from the engine
// through BRUSHOBJ_pvAllocRbrush and marks it. The counter is raised before anything can fail, so
// refused attempts are counted too.
BOOL WINAPI ModuleRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                               ULONG hatch) {
  ++g_module.realisations;
  g_module.target = target;
  g_module.hatch = hatch;
  g_module.hadMask = mask != nullptr;
  g_module.patternFormat = pattern ? pattern->iBitmapFormat : 0;
  g_module.patternFirst = pattern ? static_cast<BYTE*>(pattern->pvScan0)[0] : 0;
  g_module.paletteCount = xlate ? xlate->cEntries : 0;
  g_module.allocated = BRUSHOBJ_pvAllocRbrush(brush, g_module.allocate);
  if (g_module.allocated) {
    // The block is zeroed before the module writes to it.
    const BYTE* b = static_cast<BYTE*>(g_module.allocated);
    if (std::any_of(b, b + g_module.allocate, [](BYTE v) { return v; })) return FALSE;
    // The mark lets a test tell that the pointer it gets back is the block written here.
    std::memset(g_module.allocated, 0x5A, g_module.allocate);
  }
  return g_module.allocated ? g_module.realiseAnswer : FALSE;
}

BOOL WINAPI ModuleBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ* brush,
                         POINTL*, ROP4 rop4) {
  g_module.calls.push_back("DrvBitBlt " + std::to_string(rop4));
  // An iSolidColor of 0xFFFFFFFF marks a brush that is not a solid colour. Asking for its
  // realisation in the middle of the blit calls back into ModuleRealizeBrush, and the blit fails
  // if that yields nothing.
  if (brush && brush->iSolidColor == 0xFFFFFFFFu && !BRUSHOBJ_pvGetRbrush(brush)) return FALSE;
  return TRUE;
}
BOOL WINAPI ModuleCopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
  g_module.calls.push_back("DrvCopyBits");
  return TRUE;
}
BOOL WINAPI ModuleStretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                             RECTL*, POINTL*, ULONG) {
  g_module.calls.push_back("DrvStretchBlt");
  return TRUE;
}
BOOL WINAPI ModulePaint(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX mix) {
  g_module.calls.push_back("DrvPaint " + std::to_string(mix));
  return TRUE;
}

// The cast erases the signature, so the compiler cannot check an entry against its index: pairing
// INDEX_DrvPaint with another function would compile and then be called with the wrong arguments.
template <typename F>
PFN AsPfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

// Gives each test a device with five module entries and a locked 24-bpp device surface. DrvPaint
// is in the table but has no hook flag in the association, a difference the routing test relies
// on.
class EngineDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    g_module = Module{};
    // Counted before anything is created, so TearDown can compare against a clean start.
    live_ = ze::gdi::LiveEngineObjects();
    functions_ = {{INDEX_DrvRealizeBrush, AsPfn(ModuleRealizeBrush)}, {INDEX_DrvBitBlt, AsPfn(ModuleBitBlt)},
                  {INDEX_DrvCopyBits, AsPfn(ModuleCopyBits)},          {INDEX_DrvStretchBlt, AsPfn(ModuleStretchBlt)},
                  {INDEX_DrvPaint, AsPfn(ModulePaint)}};
    DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5, static_cast<ULONG>(functions_.size()), functions_.data()};
    device_ = ze::gdi::CreateEngineDevice(&data);
    functions_.clear();  // the engine keeps its own copy
    // Must come before EngAssociateSurface, which passes the device's PDEV on to the surface; the
    // first test reads it back from dhpdev.
    ze::gdi::SetEngineDevicePdev(device_, reinterpret_cast<DHPDEV>(0x5150));
    surface_ = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x77), {100, 100}, BMF_24BPP);
    ASSERT_TRUE(EngAssociateSurface(surface_, device_, HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_COPYBITS));
    so_ = EngLockSurface(surface_);
  }
  // Takes things down in the reverse order of SetUp, the device last because the surface belongs
  // to it. A test has to delete its own brushes and translations before it returns, or the live
  // count does not match.
  void TearDown() override {
    EngUnlockSurface(so_);
    EngDeleteSurface(surface_);
    ze::gdi::DeleteEngineDevice(device_);
    EXPECT_EQ(ze::gdi::LiveEngineObjects(), live_);
  }
  std::vector<DRVFN> functions_;
  HDEV device_{};
  HSURF surface_{};
  SURFOBJ* so_{};
  ULONG live_ = 0;
};

TEST_F(EngineDevice, BrushesRealisedOnceByTheTargetsModule) {
  EXPECT_EQ(so_->hdev, device_);
  EXPECT_EQ(so_->dhpdev, reinterpret_cast<DHPDEV>(0x5150)) << "the device's PDEV, set by the association";
  EXPECT_EQ(ze::gdi::EngineDevicePdev(reinterpret_cast<HDEV>(0x1000)), nullptr);
  BRUSHOBJ* solid = ze::gdi::MakeSolidBrush(0x0000FF);
  ze::gdi::SetBrushTarget(solid, so_);
  EXPECT_EQ(solid->iSolidColor, 0x0000FFu);
  // A solid brush is described fully by iSolidColor, so there is no realisation and the module is
  // not asked.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
  EXPECT_EQ(g_module.realisations, 0);

  // A bottom-up 4-bpp pattern reaches the module as a top-down copy.
  TestBitmap pattern(BMF_4BPP, 8, 8, false);
  pattern.Set(0, 0, 0xA);
  pattern.Set(1, 0, 0x3);
  const ULONG palette[16] = {0, 0xFFFFFF};
  XLATEOBJ* xlate = ze::gdi::MakeXlate({PAL_INDEXED, palette, 16, {}}, PAL_RGB);
  BRUSHOBJ* brush = ze::gdi::MakePatternBrush(pattern.so(), nullptr, xlate);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->iSolidColor, 0xFFFFFFFFu);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), nullptr) << "no target yet";
  ze::gdi::SetBrushTarget(brush, so_);
  void* r = BRUSHOBJ_pvGetRbrush(brush);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, g_module.allocated);
  EXPECT_EQ(brush->pvRbrush, r);
  EXPECT_EQ(static_cast<BYTE*>(r)[0], 0x5A);
  EXPECT_EQ(g_module.target, so_);
  // HS_DDI_MAX tells the module that the brush is a pattern and not one of the standard hatches.
  EXPECT_EQ(g_module.hatch, HS_DDI_MAX);
  EXPECT_EQ(g_module.patternFormat, BMF_4BPP);
  // Pixels 0 and 1 share a byte with the first in the high half: 0xA and 0x3 make 0xA3.
  EXPECT_EQ(g_module.patternFirst, 0xA3u);
  EXPECT_EQ(g_module.paletteCount, 16u);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), r);
  // Still one, though the realisation was asked for three times: the call without a target did not
  // reach the module, and the last was answered from pvRbrush.
  EXPECT_EQ(g_module.realisations, 1);

  // Another device drops the realisation; the next use realises anew.
  ze::gdi::SetBrushTarget(brush, nullptr);
  EXPECT_EQ(brush->pvRbrush, nullptr);
  ze::gdi::SetBrushTarget(brush, so_);
  EXPECT_NE(BRUSHOBJ_pvGetRbrush(brush), nullptr);
  EXPECT_EQ(g_module.realisations, 2);

  // A refusal leaves the brush unrealised and is asked again next time; so
  // is a realisation whose memory was refused.
  BRUSHOBJ* hatch = ze::gdi::MakeHatchBrush(HS_CROSS, 0x0000FF, 0xFFFFFF);
  ze::gdi::SetBrushTarget(hatch, so_);
  g_module.realiseAnswer = FALSE;
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
  EXPECT_EQ(g_module.hatch, HS_CROSS);
  EXPECT_EQ(g_module.patternFormat, BMF_1BPP);
  EXPECT_EQ(g_module.paletteCount, 2u);
  g_module.realiseAnswer = TRUE;
  // Makes the next allocation fail once: the first call below gets null and the second succeeds.
  ze::gdi::FailRealisationMemory(0, 1);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
  EXPECT_NE(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
  // Two from the pattern brush, then the refusal, the failed allocation and the success.
  EXPECT_EQ(g_module.realisations, 5);
  EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(nullptr, 8), nullptr);

  for (BRUSHOBJ* b : {solid, brush, hatch}) ze::gdi::DeleteBrush(b);
  ze::gdi::DeleteXlate(xlate);
}

TEST_F(EngineDevice, DrawingReachesTheHookedEntries) {
  TestBitmap band(BMF_24BPP, 16, 16);
  TestBitmap source(BMF_24BPP, 4, 4);
  RECTL dest = {0, 0, 4, 4}, sourceRect = {0, 0, 4, 4};
  POINTL origin = {0, 0};
  BRUSHOBJ* brush = ze::gdi::MakeHatchBrush(HS_HORIZONTAL, 0, 0xFFFFFF);
  ze::gdi::ClearEngineCalls();

  // The hooked device surface: the module's entries, the brush realised for
  // it inside DrvBitBlt.
  EXPECT_TRUE(ze::gdi::DrawBitBlt(so_, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, brush, &origin, 0xF0F0));
  // The test set no brush target itself, so DrawBitBlt must have pointed the brush at the surface
  // before it called the module.
  EXPECT_EQ(g_module.realisations, 1);
  EXPECT_TRUE(ze::gdi::DrawCopyBits(so_, source.so(), nullptr, nullptr, &dest, &origin));
  EXPECT_TRUE(ze::gdi::DrawCopyBits(band.so(), so_, nullptr, nullptr, &dest, &origin)) << "the device surface as source";
  EXPECT_TRUE(ze::gdi::DrawStretchBlt(so_, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &sourceRect,
                                      nullptr, HALFTONE));
  EXPECT_TRUE(ze::gdi::DrawStretchBltROP(so_, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest,
                                         &sourceRect, nullptr, COLORONCOLOR, nullptr, 0xCCCC));
  // Paint was not hooked, but a device surface has no bits the engine could
  // paint: the module draws it.
  EXPECT_TRUE(ze::gdi::DrawPaint(so_, nullptr, brush, &origin, 13));
  // The ROP is logged in decimal: 0xF0F0 is 61680. The second DrvStretchBlt comes from the call
  // with ROP 0xCCCC, a plain copy, which needs no DrvStretchBltROP entry.
  EXPECT_EQ(g_module.calls, (std::vector<std::string>{"DrvBitBlt 61680", "DrvCopyBits", "DrvCopyBits", "DrvStretchBlt",
                                                      "DrvStretchBlt", "DrvPaint 13"}));
  EXPECT_TRUE(ze::gdi::EngineCalls().empty());

  // A stretch with a ROP the module never hooked goes to the engine, which
  // cannot draw on a device surface.
  EXPECT_FALSE(ze::gdi::DrawStretchBltROP(so_, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest,
                                          &sourceRect, nullptr, COLORONCOLOR, nullptr, 0x6666));
  // An engine bitmap is the engine's.
  EXPECT_TRUE(ze::gdi::DrawBitBlt(band.so(), source.so(), nullptr, nullptr, nullptr, &dest, &origin, nullptr, nullptr,
                                  nullptr, 0xCCCC));
  const auto calls = ze::gdi::EngineCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].index, INDEX_DrvStretchBltROP);
  EXPECT_EQ(calls[0].rop4, 0x6666u);
  EXPECT_FALSE(calls[0].result);
  EXPECT_EQ(calls[1].index, INDEX_DrvBitBlt);
  EXPECT_EQ(calls[1].dest.right, 4);
  EXPECT_TRUE(calls[1].result);
  // Still the six from before: neither the refused stretch nor the bitmap blit reached the module.
  EXPECT_EQ(g_module.calls.size(), 6u);
  ze::gdi::DeleteBrush(brush);
}

}  // namespace
