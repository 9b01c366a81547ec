#pragma once
// Renders a PCL 5 / HP-GL/2 job, read with ReadJob, as the printer would
// mark its sheets, from the published language references: page size and
// orientation, top margin, cursor positioning, the picture frame (size and
// anchor) with HP-GL/2 scaling (IN, IP, SC), pens and palettes (PC, SP, the
// PCL palettes and configure-image-data), rectangles and polygons (RR, RA,
// ER, EA, PM, EP, FP), strokes (PU, PD, PA, PR, PE, PW), labels (their text
// and place only), raster graphics (the compression methods 0, 1, 2, 3 and
// 5 of ESC*b#M, planes and pixels), form feeds and duplex sides.
//
// Each side of a sheet is rendered at 75 dpi as seen from the front of the
// logical page: a landscape side is as wide as the paper is long. Every mark
// blends into the pixels it covers by its share of them, so halftones and
// thin lines average as an eye at arm's length sees them.
//
// The logical page is the whole paper (this printer family prints to the
// edges of its logical page); the PCL origin is at its left edge and the top
// margin (ESC&l#E lines of ESC&l#D lines an inch).

#include <string>
#include <vector>

#include "tools/gdijob/tests/reader/pcl_reader.h"

namespace ze::testing {

struct RenderedLabel {
  std::string text;
  double x, y;  // 75-dpi pixels of the side
};

struct RenderedSide {
  int width = 0, height = 0;  // 75-dpi pixels
  int orientation = 0;        // ESC&l#O of the side
  int duplexSide = 0;         // 0 simplex, 1 front, 2 back
  std::vector<float> rgb;     // width x height x 3, 0..1, rows top first
  std::vector<RenderedLabel> labels;
  // How much of each mark fell off the paper, in 75-dpi pixel areas.
  double offPaper = 0;
  float At(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

struct RenderedJob {
  std::vector<RenderedSide> sides;
  std::string error;  // empty when every command was understood
  bool ok() const { return error.empty(); }
};

constexpr int kRenderDpi = 75;

RenderedJob RenderJob(const std::string& bytes);

}  // namespace ze::testing
