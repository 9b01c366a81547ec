/*
 * Draws glyph runs as components of a polygon composite, either as bitmaps masked into rectangles
 * or as filled outlines. Render builds a key for the run, has the font cache split it into image
 * and outline parts, and passes each group to its own renderer. Both renderers set up the same
 * shared state and end in PlaceComponent, which clips a component, gives it its brushes and hands
 * it over. Runs are known to the cache by their index in the manager's list, so a run must be
 * registered before it renders.
 */
#include "xpsripfilter/markup/element_glyphs.h"

#include <cmath>

#include "xpsripfilter/markup/page_resources.h"
#include "xpsripfilter/markup/polygon_composite.h"
#include "xpsripfilter/vector/vector_geometry.h"
#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_stroke_shapes.h"

namespace zepxps {

// The slot is set to null, not erased, because the other runs hold their positions in the list as
// run_index. Comparing it with this first keeps another run's entry from being cleared.
XPS_Glyphs::~XPS_Glyphs() {
  if (manager && run_index >= 0) {
    auto& runs = manager->GlyphRuns();
    if (static_cast<size_t>(run_index) < runs.size() && runs[static_cast<size_t>(run_index)] == this)
      runs[static_cast<size_t>(run_index)] = nullptr;
  }
  merged_runs.clear();
  fill.reset();
}

// Without a manager run_index stays as it was, -1 on a new element, which the destructor takes as
// not registered.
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
    // The cloned brush must point at the copy as its parent, not at the element it came from.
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
  // The copy gets a slot and index of its own, so destroying either element clears only its own
  // entry.
  RegisterGlyphRun(copy.get(), manager);
  return copy;
}

bool XPS_Glyphs::Merge(std::unique_ptr<XPS_PageElement>* element) {
  if (!*element) return false;
  merged_runs.push_back(std::move(*element));
  return true;
}

bool CanDrawAsText(const AffineMatrix& r, int style_simulations, int font_index, wdkw::XPSDrvPPM* manager,
                   double em_size) {
  // The root of the determinant is the mean scale of the matrix. Scales of 4 and 1 give 2, so an
  // em size of 80 makes 160 pixels and goes as outlines, while 75 makes exactly 150 and passes.
  if (std::sqrt(std::fabs(r.m11 * r.m22 - r.m12 * r.m21)) * em_size > kMaxTextEmPixels) return false;
  if (style_simulations != kStyleBold && style_simulations != kStyleBoldItalic) return true;
  GlyphShapeSource* cache = manager ? manager->FontCache() : nullptr;
  return !(cache && cache->BoldVariantIsBoldCff(font_index));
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
  // Otherwise the key keeps the identity, and runs that differ only in their transform get equal
  // matrices.
  if (use_transform) key->matrix = MultiplyMatrix(g.render_transform, m);
  return key;
}

namespace {

bool IsBold(int style) { return style == kStyleBold || style == kStyleBoldItalic; }

}  // namespace

// Derives the text flag and the matrix choice by the same rules as Render, with the parent's
// cached transform in place of the matrix Render is given. Change the two together, or the
// prepared key and the rendered one differ.
std::unique_ptr<GlyphRunKey> CreateGlyphRun(XPS_Glyphs* element, bool* text) {
  const AffineMatrix m = element->parent ? GetCachedEffectiveTransform(element->parent) : AffineMatrix();
  const AffineMatrix r = MultiplyMatrix(element->render_transform, m);
  *text = CanDrawAsText(r, element->style_simulations, element->font_index, element->manager,
                        element->font_rendering_em_size);
  return CreateGlyphRunKey(m, *element, *text || !IsBold(element->style_simulations));
}

