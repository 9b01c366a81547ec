/*
 * Builds path geometries from traced contours. A point goes into the open segment, a segment into
 * the open figure when the next run starts or the contour ends, and a figure into the open
 * geometry. A contour and then a line or curve run must therefore be open before a point arrives.
 * Depending on the mode, geometries collect in a finished list or one geometry leaves through the
 * result record.
 */
#include "xpsripfilter/markup/element_glyph_outline.h"

namespace zepxps {

// Without an open geometry this succeeds and adds nothing, so a glyph with no pending outline
// leaves no null entry.
bool XPS_GlyphsOutlineDataIndividual::Finish() {
  if (!geometry_) return true;
  try {
    finished_.push_back(std::move(geometry_));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool XPS_GlyphsOutlineDataIndividual::BeginGlyph() {
  if (per_glyph_ && !Finish()) return false;
  // In whole-run mode the geometry of earlier glyphs is kept, and their contours share it.
  if (!geometry_) {
    geometry_ = XPS_PathGeometry::Create();
    if (!geometry_) return false;
    geometry_->fill_rule = kFillNonZero;
  }
  return true;
}

bool XPS_GlyphsOutlineDataIndividual::EndGlyph() { return !per_glyph_ || Finish(); }

bool XPS_GlyphsOutlineDataIndividual::BeginContour(double x, double y, double origin_x, double origin_y) {
  origin_ = {origin_x, origin_y};
  figure_ = XPS_PathFigure::Create();
  if (!figure_) return false;
  // The tracer's y grows upward: with origin_y 100, a y of 30 lands at 70.
  figure_->start = {origin_x + x, origin_y - y};
  figure_->is_closed = 1;
  figure_->is_filled = 1;
  return true;
}

bool XPS_GlyphsOutlineDataIndividual::FlushSegment() {
  if (!segment_) return true;
  if (!figure_) return false;
  try {
    figure_->segments.push_back(std::move(segment_));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool XPS_GlyphsOutlineDataIndividual::BeginLineRun() {
  if (!FlushSegment()) return false;
  segment_ = XPS_PolyLineSegment::Create();
  return segment_ != nullptr;
}

bool XPS_GlyphsOutlineDataIndividual::BeginCurveRun() {
  if (!FlushSegment()) return false;
  segment_ = XPS_PolyBezierSegment::New();
  return segment_ != nullptr;
}

bool XPS_GlyphsOutlineDataIndividual::AddPoint(double x, double y) {
  return segment_ && segment_->AppendPoint({origin_.x + x, origin_.y - y});
}

bool XPS_GlyphsOutlineDataIndividual::EndContour() {
  // A contour outside BeginGlyph still needs a geometry to land in.
  if (!FlushSegment() || !figure_ || (!geometry_ && !BeginGlyph())) return false;
  return AddFigure(geometry_.get(), std::move(figure_));
}

XpsStatus XPS_GlyphsOutlineDataIndividual::BuildGlyphOutlines(const PartTracer& trace, const GlyphRunPart& part) {
  XpsStatus s = trace(this, part);
  // In per-glyph mode EndGlyph moves each geometry to the list, so only a shared one is left to
  // finish.
  if (s.ok() && !per_glyph_ && !Finish()) s = XpsFail(kXpsCreateFailed);
  return s;
}

XpsStatus XPS_GlyphsOutlineDataIndividual::BuildRunOutline(const PartTracer& trace,
                                                          const std::vector<GlyphRunPart>& parts,
                                                          GlyphOutlineRecord* result) {
  *result = GlyphOutlineRecord();
  for (const GlyphRunPart& part : parts) {
    XpsStatus s = trace(this, part);
    if (s.failed()) {
      // Drops the partial outline so that a later run does not add to it.
      geometry_.reset();
      return s;
    }
  }
  if (!parts.empty()) {
    result->values[0] = parts[0].position[0];
    result->values[1] = parts[0].position[1];
  }
  // In per-glyph mode the record's geometry stays null.
  if (!per_glyph_) result->geometry = std::move(geometry_);
  return XpsOk();
}

XpsStatus GetGlyphRunOutline(const XPS_GlyphsOutlineData::PartTracer& trace, const std::vector<GlyphRunPart>& parts,
                             GlyphOutlineRecord* result) {
  XPS_GlyphsOutlineDataIndividual sink(false);
  return sink.BuildRunOutline(trace, parts, result);
}

}  // namespace zepxps
