// The module's own strings: the names of the machine INI and its sections
// and keys (the user-visible texts live in the language modules).

#include "driver/core/module_state.h"
#include "platform/module/resource.h"

namespace {

const ZeStringResource kStrings[] = {
    {kStrWatermarkSection, u"Watermark"}, {kStrMachineIni, u"ZEHS.INI"},
    {kStrUserPaperSection, u"UserDefPaper"}, {kStrUserPaperCount, u"numDefine"},
    {kStrUserPaperEntry, u"PaperEntry"},   {kStrUserPaperKey, u"Paper%d"},
    {kStrUserPaperUpdate, u"UpdateNo"},
    // The notice of the about box.
    {2108, u"This driver is free to use with the printers it names."},
    // The media the setup page offers beyond the usual ones.
    // The font substitution sections by the model's kind.
    {2041, u"TrueType Substitutions"}, {2042, u"TrueType Substitutions Heisei"},
    {2043, u"TrueType Substitutions ZR"},
    {2044, u"Defined Overlay"},
    {2058, u"MediaTypeCustom"}, {2060, u"ShowCustomMediaType"}, {2061, u"ShowSpecial1"}, {2062, u"ShowSpecial2"},
};

}  // namespace

ZE_DEFINE_STRING_RESOURCES(kStrings);
