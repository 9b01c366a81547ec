#pragma once
// Outline sinks: the glyph tracing of the font cache reports contours,
// line runs, curve runs and points here, and the sink builds path
// geometries from them, one per glyph or one for a whole run.

#include <functional>
#include <memory>
#include <vector>

#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/markup/element_glyphs.h"

namespace zepxps {

class XPS_GlyphsOutlineData {
 public:
  virtual ~XPS_GlyphsOutlineData() = default;
  virtual bool BeginGlyph() { return true; }
  virtual bool EndGlyph() { return true; }
  // Traces one part of a run into this sink (the font cache's tracing).
  using PartTracer = std::function<XpsStatus(XPS_GlyphsOutlineData* sink, const GlyphRunPart& part)>;
  virtual XpsStatus BuildGlyphOutlines(const PartTracer& trace, const GlyphRunPart& part) = 0;
  virtual XpsStatus BuildRunOutline(const PartTracer& trace, const std::vector<GlyphRunPart>& parts,
                                    GlyphOutlineRecord* result) = 0;
  void SetValue(double v) {
    value_ = v;
    value_set_ = true;
  }
  double GetValue() const { return value_; }
  // Each answers false when memory ran short.
  virtual bool BeginLineRun() = 0;
  virtual bool BeginCurveRun() = 0;
  virtual bool BeginContour(double x, double y, double origin_x, double origin_y) = 0;
  virtual bool AddPoint(double x, double y) = 0;
  virtual bool EndContour() = 0;

 private:
  double value_ = 0;
  bool value_set_ = false;
};

// Geometries in the run's space: y grows downward from the glyph origin.
class XPS_GlyphsOutlineDataIndividual final : public XPS_GlyphsOutlineData {
 public:
  explicit XPS_GlyphsOutlineDataIndividual(bool per_glyph) : per_glyph_(per_glyph) {}

  bool BeginGlyph() override;
  bool EndGlyph() override;
  XpsStatus BuildGlyphOutlines(const PartTracer& trace, const GlyphRunPart& part) override;
  XpsStatus BuildRunOutline(const PartTracer& trace, const std::vector<GlyphRunPart>& parts,
                            GlyphOutlineRecord* result) override;
  bool BeginLineRun() override;
  bool BeginCurveRun() override;
  bool BeginContour(double x, double y, double origin_x, double origin_y) override;
  bool AddPoint(double x, double y) override;
  bool EndContour() override;

  std::vector<std::unique_ptr<XPS_PathGeometry>>& Finished() { return finished_; }

 private:
  bool Finish();
  bool FlushSegment();

  XpsPoint origin_;
  std::vector<std::unique_ptr<XPS_PathGeometry>> finished_;
  std::unique_ptr<XPS_PathGeometry> geometry_;
  std::unique_ptr<XPS_PathFigure> figure_;
  std::unique_ptr<XPS_Segment> segment_;
  bool per_glyph_;
};

// The outline of a whole run, for the font cache.
XpsStatus GetGlyphRunOutline(const XPS_GlyphsOutlineData::PartTracer& trace, const std::vector<GlyphRunPart>& parts,
                             GlyphOutlineRecord* result);

}  // namespace zepxps
