/*
 * Turns a path element into vector components for a target composite, and gathers simple filled
 * paths into merged groups. For a single path, Render works out the visible bounds, trims the
 * geometry, builds fill and stroke polygons, then applies opacity, mask and clips before handing
 * the result over. For a merged group it passes the work to RenderMerged, which renders the
 * children into one composite. The polygon caches and the flags has_fill and has_stroke together
 * record who owns the polygons, so they must change in step. CanMerge is meant to be asked before
 * Merge, which does not repeat its tests.
 */
#include "xpsripfilter/markup/element_path.h"

#include <cmath>
#include <typeinfo>

#include "xpsripfilter/markup/polygon_composite.h"
#include "xpsripfilter/vector/vector_geometry.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepxps {

using zepvector::Vector_MultiPolygons;
using zepvector::Vector_PolygonComponent;
using zepvector::Vector_PolygonComposite;

namespace {

// Thickness and miter are passed as 0, so these are the bounds of the bare geometry without any
// stroke.
BoundsRecord DataBounds(const XPS_Geometry& g, const AffineMatrix& m) {
  BoundsRecord b;
  g.GetBounds(&b, m, 0, 0);
  return b;
}

std::unique_ptr<XPS_Geometry> CloneGeometry(const XPS_Geometry& g) {
  return std::unique_ptr<XPS_Geometry>(static_cast<XPS_Geometry*>(g.Clone(0).release()));
}

double Width(const BoundsRecord& b) { return b.maxX - b.minX; }
double Height(const BoundsRecord& b) { return b.maxY - b.minY; }

// kInvisible drops a component quietly, while kFailed drops it and also fails the status.
enum class ClipOutcome { kNoCut, kClipped, kInvisible, kFailed };

// One clip entry against a component: skipped when it does not cut it, its
// polygons added when it does, or the component found invisible.
ClipOutcome ApplyClip(XPS_Geometry* entry, Vector_PolygonComponent* component, const BoundsRecord& box,
                      const AffineMatrix& polygon_matrix) {
  // Works on a clone because ClipToRectangle changes the geometry, and the entry is still needed
  // for other components.
  std::unique_ptr<XPS_Geometry> clone = CloneGeometry(*entry);
  if (!clone) return ClipOutcome::kFailed;
  const AffineMatrix identity;
  if (!clone->ClipToRectangle(box, identity)) return ClipOutcome::kFailed;
  const BoundsRecord c = DataBounds(*clone, identity);
  // A rectangle that still fills the whole box after the cut covers the component. For a box from
  // -1 to 11, a clip from -5 to 50 is cut to exactly -1 to 11 and can be skipped.
  if (clone->IsRectangle(identity) && SameBounds(c, box)) return ClipOutcome::kNoCut;
  // The box reaches one unit past the component, so a remainder thinner than that counts as
  // nothing visible. With a box ending at 11, a clip starting at 10.5 leaves 0.5 and hides the
  // component, while one starting at 9.5 leaves 1.5 and is added.
  if (Width(c) >= 1 && Height(c) >= 1) {
    Vector_MultiPolygons* polygons = clone->CreatePolygons(polygon_matrix);
    if (!polygons) return ClipOutcome::kFailed;
    if (!component->clips.PushBack(polygons)) {
      // A failed PushBack has not taken the polygons over, so they are freed here.
      delete polygons;
      return ClipOutcome::kFailed;
    }
    return ClipOutcome::kClipped;
  }
  return ClipOutcome::kInvisible;
}

}  // namespace

XPS_Path::~XPS_Path() {
  // A flag of 0 means the path still owns that cache. Once Render has passed the polygons on, the
  // flag is 1 and deleting here would free them twice.
  if (!has_stroke) delete stroke_polygons;
  if (!has_fill) delete fill_polygons;
  data.reset();
  fill.reset();
  stroke.reset();
  extras_.reset();
}

