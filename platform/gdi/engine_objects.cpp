// The engine's clip regions, brushes, colour translations and devices. Each
// object is a record whose public structure is what the driver sees; the
// engine finds the record again through a table, so a structure a driver made
// itself (a copy, a substitute brush) is answered from its own fields.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/gdi/engine_internal.h"

namespace {

using ze::gdi::detail::Empty;

// Enumeration state sits in the record, not in the public structure, so a clip has one walk at a
// time and a second CLIPOBJ_cEnumStart restarts it. The order is a snapshot copy that leaves the
// region itself in its banded form.
struct Clip {
  CLIPOBJ obj{};
  std::vector<RECTL> region;  // bands top to bottom, each left to right
  std::vector<RECTL> order;   // the enumeration under way
  size_t next = 0;
  bool started = false;
};

// For an indexed source obj.pulXlate points into table, so table must not grow once that pointer
// is set. The masks, shifts and tops serve sources that are converted channel by channel instead.
struct Xlate {
  XLATEOBJ obj{};
  ULONG srcType = 0;
  std::vector<ULONG> palette;  // the source's own entries
  std::vector<ULONG> table;
  ULONG masks[3] = {};  // the source's red, green, blue
  int shifts[3] = {};
  uint64_t tops[3] = {1, 1, 1};  // each channel's largest value
  bool swap = false;             // the two 8-bit layouts, one into the other
};

// The two SURFOBJs point into patternBits and maskBits of the same record, so those vectors must
// keep their storage for as long as the brush lives. A hatch of HS_DDI_MAX marks a brush that is
// no standard hatch, and that value is what the driver receives.
struct Brush {
  BRUSHOBJ obj{};
  ULONG hatch = HS_DDI_MAX;
  bool hasPattern = false, hasMask = false;
  SURFOBJ pattern{}, mask{};
  std::vector<BYTE> patternBits, maskBits;
  // Borrowed unless it equals ownXlate: the caller's translation is kept by pointer and must
  // outlive the brush.
  XLATEOBJ* xlate = nullptr;
  XLATEOBJ* ownXlate = nullptr;  // a hatch's two colours, in the table of translations
  SURFOBJ* target = nullptr;
  HDEV realisedFor = nullptr;  // the device of the target, kept: the target may be gone
  // Blocks handed to the driver by BRUSHOBJ_pvAllocRbrush. obj.pvRbrush may point into one, so
  // clearing this list has to go with resetting that pointer.
  std::vector<std::unique_ptr<BYTE[]>> realisations;
};

struct Device {
  std::vector<DRVFN> functions;
  DHPDEV pdev = nullptr;
};

// Guards the four tables and the two allocation counters. It is not recursive: no function that
// takes it may be called while it is held, and the driver's realisation callback has to run
// without it.
std::mutex g_lock;
std::map<const CLIPOBJ*, std::unique_ptr<Clip>> g_clips;
std::map<const XLATEOBJ*, std::unique_ptr<Xlate>> g_xlates;
std::map<const BRUSHOBJ*, std::unique_ptr<Brush>> g_brushes;
std::map<HDEV, std::unique_ptr<Device>> g_devices;
std::atomic<ULONG> g_xlateUniq{1};
// Advanced when a translation is erased, so that the per-thread cache in XLATEOBJ_iXlate drops a
// pointer to a record that is gone, even if a new translation is later given the same address.
std::atomic<uint64_t> g_xlateGeneration{1};
ULONG g_allocSkip = 0, g_allocFail = 0;

// Puts a record in its table; its public structure is its handle.
template <typename Record>
auto Keep(std::map<const decltype(Record::obj)*, std::unique_ptr<Record>>& table, std::unique_ptr<Record> record) {
  // Taken before the move. Moving the unique_ptr hands over ownership but leaves the record where
  // it is, so the address stays valid as both key and handle.
  auto* obj = &record->obj;
  std::lock_guard<std::mutex> hold(g_lock);
  table[obj] = std::move(record);
  return obj;
}

// The Find functions take no lock themselves; the caller must hold g_lock. A null result means the
// structure is not one of the engine's own, or that it has been deleted.
Clip* FindClip(const CLIPOBJ* c) {
  auto it = g_clips.find(c);
  return it == g_clips.end() ? nullptr : it->second.get();
}
Xlate* FindXlate(const XLATEOBJ* x) {
  auto it = g_xlates.find(x);
  return it == g_xlates.end() ? nullptr : it->second.get();
}
Brush* FindBrush(const BRUSHOBJ* b) {
  auto it = g_brushes.find(b);
  return it == g_brushes.end() ? nullptr : it->second.get();
}

// The union of rectangles as y-x bands: each band's spans merged, bands of
// equal spans joined, so the region has one form whatever the order given.
std::vector<RECTL> BuildRegion(const RECTL* rects, ULONG count) {
  // Sweeps downwards over the distinct top and bottom edges. For {0,0,10,10} and {5,5,15,15} the
  // edges are 0, 5, 10, 15 and the bands come out as x 0..10, then 0..15, then 5..15: three
  // rectangles that do not overlap.
  std::vector<RECTL> in;
  std::vector<LONG> ys;
  for (ULONG i = 0; i < count; ++i) {
    // Empty rectangles must not add edges or spans: an inverted one would put a span with right
    // before left into the merge.
    if (Empty(rects[i])) continue;
    in.push_back(rects[i]);
    ys.push_back(rects[i].top);
    ys.push_back(rects[i].bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // A sweep downwards: the rectangles that cover the current band.
  std::sort(in.begin(), in.end(), [](const RECTL& a, const RECTL& b) { return a.top < b.top; });
  std::vector<RECTL> active;
  size_t entering = 0;
  std::vector<RECTL> out;
  std::vector<std::pair<LONG, LONG>> previous;
  size_t previousStart = 0;
  for (size_t b = 0; b + 1 < ys.size(); ++b) {
    // All edges are in ys, so no rectangle starts or ends inside a band, and one set of spans
    // holds for its whole height.
    const LONG top = ys[b], bottom = ys[b + 1];
    while (entering < in.size() && in[entering].top <= top) active.push_back(in[entering++]);
    // Bottom edges are exclusive: a rectangle that ends exactly at this band's top no longer
    // covers it.
    active.erase(std::remove_if(active.begin(), active.end(), [&](const RECTL& r) { return r.bottom <= top; }),
                 active.end());
    std::vector<std::pair<LONG, LONG>> spans;
    for (const RECTL& r : active) spans.emplace_back(r.left, r.right);
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<LONG, LONG>> merged;
    for (const auto& s : spans) {
      // Touching spans merge as well as overlapping ones, so 0..5 and 5..9 become 0..9. The max
      // keeps the wider end when one span lies inside another.
      if (!merged.empty() && s.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, s.second);
      else
        merged.push_back(s);
    }
    // A gap between rectangles. Forgetting the previous spans stops the next band from being
    // joined across it.
    if (merged.empty()) {
      previous.clear();
      continue;
    }
    // previous is empty until a band has been written, and merged is not empty here, so the
    // comparison fails before out is indexed on the first band.
    if (merged == previous && out[previousStart].bottom == top) {
      // The previous band may hold several spans; all of its rectangles must grow together or the
      // band would have uneven bottoms.
      for (size_t i = previousStart; i < out.size(); ++i) out[i].bottom = bottom;
      continue;
    }
    previousStart = out.size();
    for (const auto& s : merged) out.push_back({s.first, top, s.second, bottom});
    previous = std::move(merged);
  }
  return out;
}

// The region (or the bounds of a clip the engine knows no region of) in the
// order asked: bands downwards or upwards, each rightwards or leftwards.
std::vector<RECTL> Ordered(const CLIPOBJ* obj, const Clip* clip, ULONG direction) {
  std::vector<RECTL> rects;
  // The complexity is read from the public structure, so a clip whose iDComplexity is not
  // DC_COMPLEX is answered with its bounds even if a region is recorded. Empty bounds give an
  // empty list.
  if (clip && obj->iDComplexity == DC_COMPLEX && !clip->region.empty()) {
    rects = clip->region;
  } else if (!Empty(obj->rclBounds)) {
    rects.push_back(obj->rclBounds);
  }
  if (direction == CD_ANY || direction > CD_LEFTUP) return rects;
  // The direction is used as two bits: bit 0 reverses the order within a band, bit 1 the order of
  // the bands. CD_LEFTUP, the highest value accepted, sets both.
  const bool leftwards = direction & 1, upwards = direction & 2;
  std::stable_sort(rects.begin(), rects.end(), [&](const RECTL& a, const RECTL& b) {
    if (a.top != b.top) return upwards ? a.top > b.top : a.top < b.top;
    return leftwards ? a.left > b.left : a.left < b.left;
  });
  return rects;
}

// Rows of a copied bitmap: whole 32-bit words, as the engine's bitmaps.
ULONG BitsPerPixel(ULONG format) {
  static const ULONG bits[] = {0, 1, 4, 8, 16, 24, 32};
  return format >= 1 && format <= 6 ? bits[format] : 0;
}

// A top-down copy of a driver's or application's bitmap, rows following its
// own lDelta. False for a format or size the engine cannot hold.
bool CopyBitmap(const SURFOBJ* from, SURFOBJ* to, std::vector<BYTE>* bits) {
  // Rows are padded to 32 bits but only the used bytes are read from the source. Ten pixels at 24
  // bpp use 30 bytes and take a 32-byte row; eight pixels at 1 bpp use 1 byte and take 4.
  const ULONG bpp = BitsPerPixel(from->iBitmapFormat);
  if (!bpp || from->sizlBitmap.cx <= 0 || from->sizlBitmap.cy <= 0 || !from->pvScan0) return false;
  const uint64_t rowBytes = (static_cast<uint64_t>(from->sizlBitmap.cx) * bpp + 31) / 32 * 4;
  const uint64_t used = (static_cast<uint64_t>(from->sizlBitmap.cx) * bpp + 7) / 8;
  // lDelta is negative for a bottom-up bitmap, whose pvScan0 is still the top row. The magnitude
  // is checked here, while the copy loop steps by the signed value and so writes the rows
  // top-down.
  const uint64_t pitch = static_cast<uint64_t>(std::abs(static_cast<int64_t>(from->lDelta)));
  // A stride shorter than a row's data, zero included, is refused, and so is a copy above 2^28
  // bytes. The 64-bit products keep the test itself from wrapping.
  if (pitch < used || rowBytes * from->sizlBitmap.cy > (1u << 28)) return false;
  bits->assign(rowBytes * from->sizlBitmap.cy, 0);
  for (LONG y = 0; y < from->sizlBitmap.cy; ++y)
    std::memcpy(bits->data() + rowBytes * y,
                static_cast<const BYTE*>(from->pvScan0) + static_cast<int64_t>(y) * from->lDelta, used);
  *to = *from;
  // Without a surface handle HookedEntry finds no driver entry for the copy, so it counts as a
  // plain engine bitmap although the other fields came from the original.
  to->hsurf = nullptr;
  to->pvBits = to->pvScan0 = bits->data();
  to->lDelta = static_cast<LONG>(rowBytes);
  to->cjBits = static_cast<ULONG>(bits->size());
  to->iType = STYPE_BITMAP;
  to->fjBitmap = static_cast<USHORT>(from->fjBitmap | BMF_TOPDOWN);
  return true;
}

// Exchanges the lowest and third bytes and clears the top one: 0x00112233 becomes 0x00332211.
// Applying it twice gives the low 24 bits back.
ULONG Swap02(ULONG c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Each channel's place under its mask, found once.
void SetChannels(Xlate* x) {
  for (int c = 0; c < 3; ++c) {
    // Stopping at 31 ends the loop for an empty mask. For 0x7C00 the shift is 10 and the largest
    // value 31.
    int shift = 0;
    while (shift < 31 && !((x->masks[c] >> shift) & 1)) ++shift;
    x->shifts[c] = shift;
    // At least 1, because Convert divides by it.
    x->tops[c] = std::max<uint64_t>(1, x->masks[c] >> shift);
  }
}

ULONG Convert(const Xlate& x, ULONG value) {
  if (x.swap) return Swap02(value);
  ULONG ch[3];
  // With mask 0x7C00 a channel value of 16 gives (16 * 255 + 15) / 31 = 132, and the full 31 gives
  // 255. The product is 64-bit because a wide mask would overflow 32 bits.
  for (int c = 0; c < 3; ++c) {  // scaled to eight bits, rounded
    const uint64_t v = (value & x.masks[c]) >> x.shifts[c];
    ch[c] = static_cast<ULONG>((v * 255 + x.tops[c] / 2) / x.tops[c]);
  }
  return x.obj.iDstType == PAL_BGR ? (ch[0] << 16) | (ch[1] << 8) | ch[2] : (ch[2] << 16) | (ch[1] << 8) | ch[0];
}

// Masks are in red, green, blue order whatever the layout: PAL_BGR has red in the third byte,
// PAL_RGB has it in the lowest.
void SetMasks(ULONG type, ULONG* masks) {
  const bool bgr = type == PAL_BGR;
  masks[0] = bgr ? 0xFF0000u : 0xFFu;
  masks[1] = 0xFF00u;
  masks[2] = bgr ? 0xFFu : 0xFF0000u;
}

// The standard hatches: lines through row and column 3, diagonals corner to
// corner; a line pixel is a 0 bit.
BYTE HatchRow(ULONG style, int y) {
  // The leftmost pixel is the high bit, so 0x10 is column 3. HS_CROSS gives 0xEF for row 0 and
  // 0x00 for row 3; HS_FDIAGONAL gives 0xDF for row 2.
  BYTE lines = 0;
  if (style == HS_HORIZONTAL || style == HS_CROSS) lines |= y == 3 ? 0xFF : 0;
  if (style == HS_VERTICAL || style == HS_CROSS) lines |= 0x10;
  if (style == HS_FDIAGONAL || style == HS_DIAGCROSS) lines |= static_cast<BYTE>(0x80 >> y);
  if (style == HS_BDIAGONAL || style == HS_DIAGCROSS) lines |= static_cast<BYTE>(0x01 << y);
  return static_cast<BYTE>(~lines);
}

// Lets g_allocSkip allocations through, then refuses g_allocFail of them, then allows all again.
// With 2 and 1 the third request fails and the fourth succeeds. It changes the counters, so it
// must be called once per request with g_lock held.
bool AllocationFails() {
  if (!g_allocFail) return false;
  if (g_allocSkip) {
    --g_allocSkip;
    return false;
  }
  --g_allocFail;
  return true;
}

}  // namespace

// ---- clip regions ----

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL, ULONG type, ULONG direction, ULONG limit) {
  if (!clip || type != CT_RECTANGLES) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Clip* c = FindClip(clip);
  const std::vector<RECTL> order = Ordered(clip, c, direction);
  if (c) {
    c->order = order;
    c->next = 0;
    c->started = true;
  }
  // The count is reported only when it fits the caller's limit; with a limit of 0 or a longer list
  // the answer is 0xFFFFFFFF. The walk is set up in either case.
  const size_t n = order.size();
  return limit && n <= limit ? static_cast<ULONG>(n) : 0xFFFFFFFFu;
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG bytes, ULONG* out) {
  if (!clip || !out || bytes < sizeof(ULONG)) return FALSE;
  auto* e = reinterpret_cast<ENUMRECTS*>(out);
  // The buffer starts with the count, then come 16-byte rectangles: 100 bytes have room for (100 -
  // 4) / 16 = 6.
  const size_t room = (bytes - sizeof(ULONG)) / sizeof(RECTL);
  std::lock_guard<std::mutex> hold(g_lock);
  Clip* c = FindClip(clip);
  std::vector<RECTL> single;
  const std::vector<RECTL>* order = &single;
  size_t* next = nullptr;
  size_t start = 0;
  if (c) {
    // A walk without a prior CLIPOBJ_cEnumStart begins by itself in region order. started stays
    // set at the end, so starting over takes another CLIPOBJ_cEnumStart.
    if (!c->started) c->order = Ordered(clip, c, CD_ANY), c->next = 0, c->started = true;
    order = &c->order;
    next = &c->next;
    start = c->next;
  } else {
    single = Ordered(clip, nullptr, CD_ANY);
  }
  // With ten rectangles and room for six, the first call returns six and TRUE, the second four and
  // FALSE. The inner min keeps the subtraction from wrapping below zero.
  const size_t n = std::min(room, order->size() - std::min(start, order->size()));
  for (size_t i = 0; i < n; ++i) e->arcl[i] = (*order)[start + i];
  e->c = static_cast<ULONG>(n);
  // A clip without a record has nowhere to keep a position, so its single rectangle is delivered
  // at once and the walk is over.
  if (!next) return FALSE;
  *next = start + n;
  // A buffer too small for one rectangle can never finish the walk.
  return room && *next < order->size() ? TRUE : FALSE;
}

CLIPOBJ* EngCreateClip() {
  auto c = std::make_unique<Clip>();
  c->obj.iDComplexity = DC_TRIVIAL;
  c->obj.iFComplexity = FC_RECT;
  c->obj.iMode = TC_RECTANGLES;
  return Keep(g_clips, std::move(c));
}

VOID EngDeleteClip(CLIPOBJ* clip) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_clips.erase(clip);
}

// ---- translations ----

ULONG XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG colour) {
  if (!xlate || (xlate->flXlate & XO_TRIVIAL)) return colour;
  // A table translation is answered from the public fields alone, so it works for a structure the
  // driver built itself. An index past the end, or a missing table, gives 0xFFFFFFFF.
  if (xlate->flXlate & XO_TABLE)
    return xlate->pulXlate && colour < xlate->cEntries ? xlate->pulXlate[colour] : 0xFFFFFFFFu;
  // Modules translate pixel by pixel: the last record found is kept per
  // thread until any translation is deleted.
  thread_local const XLATEOBJ* lastObj = nullptr;
  thread_local const Xlate* lastRecord = nullptr;
  thread_local uint64_t lastGeneration = 0;
  const uint64_t generation = g_xlateGeneration.load(std::memory_order_acquire);
  if (xlate != lastObj || generation != lastGeneration) {
    std::lock_guard<std::mutex> hold(g_lock);
    lastRecord = FindXlate(xlate);
    lastObj = xlate;
    // Deletion advances the counter while holding the lock, so the value read here belongs to the
    // lookup just made and relaxed order is enough.
    lastGeneration = g_xlateGeneration.load(std::memory_order_relaxed);
  }
  // An unknown translation that is neither trivial nor a table passes the colour through
  // unchanged, as Translator does.
  return lastRecord ? Convert(*lastRecord, colour) : colour;
}

