#pragma once
// The dash patterns of the N-up page frames both graphics modules draw:
// style 2 dashes, 3 dots, 4 dash-dot, 5 dash-dot-dot, each dash or dot
// followed by one gap; any other style is solid. A family chooses the unit
// it counts in (pixels, plane lines or bytes of eight pixels) and the
// resolution's fractions that give the lengths.

#include <cstdint>

struct FramePattern {
  int64_t period = 0;         // 0: solid
  int64_t on[3][2] = {};      // each inked piece, [start, end) within the period
  int count = 0;
  // Whether position `at` (counted from the line's start, any sign) is inked.
  bool Ink(int64_t at) const;
};

// The pattern of `style` from its three lengths; a period of no length is solid.
FramePattern MakeFramePattern(int64_t style, int64_t gap, int64_t dash, int64_t dot);

// The fractions of the resolution that give the gap, the dash and the dot:
// resolution / divisor, each the nearest multiple of eight pixels.
struct FramePeriods {
  int gap, dash, dot;
};
inline constexpr FramePeriods kFramePeriods{10, 6, 21};
// Lines drawn two pixels for one (the fine modes) take twice the lengths.
inline constexpr FramePeriods kDoubledFramePeriods{5, 3, 10};

// The pattern at `resolution`, counted in pixels, or in bytes of eight
// pixels with `inBytes`.
FramePattern FramePatternAt(int64_t style, int64_t resolution, const FramePeriods& periods, bool inBytes = false);
