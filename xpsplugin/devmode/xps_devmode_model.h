#pragma once
// What the DEVMODE operations ask of the model, written once for the
// defaults and the merge.

#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "xpsplugin/modeldata/xps_layout.h"

namespace xpsdm {

// A UD key of the defaults block by name; 0 for a name the block lacks.
LONG Ud(const XpsModelDefaults& d, std::u16string_view key);

// The printer's driver name (level-2 information), empty when unreadable.
std::u16string DriverName(HANDLE printer);
// The source mask of a paper id, the mask of a medium id; 0 when not listed.
DWORD PaperMask(const XpsModelCaps* caps, LONG paperId);
DWORD MediaMask(const XpsModelCaps* caps, LONG mediaId);
// The 0.1 mm size of a paper id (the default paper's when not listed).
void PaperSize(const XpsModelCaps* caps, LONG paperId, SHORT* width, SHORT* length);
// Whether the source (extra source) list holds `id`.
bool InSourceList(const XpsModelCaps* caps, bool extra, SHORT id);

}  // namespace xpsdm
