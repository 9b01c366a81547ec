// The plug-in module's own strings: the names of its module INI and of the
// INI's sections (the user-visible texts live in the language modules).
// ZE_XPS_PCL_FAMILY builds the PCL-family module's table.

#include "driver/core/module_state.h"
#include "platform/module/resource.h"

namespace {

const ZeStringResource kStrings[] = {
    {kStrWatermarkSection, u"Watermark"},
    {2044, u"Defined Overlay"},
    {2045, u"Custom Colors"},
    {2108, u"The printer software of this printer family."},
#if defined(ZE_XPS_PCL_FAMILY)
    {kStrMachineIni, u"ZEXV.ini"},
#else
    {kStrMachineIni, u"ZEXW.ini"},
#endif
    {kStrUserPaperSection, u"UserDefPaper"},
    {kStrUserPaperCount, u"numDefine"},
    {kStrUserPaperEntry, u"PaperEntry"},
    {kStrUserPaperKey, u"Paper%d"},
    {kStrUserPaperUpdate, u"UpdateNo"},
};

}  // namespace

ZE_DEFINE_STRING_RESOURCES(kStrings);