ULONG XLATEOBJ_cGetPalette(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* out) {
  if (!xlate) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  const Xlate* x = FindXlate(xlate);
  if (!x) return 0;
  switch (which) {
    case XO_SRCPALETTE: {
      if (x->srcType != PAL_INDEXED) return 0;
      // A null buffer asks for the size. Otherwise the source's untranslated entries are copied,
      // at most count of them.
      if (!out) return static_cast<ULONG>(x->palette.size());
      const ULONG n = std::min<ULONG>(count, static_cast<ULONG>(x->palette.size()));
      std::copy_n(x->palette.begin(), n, out);
      return n;
    }
    case XO_SRCBITFIELDS:
    case XO_DESTBITFIELDS: {
      ULONG masks[3];
      if (which == XO_DESTBITFIELDS) {
        SetMasks(x->obj.iDstType, masks);
      } else {
        if (x->srcType == PAL_INDEXED) return 0;
        std::copy_n(x->masks, 3, masks);
      }
      if (!out || count < 3) return 0;
      std::copy_n(masks, 3, out);
      return 3;
    }
    default:
      return 0;  // the device palettes here are RGB layouts, never indexed
  }
}

namespace ze::gdi {

CLIPOBJ* MakeClipRegion(const RECTL* rects, ULONG count) {
  auto c = std::make_unique<Clip>();
  c->region = BuildRegion(rects, rects ? count : 0);
  CLIPOBJ& o = c->obj;
  o.iMode = TC_RECTANGLES;
  if (!c->region.empty()) {
    // Bands run top to bottom, so the first rectangle already has the smallest top and just the
    // other three edges need widening.
    o.rclBounds = c->region.front();
    for (const RECTL& r : c->region) {
      o.rclBounds.left = std::min(o.rclBounds.left, r.left);
      o.rclBounds.right = std::max(o.rclBounds.right, r.right);
      o.rclBounds.bottom = std::max(o.rclBounds.bottom, r.bottom);
    }
  }
  const size_t n = c->region.size();
  // An empty region becomes DC_RECT with all-zero bounds, so nothing is visible through it. It
  // must not be DC_TRIVIAL, which VisibleRects takes as no clipping at all.
  o.iDComplexity = n > 1 ? DC_COMPLEX : DC_RECT;
  o.iFComplexity = n > 4 ? FC_COMPLEX : n > 1 ? FC_RECT4 : FC_RECT;
  static std::atomic<ULONG> uniq{0};
  o.iUniq = ++uniq;
  return Keep(g_clips, std::move(c));
}

XLATEOBJ* MakeXlate(const XlateSource& source, ULONG destType) {
  if (destType != PAL_RGB && destType != PAL_BGR) return nullptr;
  // A null return leaves nothing behind, because the record enters the table only at the end.
  auto x = std::make_unique<Xlate>();
  x->srcType = source.type;
  x->obj.iSrcType = static_cast<USHORT>(source.type);
  x->obj.iDstType = static_cast<USHORT>(destType);
  switch (source.type) {
    case PAL_INDEXED:
      if (!source.colours || !source.count || source.count > 65536) return nullptr;
      x->palette.assign(source.colours, source.colours + source.count);
      // Source entries have red in the third byte. For a PAL_RGB target 0x00FF8000 is stored as
      // 0x000080FF; for PAL_BGR just the top byte is cleared.
      for (ULONG c : x->palette) x->table.push_back(destType == PAL_BGR ? c & 0xFFFFFF : Swap02(c));
      x->obj.flXlate = XO_TABLE;
      x->obj.cEntries = source.count;
      // Taken after the last push_back, since growing the vector would move its storage.
      x->obj.pulXlate = x->table.data();
      break;
    case PAL_BITFIELDS:
      if (!source.masks[0] || !source.masks[1] || !source.masks[2]) return nullptr;
      std::copy_n(source.masks, 3, x->masks);
      SetChannels(x.get());
      break;
    case PAL_RGB:
    case PAL_BGR:
      SetMasks(source.type, x->masks);
      SetChannels(x.get());
      if (source.type == destType) x->obj.flXlate = XO_TRIVIAL;
      x->swap = source.type != destType;
      break;
    default:
      return nullptr;
  }
  // Every trivial translation is the same one, so it shares one cache id.
  x->obj.iUniq = x->obj.flXlate == XO_TRIVIAL ? 1 : ++g_xlateUniq;
  return Keep(g_xlates, std::move(x));
}

void DeleteXlate(XLATEOBJ* xlate) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_xlates.erase(xlate)) g_xlateGeneration.fetch_add(1, std::memory_order_release);
}

