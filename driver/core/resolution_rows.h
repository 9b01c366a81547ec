#pragma once
// The resolution rows a capability record's quality codes name, the same
// for every family but for the attributes of row 0 (300 dpi).

#include <array>
#include <cstddef>

#include "platform/base/types.h"

struct ResolutionRow {
  SHORT dpi;
  WORD attributes;
};
constexpr size_t kResolutionRows = 8;

constexpr std::array<ResolutionRow, kResolutionRows> MakeResolutionRows(WORD row0Attributes) {
  return {{{300, row0Attributes}, {600, 0}, {600, 0x1}, {600, 0x2}, {600, 0x20}, {1200, 0}, {600, 0x40}, {1200, 0x2}}};
}
