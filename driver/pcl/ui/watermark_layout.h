#pragma once
// Where a text watermark goes on the page: its font, the rotated text box,
// the placement by position, the frame and the lattice of the tiled form.
// Pure arithmetic on dots, in the fixed-point steps the printed pages have
// always been laid out with (sines in 1/10000, products truncated).

#include <vector>

#include "platform/base/types.h"

struct WatermarkGeometryInput {
  LONG size;        // points
  LONG angle;       // degrees, -180..180
  LONG position;    // 0..7, other values as 3
  LONG frame;       // 0..3 (0 for position 7)
  LONG xOffset, yOffset;  // points
  LONG resolution;  // dots per inch of the font, offsets and margins
  LONG penResolution;
  LONG marginX, marginY;  // 1/300 inch
  LONG cx, cy;            // the text extent (cx with one space for position 7)
  LONG pw, ph, ox, oy;    // physical page and printing offset, dots
};

struct WatermarkPoint {
  LONG x, y;
};

struct WatermarkGeometry {
  LONG fontHeight;   // negative: character height
  LONG escapement;   // tenths of a degree
  bool skipped;      // the offsets move the mark off the paper
  WatermarkPoint start;    // positions 0-6: the text's bottom-left
  WatermarkPoint frameOrigin;
  LONG placementWidth, placementHeight;
  LONG boxWidth, boxHeight;  // W x H, the rotated text box
  LONG lineHeight, frameWidth, frameMargin;  // h, bw, m
  LONG diagonal;
  LONG penWidth;
  // Position 7: the marks' origins, the text advance and line vector.
  std::vector<WatermarkPoint> lattice;
  WatermarkPoint advance, line;
};

// 10000 x sin k for k = 0..91 (the last two 10000).
LONG SineTable(int degrees);
WatermarkGeometry ComputeWatermarkGeometry(const WatermarkGeometryInput& in);
// The corners of a w x h rectangle rotated by the angle, its bounding box's
// top-left at `origin`, in drawing order (a closed line adds the first).
std::vector<WatermarkPoint> RotatedRectangle(LONG w, LONG h, LONG angle, WatermarkPoint origin);
