// Stand-in language resource modules of the XPS plug-in, loaded by the
// names its data file gives (ZEXWS511.DLL and ZEXWR511.DLL by default;
// ZEXVS531.DLL and ZEXVR531.DLL for the PCL-family build). One source
// builds each; the build defines choose what a module holds:
//   ZE_XPS_STRINGS  the English texts the settings model loads by number
//                   (source, paper and media names, the millimetre unit,
//                   the watermark font 1704, the country switch 1818)
//   otherwise       the dialog templates (2200, the setting conflict; 901
//                   and 1000, the watermark list and edit dialogs)
// The texts are ours.

#include "platform/base/types.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/list_view.h"
#include "platform/ui/spin.h"

#include <vector>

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
    // The setting conflict dialog.
    {2210, u"OK", kEnglish},             {2211, u"Cancel", kEnglish},
    {3801, u"Setting Conflict", kEnglish}, {4500, u"Face Down", kEnglish},
    {4501, u"Face Up", kEnglish},        {4502, u"Finisher Face Up", kEnglish},
    {4503, u"Finisher Face Down", kEnglish}, {4600, u"1 Page per Sheet", kEnglish},
    {4601, u"Booklet", kEnglish},        {4602, u"Poster", kEnglish},
    {4700, u"Off", kEnglish},            {4701, u"Long Edge", kEnglish},
    {4702, u"Short Edge", kEnglish},     {5400, u"None", kEnglish},
    {5401, u"Staple", kEnglish},         {9200, u"Changing %s needs these changes too:", kEnglish},
    {9201, u"Setting", kEnglish},        {9202, u"Current", kEnglish},
    {9203, u"Change to", kEnglish},      {9204, u"Paper Size", kEnglish},
    {9205, u"Paper Source", kEnglish},   {9206, u"Media Type", kEnglish},
    {9207, u"2-Sided Printing", kEnglish}, {9208, u"Output Bin", kEnglish},
    {9209, u"Layout", kEnglish},         {9213, u"Finishing", kEnglish},
    {9214, u"Office Document Mode", kEnglish}, {9215, u"Super Colour", kEnglish},
    {9300, u"On", kEnglish},             {9301, u"Off", kEnglish},
    // Saved driver settings.
    {9604, u"Printer Defaults", kEnglish}, {9606, u"Current Settings", kEnglish},
    {9600, u"Include the paper settings", kEnglish}, {9605, u"Name:", kEnglish},
    {10300, u"The name is too long.", kEnglish}, {10301, u"No more settings can be saved.", kEnglish},
    {10302, u"A setting of that name exists.", kEnglish}, {10303, u"Enter a name.", kEnglish},
    {10304, u"Save Settings", kEnglish},   {4119, u"Delete the selected setting?", kEnglish},
    // The manual duplex notice.
    {11700, u"Do not show this message again", kEnglish},
    {11701, u"Print the front sides, then put the sheets back in Tray 1 for the back sides.", kEnglish},
    // The watermark list and edit dialogs.
    {1702, u"(None)", kEnglish},         {1706, u"Job Information", kEnglish},
    {1707, u"User", kEnglish},           {1708, u"Date", kEnglish},
    {1709, u"Time", kEnglish},           {1710, u"Host", kEnglish},
    {1711, u"User Name", kEnglish},      {1712, u"Print Date", kEnglish},
    {1713, u"Print Time", kEnglish},     {1714, u"Computer Name", kEnglish},
    {2006, u"Watermark", kEnglish},      {2207, u"Defaults", kEnglish},
    {2209, u"Help", kEnglish},           {2700, u"Preview", kEnglish},
    {2701, u"New...", kEnglish},         {2704, u"Text:", kEnglish},
    {2705, u"Font...", kEnglish},        {2707, u"Size:", kEnglish},
    {2708, u"Angle:", kEnglish},         {2709, u"Colour...", kEnglish},
    {2710, u"Offsets", kEnglish},        {2711, u"Position:", kEnglish},
    {2712, u"From the position", kEnglish}, {2714, u"X:", kEnglish},
    {2715, u"Y:", kEnglish},             {2716, u"First page only", kEnglish},
    {2718, u"Delete", kEnglish},         {2719, u"Edit...", kEnglish},
    {3802, u"Delete the selected watermark?", kEnglish},
    {3804, u"%s must lie between %s and %s.", kEnglish},
    {3905, u"No more watermarks can be added.", kEnglish},
    {10100, u"Top Left", kEnglish},      {10101, u"Top Centre", kEnglish},
    {10102, u"Top Right", kEnglish},     {10103, u"Centre", kEnglish},
    {10104, u"Bottom Left", kEnglish},   {10105, u"Bottom Centre", kEnglish},
    {10106, u"Bottom Right", kEnglish},  {10107, u"Repeated", kEnglish},
    {10400, u"Edit Watermark", kEnglish}, {10401, u"Frame", kEnglish},
    {10402, u"None", kEnglish},          {10403, u"Circle", kEnglish},
    {10404, u"Box", kEnglish},           {10405, u"Double Box", kEnglish},
    {10406, u"Watermarks:", kEnglish},   {11600, u"Information", kEnglish},
    {11601, u"User name", kEnglish},     {11602, u"Date", kEnglish},
    {11603, u"Time", kEnglish},          {11604, u"Computer", kEnglish},
};
const ZeDataResource kData[] = {{RT_RCDATA_ID, nullptr, 1, "", 1, 0}};
#else
const ZeStringResource kStrings[] = {{1, u"XPS plug-in dialogs", kEnglish}};

