#pragma once
// What the engine's drawing needs of its objects: the visible rectangles of
// a clip, the pattern of a brush, a translation resolved once per call and
// the driver entries a device hooked. Private to platform/gdi.

#include <vector>

#include "platform/gdi/engine.h"

namespace ze::gdi::detail {

// The rectangles of `clip` inside `limit` (none, DC_TRIVIAL: `limit`).
std::vector<RECTL> VisibleRects(CLIPOBJ* clip, const RECTL& limit);

// A pattern brush's own copy of its pattern and its translation; false for
// solid brushes and brushes the engine did not make.
struct BrushPattern {
  const SURFOBJ* pattern;
  XLATEOBJ* xlate;
};
bool PatternOf(BRUSHOBJ* brush, BrushPattern* out);

// A source value to a device colour, looked up once per call.
class Translator {
 public:
  explicit Translator(XLATEOBJ* xlate);
  bool Identity() const { return identity_; }
  // The two 8-bit layouts, one into the other.
  bool ReversesBytes() const { return swap_; }
  // A table translation's table and its size; null for any other.
  const ULONG* Table(ULONG* entries) const {
    *entries = entries_;
    return identity_ || general_ ? nullptr : table_;
  }
  ULONG operator()(ULONG value) const;

 private:
  bool identity_ = true;
  bool swap_ = false;
  const ULONG* table_ = nullptr;
  ULONG entries_ = 0;
  const void* general_ = nullptr;  // the record of a bitfield or byte-order conversion
};

// The module's entry `index` when the device of `surface` hooked `hook`,
// or whenever `surface` is a device surface.
PFN HookedEntry(const SURFOBJ* surface, FLONG hook, ULONG index);
// An entry of the function table as the type it has.
template <typename F>
F EntryAs(PFN entry) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(entry));
}

// Paints spans of target rows with a brush by a ROP3 that reads no source
// (pattern and destination only), as EngPaint does.
class SpanPainter {
 public:
  SpanPainter();
  ~SpanPainter();
  // False when the target is no 24-bpp engine bitmap or the ROP needs a
  // brush the engine cannot draw.
  bool Begin(SURFOBJ* target, BRUSHOBJ* brush, const POINTL* brushOrigin, BYTE rop3);
  // [x0, x1) of row y, already inside the target.
  void Span(LONG y, LONG x0, LONG x1);

 private:
  struct State;
  State* state_;
};

// The ROP3 of an R2 mix (its low four bits).
BYTE MixRop3(MIX mix);

void RecordCall(ULONG index, ROP4 rop4, const RECTL* dest, BOOL result);

inline bool Empty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
          a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

}  // namespace ze::gdi::detail