// ---- brushes ----

BRUSHOBJ* MakeSolidBrush(ULONG colour) {
  auto b = std::make_unique<Brush>();
  b->obj.iSolidColor = colour;
  return Keep(g_brushes, std::move(b));
}

BRUSHOBJ* MakePatternBrush(const SURFOBJ* pattern, const SURFOBJ* mask, XLATEOBJ* xlate) {
  if (!pattern) return nullptr;
  auto b = std::make_unique<Brush>();
  // The bitmap is copied, so the caller may release its pixels as soon as this returns.
  if (!CopyBitmap(pattern, &b->pattern, &b->patternBits)) return nullptr;
  if (mask) {
    if (mask->iBitmapFormat != BMF_1BPP || !CopyBitmap(mask, &b->mask, &b->maskBits)) return nullptr;
    b->hasMask = true;
  }
  b->hasPattern = true;
  // 0xFFFFFFFF marks a brush that is not solid; BRUSHOBJ_pvGetRbrush asks the driver for a
  // realisation only when it sees this value.
  b->obj.iSolidColor = 0xFFFFFFFFu;
  b->xlate = xlate;
  return Keep(g_brushes, std::move(b));
}

BRUSHOBJ* MakeHatchBrush(ULONG style, ULONG colour, ULONG background) {
  if (style >= HS_DDI_MAX) return nullptr;
  BYTE rows[8 * 4] = {};
  // Rows are 4 bytes apart to match lDelta, with the eight pixels in the first byte. The array is
  // on the stack, which works because MakePatternBrush copies it.
  for (int y = 0; y < 8; ++y) rows[4 * y] = HatchRow(style, y);
  SURFOBJ bits{};
  bits.sizlBitmap = {8, 8};
  bits.iBitmapFormat = BMF_1BPP;
  bits.pvScan0 = bits.pvBits = rows;
  bits.lDelta = 4;
  bits.cjBits = sizeof rows;
  bits.iType = STYPE_BITMAP;
  bits.fjBitmap = BMF_TOPDOWN;
  // The hatch's colours are device colours already: a table of two.
  auto own = std::make_unique<Xlate>();
  own->srcType = PAL_INDEXED;
  // Line pixels are 0 bits, so entry 0 is the hatch colour and entry 1 the background.
  own->table = {colour, background};
  own->palette = own->table;
  own->obj.flXlate = XO_TABLE;
  own->obj.iSrcType = PAL_INDEXED;
  own->obj.iDstType = PAL_RGB;
  own->obj.cEntries = 2;
  own->obj.pulXlate = own->table.data();
  own->obj.iUniq = ++g_xlateUniq;
  XLATEOBJ* xlate = &own->obj;
  BRUSHOBJ* obj = MakePatternBrush(&bits, nullptr, xlate);
  if (!obj) return nullptr;
  // Taken only now because Keep, inside MakePatternBrush, takes the same lock. The translation is
  // registered after the brush exists, so a failed brush simply lets own free it.
  std::lock_guard<std::mutex> hold(g_lock);
  Brush* b = FindBrush(obj);
  b->hatch = style;
  b->ownXlate = xlate;
  g_xlates[xlate] = std::move(own);
  return obj;
}

