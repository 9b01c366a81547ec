// Stand-in language resource modules of the Strata driver, loaded by the
// names its data file gives ("ZEHSS%s.DLL" and "ZEHSR%s.DLL" become
// ZEHSSLOC.DLL and ZEHSRLOC.DLL). One source builds each; the build
// defines choose what a module holds:
//   ZE_STRATA_STRINGS  the English texts the settings model loads by number
//                      (paper, source, extra-source and media names,
//                      units, the watermark font 11703)
//   ZE_STRATA_DIALOGS  the job-type dialog templates 1100 and 1101, the
//                      setup page (100), job options page (200) and image
//                      page (301) with their dialogs
//                      (strata_*_templates.inc), a plain page for 400
//   ZE_STRATA_SHIFTED  a Japanese-only module whose ids are shifted by that
//                      language's offset (1000): text 100 stands at 1100
//                      only when 1100 is missing, so it is found as 100
// The texts are ours.

#include <vector>

#include "platform/base/types.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace {

constexpr WORD kEnglish = 1033, kJapanese = 1041;

#include "strata_setup_templates.inc"
#include "strata_job_templates.inc"

#if defined(ZE_STRATA_STRINGS)
const ZeStringResource kStrings[] = {
    {200, u"Tray 1", kEnglish},          {201, u"Tray 2", kEnglish},
    {202, u"Large Capacity Tray", kEnglish}, {203, u"Manual Feed", kEnglish},
    {204, u"Tray 3", kEnglish},          {209, u"Tray 4", kEnglish},
    {210, u"Tray 5", kEnglish},          {211, u"Auto Select", kEnglish},
    {300, u"A4 (210 x 297 mm)", kEnglish}, {305, u"Letter (8.5 x 11 in)", kEnglish},
    {320, u"Custom size %d x %d", kEnglish},
    {700, u"mm", kEnglish},              {1314, u"Printer Default", kEnglish},
    {2902, u" mm", kEnglish},            {2903, u" in", kEnglish},
    {9800, u"Envelope Feeder", kEnglish}, {9801, u"Tray 6", kEnglish},
    {9802, u"Tray 7", kEnglish},         {9803, u"Tray 8", kEnglish},
    {9804, u"Tray 9", kEnglish},         {9805, u"Tray 10", kEnglish},
    {9806, u"Tray 11", kEnglish},        {9807, u"Tray 12", kEnglish},
    {9808, u"Tray 13", kEnglish},        {11703, u"\"Arial\"", kEnglish},
    {2004, u"Image", kEnglish},          {2013, u"Device Settings", kEnglish},
    {2014, u"Setup", kEnglish},          {2015, u"Job Options", kEnglish},
    ZE_STRATA_SETUP_STRINGS
    ZE_STRATA_JOB_STRINGS
};
#elif defined(ZE_STRATA_SHIFTED)
const ZeStringResource kStrings[] = {
    {100, u"one hundred", kJapanese},
    {1200, u"two hundred, shifted", kJapanese},
};
#else
const ZeStringResource kStrings[] = {{1, u"Strata dialogs", kEnglish}};
#endif

#if defined(ZE_STRATA_DIALOGS)
ze::ui::DialogItem Item(DWORD id, WORD atom, const char16_t* text, DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  ze::ui::DialogItem i;
  i.id = id;
  i.window_class.ordinal = atom;
  i.title.text = text;
  i.style = WS_CHILD | WS_VISIBLE | style;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  return i;
}

// Template 1101: the job-type question (name 1112, option 1113, PIN 1121).
const std::vector<BYTE> g_jobType = [] {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT;
  t.cx = 200;
  t.cy = 100;
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  t.title = u"Job Type";
  t.items = {Item(1112, ZE_CLASS_EDIT, u"", 0, 10, 10, 180, 12),
             Item(1113, ZE_CLASS_BUTTON, u"No name", BS_AUTOCHECKBOX, 10, 30, 180, 10),
             Item(1121, ZE_CLASS_EDIT, u"", 0, 10, 50, 60, 12),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 40, 78, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 110, 78, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}();
// A page of the sheets: one line of text.
std::vector<BYTE> Page(const char16_t* text) {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_CHILD;
  t.cx = 250;
  t.cy = 200;
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  t.items = {Item(1000, ZE_CLASS_STATIC, text, 0, 10, 10, 230, 12)};
  return ze::ui::BuildDialogTemplate(t);
}
const std::vector<BYTE> g_device = Page(u"Device settings");
ZeDataResource Dialog(WORD id, const std::vector<BYTE>& t) {
  return {RT_DIALOG_ID, nullptr, id, t.data(), static_cast<DWORD>(t.size()), kEnglish};
}
const ZeDataResource kData[] = {Dialog(1100, g_jobType), Dialog(1101, g_jobType), Dialog(200, job_templates::g_jobOptions),
                                Dialog(1201, job_templates::g_advanced), Dialog(301, job_templates::g_image),
                                Dialog(1600, job_templates::g_fonts),
                                Dialog(400, g_device),
                                // The setup page and its dialogs.
                                Dialog(100, setup_templates::g_setup), Dialog(600, setup_templates::g_feed),
                                Dialog(1900, setup_templates::g_free), Dialog(1901, setup_templates::g_freeEnvelope),
                                Dialog(2000, setup_templates::g_userPapers),
                                Dialog(2100, setup_templates::g_settingName)};
#else
const ZeDataResource kData[] = {{RT_RCDATA_ID, nullptr, 1, "", 1, 0}};
#endif

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
