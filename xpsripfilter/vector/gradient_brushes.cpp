#include "xpsripfilter/vector/gradient_brushes.h"

#include <new>

namespace zeprip {
namespace {

template <class T>
RIP_Brush* CloneAs(const T& from) {
  try {
    return new T(from);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

RIP_GradientBrush::RIP_GradientBrush(const RIP_GradientBrush& o)
    : RIP_UnpaintedBrush(o),
      spread_method(o.spread_method),
      interpolation_mode(o.interpolation_mode),
      brush_transform(o.brush_transform),
      stops(o.stops ? std::make_unique<GradientStopTable>(*o.stops) : nullptr) {}

RIP_Brush* RIP_LinearGradientBrush::Clone() const { return CloneAs(*this); }
RIP_Brush* RIP_RadialGradientBrush::Clone() const { return CloneAs(*this); }

}  // namespace zeprip
