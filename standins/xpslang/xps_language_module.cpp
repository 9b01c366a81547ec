// Stand-in language resource modules of the XPS plug-in, loaded by the
// names its data file gives (ZEXWS511.DLL and ZEXWR511.DLL by default;
// ZEXVS531.DLL and ZEXVR531.DLL for the PCL-family build). One source
// builds each; the build defines choose what a module holds:
//   ZE_XPS_STRINGS  the English texts the settings model loads by number
//                   (source, paper and media names, the millimetre unit,
//                   the watermark font 1704, the country switch 1818)
//   ZE_XPS_DIALOGS  a placeholder the dialog templates join later
// The texts are ours.

#include "platform/base/types.h"
#include "platform/module/resource.h"

namespace {

constexpr WORD kEnglish = 1033;

#if defined(ZE_XPS_STRINGS)
const ZeStringResource kStrings[] = {
    {200, u"Tray 1", kEnglish},          {201, u"Tray 2", kEnglish},
    {202, u"Large Capacity Tray", kEnglish}, {203, u"Manual Feed", kEnglish},
    {204, u"Tray 3", kEnglish},          {209, u"Tray 4", kEnglish},
    {210, u"Tray 5", kEnglish},          {211, u"Auto Select", kEnglish},
    {300, u"A4", kEnglish},              {305, u"Letter", kEnglish},
    {320, u"User Defined Size", kEnglish}, {700, u" mm", kEnglish},
    {1301, u"Plain Paper", kEnglish},    {1302, u"Thick Paper", kEnglish},
    {1314, u"Printer Default", kEnglish}, {1704, u"\"Arial\"", kEnglish},
    {1818, u"No", kEnglish},             {9000, u"A4, 210 x 297 mm", kEnglish},
    {9800, u"Envelope Feeder", kEnglish},
};
#else
const ZeStringResource kStrings[] = {{1, u"XPS plug-in dialogs", kEnglish}};
#endif
const ZeDataResource kData[] = {{RT_RCDATA_ID, nullptr, 1, "", 1, 0}};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
