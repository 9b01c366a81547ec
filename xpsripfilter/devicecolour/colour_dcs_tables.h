#pragma once
// Density-calibration curves for halftoning: four 256-byte tone curves, one
// per plane, computed from the printer's measured densities.

#include "platform/base/types.h"

namespace zepxps {

// The calibration request of a page.
struct DcsTableRequest {
  WORD x_resolution = 0;
  WORD y_resolution = 0;
  WORD word_a = 1;
  WORD word_b = 1;
  WORD level = 0;  // 2 for 2-bit pages, else 0
};

constexpr size_t kDcsCurveBytes = 4 * 256;
// The printer's measured-density block and its density table.
constexpr size_t kDensityDataSize = 512;
constexpr size_t kDensityTableSize = 1028;

// The colour library's density calibration over the filter's table
// directory, with the measured densities (the 512-byte measured-density
// block, density text; null for none). 5 when the colour data-table module
// cannot be loaded; 4 for a null output; else the calibration's status: 0
// when the curves were computed from the densities; -1 with identity curves
// (entry i = i in all four) when no calibration can be made or the text is
// unreadable; 3 with identity curves without densities.
int CMS_GetDcsGammaTables(const DcsTableRequest& request, const BYTE* density_data, BYTE* curves,
                          HMODULE table_module);

}  // namespace zepxps