void XPS_Glyphs::Render(XpsStatus* status, const AffineMatrix& m, RenderContext* context,
                        zepvector::Vector_PolygonComposite* target, uint8_t) {
  *status = XpsOk();
  // A fully transparent run or one with em size 0 counts as drawn, not as failed.
  if (opacity == 0 || font_rendering_em_size == 0) return;
  const AffineMatrix r = MultiplyMatrix(render_transform, m);
  const bool text = CanDrawAsText(r, style_simulations, font_index, manager, font_rendering_em_size);
  // The matrix is left out only for bold runs drawn as outlines: their outline is first thickened
  // and transformed later, in RenderGlyphOutlines.
  std::unique_ptr<GlyphRunKey> key = CreateGlyphRunKey(m, *this, text || !IsBold(style_simulations));
  if (!key) {
    *status = XpsFail(kXpsCreateFailed);
    return;
  }
  // The shapes come from the page's font cache; without one a run draws
  // nothing.
  GlyphShapeSource* cache = manager ? manager->FontCache() : nullptr;
  if (!cache) return;
  std::vector<GlyphRunPart> images, outlines;
  XpsStatus s = cache->PrepareGlyphOutlines(run_index, text, *key, &images, &outlines);
  if (s.failed()) {
    *status = s;
    return;
  }
  if (!images.empty()) {
    // Start adds the run's clip to the context it is given, so each renderer works on its own copy
    // and the caller's context does not collect it.
    RenderContext own;
    own.CopyFrom(*context);
    s = RenderGlyphImages(images, m, &own, target);
  }
  if (s.ok() && !outlines.empty()) {
    RenderContext own;
    own.CopyFrom(*context);
    s = RenderGlyphOutlines(outlines, m, &own, target);
  }
  *status = s;
}

// What both renderers share for one run: the device matrix, the context
// with the run's clip, the clip bounds and the opaque flag.
struct XPS_Glyphs::Shared {
  AffineMatrix r;
  RenderContext* context = nullptr;
  BoundsRecord v;
  bool opaque = false;
  std::unique_ptr<XPS_Geometry> clip;

  XpsStatus Start(XPS_Glyphs* g, const AffineMatrix& m, RenderContext* c) {
    r = MultiplyMatrix(g->render_transform, m);
    context = c;
    if (g->clip) {
      // Works on a clone because the transform is overwritten below; the element's own clip must
      // stay as it is for the next rendering.
      clip.reset(static_cast<XPS_Geometry*>(g->clip->Clone(0).release()));
      if (!clip) return XpsFail(kXpsCreateFailed);
      clip->transform = MultiplyMatrix(MultiplyMatrix(clip->transform, g->render_transform), m);
      c->AddClipGeometry(clip.get());
    }
    // Read only after the run's clip was added, so that the bounds can take it into account.
    v = c->GetClipBounds();
    opaque = g->opacity == 1.0 && !g->opacity_mask && !g->HasTransparentBrush();
    return XpsOk();
  }
};

