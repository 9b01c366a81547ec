#pragma once
// The model's own papers and sources as the module offers them, shared by
// DrvDeviceCapabilities and the PrintTicket provider's capabilities.

#include <vector>

#include "driver/core/model_layout.h"
#include "platform/base/types.h"

// The custom and long-paper sizes (0.1 mm) and the unit of a DEVMODE that
// the paper rows of those kinds take.
struct PaperSizeSource {
  SHORT customWidth = 0, customLength = 0;
  SHORT longWidth = 0, longLength = 0;
  int unit = 0;
};

struct ModelPaper {
  LONG index;  // in the model's paper list
  WORD id;
  LONG width, length;  // 0.1 mm
  WCHAR name[80];
};

// The rows of the model's paper list in order: with the finisher installed
// only those the lower stacker or the finisher take; no paper 264; paper 82
// with its long side as the width; display names with the EnvMode and
// ShortMenu replacements.
std::vector<ModelPaper> ModelPaperRows(const ModelCaps* caps, const PaperSizeSource& sizes, HMODULE strings);

// The indexes of the model's sources offered with the installed source
// options: AutoSelect first, then the others in list order (258 with the
// extra feeder, 259 to 262 by the number of optional trays).
std::vector<LONG> OfferedSourceIndexes(const ModelCaps* caps, WORD sourceOption);

// The model's string module (item 11 of the driver data file, else the
// family's pattern); null when none loads.
HMODULE LoadModelStrings(LPCWSTR model);
