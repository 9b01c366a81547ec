#pragma once
// The page part manager: one per fixed page, the only way from the page
// builder, the element tree and the brushes to what the page shares. Colours
// register here and come back converted in one batch; image parts register
// and come back decoded; fonts register for the font cache; gradient stop
// tables register to be rebuilt once the page is known to print in colour
// or grey.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xpsripfilter/page/colour_profiles.h"
#include "xpsripfilter/page/page_colour_table.h"
#include "xpsripfilter/devicecolour/colour_conversion_context.h"
#include "xpsripfilter/devicecolour/colour_layer_conversion.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/image/image_cache.h"
#include "xpsripfilter/image/image_decode_driver.h"

struct IFixedPage;
namespace zepxps {
class XPS_Glyphs;
class GlyphShapeSource;
}
namespace zeprip {
class RIP_GradientColorHandler;
class RIP_GradientColorHandlerDrv;
}

namespace wdkw {

constexpr PackedColor MakePackedColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (PackedColor{b} << 24) | (PackedColor{g} << 16) | (PackedColor{r} << 8) | a;
}

class PageImageProfiles;

// The page's own font cache is made and deleted by the font code, which knows
// the glyph elements; both are defined in fonts/font_cache_shapes.cpp.
struct PageFontCacheDelete {
  void operator()(zepxps::GlyphShapeSource* cache) const;
};
using PageFontCache = std::unique_ptr<zepxps::GlyphShapeSource, PageFontCacheDelete>;

// The page's profiles, transforms, image cache and colour table.
class PageResourceManager {
 public:
  // Page flags: images evaluated, grey by settings, all images grey, all
  // colours grey.
  enum { kImagesEvaluated, kGreyBySettings, kAllImagesGrey, kAllColorsGrey };

  PageResourceManager() = default;
  ~PageResourceManager();
  PageResourceManager(const PageResourceManager&) = delete;
  PageResourceManager& operator=(const PageResourceManager&) = delete;

  HRESULT Init(IFixedPage* page, const std::u16string* paths, const DWORD* imageIntent, const DWORD* colorIntent,
               const zepxps::PageColorParams& params);
  bool IsPageMonochrome();
  uint32_t GetColorIndexValue(int index);
  ColourBatchPage BatchPage();
  // What the image decodes use of the page's profiles and transforms.
  ImageProfileServices* ImageProfiles();

  TransformCache* transforms = nullptr;
  ProfileSet* profiles = nullptr;
  uint8_t* flags = nullptr;
  ImageCache* images = nullptr;
  ImageConversionContext* conversion = nullptr;
  // The maker engine's page context and the conversion made over it.
  ColorConversionContext* colorContext = nullptr;
  std::unique_ptr<ColourLayerConversion> layerConversion;
  IFixedPage* partSource = nullptr;
  DWORD imageIntent = 0, imageFlags = 3, colorIntent = 1, colorFlags = 3;
  zepxps::PageColorParams params{};
  int convertedCount = 0;
  int registeredCount = 0;
  ColorResourceTable table;
  std::u16string profilePaths[kDefaultProfileCount];
  std::unique_ptr<PageImageProfiles> imageProfiles;
};

class XPSDrvPPM {
 public:
  // What was registered, in order (the index of an entry is its position);
  // what the markup's tests read back. A page registers a colour for every
  // solid brush, so the entry is small; a context colour's values and
  // profile stand apart.
  struct ColorEntry {
    enum Kind : uint8_t { kSrgb, kScRgb, kContext } kind;
    PackedColor color;  // kSrgb, kScRgb
    int usage;
    uint32_t context;  // kContext: its index in ContextColors()
  };
  struct ContextColorEntry {
    std::vector<double> values;  // alpha first, then the channels
    std::u16string profile;
  };
  struct ImageEntry {
    std::u16string image_uri, profile_uri;
    int references;
  };

  XPSDrvPPM(IFixedPage* page, const zepxps::PageColorParams& color, const zepxps::PageRenderParams& render);
  virtual ~XPSDrvPPM();
  XPSDrvPPM(const XPSDrvPPM&) = delete;
  XPSDrvPPM& operator=(const XPSDrvPPM&) = delete;

