// The module's own strings: the names of the machine INI and its sections
// and keys (the user-visible texts live in the language modules).

#include "driver/core/module_state.h"
#include "platform/module/resource.h"

namespace {

const ZeStringResource kStrings[] = {
    {kStrWatermarkSection, u"Watermark"},
    {kStrMachineIni, u"ZEBJ.INI"},
    {kStrUserPaperSection, u"UserDefPaper"},
    {kStrUserPaperCount, u"numDefine"},
    {kStrUserPaperEntry, u"PaperEntry"},
    {kStrUserPaperKey, u"Paper%d"},
    {kStrUserPaperUpdate, u"UpdateNo"},
    {kStrLongPaperSection, u"UserDefLong"},
    {kStrLongPaperCount, u"numDefine"},
    {kStrLongPaperEntry, u"PaperEntry"},
    {kStrLongPaperKey, u"Paper%d"},
    {kStrLongPaperUpdate, u"UpdateNo"},
    {2041, u"TrueType Substitutions"},
    {2044, u"Defined Overlay"},
    {2045, u"Custom Colors"},
    {2101, u"The printer driver of the colour page printers, for PCL jobs."},
    {2058, u"MediaTypeCustom"},
    {2060, u"ShowCustomMediaType"},
    {2061, u"ShowSpecial1"},
    {2062, u"ShowSpecial2"},
};

}  // namespace

ZE_DEFINE_STRING_RESOURCES(kStrings);