PathExtras* XPS_Path::Extras() {
  if (!extras_) extras_.reset(new (std::nothrow) PathExtras());
  return extras_.get();
}

const std::vector<double>& XPS_Path::StrokeDashArray() const {
  // One shared empty list lets callers hold a reference without making extras for a path that has
  // no dashes.
  static const std::vector<double> kNone;
  return extras_ ? extras_->dash_array : kNone;
}

const PageElementList& XPS_Path::MergedChildren() const {
  static const PageElementList kNone;
  return extras_ ? extras_->merged_children : kNone;
}

// Returns null if any part cannot be copied, and the unique_ptr then frees the half-built copy.
// The polygon caches and their flags are not copied, so the copy builds its own polygons when
// rendered.
std::unique_ptr<XPS_Element> XPS_Path::Clone(int) const {
  auto copy = std::unique_ptr<XPS_Path>(new (std::nothrow) XPS_Path());
  if (!copy || !CopyPageElementInto(copy.get())) return nullptr;
  if (!StrokeDashArray().empty()) {
    if (!copy->Extras()) return nullptr;
    copy->extras_->dash_array = extras_->dash_array;
  }
  copy->stroke_dash_cap = stroke_dash_cap;
  copy->stroke_start_line_cap = stroke_start_line_cap;
  copy->stroke_end_line_cap = stroke_end_line_cap;
  copy->stroke_line_join = stroke_line_join;
  copy->stroke_dash_offset = stroke_dash_offset;
  copy->stroke_miter_limit = stroke_miter_limit;
  copy->stroke_thickness = stroke_thickness;
  copy->is_watermark = is_watermark;
  for (auto [from, to] : {std::pair{&fill, &copy->fill}, std::pair{&stroke, &copy->stroke}}) {
    if (!*from) continue;
    to->reset(static_cast<XPS_Brush*>((*from)->Clone(0).release()));
    if (!*to) return nullptr;
    (*to)->parent = copy.get();
  }
  // A merged group keeps its geometry in its children, so either the children or the path's own
  // data is cloned.
  if (IsMergedGroup()) {
    if (!copy->Extras()) return nullptr;
    for (const auto& child : extras_->merged_children) {
      std::unique_ptr<XPS_Element> c = child->Clone(0);
      if (!c) return nullptr;
      copy->extras_->merged_children.emplace_back(static_cast<XPS_PageElement*>(c.release()));
    }
  } else if (data) {
    copy->data = CloneGeometry(*data);
    if (!copy->data) return nullptr;
    copy->data->parent = copy.get();
  }
  return copy;
}

namespace {

double DashSum(const std::vector<double>& dashes) {
  double s = 0;
  for (double d : dashes) s += d;
  return s;
}

// Brings the offset into the range from 0 to the pattern length, both ends included. With dashes 3
// and 1 the length is 4: an offset of -5 is raised twice to 3, and 18 exceeds 16 and so becomes 2
// through fmod. The early return avoids loops that would not end for a zero length or an infinite
// offset.
double NormalisedOffset(double offset, const std::vector<double>& dashes) {
  const double s = DashSum(dashes);
  if (dashes.empty() || s == 0 || !std::isfinite(offset)) return offset;
  // Large offsets are brought into range in one step, then settled by the
  // same additions and subtractions.
  if (std::fabs(offset) > 4 * s) offset = std::fmod(offset, s);
  while (offset < 0) offset += s;
  while (offset > s) offset -= s;
  return offset;
}

}  // namespace

void XPS_Path::SetStrokeDashArray(std::vector<double> dashes) {
  // Clearing the dashes of a path that has no extras must not allocate any.
  if (dashes.empty() && !extras_) return;
  if (!Extras()) throw std::bad_alloc();
  extras_->dash_array = std::move(dashes);
  // The offset is settled again for the new pattern, so the offset may be set before or after the
  // array.
  stroke_dash_offset = NormalisedOffset(stroke_dash_offset, extras_->dash_array);
}