// Takes over c: each early return deletes it and the last step passes it to AddComponent, so
// callers must not use or delete it afterwards. A component that is clipped away entirely is
// dropped with success, not reported as a failure.
XpsStatus XPS_Glyphs::PlaceComponent(Shared* sh, zepvector::Vector_MultiPolygons* c, const BoundsRecord& b,
                                     const GlyphImageRecord* glyph, zepvector::Vector_PolygonComposite* target) {
  BoundsRecord box = b;
  if (!IntersectBounds(&box, sh->v)) {
    delete c;
    return XpsOk();
  }
  c->clipBounds = box;
  RenderContext cc;
  cc.CopyFrom(*sh->context);
  cc.IntersectClipRectangle(box.minX, box.minY, box.maxX, box.maxY);
  if (cc.has_clip_rectangle) {
    const int k = zepvector::CompareBounds(b, cc.GetClipRectangle());
    if (k == 1 || k == 2) cc.DropClipRectangle();
  }
  const AffineMatrix identity;
  // Each clip is cut to the box and then has one of three outcomes: a rectangle equal to the
  // component's bounds cuts nothing and is skipped, one at least 1 wide and 1 high is added as
  // polygons, and anything thinner drops the component. A remainder from x 10 to 10.5 is only 0.5
  // wide and drops it, whatever its height.
  for (size_t i = 0; i < cc.GetClipCount(); ++i) {
    XPS_Geometry* entry = cc.GetClip(i);
    std::unique_ptr<XPS_Geometry> w(entry ? static_cast<XPS_Geometry*>(entry->Clone(0).release()) : nullptr);
    if (!w || !w->ClipToRectangle(box, identity)) {
      delete c;
      return XpsFail(kXpsCreateFailed);
    }
    BoundsRecord q;
    w->GetBounds(&q, identity, 0, 0);
    if (w->IsRectangle(identity) && SameBounds(q, b)) continue;
    if (q.maxX - q.minX >= 1 && q.maxY - q.minY >= 1) {
      zepvector::Vector_MultiPolygons* polygons = w->CreatePolygons(sh->r);
      if (!polygons || !c->clips.PushBack(polygons)) {
        delete polygons;
        delete c;
        return XpsFail(kXpsCreateFailed);
      }
      continue;
    }
    delete c;  // the clip leaves nothing of it
    return XpsOk();
  }

  // Each component paints with a clone of the fill in device space.
  std::unique_ptr<XPS_Element> f = fill->Clone(0);
  if (!f) {
    delete c;
    return XpsFail(kXpsCreateFailed);
  }
  auto* brush = static_cast<XPS_Brush*>(f.get());
  // The device transform goes in before the device brush is taken out. Both act on the clone, so
  // the element's fill can serve the next component.
  brush->SetDeviceTransform(sh->r);
  std::unique_ptr<zeprip::RIP_Brush> device = brush->TakeDeviceBrush();
  if (glyph) {
    auto glyph_brush = std::unique_ptr<zeprip::RIP_GlyphsBrush>(new (std::nothrow) zeprip::RIP_GlyphsBrush());
    auto mask = std::unique_ptr<zeprip::GlyphMaskRecord>(new (std::nothrow) zeprip::GlyphMaskRecord());
    if (!glyph_brush || !mask) {
      delete c;
      return XpsFail(kXpsCreateFailed);
    }
    mask->bits = glyph->bits.get();
    // The mask reads through the plain pointer in bits; this shared reference keeps the bitmap
    // alive as long as the mask exists.
    mask->keep = glyph->bits;
    // This is the full row width, not the drawn width, since it gives the length of a row of bits.
    // Padding at the end of a row is cut off by the component's rectangle.
    mask->width = static_cast<int>(glyph->row_width);
    mask->height = static_cast<int>(glyph->height);
    mask->left = glyph->x;
    mask->top = glyph->y;
    glyph_brush->mask = std::move(mask);
    glyph_brush->inner = std::move(device);
    device = std::move(glyph_brush);
  }
  MoveBrushIntoComponent(c, BrushSlot::kFill, std::move(device));
  if (opacity_mask) {
    std::unique_ptr<XPS_Element> mask = opacity_mask->Clone(0);
    if (!mask) {
      delete c;
      return XpsFail(kXpsCreateFailed);
    }
    auto* mask_brush = static_cast<XPS_Brush*>(mask.get());
    mask_brush->SetDeviceTransform(sh->r);
    MoveBrushIntoComponent(c, BrushSlot::kOpacityMask, mask_brush->TakeDeviceBrush());
  }
  c->opacity = opacity;
  return zepvector::Vector_PolygonComposite::AddComponent(target, c) ? XpsOk() : XpsFail(kXpsCreateFailed);
}