ze::ui::DialogItem Item(DWORD id, WORD atom, const char16_t* cls, DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  ze::ui::DialogItem i;
  i.id = id;
  if (cls)
    i.window_class = {cls, 0};
  else
    i.window_class.ordinal = atom;
  i.style = WS_CHILD | WS_VISIBLE | style;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  return i;
}

ze::ui::DialogTemplate Frame(SHORT cx, SHORT cy, const char16_t* title) {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT;
  t.cx = cx;
  t.cy = cy;
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  t.title = title;
  return t;
}

// 2200: the picture, the text naming the changed setting, the list of
// changes, OK and Cancel.
std::vector<BYTE> ConflictDialog() {
  ze::ui::DialogTemplate t = Frame(240, 150, u"Setting Conflict");
  t.items = {Item(2210, ZE_CLASS_STATIC, nullptr, 0, 10, 10, 32, 32), Item(2211, ZE_CLASS_STATIC, nullptr, 0, 50, 10, 180, 30),
             Item(2212, 0, WC_LISTVIEWW, LVS_REPORT, 10, 45, 220, 80),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 120, 130, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 180, 130, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}
// 2300: the manual duplex notice with its switch.
std::vector<BYTE> DuplexNotice() {
  ze::ui::DialogTemplate t = Frame(220, 90, u"Manual Duplex");
  t.items = {Item(2310, ZE_CLASS_STATIC, nullptr, 0, 10, 10, 200, 40),
             Item(2311, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 10, 55, 200, 10),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 85, 70, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}
// 2100: the name of a new saved setting and its paper switch.
std::vector<BYTE> SettingNameDialog() {
  ze::ui::DialogTemplate t = Frame(200, 80, u"Save Settings");
  t.items = {Item(2110, ZE_CLASS_STATIC, nullptr, 0, 10, 10, 40, 10),
             Item(2111, ZE_CLASS_EDIT, nullptr, 0, 55, 8, 135, 14),
             Item(2112, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 10, 30, 180, 10),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 80, 60, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 140, 60, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}
// 901: the watermark list with its preview, New, Delete, Edit and the
// first-page-only box.
std::vector<BYTE> WatermarkListDialog() {
  ze::ui::DialogTemplate t = Frame(240, 160, u"Watermark");
  t.items = {Item(910, ZE_CLASS_STATIC, nullptr, 0, 10, 4, 110, 8), Item(911, ZE_CLASS_LISTBOX, nullptr, 0, 10, 14, 110, 86),
             Item(912, 0, u"ZEPPAGE_WATERMARK_CTL", 0, 130, 10, 100, 90),
             Item(913, ZE_CLASS_BUTTON, nullptr, 0, 10, 104, 35, 14), Item(914, ZE_CLASS_BUTTON, nullptr, 0, 48, 104, 35, 14),
             Item(915, ZE_CLASS_BUTTON, nullptr, 0, 86, 104, 35, 14),
             Item(916, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 130, 104, 100, 10),
             Item(20, ZE_CLASS_BUTTON, nullptr, 0, 10, 122, 50, 14), Item(21, ZE_CLASS_BUTTON, nullptr, 0, 65, 122, 50, 14),
             Item(50, ZE_CLASS_BUTTON, nullptr, 0, 180, 122, 50, 14),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 120, 140, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 180, 140, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}
// 1000: one watermark's text, size, angle, font, colour, position and
// offsets, frame and information items, with the preview.
std::vector<BYTE> WatermarkEditDialog() {
  ze::ui::DialogTemplate t = Frame(300, 230, u"Edit Watermark");
  const auto label = [](DWORD id, SHORT x, SHORT y) { return Item(id, ZE_CLASS_STATIC, nullptr, 0, x, y, 40, 8); };
  const auto edit = [](DWORD id, SHORT x, SHORT y, SHORT cx) { return Item(id, ZE_CLASS_EDIT, nullptr, 0, x, y, cx, 12); };
  const auto slider = [](DWORD id, SHORT x, SHORT y) { return Item(id, 0, TRACKBAR_CLASSW, 0, x, y, 80, 12); };
  const auto spin = [](DWORD id, SHORT x, SHORT y) { return Item(id, 0, UPDOWN_CLASSW, 0, x, y, 10, 12); };
  t.items = {label(1010, 170, 4), Item(912, 0, u"ZEPPAGE_WATERMARK_CTL", 0, 170, 14, 120, 100),
             label(2716, 10, 6), edit(1011, 50, 4, 110),
             label(1012, 10, 22), edit(1013, 50, 20, 30), spin(2717, 80, 20), slider(1014, 92, 20),
             label(1015, 10, 38), edit(1016, 50, 36, 30), spin(2718, 80, 36), slider(1017, 92, 36),
             Item(1018, ZE_CLASS_BUTTON, nullptr, 0, 10, 52, 60, 14), Item(1019, ZE_CLASS_BUTTON, nullptr, 0, 80, 52, 60, 14),
             label(1030, 10, 72), Item(1031, ZE_CLASS_COMBOBOX, nullptr, 0, 50, 70, 110, 80),
             label(1032, 10, 88), Item(2719, ZE_CLASS_BUTTON, nullptr, BS_RADIOBUTTON, 50, 88, 80, 10),
             Item(2720, ZE_CLASS_BUTTON, nullptr, BS_RADIOBUTTON, 130, 88, 30, 10),
             label(1033, 10, 104), edit(1034, 30, 102, 30), spin(1035, 60, 102), slider(2721, 72, 102),
             label(1036, 10, 120), edit(1037, 30, 118, 30), spin(1038, 60, 118), slider(2722, 72, 118),
             label(1020, 10, 138), label(1040, 10, 138)};
  for (DWORD i = 0; i < 4; ++i) {
    t.items.push_back(Item(1021 + i, ZE_CLASS_BUTTON, nullptr, BS_RADIOBUTTON, static_cast<SHORT>(10 + 60 * i), 150, 55, 10));
    t.items.push_back(Item(1041 + i, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, static_cast<SHORT>(10 + 60 * i), 164, 55, 10));
  }
  for (DWORD id : {140u, 142u, 143u}) t.items.push_back(label(id, 170, static_cast<SHORT>(120 + 10 * (id - 140))));
  t.items.push_back(label(2728, 170, 160));
  t.items.push_back(Item(50, ZE_CLASS_BUTTON, nullptr, 0, 10, 205, 50, 14));
  t.items.push_back(Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 180, 205, 50, 14));
  t.items.push_back(Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 240, 205, 50, 14));
  return ze::ui::BuildDialogTemplate(t);
}
const std::vector<BYTE> g_watermarks = WatermarkListDialog();
const std::vector<BYTE> g_watermarkEdit = WatermarkEditDialog();
const std::vector<BYTE> g_name = SettingNameDialog();
const std::vector<BYTE> g_conflict = ConflictDialog();
const std::vector<BYTE> g_notice = DuplexNotice();
const ZeDataResource kData[] = {
    {RT_DIALOG_ID, nullptr, 2100, g_name.data(), static_cast<DWORD>(g_name.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 2200, g_conflict.data(), static_cast<DWORD>(g_conflict.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 2300, g_notice.data(), static_cast<DWORD>(g_notice.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 901, g_watermarks.data(), static_cast<DWORD>(g_watermarks.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 1000, g_watermarkEdit.data(), static_cast<DWORD>(g_watermarkEdit.size()), kEnglish}};
#endif

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