void XPS_Path::SetStrokeDashOffset(double offset) {
  stroke_dash_offset = NormalisedOffset(offset, StrokeDashArray());
}

bool XPS_Path::HasVisibleStroke() const {
  return opacity != 0 && stroke && data && stroke_thickness > 0 && data->HasStrokedSegments();
}

bool XPS_Path::HasVisibleFill() const { return opacity != 0 && fill && data && data->HasFilledFigures(); }

bool XPS_Path::HasTransparentBrush() { return (fill && fill->HasTransparency()) || (stroke && stroke->HasTransparency()); }

bool IsMergeablePath(XPS_PageElement* element) {
  // XPS_Path is final: the exact type answers what a cast would.
  auto* path = element && typeid(*element) == typeid(XPS_Path) ? static_cast<XPS_Path*>(element) : nullptr;
  return path && !path->stroke && path->fill && path->fill->IsSolidColor() && !NeedsTransparencyGroup(path);
}

// Mode 0 only asks whether the candidate's box meets that of the last path in the group, or of
// this path; touching edges count. Other modes weigh the candidate against the bounds of the whole
// group and, on success, widen those bounds at once. A yes in such a mode should therefore be
// followed by Merge.
bool XPS_Path::CanMerge(XPS_PageElement* candidate, int mode) {
  if (!IsMergeablePath(candidate)) return false;
  auto* other = static_cast<XPS_Path*>(candidate);
  if (!other->data) return false;
  const AffineMatrix identity;
  if (mode == 0) {
    BoundsRecord a;
    if (IsMergedGroup()) {
      auto* last = static_cast<XPS_Path*>(extras_->merged_children.back().get());
      if (!last->data) return false;
      a = DataBounds(*last->data, identity);
    } else {
      if (!IsMergeablePath(this) || !data) return false;
      a = DataBounds(*data, identity);
    }
    const BoundsRecord o = DataBounds(*other->data, identity);
    return o.minX <= a.maxX && a.minX <= o.maxX && o.minY <= a.maxY && a.minY <= o.maxY;
  }
  if (!IsMergedGroup()) {
    // Until a first merge has happened, each call starts again from this path's own bounds, so an
    // earlier yes that led to no merge leaves nothing behind.
    if (!IsMergeablePath(this) || !data || !Extras()) return false;
    extras_->merged_bounds = DataBounds(*data, render_transform);
    extras_->has_merged_bounds = true;
  }
  if (!extras_ || !extras_->has_merged_bounds) return false;
  BoundsRecord* merged_bounds = &extras_->merged_bounds;
  const BoundsRecord o = DataBounds(*other->data, render_transform);
  BoundsRecord i = *merged_bounds;
  if (!IntersectBounds(&i, o)) return false;
  const BoundsRecord& m = *merged_bounds;
  // The left side is the part of the joint box that neither box covers, and it may not exceed the
  // overlap. Two 10 by 10 boxes shifted by 3 both ways leave 9 + 9 = 18 against 49 and merge;
  // shifted by 5 they leave 50 against 25 and are refused.
  if ((Height(m) - Height(i)) * (Width(o) - Width(i)) + (Width(m) - Width(i)) * (Height(o) - Height(i)) >
      Width(i) * Height(i))
    return false;
  merged_bounds->Merge(o);
  return true;
}

