// What the leaf and composite renderers share: pixel spans, their own
// failure codes, and clips attached to a surface's path.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "xpsripfilter/vector/bitmap_blend.h"
#include "xpsripfilter/vector/vector_polygon.h"

class PdlSurface;

namespace zepvector {

// A layer, surface or coverage that memory could not hold.
inline constexpr uint32_t kResultOutOfMemory = 0x8007000E;  // E_OUTOFMEMORY
// The display list could not draw a coverage (a figure or path it refused).
inline constexpr uint32_t kResultCoverageFailed = 0x80004005;  // E_FAIL

// Pixels between the rounded edges lo and hi.
inline INT PixelSpan(double lo, double hi) { return RoundPosition(hi) - RoundPosition(lo); }

// Every clip's geometry becomes a clip of the target's current path, each
// through a 1 x 1 surface at the target's origin. False when a surface
// cannot be had (the clip would be lost).
bool AttachClipGeometries(const PoolPtrVector<Vector_PolygonComponent>& clips, PdlSurface* target, bool mono);

}  // namespace zepvector
