#pragma once
// `drvui sheet --png DIR`: each open page of the sheet as the screen would
// show its custom controls (previews, pictures, printer regions) on the
// dialog's face colour, written as DIR/page<N>.png (N from 0; a page with
// no controls has no picture).

#include <string>

#include "platform/ui/property_sheet.h"

namespace drvui {

// The page whose picture could not be made or written ("" when all were).
std::string WriteSheetPngs(const ze::ui::OpenSheet& sheet, const std::string& folder);

}  // namespace drvui