// Takes the element over only on success; on a false return the caller still owns it.
bool XPS_Path::Merge(std::unique_ptr<XPS_PageElement>* element) {
  if (!*element || !Extras()) return false;
  PageElementList& merged_children = extras_->merged_children;
  // The first merge turns this path into a mere holder: its own content moves into a new first
  // child, so drawing order is kept. The steps that can return false come before the first move,
  // so such a failure leaves the path intact.
  if (merged_children.empty()) {
    auto first = std::unique_ptr<XPS_Path>(new (std::nothrow) XPS_Path());
    if (!first || !first->render_transform.Set(render_transform)) return false;
    first->clip = std::move(clip);
    first->fill = std::move(fill);
    first->data = std::move(data);
    first->opacity = opacity;
    first->is_watermark = is_watermark;
    first->parent = parent;
    (void)render_transform.Set(AffineMatrix());  // overwrites in place: cannot fail
    // The child now carries the opacity and the transform, so the holder goes back to neutral
    // values and they do not count twice.
    opacity = 1.0;
    merged_children.push_back(std::move(first));
  }
  merged_children.push_back(std::move(*element));
  return true;
}

// The polygons are built once and later calls reuse them whatever m is, while the brush is set up
// for m each time. data must not be null.
Vector_MultiPolygons* XPS_Path::CreateFillPolygons(const AffineMatrix& m) {
  if (!fill_polygons) fill_polygons = data->CreatePolygons(m);
  if (fill_polygons && fill) {
    fill->SetDeviceTransform(m);
    MoveBrushIntoComponent(fill_polygons, BrushSlot::kFill, fill->TakeDeviceBrush());
  }
  return fill_polygons;
}

// Returns null on failure. It may fill the fill_polygons cache as a side effect, even for a path
// without a fill.
Vector_MultiPolygons* XPS_Path::CreateStrokePolygons(const AffineMatrix& m, uint8_t stroke_flag) {
  if (!stroke_polygons) {
    // The outline is built from the same figure polygons as the fill.
    if (!fill_polygons) fill_polygons = data->CreatePolygons(m);
    if (!fill_polygons) return nullptr;
    stroke_polygons = Vector_MultiPolygons::CreateStroke(
        fill_polygons, m, StrokeDashArray().data(), static_cast<uint32_t>(StrokeDashArray().size()), stroke_dash_cap,
        stroke_start_line_cap, stroke_end_line_cap, stroke_line_join, stroke_flag != 0, stroke_dash_offset,
        stroke_miter_limit, stroke_thickness);
  }
  if (stroke_polygons && stroke) {
    stroke->SetDeviceTransform(m);
    // The outline is itself a filled shape, so the stroke brush goes into the fill slot.
    MoveBrushIntoComponent(stroke_polygons, BrushSlot::kFill, stroke->TakeDeviceBrush());
  }
  return stroke_polygons;
}

