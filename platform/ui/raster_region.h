#pragma once
// Pixel sets of the rasterising DC (inside platform/ui): per row, sorted
// disjoint spans [x0, x1). Regions, clips, paths and wide lines are all
// sets like this, so every figure paints each pixel once.

#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"

namespace ze::ui::raster {

using Span = std::pair<int, int>;

struct PixelSet {
  int top = 0;
  std::vector<std::vector<Span>> rows;  // row top + i

  static PixelSet Rect(int left, int top, int right, int bottom);
  // Pixels whose centres lie inside, by winding (or alternate) rule.
  static PixelSet Polygon(const POINT* points, int count, bool winding);
  static PixelSet Polygon(const std::vector<std::pair<double, double>>& points, bool winding);
  static PixelSet Ellipse(int left, int top, int right, int bottom);
  static PixelSet Combine(const PixelSet& a, const PixelSet& b, int mode);  // RGN_AND .. RGN_COPY

  bool Empty() const;
  RECT Box() const;  // all 0 when empty
  bool Contains(int x, int y) const;
  void Offset(int dx, int dy);
  void AddRowSpan(int y, int x0, int x1);  // unions one span in
  // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
  int Kind() const;
  void Trim();
};

}  // namespace ze::ui::raster