bool BrushPatternOf(BRUSHOBJ* brush, const SURFOBJ** pattern, const SURFOBJ** mask, XLATEOBJ** xlate) {
  std::lock_guard<std::mutex> hold(g_lock);
  // The pointers returned lead into the record and hold until DeleteBrush. On false the outputs
  // are left untouched.
  const Brush* b = FindBrush(brush);
  if (!b || !b->hasPattern) return false;
  *pattern = &b->pattern;
  *mask = b->hasMask ? &b->mask : nullptr;
  *xlate = b->xlate;
  return true;
}

void DeleteBrush(BRUSHOBJ* brush) {
  std::lock_guard<std::mutex> hold(g_lock);
  // A hatch's translation goes with its brush, while one passed to MakePatternBrush is left to its
  // owner.
  if (Brush* b = FindBrush(brush); b && b->ownXlate && g_xlates.erase(b->ownXlate))
    g_xlateGeneration.fetch_add(1, std::memory_order_release);
  g_brushes.erase(brush);
}

void SetBrushTarget(BRUSHOBJ* brush, SURFOBJ* target) {
  std::lock_guard<std::mutex> hold(g_lock);
  Brush* b = FindBrush(brush);
  if (!b) return;
  const HDEV device = target ? target->hdev : nullptr;
  // A realisation is made by one device's driver, so it survives a change of surface on that
  // device but not a change of device. A null target drops it too.
  if (!target || device != b->realisedFor) {
    b->obj.pvRbrush = nullptr;
    b->realisations.clear();
  }
  b->target = target;
  b->realisedFor = device;
}