// Each record becomes one component: a rectangle the size of the drawn glyph, filled through the
// bitmap as a mask.
XpsStatus XPS_Glyphs::RenderGlyphImages(const std::vector<GlyphRunPart>& parts, const AffineMatrix& m,
                                        RenderContext* context, zepvector::Vector_PolygonComposite* target) {
  if (!fill || opacity == 0) return XpsOk();
  Shared sh;
  XpsStatus s = sh.Start(this, m, context);
  if (s.failed()) return s;
  std::vector<GlyphImageRecord> records;
  s = manager->FontCache()->OutlineGlyphsIndividual(font_index, style_simulations, sh.opaque, parts, &records);
  if (s.failed()) return s;
  for (const GlyphImageRecord& rec : records) {
    // Unsigned arithmetic throughout: a C beyond A draws C + 1 pixels.
    const uint32_t k = rec.row_width != rec.c ? rec.row_width - rec.c - 1 : 0;
    // With row_width 16 and c 10, k is 5 and w is 11. With c 16, k is 0 and w is 16. With c 20, k
    // wraps around and the second subtraction wraps back, giving 21.
    const uint32_t w = rec.row_width - k;
    auto* c = zepvector::Vector_MultiPolygons::Create(zepvector::kFillRuleNonZero);
    if (!c) return XpsFail(kXpsCreateFailed);
    const double x = rec.x, y = rec.y;
    auto* rect = zepvector::Vector_PolygonRectangle::Create({x, y}, w, rec.height);
    if (!zepvector::Vector_MultiPolygons::AddPolygon(rect, c)) {
      delete c;
      return XpsFail(kXpsCreateFailed);
    }
    // The maxima come first in the record: x 5 and w 11 give 16 as the first value and 5 as the
    // third.
    const BoundsRecord b{x + w, y + rec.height, x, y};
    s = PlaceComponent(&sh, c, b, &rec, target);
    if (s.failed()) return s;
  }
  return XpsOk();
}

// Each record with a geometry becomes one component, cut to the clip bounds before its polygons
// are made.
XpsStatus XPS_Glyphs::RenderGlyphOutlines(const std::vector<GlyphRunPart>& parts, const AffineMatrix& m,
                                          RenderContext* context, zepvector::Vector_PolygonComposite* target) {
  if (!fill || opacity == 0) return XpsOk();
  Shared sh;
  XpsStatus s = sh.Start(this, m, context);
  if (s.failed()) return s;
  std::vector<GlyphOutlineRecord> records;
  s = manager->FontCache()->OutlineGlyphRun(style_simulations, font_index, sh.opaque, parts, &records);
  if (s.failed()) return s;
  const AffineMatrix identity;
  for (GlyphOutlineRecord& rec : records) {
    XPS_PathGeometry* g = rec.geometry.get();
    if (!g) continue;
    zepvector::Vector_MultiPolygons* c;
    // A bold outline is still in the run's space, so offsetting and cutting take the device matrix
    // and TransformAndBounds applies it to the polygons at the end. The other outlines are in
    // device space already and are cut under the identity. The first part's bold offset serves all
    // records; Render calls this only with at least one part.
    if (IsBold(style_simulations)) {
      // The bold simulation thickens the outline before it is cut.
      if (!g->OffsetFigures(sh.r, -parts[0].bold_offset) || !g->ClipToRectangle(sh.v, sh.r))
        return XpsFail(kXpsCreateFailed);
      c = g->CreatePolygons(sh.r);
      if (c) c->TransformAndBounds(sh.r);
    } else {
      if (!g->ClipToRectangle(sh.v, identity)) return XpsFail(kXpsCreateFailed);
      g->PrepareTransform(identity);
      c = g->CreatePolygons(sh.r);
    }
    if (!c) return XpsFail(kXpsCreateFailed);
    // Taken after the transform, so that the box is in device space like the clip bounds it is
    // intersected with.
    const BoundsRecord b{c->maxX, c->maxY, c->minX, c->minY};
    s = PlaceComponent(&sh, c, b, nullptr, target);
    if (s.failed()) return s;
  }
  return XpsOk();
}

}  // namespace zepxps
