#pragma once
// `drvui sheet --png DIR`: each open page of the sheet as the screen would
// show its custom controls (previews, pictures, printer regions) on the
// dialog's face colour, written as DIR/page<N>.png.

#include <string>

#include "platform/ui/property_sheet.h"

namespace drvui {

// False when a page's picture cannot be made or written.
bool WriteSheetPngs(const ze::ui::OpenSheet& sheet, const std::string& folder);

}  // namespace drvui
