#include "driver/pcl/gdi/vector_road.h"

#include <cstdint>
#include <initializer_list>

#include "driver/common/gdi/format_text.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/spool.h"

namespace {

SHORT Short(const BYTE* at) { return static_cast<SHORT>(at[0] | at[1] << 8); }

constexpr DWORD kMaskWords = 64;

}  // namespace

bool OverlaySelectsPage(const BYTE* r, DWORD page) {
  switch (Short(r + 10)) {
    case 0: return true;
    case 1: return page == 1;
    case 2: return page % 2 == 1;
    case 3: return page % 2 == 0;
    case 4: {
      if (page / 16 >= kMaskWords) return false;
      const WORD word = static_cast<WORD>(Short(r + 12 + 2 * (page / 16)));
      return word & (1u << (page % 16));
    }
    default: return false;
  }
}

BOOL WriteOverlays(PclPdev* p) {
  const DWORD page = p->pageCount + 1;
  bool called = false;
  for (DWORD i = 0; i < p->overlayCount && i < kMaxOverlays; ++i) {
    const BYTE* r = p->overlays[i];
    if (!OverlaySelectsPage(r, page)) continue;
    for (int m = 0; m < 3; ++m) {
      const SHORT id = Short(r + 4 + 2 * m);
      if (id == -1) break;
      SwitchToPcl(p);
      char v[8];
      FormatText(v, sizeof v, "%d", static_cast<int>(id));
      PclEmitEscape(p, "\x1B&f", 'y', v, FALSE);
      PclEmitEscape(p, "\x1B&f", 'x', "3", TRUE);
      called = true;
    }
  }
  if (!called) return TRUE;
  // A macro leaves the printer's state unknown.
  auto& c = p->cache;
  for (LONG* v : {&c.fillType[0], &c.lineType[0], &c.screened[0]}) *v = kUnsent;
  c.penX = c.penY = 0;
  SwitchToPcl(p);
  PclEmitEscape(p, "\x1B*c", 'f', "0", TRUE);
  if (DmWord(p, 898) == 1) {
    ForgetPalettes(p);
    SetPenColor(p, 0xFFFFFF, 0);
    SetPenColor(p, 0x000000, 1);
  }
  if (!(p->caps.flags.get() & 0x4000000)) {
    SwitchToPcl(p);
    PclEmitEscape(p, "\x1B&c", 't', "0", TRUE);
    PclEmitEscape(p, "\x1B&t", 'p', "0", TRUE);
    WriteHpgl(p, "DI;");
    SwitchToPcl(p);
  }
  return !(p->status & kStatusWriteFailed);
}

namespace {

// One axis: lo..hi of the destination (either may be the far one).
bool ClipAxis(LONG limit, LONG& a, LONG& b, LONG& source) {
  LONG& far = a > b ? a : b;
  const LONG near = a > b ? b : a;
  if (near >= limit) return false;
  if (far > limit) {
    const int64_t full = static_cast<int64_t>(far) - near, kept = static_cast<int64_t>(limit) - near;
    source = static_cast<LONG>(source * kept / full);
    far = limit;
  }
  return true;
}

}  // namespace

BOOL ClipToPage(SIZEL page, RECTL* d, SIZEL* s) {
  if (!d || !s) return FALSE;
  RECTL r = *d;
  SIZEL src = *s;
  if (!ClipAxis(page.cx, r.left, r.right, src.cx) || !ClipAxis(page.cy, r.top, r.bottom, src.cy)) return FALSE;
  *d = r;
  *s = src;
  return TRUE;
}