void FailRealisationMemory(ULONG skip, ULONG count) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_allocSkip = skip;
  g_allocFail = count;
}

// ---- devices ----

HDEV CreateEngineDevice(const DRVENABLEDATA* functions) {
  auto d = std::make_unique<Device>();
  // The entries are copied, so the driver's array need not outlive this call. Without a table the
  // device exists but offers no functions.
  if (functions && functions->pdrvfn) d->functions.assign(functions->pdrvfn, functions->pdrvfn + functions->c);
  const HDEV h = reinterpret_cast<HDEV>(d.get());
  std::lock_guard<std::mutex> hold(g_lock);
  g_devices[h] = std::move(d);
  return h;
}

void SetEngineDevicePdev(HDEV device, DHPDEV pdev) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (auto it = g_devices.find(device); it != g_devices.end()) it->second->pdev = pdev;
}

DHPDEV EngineDevicePdev(HDEV device) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_devices.find(device);
  return it == g_devices.end() ? nullptr : it->second->pdev;
}

BOOL DeleteEngineDevice(HDEV device) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_devices.erase(device) ? TRUE : FALSE;
}

PFN EngineDeviceFunction(HDEV device, ULONG index) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_devices.find(device);
  if (it == g_devices.end()) return nullptr;
  // The first entry with the index wins; an index the driver did not list gives null, on which the
  // Draw functions fall back to the engine.
  for (const DRVFN& f : it->second->functions)
    if (f.iFunc == index) return f.pfn;
  return nullptr;
}