void XPS_Path::Render(XpsStatus* status, const AffineMatrix& matrix, RenderContext* context,
                      Vector_PolygonComposite* target, uint8_t stroke_flag) {
  *status = XpsOk();
  if (IsMergedGroup()) {
    RenderMerged(status, matrix, context, target);
    return;
  }
  const AffineMatrix& rt = render_transform;
  // A zero determinant flattens the path to a line or a point, so nothing is drawn and the status
  // stays good.
  if (rt.m11 * rt.m22 - rt.m21 * rt.m12 == 0 || !data) return;
  has_stroke = HasVisibleStroke() ? 1 : 0;
  has_fill = HasVisibleFill() ? 1 : 0;
  if ((!has_stroke && !has_fill) || opacity == 0) return;
  const AffineMatrix m = MultiplyMatrix(render_transform, matrix);

  // Declared at this level because the context is given a bare pointer, which the clip loop near
  // the end still reads.
  std::unique_ptr<XPS_Geometry> own_clip;
  if (clip) {
    own_clip = CloneGeometry(*clip);
    if (!own_clip) {
      *status = XpsFail(kXpsCreateFailed);
      return;
    }
    // The whole chain of transforms is put into the clone, which is why ApplyClip can compare
    // clips under an identity matrix.
    own_clip->transform = MultiplyMatrix(MultiplyMatrix(clip->transform, render_transform), matrix);
    context->AddClipGeometry(own_clip.get());
  }

  // The miter limit widens the bounds only for miter joins, and thickness only for a visible
  // stroke.
  const double miter = has_stroke && stroke_line_join == kJoinMiter ? stroke_miter_limit : 0;
  const double thickness = has_stroke ? stroke_thickness : 0;
  BoundsRecord b;
  data->GetBounds(&b, m, thickness, miter);
  const BoundsRecord v = context->GetClipBounds();
  if (zepvector::CompareBounds(v, b) == 0) return;

  // A dashed stroke is left untrimmed, because dashes are measured along the outline and cutting
  // it would move them.
  if (context->has_clip_rectangle && StrokeDashArray().empty()) {
    BoundsRecord r = context->GetClipRectangle();
    // The rectangle grows by the reach of the stroke, so that edges made by the cut are stroked
    // outside the visible area.
    ExpandBoundsForStroke(&r, m, thickness, miter);
    switch (zepvector::CompareBounds(b, r)) {
      case 3:
      case 4:
        // This cuts the path's own data and not a clone, so the path keeps the trimmed geometry
        // afterwards.
        if (!data->ClipToRectangle(r, m)) {
          *status = XpsFail(kXpsCreateFailed);
          return;
        }
        break;
      case 2:
        context->DropClipRectangle();
        break;
      case 1:
        if (!has_stroke) context->DropClipRectangle();
        break;
      default:
        break;
    }
  }

  // Asked before the brush moves into the outline.
  const bool opaque_solid_stroke = stroke && !stroke->HasTransparency() && stroke->IsSolidColor();
  Vector_MultiPolygons* f = nullptr;
  Vector_MultiPolygons* s = nullptr;
  // The caches belong to the output only once the flags say so.
  const uint8_t wanted_fill = has_fill, wanted_stroke = has_stroke;
  // While the flags are 0 the path owns whatever gets built, so the failure returns below need no
  // cleanup.
  has_fill = has_stroke = 0;
  if (wanted_fill && !(f = CreateFillPolygons(m))) {
    *status = XpsFail(kXpsCreateFailed);
    return;
  }
  if (wanted_stroke && !(s = CreateStrokePolygons(m, stroke_flag))) {
    *status = XpsFail(kXpsCreateFailed);
    return;
  }
  // Without a visible fill the figure polygons served the stroke only.
  if (!wanted_fill && fill_polygons) {
    delete fill_polygons;
    fill_polygons = nullptr;
  }
  BoundsRecord visible = b;
  IntersectBounds(&visible, v);
  for (Vector_MultiPolygons* c : {f, s}) {
    if (!c) continue;
    c->TransformAndBounds(m);
    c->watermark = is_watermark;
    c->clipBounds = visible;
  }

  std::vector<Vector_PolygonComponent*> outputs;
  // Stroke and fill overlap along the edge. At opacity 0.5, blending them one after the other
  // would let the fill show through the stroke there, so both go into a group that is blended
  // once.
  const bool group = (opacity < 1.0 || opacity_mask) && f && s;
  if (group) {
    Vector_PolygonComposite* g = Vector_PolygonComposite::Create();
    if (!g) {
      *status = XpsFail(kXpsCreateFailed);
      return;
    }
    // The group owns both from here.
    fill_polygons = stroke_polygons = nullptr;
    const bool fill_in = Vector_PolygonComposite::AddComponent(g, f);
    // The stroke has not been offered to the group at this point, so deleting the group would not
    // free it.
    if (!fill_in) delete s;
    if (!fill_in || !Vector_PolygonComposite::AddComponent(g, s)) {
      delete g;
      *status = XpsFail(kXpsCreateFailed);
      return;
    }
    outputs.push_back(g);
  } else {
    if (f) outputs.push_back(f);
    if (s) {
      if (opacity == 1.0 && !opacity_mask && opaque_solid_stroke && s->polygons.Size() > kLargeStrokePolygons)
        s->separatePolygons = 1;
      outputs.push_back(s);
    }
  }
  // The outputs own the polygons from here. Flags and pointers must change before the clip loop,
  // which may delete components that the path would otherwise free again.
  has_fill = wanted_fill;
  has_stroke = wanted_stroke;
  fill_polygons = stroke_polygons = nullptr;

  if (opacity_mask) opacity_mask->SetDeviceTransform(m);
  for (Vector_PolygonComponent* c : outputs) {
    c->opacity = opacity;
    // With a mask there is exactly one output, since fill and stroke together would have been
    // grouped, so taking the brush once is enough.
    if (opacity_mask && opacity_mask->device_brush)
      MoveBrushIntoComponent(c, BrushSlot::kOpacityMask, opacity_mask->TakeDeviceBrush());
  }

  for (Vector_PolygonComponent* c : outputs) {
    bool visible_component = true;
    const BoundsRecord box{c->maxX + 1, c->maxY + 1, c->minX - 1, c->minY - 1};
    for (size_t i = 0; i < context->GetClipCount() && visible_component; ++i) {
      XPS_Geometry* entry = context->GetClip(i);
      if (!entry) {
        *status = XpsFail(kXpsCreateFailed);
        break;
      }
      const ClipOutcome o = ApplyClip(entry, c, box, m);
      // A failure drops this component, yet the loop goes on with the next; the status stays
      // failed.
      if (o == ClipOutcome::kFailed) *status = XpsFail(kXpsCreateFailed);
      if (o == ClipOutcome::kInvisible || o == ClipOutcome::kFailed) visible_component = false;
    }
    if (!visible_component) {
      delete c;
      continue;
    }
    if (!Vector_PolygonComposite::AddComponent(target, c)) *status = XpsFail(kXpsCreateFailed);
  }
}

