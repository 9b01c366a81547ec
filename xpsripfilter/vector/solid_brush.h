#pragma once
// The solid colour brush: one registered colour, painted through its
// uniform value.

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/vector/brush_base.h"

namespace zeprip {

// The markup makes one for every solid fill and stroke and for every use of
// a solid resource: they live in the markup pool with the elements and the
// components that take them over, and like them die with the page.
class RIP_SolidColorBrush final : public RIP_Brush {
 public:
  ZE_MEMPOOL_OBJECT(kPoolMarkup)
  RIP_SolidColorBrush() = default;
  RIP_SolidColorBrush(const RIP_SolidColorBrush&) = default;

  ImageBuffer* RenderColorImage(double x0, double y0, double x1, double y1) override;
  bool FillColor(double, double, double, double, XPS_OutputWriter*) override { return false; }
  ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
  bool FillMono(double, double, double, double, XPS_OutputWriter*) override { return false; }
  ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
  bool FillAlpha(double, double, double, double, XPS_OutputWriter*) override { return false; }
  bool UniformColor(UINT* color, BYTE* alpha) override;
  bool UniformMono(BYTE* grey, BYTE* alpha) override;
  bool UniformAlpha(BYTE* alpha) override;
  bool IsUniform() override { return true; }
  bool IsTransformInvertible() override { return true; }
  bool Prepare(const AffineMatrix*) override { return true; }
  bool IsOpaqueBlack() const override;
  RIP_Brush* Clone() const override;
  bool HasTransparency() const override { return !(alpha == 255 && opacity == 1.0); }
  bool HasBinaryAlpha() const override { return false; }
  bool DumpMarkup(double x0, double y0, double x1, double y1, const std::u16string& baseName, int indent,
                  std::ostream& out) override;
  UINT ColorAt(double x, double y, BYTE* alpha) override;

  BYTE alpha = 0;
  int colorIndex = 0;
  int colorKind = 0;
  wdkw::XPSDrvPPM* manager = nullptr;  // not owned

 private:
  BYTE PaintedAlpha() const { return static_cast<BYTE>(alpha * opacity); }
  UINT Color() const;
};

}  // namespace zeprip