  virtual int RegisterColor(PackedColor color, int usage);
  virtual int RegisterScRgbColor(PackedColor color, int usage);
  virtual int RegisterContextColor(const std::vector<double>& values, std::u16string_view profile_uri, int usage);
  // The device colour word of a registered colour (one batch converts all
  // pending colours); 0 for an index without a result.
  virtual uint32_t GetColor(int index);
  // -1 when the cache cannot take the image.
  virtual int RegisterImage(std::u16string_view image_uri, std::u16string_view profile_uri);
  virtual HRESULT GetImage(int index, ImageBuffer** image);
  virtual void ReleaseImage(std::u16string_view image_uri, std::u16string_view profile_uri, int index);
  virtual int RegisterFont(std::u16string_view font_uri, int face_index);
  virtual uint8_t GetFlag() const { return flag_; }
  virtual void SetFlag(uint8_t flag) { flag_ = flag; }
  virtual int ColorToGray(PackedColor color) const { return wdkw::ColorToGray(color); }
  virtual int ScRgbColorToGray(PackedColor color) const { return wdkw::ColorToGray(ScRgbToSrgbColor(color)); }
  virtual int BlendColorToGray(uint32_t tinted) const { return wdkw::ColorToGray(BlendTowardWhiteComplement(tinted)); }
  virtual bool AddObject(void* object);
  virtual bool RemoveObject(void* object);
  virtual bool ReplaceObject(void* old_object, void* new_object);
  virtual bool ClearObjects();
  // Builds every registered gradient stop table (the page's objects) in
  // grey (1) or colour (0) form.
  virtual bool SetGradientMode(int mode);
  // The page's gradient colour handler, which registers device colours here.
  virtual zeprip::RIP_GradientColorHandler* GetGradientColorHandler();
  virtual bool OnPageRendered() { return true; }

  bool IsPageMonochrome() { return resources_ ? resources_->IsPageMonochrome() : true; }
  // S_OK, or the code of a colour that a batch could not convert.
  HRESULT ColourFailure() const { return resources_ ? resources_->table.Failure() : S_OK; }
  int GradientMode() const { return gradient_mode_; }
  PageResourceManager* Resources() { return resources_.get(); }
  const std::u16string& ColorDirectory() const { return color_directory_; }
  const std::vector<void*>& Objects() const { return objects_; }

  const std::vector<ColorEntry>& Colors() const { return colors_; }
  const std::vector<ContextColorEntry>& ContextColors() const { return context_colors_; }
  const std::vector<ImageEntry>& Images() const { return images_; }
  const std::vector<std::pair<std::u16string, int>>& Fonts() const { return fonts_; }
  // The page's glyph runs in registration order, for the font cache; a
  // destroyed run leaves a null entry.
  std::vector<zepxps::XPS_Glyphs*>& GlyphRuns() { return glyph_runs_; }
  // The page's font cache, which turns glyph runs into shapes; none until
  // the font cache is attached.
  zepxps::GlyphShapeSource* FontCache() const { return font_cache_; }
  void SetFontCache(zepxps::GlyphShapeSource* cache) { font_cache_ = cache; }
  // The font or image part whose loading failed the page, and the code of
  // its loader (0 when the page's code says it), for the page's failure
  // message; empty while none has failed.
  void NoteFailedPart(std::u16string_view uri, uint32_t why = 0) { failed_part_ = uri, failed_part_code_ = why; }
  const std::u16string& FailedPart() const { return failed_part_; }
  uint32_t FailedPartCode() const { return failed_part_code_; }

 private:
  IFixedPage* page_;
  uint8_t flag_ = 0;
  int gradient_mode_ = -1;
  std::u16string color_directory_;
  std::unique_ptr<PageResourceManager> resources_;
  std::vector<void*> objects_;
  std::vector<ColorEntry> colors_;
  std::vector<ContextColorEntry> context_colors_;
  std::vector<ImageEntry> images_;
  std::vector<int> image_indexes_;
  std::vector<std::pair<std::u16string, int>> fonts_;
  std::vector<zepxps::XPS_Glyphs*> glyph_runs_;
  zepxps::GlyphShapeSource* font_cache_ = nullptr;  // not owned
  std::u16string failed_part_;
  uint32_t failed_part_code_ = 0;
  PageFontCache page_font_cache_;  // the page's own, until another is set
  std::unique_ptr<zeprip::RIP_GradientColorHandlerDrv> gradient_handler_;
};

PageFontCache CreatePageFontCache(IFixedPage* page, XPSDrvPPM* manager);

}  // namespace wdkw
