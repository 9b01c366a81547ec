#include "driver/common/gdi/frame_pattern.h"

bool FramePattern::Ink(int64_t at) const {
  if (!period) return true;
  const int64_t pos = ((at % period) + period) % period;
  for (int i = 0; i < count; ++i)
    if (pos >= on[i][0] && pos < on[i][1]) return true;
  return false;
}

FramePattern MakeFramePattern(int64_t style, int64_t gap, int64_t dash, int64_t dot) {
  FramePattern p;
  switch (style) {
    case 2: p.period = gap + dash, p.count = 1, p.on[0][1] = dash; break;
    case 3: p.period = gap + dot, p.count = 1, p.on[0][1] = dot; break;
    case 4:
      p.period = dash + 2 * gap + dot, p.count = 2;
      p.on[0][1] = dash, p.on[1][0] = dash + gap, p.on[1][1] = dash + gap + dot;
      break;
    case 5:
      p.period = dash + 3 * gap + 2 * dot, p.count = 3;
      p.on[0][1] = dash, p.on[1][0] = dash + gap, p.on[1][1] = dash + gap + dot;
      p.on[2][0] = dash + 2 * gap + dot, p.on[2][1] = dash + 2 * gap + 2 * dot;
      break;
    default: break;
  }
  if (p.period <= 0) p.period = 0, p.count = 0;
  return p;
}

FramePattern FramePatternAt(int64_t style, int64_t resolution, const FramePeriods& periods, bool inBytes) {
  // The nearest multiple of 8 pixels (whole bytes).
  auto length = [&](int divisor) {
    const int64_t v = resolution / divisor + 4;
    return inBytes ? v / 8 : v & ~int64_t{7};
  };
  return MakeFramePattern(style, length(periods.gap), length(periods.dash), length(periods.dot));
}