void XPS_Path::RenderMerged(XpsStatus* status, const AffineMatrix& matrix, RenderContext* context,
                            Vector_PolygonComposite* target) {
  Vector_PolygonComposite* group = Vector_PolygonComposite::Create();
  if (!group) {
    *status = XpsFail(kXpsCreateFailed);
    return;
  }
  group->merged_group = 1;
  // Rectangular clips go to each child, which can trim its geometry to them or skip them. The
  // remaining clips are attached once, to the whole group.
  RenderContext rectangles, others;
  const AffineMatrix identity;
  for (size_t i = 0; i < context->GetClipCount(); ++i) {
    XPS_Geometry* entry = context->GetClip(i);
    if (!entry) continue;
    (entry->IsRectangle(identity) ? rectangles : others).AddClipGeometry(entry);
  }
  for (const auto& child : extras_->merged_children) {
    // Each child gets a fresh context, because Render adds the child's own clip to it and may drop
    // its clip rectangle.
    RenderContext own;
    own.CopyFrom(rectangles);
    // The children receive the caller's matrix alone, as each holds its own render_transform and
    // Merge reset that of the holder.
    child->Render(status, matrix, &own, group, 0);
    // Checked after each child, because the next Render call starts by setting the status to
    // success and would hide the failure.
    if (status->failed()) {
      delete group;
      return;
    }
  }
  const AffineMatrix m = MultiplyMatrix(render_transform, matrix);
  for (XPS_Geometry* entry : others.clip_geometries) {
    std::unique_ptr<XPS_Geometry> clone = CloneGeometry(*entry);
    Vector_MultiPolygons* polygons = clone ? clone->CreatePolygons(m) : nullptr;
    if (!polygons || !group->clips.PushBack(polygons)) {
      // polygons is either null or was not taken by PushBack, so deleting it is right in both
      // cases.
      delete polygons;
      delete group;
      *status = XpsFail(kXpsCreateFailed);
      return;
    }
  }
  if (!Vector_PolygonComposite::AddComponent(target, group)) *status = XpsFail(kXpsCreateFailed);
}

}  // namespace zepxps
