#pragma once
// The Path element: fill and stroke of one geometry, turned at render time
// into at most two vector components (the fill polygons and the stroke
// outline) with brush, opacity, mask and clip polygons; runs of simple
// filled paths merge into one group.

#include <memory>
#include <vector>

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/markup/element_brushes.h"
#include "xpsripfilter/markup/element_geometry.h"

namespace zepxps {

enum LineCap : int { kCapFlat = 0, kCapRound = 1, kCapSquare = 2, kCapTriangle = 3 };
enum LineJoin : int { kJoinMiter = 0, kJoinBevel = 1, kJoinRound = 2 };

// More stroke polygons than this in an opaque solid stroke: the component
// may paint directly.
inline constexpr size_t kLargeStrokePolygons = 5000;

// What few paths carry, kept beside the path: a dash array, or the state of
// a merged group.
struct PathExtras {
  ZE_MARKUP_POOL_OBJECT
  std::vector<double> dash_array;
  BoundsRecord merged_bounds = EmptyBounds();  // while has_merged_bounds
  bool has_merged_bounds = false;
  PageElementList merged_children;
};

class XPS_Path final : public XPS_PageElement {
 public:
  XPS_Path() = default;
  ~XPS_Path() override;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;
  bool CanMerge(XPS_PageElement* candidate, int mode) override;
  XPS_PageElement* AsMergeCandidate() override { return this; }
  bool Merge(std::unique_ptr<XPS_PageElement>* element) override;
  void Render(XpsStatus* status, const AffineMatrix& matrix, RenderContext* context,
              zepvector::Vector_PolygonComposite* target, uint8_t stroke_flag) override;
  bool HasTransparentBrush() override;
  bool DropsWithPool() const override;
  ContentExtent DrawnExtent() const override;
  zepvector::Vector_MultiPolygons* CreateFillPolygons(const AffineMatrix& m);
  zepvector::Vector_MultiPolygons* CreateStrokePolygons(const AffineMatrix& m, uint8_t stroke_flag);

  void SetStrokeDashArray(std::vector<double> dashes);
  void SetStrokeDashOffset(double offset);
  bool HasVisibleStroke() const;
  bool HasVisibleFill() const;
  const std::vector<double>& StrokeDashArray() const;
  // The paths of a merged group; empty for a path of its own.
  const PageElementList& MergedChildren() const;
  // The group's device bounds so far; null before a merge was weighed.
  const BoundsRecord* MergedBounds() const {
    return extras_ && extras_->has_merged_bounds ? &extras_->merged_bounds : nullptr;
  }

  zepvector::Vector_MultiPolygons* fill_polygons = nullptr;    // owned while has_fill is 0
  zepvector::Vector_MultiPolygons* stroke_polygons = nullptr;  // owned while has_stroke is 0
  std::unique_ptr<XPS_Brush> fill;
  std::unique_ptr<XPS_Geometry> data;
  std::unique_ptr<XPS_Brush> stroke;
  int32_t stroke_dash_cap = kCapFlat;
  int32_t stroke_end_line_cap = kCapFlat;
  int32_t stroke_start_line_cap = kCapFlat;
  int32_t stroke_line_join = kJoinMiter;
  double stroke_dash_offset = 0.0;
  double stroke_miter_limit = 10.0;
  double stroke_thickness = 1.0;
  uint8_t is_watermark = 0;
  uint8_t has_stroke = 0;
  uint8_t has_fill = 0;

 private:
  // Made on first use; null when memory is short.
  PathExtras* Extras();
  bool IsMergedGroup() const { return extras_ && !extras_->merged_children.empty(); }

  std::unique_ptr<PathExtras> extras_;
  void RenderMerged(XpsStatus* status, const AffineMatrix& matrix, RenderContext* context,
                    zepvector::Vector_PolygonComposite* target);
};

// Whether the candidate may join a merged group: a path without stroke, with
// a solid colour fill, and needing no transparency group.
bool IsMergeablePath(XPS_PageElement* element);

}  // namespace zepxps
