#pragma once
// What the engine's path drawing needs of a path: its figures, curves
// flattened into lines. Private to platform/gdi.

#include <vector>

#include "platform/gdi/engine.h"

namespace ze::gdi::detail {

// A figure as lines, points in 28.4 units.
struct Polyline {
  std::vector<POINTFIX> points;
  bool closed = false;
  bool resetStyle = false;  // the style restarts at this figure
};

// The figures of `path` with every curve flattened to within kFlatnessFix;
// false for an object the engine did not make.
bool FlattenPath(PATHOBJ* path, std::vector<Polyline>* out);

// Flattens one cubic curve from `from`; appends the points after `from`.
void FlattenBezier(POINTFIX from, const POINTFIX* controls, std::vector<POINTFIX>* out);

// A transform's matrix; the identity for null or an unknown object.
XFORML XformOf(XFORMOBJ* xform);

}  // namespace ze::gdi::detail