ULONG LiveDrawingObjects() {
  std::lock_guard<std::mutex> hold(g_lock);
  // A hatch brush counts twice, once for itself and once for its own translation.
  return static_cast<ULONG>(g_clips.size() + g_xlates.size() + g_brushes.size() + g_devices.size());
}

namespace detail {

std::vector<RECTL> VisibleRects(CLIPOBJ* clip, const RECTL& limit) {
  std::vector<RECTL> out;
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    if (!Empty(limit)) out.push_back(limit);
    return out;
  }
  // The bounds come from the public structure, so they also narrow a recorded region when the two
  // differ.
  const RECTL bounds = Intersect(limit, clip->rclBounds);
  if (Empty(bounds)) return out;
  std::lock_guard<std::mutex> hold(g_lock);
  const Clip* c = FindClip(clip);
  if (clip->iDComplexity != DC_COMPLEX || !c || c->region.empty()) {
    out.push_back(bounds);
    return out;
  }
  for (const RECTL& r : c->region)
    if (RECTL v = Intersect(r, bounds); !Empty(v)) out.push_back(v);
  return out;
}

bool PatternOf(BRUSHOBJ* brush, BrushPattern* out) {
  std::lock_guard<std::mutex> hold(g_lock);
  const Brush* b = FindBrush(brush);
  if (!b || !b->hasPattern) return false;
  out->pattern = &b->pattern;
  out->xlate = b->xlate;
  return true;
}

