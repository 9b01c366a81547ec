#pragma once
// The page resource manager of one fixed page, as the markup builders use it:
// colours, fonts and images are registered here and referred to by index.
//
// This is the least manager the builders need: it numbers what is registered
// and keeps the registrations for the caller to read back. Colour conversion,
// the font cache and image decoding belong to the real manager, which takes
// this one's place with the same operations.

#include <cstdint>
#include <string>
#include <vector>

#include "xpsripfilter/frame/page_settings.h"

struct IFixedPage;
namespace zepxps {
class XPS_Glyphs;
class GlyphShapeSource;
}

namespace wdkw {

// Blue in bits 24-31, green 16-23, red 8-15, alpha 0-7.
using PackedColor = uint32_t;

constexpr PackedColor MakePackedColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (PackedColor{b} << 24) | (PackedColor{g} << 16) | (PackedColor{r} << 8) | a;
}

class XPSDrvPPM {
 public:
  // What was registered, in order; the index of an entry is its position.
  struct ColorEntry {
    enum Kind { kSrgb, kScRgb, kContext } kind;
    PackedColor color;           // kSrgb, kScRgb
    std::vector<double> values;  // kContext: alpha first, then the channels
    std::u16string profile;      // kContext
    int usage;
  };
  struct ImageEntry {
    std::u16string image_uri, profile_uri;
    int references;
  };

  XPSDrvPPM(IFixedPage* page, const zepxps::PageColorParams& color, const zepxps::PageRenderParams& render);
  virtual ~XPSDrvPPM();
  XPSDrvPPM(const XPSDrvPPM&) = delete;
  XPSDrvPPM& operator=(const XPSDrvPPM&) = delete;

  void SetFlag(uint8_t flag) { flag_ = flag; }
  uint8_t GetFlag() const { return flag_; }

  // Grey when the page's settings are grey or every registered colour is.
  bool IsPageMonochrome();
  // Converts every colour registered so far; answers the registered word.
  PackedColor GetColor(int index);

  int RegisterColor(PackedColor color, int usage);
  int RegisterScRgbColor(PackedColor color, int usage);
  int RegisterContextColor(const std::vector<double>& values, std::u16string_view profile_uri, int usage);
  int RegisterFont(std::u16string_view font_uri, int face_index);
  int RegisterImage(std::u16string_view image_uri, std::u16string_view profile_uri);
  void ReleaseImage(std::u16string_view image_uri, std::u16string_view profile_uri, int index);

  void AddObject(void* object) { objects_.push_back(object); }
  void ClearObjects() { objects_.clear(); }
  void SetGradientMode(int mode) { gradient_mode_ = mode; }
  int GradientMode() const { return gradient_mode_; }

  const std::vector<ColorEntry>& Colors() const { return colors_; }
  const std::vector<ImageEntry>& Images() const { return images_; }
  const std::vector<std::pair<std::u16string, int>>& Fonts() const { return fonts_; }
  // The page's glyph runs in registration order, for the font cache; a
  // destroyed run leaves a null entry.
  std::vector<zepxps::XPS_Glyphs*>& GlyphRuns() { return glyph_runs_; }
  // The page's font cache, which turns glyph runs into shapes; none until
  // the font cache is attached.
  zepxps::GlyphShapeSource* FontCache() const { return font_cache_; }
  void SetFontCache(zepxps::GlyphShapeSource* cache) { font_cache_ = cache; }

 private:
  IFixedPage* page_;
  bool page_color_;
  uint8_t flag_ = 0;
  int gradient_mode_ = 0;
  size_t converted_ = 0;
  std::vector<ColorEntry> colors_;
  std::vector<ImageEntry> images_;
  std::vector<std::pair<std::u16string, int>> fonts_;
  std::vector<void*> objects_;
  std::vector<zepxps::XPS_Glyphs*> glyph_runs_;
  zepxps::GlyphShapeSource* font_cache_ = nullptr;  // not owned
};

}  // namespace wdkw
