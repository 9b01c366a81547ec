#pragma once
// The gradient brushes: the stops a gradient element parsed, the spread and
// interpolation modes, and the linear and radial geometry.

#include <memory>
#include <vector>

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/vector/brush_base.h"

namespace zeprip {

using zepxps::ColorRef;
using zepxps::XpsPoint;

// The stops of one gradient, in document order.
class GradientStopTable {
 public:
  struct Stop {
    ColorRef color;
    double offset = 0;
  };
  std::vector<Stop> stops;
  int spread_method = 0;
  int interpolation_mode = 0;
  bool built = false;
  bool has_transparency = false;
  wdkw::XPSDrvPPM* manager = nullptr;  // not owned
};

enum SpreadMethod : int { kSpreadPad = 0, kSpreadReflect = 1, kSpreadRepeat = 2 };

class RIP_GradientBrush : public RIP_UnpaintedBrush {
 public:
  int spread_method = kSpreadPad;
  int interpolation_mode = 0;
  zepxps::AffineMatrix brush_transform;
  std::unique_ptr<GradientStopTable> stops;

 protected:
  RIP_GradientBrush() = default;
  RIP_GradientBrush(const RIP_GradientBrush& o);
};

class RIP_LinearGradientBrush final : public RIP_GradientBrush {
 public:
  RIP_LinearGradientBrush() = default;
  RIP_Brush* Clone() const override;
  XpsPoint start_point, end_point;
};

class RIP_RadialGradientBrush final : public RIP_GradientBrush {
 public:
  RIP_RadialGradientBrush() = default;
  RIP_Brush* Clone() const override;
  XpsPoint center, gradient_origin;
  double radius_x = 0, radius_y = 0;
};

}  // namespace zeprip