Translator::Translator(XLATEOBJ* xlate) {
  // The defaults already describe an identity translation, so nothing needs setting.
  if (!xlate || (xlate->flXlate & XO_TRIVIAL)) return;
  identity_ = false;
  if (xlate->flXlate & XO_TABLE) {
    // The table is borrowed, not copied, and must stay in place while the translator is used. A
    // null table gets zero entries, so each lookup yields 0xFFFFFFFF, as in XLATEOBJ_iXlate.
    table_ = xlate->pulXlate;
    entries_ = table_ ? xlate->cEntries : 0;
    return;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  const Xlate* x = FindXlate(xlate);
  general_ = x;
  if (!x) identity_ = true;
  swap_ = x && x->swap;
}

ULONG Translator::operator()(ULONG value) const {
  if (identity_) return value;
  if (!general_) return value < entries_ ? table_[value] : 0xFFFFFFFFu;
  // Records never move while a call runs, so the conversion reads them unlocked.
  return Convert(*static_cast<const Xlate*>(general_), value);
}

PFN HookedEntry(const SURFOBJ* surface, FLONG hook, ULONG index) {
  // Null means the engine draws: for a surface without a handle or state, for a bitmap whose
  // device did not hook the call, and for a function the driver does not list.
  if (!surface || !surface->hsurf) return nullptr;
  SurfaceState state{};
  if (!SurfaceStateOf(surface->hsurf, &state)) return nullptr;
  if (!(state.hooks & hook) && surface->iType != STYPE_DEVICE) return nullptr;
  return EngineDeviceFunction(state.device, index);
}

}  // namespace detail
}  // namespace ze::gdi

