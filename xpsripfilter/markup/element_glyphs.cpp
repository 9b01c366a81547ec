#include "xpsripfilter/markup/element_glyphs.h"

#include <cmath>

#include "xpsripfilter/markup/page_resources.h"

namespace zepxps {

XPS_Glyphs::~XPS_Glyphs() {
  if (manager && run_index >= 0) {
    auto& runs = manager->GlyphRuns();
    if (static_cast<size_t>(run_index) < runs.size() && runs[static_cast<size_t>(run_index)] == this)
      runs[static_cast<size_t>(run_index)] = nullptr;
  }
  merged_runs.clear();
  fill.reset();
}

void RegisterGlyphRun(XPS_Glyphs* element, wdkw::XPSDrvPPM* manager) {
  element->manager = manager;
  if (!manager) return;
  auto& runs = manager->GlyphRuns();
  element->run_index = static_cast<int32_t>(runs.size());
  runs.push_back(element);
}

std::unique_ptr<XPS_Element> XPS_Glyphs::Clone(int) const {
  auto copy = std::unique_ptr<XPS_Glyphs>(new (std::nothrow) XPS_Glyphs());
  if (!copy || !CopyPageElementInto(copy.get())) return nullptr;
  if (fill) {
    copy->fill.reset(static_cast<XPS_Brush*>(fill->Clone(0).release()));
    if (!copy->fill) return nullptr;
    copy->fill->parent = copy.get();
  }
  copy->font_rendering_em_size = font_rendering_em_size;
  copy->font_uri = font_uri;
  copy->origin_x = origin_x;
  copy->origin_y = origin_y;
  copy->indices = indices;
  copy->unicode_string = unicode_string;
  copy->style_simulations = style_simulations;
  copy->bidi_level = bidi_level;
  copy->is_sideways = is_sideways;
  copy->font_index = font_index;
  RegisterGlyphRun(copy.get(), manager);
  return copy;
}

bool XPS_Glyphs::Merge(std::unique_ptr<XPS_PageElement>* element) {
  if (!*element) return false;
  merged_runs.push_back(std::move(*element));
  return true;
}

bool CanDrawAsText(const AffineMatrix& r, int, int, wdkw::XPSDrvPPM*, double em_size) {
  // The bold variant's face test joins once the font cache loads faces.
  return !(std::sqrt(std::fabs(r.m11 * r.m22 - r.m12 * r.m21)) * em_size > kMaxTextEmPixels);
}

std::unique_ptr<GlyphRunKey> CreateGlyphRunKey(const AffineMatrix& m, const XPS_Glyphs& g, bool use_transform) {
  auto key = std::unique_ptr<GlyphRunKey>(new (std::nothrow) GlyphRunKey());
  if (!key) return nullptr;
  key->unicode_string = g.unicode_string;
  key->indices = g.indices;
  key->bidi_level = g.bidi_level;
  key->is_sideways = g.is_sideways;
  key->style_simulations = g.style_simulations;
  key->origin_x = g.origin_x;
  key->origin_y = g.origin_y;
  key->em_size = g.font_rendering_em_size;
  if (use_transform) key->matrix = MultiplyMatrix(g.render_transform, m);
  return key;
}

namespace {

bool IsBold(int style) { return style == kStyleBold || style == kStyleBoldItalic; }

}  // namespace

std::unique_ptr<GlyphRunKey> CreateGlyphRun(XPS_Glyphs* element, bool* text) {
  const AffineMatrix m = element->parent ? GetCachedEffectiveTransform(element->parent) : AffineMatrix();
  const AffineMatrix r = MultiplyMatrix(element->render_transform, m);
  *text = CanDrawAsText(r, element->style_simulations, element->font_index, element->manager,
                        element->font_rendering_em_size);
  return CreateGlyphRunKey(m, *element, *text || !IsBold(element->style_simulations));
}

void XPS_Glyphs::Render(XpsStatus* status, const AffineMatrix& m, RenderContext*, zepvector::Vector_PolygonComposite*,
                        uint8_t) {
  *status = XpsOk();
  if (opacity == 0 || font_rendering_em_size == 0) return;
  const AffineMatrix r = MultiplyMatrix(render_transform, m);
  const bool text = CanDrawAsText(r, style_simulations, font_index, manager, font_rendering_em_size);
  std::unique_ptr<GlyphRunKey> key = CreateGlyphRunKey(m, *this, text || !IsBold(style_simulations));
  if (!key) {
    *status = XpsFail(kXpsCreateFailed);
    return;
  }
  // The run's glyph images and outlines come from the font cache, which
  // prepares them by this key; until it exists a run draws nothing.
}

}  // namespace zepxps
