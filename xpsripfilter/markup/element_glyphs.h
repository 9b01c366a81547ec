#pragma once
// The Glyphs element: a run of glyphs of one font face, registered with the
// page's list of glyph runs so that the font cache can prepare the shapes of
// every run of a font together before the page renders.

#include <memory>
#include <string>
#include <vector>

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/markup/element_brushes.h"
#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/vector/glyphs_brush.h"

namespace zepxps {

enum StyleSimulations : int { kStyleNone = 0, kStyleItalic = 1, kStyleBold = 2, kStyleBoldItalic = 3 };

// Glyph runs drawn larger than this (device pixels per em) go as outlines.
inline constexpr double kMaxTextEmPixels = 150.0;

// One part of a run as the font cache hands it over: its own data, the
// offset of the bold simulation and two position values.
struct GlyphRunPart {
  const void* data = nullptr;
  double bold_offset = 0;
  double position[2] = {0, 0};
};

// Glyphs as a bitmap at device resolution: rows of row_width bits (a
// multiple of 8), most significant bit first; a height; a fourth value C
// (the drawn width is C + 1 when C differs from row_width, else row_width);
// and the device position of the first pixel. The bits are shared with the
// font cache's glyph bitmap cache.
struct GlyphImageRecord {
  std::shared_ptr<const BYTE> bits;
  uint32_t row_width = 0;
  uint32_t height = 0;
  uint32_t c = 0;
  int32_t x = 0, y = 0;
};

// A run part's outline: a geometry in device space and two values.
struct GlyphOutlineRecord {
  std::unique_ptr<XPS_PathGeometry> geometry;
  double values[2] = {0, 0};
};

struct GlyphRunKey;

// What glyph rendering needs of the page's font cache.
class GlyphShapeSource {
 public:
  virtual ~GlyphShapeSource() = default;
  // The run's parts, split into those drawn as glyph images and those drawn
  // as outlines.
  virtual XpsStatus PrepareGlyphOutlines(int run_index, bool text, const GlyphRunKey& key,
                                         std::vector<GlyphRunPart>* image_parts,
                                         std::vector<GlyphRunPart>* outline_parts) = 0;
  virtual XpsStatus OutlineGlyphsIndividual(int font_index, int style_simulations, bool opaque,
                                            const std::vector<GlyphRunPart>& parts,
                                            std::vector<GlyphImageRecord>* records) = 0;
  virtual XpsStatus OutlineGlyphRun(int style_simulations, int font_index, bool opaque,
                                    const std::vector<GlyphRunPart>& parts,
                                    std::vector<GlyphOutlineRecord>* records) = 0;
  // Whether the font's bold variant is a CFF face styled bold: the bold
  // simulation of such a face is drawn as outlines.
  virtual bool BoldVariantIsBoldCff(int font_index) { return false; }
};

class XPS_Glyphs final : public XPS_PageElement {
 public:
  XPS_Glyphs() = default;
  ~XPS_Glyphs() override;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  XPS_PageElement* AsMergeCandidate() override { return this; }
  bool Merge(std::unique_ptr<XPS_PageElement>* element) override;
  void Render(XpsStatus* status, const AffineMatrix& matrix, RenderContext* context,
              zepvector::Vector_PolygonComposite* target, uint8_t stroke_flag) override;
  bool HasTransparentBrush() override { return fill && fill->HasTransparency(); }
  bool DropsWithPool() const override;
  ContentExtent DrawnExtent() const override;

  std::unique_ptr<XPS_Brush> fill;
  double font_rendering_em_size = 0;
  MarkupText font_uri;
  double origin_x = 0, origin_y = 0;
  MarkupText indices;
  MarkupText unicode_string;
  int32_t style_simulations = kStyleNone;
  int32_t bidi_level = 0;
  uint8_t is_sideways = 0;
  int32_t font_index = 0;
  int32_t run_index = -1;

  wdkw::XPSDrvPPM* manager = nullptr;  // not owned
  PageElementList merged_runs;

 private:
  struct Shared;
  XpsStatus RenderGlyphImages(const std::vector<GlyphRunPart>& parts, const AffineMatrix& m, RenderContext* context,
                              zepvector::Vector_PolygonComposite* target);
  XpsStatus RenderGlyphOutlines(const std::vector<GlyphRunPart>& parts, const AffineMatrix& m,
                                RenderContext* context, zepvector::Vector_PolygonComposite* target);
  // Brushes, clip polygons and the hand-over of one component.
  // With a glyph image the fill is wrapped in a glyphs brush over its mask.
  XpsStatus PlaceComponent(Shared* shared, zepvector::Vector_MultiPolygons* component, const BoundsRecord& box,
                           const GlyphImageRecord* glyph, zepvector::Vector_PolygonComposite* target);
};

// Appends the run to the manager's list of glyph runs.
void RegisterGlyphRun(XPS_Glyphs* element, wdkw::XPSDrvPPM* manager);

// Whether the run can be drawn as glyph images at device resolution.
bool CanDrawAsText(const AffineMatrix& r, int style_simulations, int font_index, wdkw::XPSDrvPPM* manager,
                   double em_size);

// What the font cache keys a run's shapes by.
struct GlyphRunKey {
  std::u16string unicode_string, indices;
  int32_t bidi_level = 0;
  uint8_t is_sideways = 0;
  int32_t style_simulations = 0;
  double origin_x = 0, origin_y = 0, em_size = 0;
  AffineMatrix matrix;
};

// The run's key; the matrix is (RenderTransform, then m) when the flag is
// set, else the identity.
std::unique_ptr<GlyphRunKey> CreateGlyphRunKey(const AffineMatrix& m, const XPS_Glyphs& element, bool use_transform);
// For the font cache: the run's key and whether it can be drawn as text.
std::unique_ptr<GlyphRunKey> CreateGlyphRun(XPS_Glyphs* element, bool* text);

}  // namespace zepxps