// ---- realisations ----

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG bytes) {
  std::lock_guard<std::mutex> hold(g_lock);
  Brush* b = FindBrush(brush);
  if (!b || AllocationFails()) return nullptr;
  // A request for zero bytes still gets a block, so null is left to mean failure. The empty
  // parentheses clear the memory.
  BYTE* block = new (std::nothrow) BYTE[bytes ? bytes : 1]();
  if (!block) return nullptr;
  b->realisations.emplace_back(block);
  return block;
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush) {
  if (!brush) return nullptr;
  // A cached realisation is returned as it is, and a solid brush is not realised at all; what its
  // pvRbrush holds, null included, is the answer.
  if (brush->pvRbrush || brush->iSolidColor != 0xFFFFFFFFu) return brush->pvRbrush;
  SURFOBJ *target, *pattern, *mask;
  XLATEOBJ* xlate;
  ULONG hatch;
  size_t before;
  {
    // The block collects what the driver call needs and then releases the lock, because both
    // EngineDeviceFunction and BRUSHOBJ_pvAllocRbrush take it again.
    std::lock_guard<std::mutex> hold(g_lock);
    Brush* b = FindBrush(brush);
    if (!b || !b->target) return nullptr;
    target = b->target;
    pattern = &b->pattern;
    mask = b->hasMask ? &b->mask : nullptr;
    xlate = b->xlate;
    hatch = b->hatch;
    before = b->realisations.size();
  }
  auto realize = ze::gdi::detail::EntryAs<PFN_DrvRealizeBrush>(ze::gdi::EngineDeviceFunction(target->hdev, INDEX_DrvRealizeBrush));
  if (!realize) return nullptr;
  // The driver allocates through BRUSHOBJ_pvAllocRbrush while it runs.
  const BOOL made = realize(brush, target, pattern, mask, xlate, hatch);
  std::lock_guard<std::mutex> hold(g_lock);
  // Looked up again because the lock was released meanwhile and the record may be gone.
  Brush* b = FindBrush(brush);
  if (!b) return nullptr;
  if (!made) {
    // Blocks allocated during the failed call are freed and older ones kept. The min stops resize
    // from adding null entries if the list was cleared in between.
    b->realisations.resize(std::min(before, b->realisations.size()));
    brush->pvRbrush = nullptr;
    return nullptr;
  }
  // A driver that allocated but left pvRbrush unset gets its last block as the realisation; a
  // value it set itself is left alone.
  if (!brush->pvRbrush && b->realisations.size() > before) brush->pvRbrush = b->realisations.back().get();
  return brush->pvRbrush;
}
