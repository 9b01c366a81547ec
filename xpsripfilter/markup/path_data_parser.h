#pragma once
// The abbreviated geometry syntax of "Data", "Clip" and "Figures" values:
// an optional fill-rule prefix (F0 or F1), then M, L, H, V, C, Q, S, A and Z
// commands (lower case relative), with implicit repetition of a command's
// values.

#include <memory>
#include <string_view>

#include "xpsripfilter/markup/element_model.h"
#include "xpsripfilter/markup/xps_status.h"

namespace zepxps {

bool IsPathCommand(char16_t c);

// 0 and the geometry, or 0xA0011011 (nothing is kept; a figure that cannot be
// allocated gives 0xA0010101).
XpsStatus ParsePathData(std::u16string_view text, std::unique_ptr<XPS_PathGeometry>* geometry);

}  // namespace zepxps
