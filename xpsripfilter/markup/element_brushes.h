#pragma once
// Brush elements: thin holders of a device brush, which they create when
// constructed and which paths and glyph runs move into their vector
// components at render time; and the gradient stop elements that fill a
// gradient's stop table.

#include <memory>

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/vector/gradient_brushes.h"
#include "xpsripfilter/vector/image_brushes.h"
#include "xpsripfilter/vector/solid_brush.h"
#include "xpsripfilter/markup/visual_brush.h"

namespace zepxps {

class XPS_Brush : public XPS_Resourceable {
 public:
  XPS_Brush() = default;
  explicit XPS_Brush(std::unique_ptr<zeprip::RIP_Brush> device) : device_brush(std::move(device)) {}

  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;
  // A plain brush holding a clone of the device brush (so a clone is never a
  // solid colour brush for merging); null when memory is short.
  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  virtual bool IsSolidColor() const { return false; }

  bool SetDeviceTransform(const AffineMatrix& m) {
    if (device_brush) device_brush->deviceMatrix = m;
    return true;
  }
  bool HasTransparency() const { return device_brush && device_brush->HasTransparency(); }
  std::unique_ptr<zeprip::RIP_Brush> TakeDeviceBrush() { return std::move(device_brush); }

  std::unique_ptr<zeprip::RIP_Brush> device_brush;
};

// A brush element whose device brush is of one known kind.
template <class Device>
class XPS_TypedBrush : public XPS_Brush {
 public:
  XPS_TypedBrush() : XPS_Brush(std::unique_ptr<zeprip::RIP_Brush>(new (std::nothrow) Device())) {}
  // Null once moved out or when it could not be made.
  Device* Rip() const { return static_cast<Device*>(device_brush.get()); }
};

class XPS_SolidColorBrush final : public XPS_TypedBrush<zeprip::RIP_SolidColorBrush> {
 public:
  bool IsSolidColor() const override { return true; }
  // The parsed Color attribute: its alpha, registered index and kind.
  bool SetColor(const ColorRef& color, wdkw::XPSDrvPPM* manager) {
    zeprip::RIP_SolidColorBrush* d = Rip();
    if (!d) return false;
    d->alpha = color.alpha;
    d->colorIndex = color.index;
    d->colorKind = color.usage;
    d->manager = manager;
    return true;
  }
};

class XPS_GradientStops;

template <class Device>
class XPS_GradientBrush : public XPS_TypedBrush<Device> {
 public:
  bool SetSpreadMethod(int v);
  bool SetColorInterpolationMode(int v);
  bool SetBrushTransform(const AffineMatrix& m);
  // Takes the collection's table; true when the brush had none before.
  bool SetGradientStops(XPS_GradientStops* stops);
};

class XPS_LinearGradientBrush final : public XPS_GradientBrush<zeprip::RIP_LinearGradientBrush> {};
class XPS_RadialGradientBrush final : public XPS_GradientBrush<zeprip::RIP_RadialGradientBrush> {};

class XPS_ImageBrush final : public XPS_TypedBrush<zeprip::RIP_ImageBrushSP> {
 public:
  bool SetTileMode(int v);
  bool SetBrushTransform(const AffineMatrix& m);
};

class XPS_VisualBrush final : public XPS_TypedBrush<zeprip::RIP_VisualBrush> {
 public:
  // The scale of the visual's space, after the device brush has prepared
  // itself against the parent's effective transform.
  AffineMatrix GetEffectiveTransform() override;
  bool SetTileMode(int v);
  bool SetBrushTransform(const AffineMatrix& m);
};

class XPS_GradientStops final : public XPS_Element {
 public:
  XPS_GradientStops() : table(new (std::nothrow) zeprip::GradientStopTable()) {}
  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;

  std::unique_ptr<zeprip::GradientStopTable> table;  // null once given to a brush
  int count = 0;
};

class XPS_GradientStop final : public XPS_Element {
 public:
  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  zeprip::GradientStopTable::Stop stop;
};

}  // namespace zepxps
