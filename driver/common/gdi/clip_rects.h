#pragma once
// Rectangle arithmetic of the graphics modules' clip loops.

#include <functional>

#include "platform/gdi/engine.h"

// `out` = a ∩ b. The source and mask points (either may be null) move by as
// much as the left and top edges moved. FALSE for an empty result, which
// then collapses to its right/bottom corner.
BOOL IntersectRectAdjustOrigin(const RECTL* a, const RECTL* b, RECTL* out, POINTL* source, POINTL* mask);

// Each rectangle of a clip region (enumerated 50 at a time, in `direction`:
// CD_ANY unless given) to `piece`; the first FALSE ends the walk and is the
// answer.
BOOL ForEachClipRect(CLIPOBJ* clip, ULONG direction, const std::function<BOOL(const RECTL&)>& piece);
inline BOOL ForEachClipRect(CLIPOBJ* clip, const std::function<BOOL(const RECTL&)>& piece) {
  return ForEachClipRect(clip, CD_ANY, piece);
}
