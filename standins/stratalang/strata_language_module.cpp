// Stand-in language resource modules of the Strata driver, loaded by the
// names its data file gives ("ZEHSS%s.DLL" and "ZEHSR%s.DLL" become
// ZEHSSLOC.DLL and ZEHSRLOC.DLL). One source builds each; the build
// defines choose what a module holds:
//   ZE_STRATA_STRINGS  the English texts the settings model loads by number
//                      (paper, source, extra-source and media names,
//                      units, the watermark font 11703, the watermark
//                      dialogs' texts, the permanent overlay's texts)
//   ZE_STRATA_DIALOGS  the job-type dialog templates 1100 and 1101, the
//                      setup page (100), job options page (200) and image
//                      page (301) with their dialogs, the page layout (700),
//                      custom poster (800) and about (1800) dialogs, the
//                      device page (400), the overlay dialogs (1300, 1400),
//                      the PC environment check (1700) and the conflict
//                      dialog (2200) (strata_*_templates.inc), the
//                      watermark list 901 and edit dialog 1000, the
//                      control class names (strings 2-5) and the pictures
//                      of the controls and the permanent overlay 420
//                      (strata_pictures.cpp)
//   ZE_STRATA_SHIFTED  a Japanese-only module whose ids are shifted by that
//                      language's offset (1000): text 100 stands at 1100
//                      only when 1100 is missing, so it is found as 100
// The texts are ours.

#include <vector>

#include "platform/base/types.h"
#include "standins/stratalang/strata_pictures.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/window.h"

