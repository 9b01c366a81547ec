#pragma once
// The glyphs brush: a glyph run turned into a one-bit mask, painted with the
// run's fill brush where a mask bit is set and transparent elsewhere.

#include <memory>

#include "xpsripfilter/vector/brush_base.h"

namespace zeprip {

// Rows of width / 8 bytes, most significant bit first; width is a multiple
// of 8. The bits belong to the glyph renderer that made them; the record may
// hold a share of them (`keep`) so that they outlive a cache that drops them
// before the page is painted.
struct GlyphMaskRecord {
  const BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::shared_ptr<const BYTE> keep;
};

class RIP_GlyphsBrush final : public RIP_Brush {
 public:
  RIP_GlyphsBrush() = default;

  ImageBuffer* RenderColorImage(double, double, double, double) override { return nullptr; }
  bool FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
  bool FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
  bool FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  bool UniformColor(UINT*, BYTE*) override { return false; }
  bool UniformMono(BYTE*, BYTE*) override { return false; }
  bool UniformAlpha(BYTE*) override { return false; }
  bool IsUniform() override { return false; }
  bool IsOpaqueBlack() const override { return false; }
  bool IsTransformInvertible() override { return true; }
  bool Prepare(const AffineMatrix*) override { return true; }
  RIP_Brush* Clone() const override { return nullptr; }
  bool HasTransparency() const override { return inner ? inner->HasTransparency() : true; }
  bool HasBinaryAlpha() const override { return true; }
  UINT ColorAt(double, double, BYTE* alpha) override
  {
    if (alpha) *alpha = 0;
    return 0;
  }

  std::unique_ptr<RIP_Brush> inner;
  std::unique_ptr<GlyphMaskRecord> mask;

 private:
  enum class Channel { kColor, kMono, kAlpha };
  bool MaskedFill(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, Channel channel);
};

}  // namespace zeprip
