/*
 * Fills in and copies the device brushes that the brush elements hold. The setters reach the
 * device brush through Rip(); once it has been moved out they change nothing, and the mode setters
 * answer false while the transform setters still answer true. Gradient stops reach a brush by
 * moving their table into it, which leaves the stops element without one.
 */
#include "xpsripfilter/markup/element_brushes.h"

#include <sstream>

namespace zepxps {

bool XPS_Brush::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  if (!device_brush || !out) return true;
  std::ostringstream text;
  device_brush->DumpPlaceholder(0, indent, text);
  // Going through unsigned char keeps a byte 0xE9 as 0x00E9; a signed char would widen to 0xFFE9.
  for (char c : text.str()) out->push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return true;
}

std::unique_ptr<XPS_Element> XPS_Brush::Clone(int) const {
  auto copy = std::unique_ptr<XPS_Brush>(new (std::nothrow) XPS_Brush());
  if (!copy) return nullptr;
  // A brush whose device brush was moved out clones to an equally empty one; that is no failure.
  if (device_brush) {
    copy->device_brush.reset(device_brush->Clone());
    if (!copy->device_brush) return nullptr;
  }
  return copy;
}

// Answers whether the brush now holds v: with 1 stored, a v of 5 is ignored and gives false.
template <class Device>
bool XPS_GradientBrush<Device>::SetSpreadMethod(int v) {
  Device* d = this->Rip();
  if (!d) return false;
  if (v >= 0 && v <= 2) d->spread_method = v;
  return d->spread_method == v;
}

template <class Device>
bool XPS_GradientBrush<Device>::SetColorInterpolationMode(int v) {
  Device* d = this->Rip();
  if (!d) return false;
  if (v >= 0 && v <= 2) d->interpolation_mode = v;
  return d->interpolation_mode == v;
}

template <class Device>
bool XPS_GradientBrush<Device>::SetBrushTransform(const AffineMatrix& m) {
  if (Device* d = this->Rip()) d->brush_transform = m;
  return true;
}

template <class Device>
bool XPS_GradientBrush<Device>::SetGradientStops(XPS_GradientStops* stops) {
  Device* d = this->Rip();
  if (!d || !stops->table) return false;
  const bool had_none = d->stops == nullptr;
  d->stops = std::move(stops->table);
  // Sync gets the modes held at this moment, and neither mode setter calls it again.
  d->stops->Sync(d->spread_method, d->interpolation_mode);
  return had_none;
}

// The member bodies are visible in this source only, so each device type used needs its
// instantiation here.
template class XPS_GradientBrush<zeprip::RIP_LinearGradientBrush>;
template class XPS_GradientBrush<zeprip::RIP_RadialGradientBrush>;

bool XPS_ImageBrush::SetTileMode(int v) {
  auto* d = Rip();
  if (!d) return false;
  if (v >= 0 && v <= 4) d->tile_mode = v;
  return d->tile_mode == v;
}

bool XPS_ImageBrush::SetBrushTransform(const AffineMatrix& m) {
  if (auto* d = Rip()) d->brush_transform = m;
  return true;
}

bool XPS_VisualBrush::SetTileMode(int v) {
  auto* d = Rip();
  if (!d) return false;
  if (v >= 0 && v <= 4) d->tile_mode = v;
  return d->tile_mode == v;
}

bool XPS_VisualBrush::SetBrushTransform(const AffineMatrix& m) {
  if (auto* d = Rip()) d->brush_transform = m;
  return true;
}

AffineMatrix XPS_VisualBrush::GetEffectiveTransform() {
  auto* d = Rip();
  if (!d) return {};
  const AffineMatrix m = parent ? GetCachedEffectiveTransform(parent) : AffineMatrix();
  d->Prepare(&m);
  return {d->tileScaleX, 0, 0, d->tileScaleY, 0, 0};
}

std::unique_ptr<XPS_Element> XPS_GradientStops::Clone(int) const {
  auto copy = std::unique_ptr<XPS_GradientStops>(new (std::nothrow) XPS_GradientStops());
  if (!copy || !copy->table) return nullptr;
  // If the table was given away, the copy keeps the new one its constructor made.
  if (table) {
    copy->table.reset(table->Copy());
    if (!copy->table) return nullptr;
  }
  copy->count = count;
  return copy;
}

std::unique_ptr<XPS_Element> XPS_GradientStop::Clone(int) const {
  auto copy = std::unique_ptr<XPS_GradientStop>(new (std::nothrow) XPS_GradientStop());
  if (copy) copy->stop = stop;
  return copy;
}

}  // namespace zepxps
