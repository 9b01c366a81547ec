// Images, brushes and writers for the image brush tests.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/vector/image_brushes.h"

namespace imagebrushtest {

using zeprip::RIP_ImageBrushSP;

// Builds small images in memory, wraps them in image brushes and fills rectangles with those
// brushes along two roads. MakeBrush turns a BrushSpec and an image into a brush; SlowFill and
// FastFill prepare it with its own device matrix and then issue one fill. SlowFill gathers what
// arrives through the append calls, while FastFill copies the finished planes and can report how
// many append calls were made. Both give Pixels in row order, so a test can compare them index by
// index.
inline constexpr AffineMatrix kIdentity = AffineMatrix::Identity();

// Colour word and alpha of pixel (x, y).
using PixelFn = std::function<void(int x, int y, UINT* colour, BYTE* alpha)>;

// Every pixel different: column, row and a mix in the four ink bytes.
inline void DistinctPixel(int x, int y, UINT* colour, BYTE* alpha) {
  *colour = static_cast<UINT>(x & 0xFF) | static_cast<UINT>(y & 0xFF) << 8 | static_cast<UINT>((x * 7 + y * 13) & 0xFF) << 16 |
            static_cast<UINT>((x + 3 * y) & 0xFF) << 24;
  *alpha = 255;
}

// The planes are allocated with new[] and handed to the buffer; the caller gets the buffer, to
// delete it or pass it on. bytes is 4 for a colour image and 1 for a grey one.
inline ImageBuffer* MakeImage(int w, int h, const PixelFn& pixel, bool withAlpha, double dpi = 96.0, int bytes = 4) {
  const size_t n = static_cast<size_t>(w) * h;
  BYTE* value = new BYTE[n * bytes];
  BYTE* alpha = withAlpha ? new BYTE[n] : nullptr;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      UINT c;
      BYTE a;
      pixel(x, y, &c, &a);
      const size_t i = static_cast<size_t>(y) * w + x;
      if (bytes == 4) {
        std::memcpy(value + i * 4, &c, 4);
      } else {
        // Grey takes the top byte of the colour word: DistinctPixel at (2, 1) gives 2 + 3 * 1 = 5.
        value[i] = static_cast<BYTE>(c >> 24);
      }
      if (alpha) alpha[i] = a;
    }
  }
  ImageBuffer* b = bytes == 4 ? ImageBuffer::CreateColor(value, alpha, w, h) : ImageBuffer::CreateGray(value, alpha, w, h);
  b->resolutionX = b->resolutionY = dpi;
  return b;
}

struct BrushSpec {
  double vbX, vbY, vbW, vbH;
  double vpX, vpY, vpW, vpH;
  int tileMode;
  AffineMatrix transform = kIdentity;
  AffineMatrix device = kIdentity;
  double opacity = 1.0;
};

// The image goes to the brush's reader, so a caller does not delete it afterwards.
inline std::unique_ptr<RIP_ImageBrushSP> MakeBrush(const BrushSpec& s, ImageBuffer* image) {
  auto b = std::make_unique<RIP_ImageBrushSP>();
  b->viewbox = {{s.vbX, s.vbY}, {s.vbW, s.vbH}};
  b->viewport = {{s.vpX, s.vpY}, {s.vpW, s.vpH}};
  b->tile_mode = s.tileMode;
  b->brush_transform = s.transform;
  b->deviceMatrix = s.device;
  b->opacity = s.opacity;
  b->Inner().SetReader(std::make_unique<XPS_ImageReaderInDrv>(image));
  return b;
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<UINT> colour;
  std::vector<BYTE> value;  // mono
  std::vector<BYTE> alpha;
};

// Takes pixels one by one: the brush cannot write its planes and paints
// pixel by pixel.
class CollectingWriter final : public XPS_OutputWriter {
 public:
  explicit CollectingWriter(Pixels* out) : out_(out) {}
  bool AppendColorPixel(UINT v, BYTE a) override { return out_->colour.push_back(v), out_->alpha.push_back(a), true; }
  bool AppendMonoPixel(BYTE v, BYTE a) override { return out_->value.push_back(v), out_->alpha.push_back(a), true; }
  bool AppendAlpha(BYTE a) override { return out_->alpha.push_back(a), true; }

 private:
  Pixels* out_;
};

// Our own writer, counting the pixels that come through the append calls
// (none when the fast path wrote the planes).
class CountingWriter final : public XPS_OutputWriterInDrv {
 public:
  using XPS_OutputWriterInDrv::XPS_OutputWriterInDrv;
  // Counted before the base class answers, so an append that it refuses still adds one.
  bool AppendColorPixel(UINT v, BYTE a) override { return ++appended, XPS_OutputWriterInDrv::AppendColorPixel(v, a); }
  bool AppendMonoPixel(BYTE v, BYTE a) override { return ++appended, XPS_OutputWriterInDrv::AppendMonoPixel(v, a); }
  bool AppendAlpha(BYTE a) override { return ++appended, XPS_OutputWriterInDrv::AppendAlpha(a); }
  long long appended = 0;
};

enum class Kind { kColor, kMono, kAlpha };

// The vectors grow only by append calls, so a fill that stops early leaves them shorter than w *
// h.
inline Pixels SlowFill(RIP_ImageBrushSP& b, int x0, int y0, int w, int h, Kind kind = Kind::kColor) {
  Pixels p;
  p.width = w;
  p.height = h;
  CollectingWriter writer(&p);
  b.Prepare(&b.deviceMatrix);
  if (kind == Kind::kColor) b.FillColor(x0, y0, x0 + w, y0 + h, &writer);
  if (kind == Kind::kMono) b.FillMono(x0, y0, x0 + w, y0 + h, &writer);
  if (kind == Kind::kAlpha) b.FillAlpha(x0, y0, x0 + w, y0 + h, &writer);
  return p;
}

// appended: how many pixels went through the append calls.
inline Pixels FastFill(RIP_ImageBrushSP& b, int x0, int y0, int w, int h, Kind kind = Kind::kColor,
                       long long* appended = nullptr) {
  Pixels p;
  p.width = w;
  p.height = h;
  // The writer's plane kind has to fit the fill call below: 1 goes with FillColor, 3 with FillMono
  // and 4 with FillAlpha.
  CountingWriter writer(w, h, kind == Kind::kColor ? 1 : kind == Kind::kMono ? 3 : 4);
  b.Prepare(&b.deviceMatrix);
  if (kind == Kind::kColor) b.FillColor(x0, y0, x0 + w, y0 + h, &writer);
  if (kind == Kind::kMono) b.FillMono(x0, y0, x0 + w, y0 + h, &writer);
  if (kind == Kind::kAlpha) b.FillAlpha(x0, y0, x0 + w, y0 + h, &writer);
  if (appended) *appended = writer.appended;
  // The image stays with the writer, so its planes are copied out before the writer goes out of
  // scope.
  const ImageBuffer* img = writer.Image();
  const size_t n = static_cast<size_t>(w) * h;
  if (kind == Kind::kColor) {
    p.colour.resize(n);
    std::memcpy(p.colour.data(), img->colorPlane->data, n * 4);
  }
  if (kind == Kind::kMono) p.value.assign(img->colorPlane->data, img->colorPlane->data + n);
  p.alpha.assign(img->alphaPlane->data, img->alphaPlane->data + n);
  return p;
}

}  // namespace imagebrushtest
