#include "driver/common/gdi/clip_rects.h"

#include <algorithm>

BOOL IntersectRectAdjustOrigin(const RECTL* a, const RECTL* b, RECTL* out, POINTL* source, POINTL* mask) {
  const RECTL first = *a;  // `out` may be `a`
  RECTL r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
          std::min(a->bottom, b->bottom)};
  const LONG dx = r.left - first.left, dy = r.top - first.top;
  if (source) source->x += dx, source->y += dy;
  if (mask) mask->x += dx, mask->y += dy;
  if (r.left < r.right && r.top < r.bottom) {
    *out = r;
    return TRUE;
  }
  *out = {r.right, r.bottom, r.right, r.bottom};
  return FALSE;
}

BOOL ForEachClipRect(CLIPOBJ* clip, ULONG direction, const std::function<BOOL(const RECTL&)>& piece) {
  struct {
    ULONG c;
    RECTL r[50];
  } e;
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, direction, 0);
  BOOL more;
  do {
    more = CLIPOBJ_bEnum(clip, sizeof e, reinterpret_cast<ULONG*>(&e));
    for (ULONG i = 0; i < e.c && i < 50; ++i)
      if (!piece(e.r[i])) return FALSE;
  } while (more);
  return TRUE;
}
