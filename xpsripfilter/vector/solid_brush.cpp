/*
 * Answers paint requests for one registered colour, looked up through the manager each time rather
 * than cached. The image and the uniform queries carry an alpha already scaled by the brush
 * opacity, while ColorAt and the markup give the brush's own alpha unscaled. A one pixel image is
 * enough because the colour does not depend on position, so the coordinates passed in are ignored.
 */
#include "xpsripfilter/vector/solid_brush.h"

#include <cstdio>
#include <new>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/image/image_buffer.h"

namespace zeprip {

UINT RIP_SolidColorBrush::Color() const { return manager ? manager->GetColor(colorIndex) : 0; }

ImageBuffer* RIP_SolidColorBrush::RenderColorImage(double, double, double, double) {
  BYTE a = 0;
  const UINT c = ColorAt(0, 0, &a);
  BYTE* v = new (std::nothrow) BYTE[4];
  BYTE* al = new (std::nothrow) BYTE[1];
  ImageBuffer* image = nullptr;
  if (v && al) {
    v[0] = static_cast<BYTE>(c), v[1] = static_cast<BYTE>(c >> 8), v[2] = static_cast<BYTE>(c >> 16),
    v[3] = static_cast<BYTE>(c >> 24);
    // The alpha ColorAt returned leaves the opacity out, so the plane takes the scaled one,
    // truncated: 255 at opacity 0.5 gives 127.
    al[0] = PaintedAlpha();
    image = ImageBuffer::CreateColor(v, al, 1, 1);
  }
  // Without an image both blocks still belong to this method. Either may be null, which delete[]
  // accepts.
  if (!image) {
    delete[] v;
    delete[] al;
  }
  return image;
}

bool RIP_SolidColorBrush::UniformColor(UINT* color, BYTE* a) {
  *color = Color();
  *a = PaintedAlpha();
  return true;
}

bool RIP_SolidColorBrush::UniformMono(BYTE* grey, BYTE* a) {
  *grey = static_cast<BYTE>(Color() >> 24);
  *a = PaintedAlpha();
  return true;
}

bool RIP_SolidColorBrush::UniformAlpha(BYTE* a) {
  *a = PaintedAlpha();
  return true;
}

bool RIP_SolidColorBrush::IsOpaqueBlack() const { return alpha == 255 && Color() == 0xFF000000u; }

RIP_Brush* RIP_SolidColorBrush::Clone() const { return new (std::nothrow) RIP_SolidColorBrush(*this); }

bool RIP_SolidColorBrush::DumpMarkup(double, double, double, double, const std::u16string&, int indent,
                                     std::ostream& out) {
  // The device word back to sRGB digits: each ink blended toward none by
  // the black and complemented.
  const uint32_t rgb = wdkw::BlendTowardWhiteComplement(Color());
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02X%02X%02X%02X", alpha, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, rgb >> 24);
  out << std::string(2 * static_cast<size_t>(indent > 0 ? indent : 0), ' ') << "<SolidColorBrush Color=\"#" << digits
      << "\" />\n";
  return true;
}

UINT RIP_SolidColorBrush::ColorAt(double, double, BYTE* a) {
  if (a) *a = alpha;
  return Color();
}

}  // namespace zeprip
