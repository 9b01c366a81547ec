/*
 * Declares two gradient brushes behind the RIP_Brush interface, one defined by a start and an end
 * point, the other by a centre, two radii and a gradient origin. Prepare receives the device
 * matrix, the Fill methods send their result to a writer in colour, mono or alpha form, and the
 * Uniform methods hand back one value through their pointers. The geometry fields are plain inputs
 * from which a private step derives further terms, so the inputs have to be in place before that
 * step runs.
 */
#pragma once
// The linear and radial gradients of the pattern-tile family, over a stop
// table that each brush owns.

#include <memory>

#include "xpsripfilter/pdl/emb_brush.h"
#include "xpsripfilter/pdl/emb_gradient_table.h"

namespace zeprip_emb {

class RIP_LinearGradientBrush : public RIP_Brush {
 public:
  void FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  void FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  void FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  bool UniformColor(UINT* color, BYTE* alpha) override;
  bool UniformMono(BYTE* ink, BYTE* alpha) override;
  bool UniformAlpha(BYTE* alpha) override;
  bool IsUniform() override;
  bool IsTransformInvertible() override { return BrushMatrixInvertible(); }
  bool Prepare(const AffineMatrix& device) override;

  AffineMatrix forward = AffineMatrix::Identity();  // brush space to tile pixels
  AffineMatrix inverse = AffineMatrix::Identity();  // tile pixels to brush space
  // Sole owner of the stops and their resampled entries; the unique_ptr also makes the brush
  // non-copyable.
  std::unique_ptr<EmbGradientStopTable> table;
  double startX = 0, startY = 0, endX = 0, endY = 0;
  UINT spreadMethod = 0;
  UINT interpolationMode = 0;
  // Set by PrepareLine.
  double axisX = 0, axisY = 0, length = 0, inverseLength = 0;

 private:
  // The derived fields are zero until this has run and do not follow a later change of the start
  // or end point.
  void PrepareLine();
  template <int Form>
  void Kernel(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer);
};

class RIP_RadialGradientBrush : public RIP_Brush {
 public:
  void FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  void FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  void FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  bool UniformColor(UINT* color, BYTE* alpha) override;
  bool UniformMono(BYTE* ink, BYTE* alpha) override;
  bool UniformAlpha(BYTE* alpha) override;
  bool IsUniform() override;
  bool IsTransformInvertible() override { return BrushMatrixInvertible(); }
  bool Prepare(const AffineMatrix& device) override;

  AffineMatrix inverse = AffineMatrix::Identity();
  AffineMatrix forward = AffineMatrix::Identity();
  std::unique_ptr<EmbGradientStopTable> table;
  // Inputs of the focus terms below, which stay as they were after a change here until
  // PrepareFocus runs again.
  double centreX = 0, centreY = 0, gradientOriginX = 0, gradientOriginY = 0, radiusX = 0, radiusY = 0;
  UINT spreadMethod = 0;
  UINT interpolationMode = 0;
  // Set by PrepareFocus: centre - origin and the focus terms.
  double focusDx = 0, focusDy = 0, ry2 = 0, dxRy2 = 0, rx2 = 0, dyRx2 = 0, focusC = 0;

 private:
  void PrepareFocus();
  template <int Form>
  void Kernel(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer);
};

}  // namespace zeprip_emb
