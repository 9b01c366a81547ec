#pragma once
// The visual brush: a canvas of the page painted as the brush's tiles.

#include <memory>

#include "xpsripfilter/vector/image_brushes.h"

namespace zeprip {

class RIP_VisualBrush final : public RIP_TileBrush {
 public:
  RIP_VisualBrush();
  ~RIP_VisualBrush() override;
  RIP_Brush* Clone() const override;
  // The scale of viewport to viewbox under the matrix, kept for the visual
  // tree's effective transform.
  void PrepareVisualScale(const AffineMatrix& matrix);

  std::unique_ptr<zepxps::XPS_PageElement> visual;
  double scale_x = 1, scale_y = 1;
};

}  // namespace zeprip
