#pragma once
// The gradient brushes: colours along a line (linear) or from a focus out to
// an ellipse (radial) in gradient space, spread beyond by the spread method,
// looked up in the brush's stop table. Fills evaluate the gradient parameter
// at the integer device coordinates of each pixel (its top-left corner).

#include <memory>

#include "xpsripfilter/records/xps_matrix.h"
#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/page/gradient_stop_table.h"

namespace zeprip {

using zepxps::XpsPoint;

enum SpreadMethod : int { kSpreadPad = kGradientPad, kSpreadReflect = kGradientReflect, kSpreadRepeat = kGradientRepeat };

// What both gradients share: the transform, the stop table, the uniform
// values, transparency and the debug dump.
class RIP_GradientBrush : public RIP_Brush {
 public:
  ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
  ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
  bool FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  bool FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  bool FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  // A negative `first` fills the whole rectangle.
  bool FillColorRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) override;
  bool FillMonoRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) override;
  bool UniformColor(UINT* color, BYTE* alpha) override;
  bool UniformMono(BYTE* grey, BYTE* alpha) override;
  bool UniformAlpha(BYTE* alpha) override;
  bool IsUniform() override;
  bool IsTransformInvertible() override;
  bool Prepare(const AffineMatrix* device) override;
  bool IsOpaqueBlack() const override { return false; }
  bool PaintsRowBands() const override { return true; }
  bool HasTransparency() const override;
  bool HasBinaryAlpha() const override { return false; }
  bool DumpMarkup(double x0, double y0, double x1, double y1, const std::u16string& baseName, int indent,
                  std::ostream& out) override;

  int spread_method = kSpreadPad;
  int interpolation_mode = 0;
  zepxps::AffineMatrix brush_transform;  // gradient space to brush space
  AffineMatrix gradientToDevice = AffineMatrix::Identity();
  AffineMatrix deviceToGradient = AffineMatrix::Identity();
  std::unique_ptr<GradientStopTable> stops;

 protected:
  RIP_GradientBrush() = default;
  // The table is copied (and takes the source's place with the manager).
  RIP_GradientBrush(const RIP_GradientBrush& o);

  // The geometry spans some distance: start and end differ, or both radii
  // are non-zero.
  virtual bool HasExtent() const = 0;
  // Derived values of the geometry; the table synchronised.
  virtual void PrepareGeometry() = 0;
  // Rows [first, first + rows) of the fill of one form (colour, mono or
  // alpha); rows -1 the whole rectangle.
  virtual bool FillForm(int form, double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, int first,
                        int rows) = 0;
  bool ValidSpread() const { return spread_method >= kSpreadPad && spread_method <= kSpreadRepeat; }
  bool DeviceSingular() const;
  void SyncTable();
  // trunc(alpha x opacity).
  BYTE Painted(BYTE alpha) const { return static_cast<BYTE>(alpha * opacity); }

 private:
  // `form`: 0 colour, 1 mono, 4 alpha.
  bool Uniform(int form, UINT* value, BYTE* alpha);
};

class RIP_LinearGradientBrush final : public RIP_GradientBrush {
 public:
  RIP_LinearGradientBrush() = default;
  RIP_LinearGradientBrush(const RIP_LinearGradientBrush&) = default;

  ImageBuffer* RenderColorImage(double x0, double y0, double x1, double y1) override;
  RIP_Brush* Clone() const override;
  UINT ColorAt(double x, double y, BYTE* alpha) override;

  XpsPoint start_point, end_point;

 protected:
  bool HasExtent() const override { return start_point.x != end_point.x || start_point.y != end_point.y; }
  void PrepareGeometry() override;
  bool FillForm(int form, double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, int first,
                int rows) override;

 private:
  // The gradient parameter at a device point.
  double ParameterAt(double x, double y) const;
  // Rows [first, first + rows) of the rectangle's fill; rows -1 the whole.
  template <class Pixel>
  bool Fill(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, int form, Pixel pixel,
            int first = 0, int rows = -1);

  double directionX_ = 0, directionY_ = 0;
  double normalX_ = 0, normalY_ = 0;
  double directionNorm_ = 0;
  double parameterScale_ = 0;
};

class RIP_RadialGradientBrush final : public RIP_GradientBrush {
 public:
  RIP_RadialGradientBrush() = default;
  RIP_RadialGradientBrush(const RIP_RadialGradientBrush&) = default;

  ImageBuffer* RenderColorImage(double x0, double y0, double x1, double y1) override;
  RIP_Brush* Clone() const override;
  UINT ColorAt(double x, double y, BYTE* alpha) override;

  XpsPoint center, gradient_origin;
  // Set by the element from the markup; a brush must not paint before.
  double radius_x = 0, radius_y = 0;

 protected:
  bool HasExtent() const override { return radius_x != 0 && radius_y != 0; }
  void PrepareGeometry() override;
  bool FillForm(int form, double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, int first,
                int rows) override;

 private:
  // The device-space ellipse and focus of one fill.
  struct DeviceEllipse;
  DeviceEllipse MakeDeviceEllipse() const;
  // The table offset of a device pixel; `onEllipseRules` off treats an
  // origin on the ellipse as inside it.
  double OffsetAt(const DeviceEllipse& e, double x, double y, bool onEllipseRules) const;
  // Rows [first, first + rows) of the rectangle's fill; rows -1 the whole.
  template <class Pixel>
  bool Fill(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, int form, Pixel pixel,
            int first = 0, int rows = -1);

  double focusOffsetX_ = 0, focusOffsetY_ = 0;
  double focusTerm_ = 0;
  double radiusYSquared_ = 0, focusOffsetXTimesRy2_ = 0;
  double radiusXSquared_ = 0, focusOffsetYTimesRx2_ = 0;
};

}  // namespace zeprip