namespace {

constexpr WORD kEnglish = 1033, kJapanese = 1041;

#include "strata_setup_templates.inc"
#include "strata_job_templates.inc"
#include "strata_layout_templates.inc"
#include "strata_option_templates.inc"

#if defined(ZE_STRATA_STRINGS)
const ZeStringResource kStrings[] = {
    // The PrintTicket provider's features and options.
    {4700, u"Off", kEnglish},
    {4701, u"Long Edge", kEnglish},
    {4702, u"Short Edge", kEnglish},
    {4705, u"Long Edge (Manual)", kEnglish},
    {4706, u"Short Edge (Manual)", kEnglish},
    {20001, u"Off", kEnglish},
    {20002, u"On", kEnglish},
    {20011, u"Paper Size", kEnglish},
    {20012, u"Paper Source", kEnglish},
    {20013, u"Paper Type", kEnglish},
    {20090, u"2-Sided Printing", kEnglish},
    {20091, u"Print Quality", kEnglish},
    {20092, u"600 dpi", kEnglish},
    {20093, u"600 x 1200 dpi", kEnglish},
    {20094, u"600 dpi Fine", kEnglish},
    {20101, u"Copies", kEnglish},
    {20102, u"Collate", kEnglish},
    {20103, u"Orientation", kEnglish},
    {20104, u"Portrait", kEnglish},
    {20105, u"Landscape", kEnglish},
    {20108, u"Scaling", kEnglish},
    {20135, u"Color Mode", kEnglish},
    {20136, u"Color", kEnglish},
    {20137, u"Grayscale", kEnglish},
    {20190, u"300 dpi", kEnglish},
    {20191, u"1200 dpi", kEnglish},
    {20193, u"1200 dpi Fine", kEnglish},
    {200, u"Tray 1", kEnglish},          {201, u"Tray 2", kEnglish},
    {202, u"Large Capacity Tray", kEnglish}, {203, u"Manual Feed", kEnglish},
    {204, u"Tray 3", kEnglish},          {209, u"Tray 4", kEnglish},
    {210, u"Tray 5", kEnglish},          {211, u"Auto Select", kEnglish},
    {300, u"A4 (210 x 297 mm)", kEnglish}, {305, u"Letter (8.5 x 11 in)", kEnglish},
    {320, u"Custom size %d x %d", kEnglish},
    {700, u"mm", kEnglish},              {1314, u"Printer Default", kEnglish},
    // The media names of the model's media rows (name string ids of the
    // built-in media table).
    {1301, u"Plain Medium Tissue", kEnglish},  {1302, u"Plain Tissue", kEnglish},
    {1303, u"Plain Medium Heavy", kEnglish},   {1304, u"Plain Medium", kEnglish},
    {1306, u"Transparency", kEnglish},         {1307, u"Plain Ultra Heavy 2", kEnglish},
    {1308, u"Plain Heavy", kEnglish},          {1309, u"Plain Ultra Heavy", kEnglish},
    {1310, u"Other Paper", kEnglish},          {1311, u"Label Medium", kEnglish},
    {1312, u"Label Heavy", kEnglish},          {1313, u"User Defined 1", kEnglish},
    {1315, u"Photographic Glossy", kEnglish},  {1316, u"User Defined 2", kEnglish},
    {1317, u"User Defined 3", kEnglish},       {1318, u"User Defined 4", kEnglish},
    {1319, u"User Defined 5", kEnglish},       {1322, u"Photographic Glossy Medium", kEnglish},
    {1323, u"Photographic Glossy Ultra Heavy", kEnglish}, {1324, u"Photographic Glossy Heavy", kEnglish},
    {2902, u" mm", kEnglish},            {2903, u" in", kEnglish},
    {9800, u"Envelope Feeder", kEnglish}, {9801, u"Tray 6", kEnglish},
    {9802, u"Tray 7", kEnglish},         {9803, u"Tray 8", kEnglish},
    {9804, u"Tray 9", kEnglish},         {9805, u"Tray 10", kEnglish},
    {9806, u"Tray 11", kEnglish},        {9807, u"Tray 12", kEnglish},
    {9808, u"Tray 13", kEnglish},        {11703, u"\"Arial\"", kEnglish},
    {2004, u"Image", kEnglish},          {2013, u"Device Settings", kEnglish},
    {2014, u"Setup", kEnglish},          {2015, u"Job Options", kEnglish},
    ZE_STRATA_SETUP_STRINGS
    // The watermark dialogs.
    {1702, u"<None>", kEnglish},         {1706, u"Job Information", kEnglish},
    {2006, u"Watermark", kEnglish},      {3801, u"Driver Settings", kEnglish}, {10305, u"The driver setting could not be saved.", kEnglish},
    {3802, u"Delete this watermark?", kEnglish},
    {3905, u"No more watermarks can be defined.", kEnglish},
    {3906, u"The watermark definitions could not be saved.", kEnglish},
    {10100, u"Top Left", kEnglish},      {10101, u"Top", kEnglish},
    {10102, u"Top Right", kEnglish},     {10103, u"Centre", kEnglish},
    {10104, u"Bottom Left", kEnglish},   {10105, u"Bottom", kEnglish},
    {10106, u"Bottom Right", kEnglish},  {10107, u"Repeated", kEnglish},
    {10400, u"Edit Watermark", kEnglish},
    // The permanent overlay's position and key-command texts, and the
    // warning of a raw job that would lose its watermark.
    {11500, u"  -120", kEnglish},        {11501, u"+45", kEnglish},
    {11502, u"KeyCommandEnable", kEnglish},
    {11702, u"This job is sent as raw data: the job information watermark cannot be printed.", kEnglish},
    // The density sensor's failures, each also with its second cause.
    {11400, u"The density sensor could not be reached.", kEnglish},
    {11401, u"The density sensor reported a fault.", kEnglish},
    {11402, u"The density sensor needs calibrating.", kEnglish},
    {11403, u"The density reading is out of range.", kEnglish},
    {11404, u"The density sensor could not be reached; the reading is out of range.", kEnglish},
    {11405, u"The density sensor reported a fault; the reading is out of range.", kEnglish},
    {11406, u"The density sensor needs calibrating; the reading is out of range.", kEnglish},
    ZE_STRATA_JOB_STRINGS
    ZE_STRATA_LAYOUT_STRINGS
    ZE_STRATA_OPTION_STRINGS
};
#elif defined(ZE_STRATA_SHIFTED)
const ZeStringResource kStrings[] = {
    {100, u"one hundred", kJapanese},
    {1200, u"two hundred, shifted", kJapanese},
};
#elif defined(ZE_STRATA_DIALOGS)
const ZeStringResource kStrings[] = {{1, u"Strata dialogs", kEnglish},
                                     {2, u"ZEPPAGE_WATERMARK_CTL", kEnglish},
                                     {3, u"ZEPPAGE_REGION_CTL", kEnglish},
                                     {4, u"ZEPLAYOUTPREVIEW_CTL", kEnglish},
                                     {5, u"ZEPBITMAP_CTL", kEnglish}};
#else
const ZeStringResource kStrings[] = {{1, u"Strata dialogs", kEnglish}};
#endif

#if defined(ZE_STRATA_DIALOGS)
constexpr auto Item = ze::ui::ChildItem;
// A control the dialog keeps for its state alone (the edited marker 2715,
// whose enabled state the list dialog asks): never shown.
ze::ui::DialogItem Hidden(ze::ui::DialogItem i) {
  i.style &= ~WS_VISIBLE;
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
// A control of a class the platform registers by name.
ze::ui::DialogItem Classed(DWORD id, const char16_t* name, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  ze::ui::DialogItem i = Item(id, 0, u"", 0, x, y, cx, cy);
  i.window_class = {name, 0};
  return i;
}
// 901: the watermark list with its preview; 1000: the edit dialog.
ze::ui::DialogItem Preview(SHORT x, SHORT y) {
  ze::ui::DialogItem p = Item(912, 0, u"", 0, x, y, 100, 90);
  p.window_class = {u"ZEPPAGE_WATERMARK_CTL", 0};
  return p;
}
ze::ui::DialogTemplate Modal(const char16_t* title, SHORT cx, SHORT cy) {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT;
  t.cx = cx;
  t.cy = cy;
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  t.title = title;
  return t;
}
const std::vector<BYTE> g_watermarks = [] {
  ze::ui::DialogTemplate t = Modal(u"Watermark", 240, 180);
  t.items = {Item(910, ZE_CLASS_STATIC, u"Watermarks", 0, 10, 2, 110, 8),
             Item(911, ZE_CLASS_LISTBOX, u"", 0, 10, 12, 110, 88), Preview(130, 10),
             Item(913, ZE_CLASS_BUTTON, u"New", 0, 10, 104, 35, 14),
             Item(914, ZE_CLASS_BUTTON, u"Delete", 0, 48, 104, 35, 14),
             Item(915, ZE_CLASS_BUTTON, u"Edit", 0, 86, 104, 35, 14),
             Item(916, ZE_CLASS_BUTTON, u"First page only", BS_CHECKBOX, 130, 104, 100, 10),
             Hidden(Item(2715, ZE_CLASS_BUTTON, u"", 0, 130, 116, 14, 10)),
             Item(20, ZE_CLASS_BUTTON, u"Defaults", 0, 10, 122, 50, 14),
             Item(21, ZE_CLASS_BUTTON, u"Reset All", 0, 65, 122, 50, 14),
             Item(141, ZE_CLASS_COMBOBOX, u"", 0, 10, 160, 110, 80),
             Item(142, ZE_CLASS_BUTTON, u"Save", 0, 125, 160, 35, 14),
             Item(143, ZE_CLASS_BUTTON, u"Delete", 0, 165, 160, 35, 14),
             Item(50, ZE_CLASS_BUTTON, u"Help", 0, 60, 142, 50, 14),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 120, 142, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 180, 142, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}();
const std::vector<BYTE> g_watermarkEdit = [] {
  ze::ui::DialogTemplate t = Modal(u"Edit Watermark", 260, 190);
  t.items = {Item(1011, ZE_CLASS_EDIT, u"", 0, 10, 10, 120, 12),
             Item(1013, ZE_CLASS_EDIT, u"", 0, 10, 28, 30, 12),
             Item(1016, ZE_CLASS_EDIT, u"", 0, 50, 28, 30, 12),
             Item(1018, ZE_CLASS_BUTTON, u"Font", 0, 90, 28, 40, 12),
             Item(1019, ZE_CLASS_BUTTON, u"Colour", 0, 90, 44, 40, 12),
             Item(1021, ZE_CLASS_BUTTON, u"None", BS_AUTORADIOBUTTON, 10, 60, 40, 10),
             Item(1022, ZE_CLASS_BUTTON, u"Circle", BS_AUTORADIOBUTTON, 10, 72, 40, 10),
             Item(1023, ZE_CLASS_BUTTON, u"Box", BS_AUTORADIOBUTTON, 10, 84, 40, 10),
             Item(1024, ZE_CLASS_BUTTON, u"Double", BS_AUTORADIOBUTTON, 10, 96, 40, 10),
             Item(1031, ZE_CLASS_COMBOBOX, u"", 0, 60, 60, 70, 60),
             Item(1033, ZE_CLASS_STATIC, u"X", 0, 60, 78, 10, 8),
             Item(1034, ZE_CLASS_EDIT, u"", 0, 72, 76, 30, 12),
             Classed(1035, u"msctls_updown32", 104, 76, 8, 12),
             Item(1036, ZE_CLASS_STATIC, u"Y", 0, 60, 94, 10, 8),
             Item(1037, ZE_CLASS_EDIT, u"", 0, 72, 92, 30, 12),
             Classed(1038, u"msctls_updown32", 104, 92, 8, 12),
             Classed(2717, u"msctls_updown32", 41, 28, 8, 12), Classed(2718, u"msctls_updown32", 81, 28, 8, 12),
             Classed(1014, u"msctls_trackbar32", 10, 42, 30, 10), Classed(1017, u"msctls_trackbar32", 50, 42, 30, 10),
             Classed(2721, u"msctls_trackbar32", 114, 76, 30, 10), Classed(2722, u"msctls_trackbar32", 114, 92, 30, 10),
             Item(50, ZE_CLASS_BUTTON, u"Help", 0, 80, 170, 50, 14),
             Item(20, ZE_CLASS_BUTTON, u"Defaults", 0, 150, 124, 50, 12),
             Item(21, ZE_CLASS_BUTTON, u"All Defaults", 0, 200, 124, 50, 12),
             Item(2719, ZE_CLASS_BUTTON, u"Centre", 0, 60, 108, 40, 12),
             Item(1041, ZE_CLASS_BUTTON, u"Date", BS_CHECKBOX, 10, 126, 60, 10),
             Item(1042, ZE_CLASS_BUTTON, u"User", BS_CHECKBOX, 10, 138, 60, 10),
             Item(1043, ZE_CLASS_BUTTON, u"Host", BS_CHECKBOX, 10, 150, 60, 10),
             Item(1044, ZE_CLASS_BUTTON, u"Job", BS_CHECKBOX, 10, 162, 60, 10),
             Preview(150, 10), Hidden(Item(2715, ZE_CLASS_BUTTON, u"", 0, 150, 104, 14, 10)),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 140, 170, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 200, 170, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}();
ZeDataResource Dialog(WORD id, const std::vector<BYTE>& t) {
  return {RT_DIALOG_ID, nullptr, id, t.data(), static_cast<DWORD>(t.size()), kEnglish};
}
const std::vector<ZeDataResource> g_data = [] {
  std::vector<ZeDataResource> d = {Dialog(1100, g_jobType), Dialog(1101, g_jobType),
                                   // The job options page, the image page and their dialogs.
                                   Dialog(200, job_templates::g_jobOptions), Dialog(1201, job_templates::g_advanced),
                                   Dialog(301, job_templates::g_image), Dialog(1600, job_templates::g_fonts),
                                   Dialog(400, layout_templates::g_device), Dialog(901, g_watermarks), Dialog(1000, g_watermarkEdit),
                                   // The setup page and its dialogs.
                                   Dialog(100, setup_templates::g_setup), Dialog(600, setup_templates::g_feed),
                                   Dialog(1900, setup_templates::g_free),
                                   Dialog(1901, setup_templates::g_freeEnvelope),
                                   Dialog(2000, setup_templates::g_userPapers),
                                   Dialog(2100, setup_templates::g_settingName),
                                   // Page layout, custom poster and the about box.
                                   Dialog(700, layout_templates::g_pageLayout),
                                   Dialog(800, layout_templates::g_customPoster),
                                   Dialog(1800, layout_templates::g_about),
                                   // The option dialogs.
                                   Dialog(1300, option_templates::g_overlays),
                                   Dialog(1400, option_templates::g_definitions),
                                   Dialog(1700, option_templates::g_environment),
                                   Dialog(2200, option_templates::g_conflict)};
  const auto& pictures = ze::stratalang::StrataPictures();
  d.insert(d.end(), pictures.begin(), pictures.end());
  d.push_back(ze::stratalang::StrataOverlayPicture());
  return d;
}();
#else
const std::vector<ZeDataResource> g_data = {{RT_RCDATA_ID, nullptr, 1, "", 1, 0}};
#endif

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, kStrings,
                                                           static_cast<DWORD>(sizeof(kStrings) / sizeof(kStrings[0])),
                                                           g_data.data(), static_cast<DWORD>(g_data.size())};
