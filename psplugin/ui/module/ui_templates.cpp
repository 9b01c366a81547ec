#include "psplugin/ui/module/ui_templates.h"

#include "platform/ui/window.h"

ze::ui::DialogItem PsDialogItem(DWORD id, WORD window_class, const char16_t* title, DWORD style, short x, short y,
                                short cx, short cy) {
  ze::ui::DialogItem item;
  item.id = id;
  item.window_class.ordinal = window_class;
  item.title.text = title;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  return item;
}

namespace {

constexpr DWORD kGroup = 0x7, kRadio = 0x9, kCheck = BS_AUTOCHECKBOX, kOwnerDrawn = 0xB, kDropList = 0x3,
                kDropDown = 0x2, kNotify = 0x1 /* LBS_NOTIFY */;

ze::ui::DialogItem Named(DWORD id, const char16_t* window_class, DWORD style, short x, short y, short cx, short cy) {
  ze::ui::DialogItem item = PsDialogItem(id, 0, u"", style, x, y, cx, cy);
  item.window_class.text = window_class;
  return item;
}

constexpr auto Item = PsDialogItem;

ze::ui::DialogItem Disabled(ze::ui::DialogItem item) {
  item.style |= WS_DISABLED;
  return item;
}

std::vector<BYTE> OverlaysTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Overlays";
  t.cx = 260;
  t.cy = 220;
  t.items = {Item(1050, ZE_CLASS_COMBOBOX, u"", kDropList, 6, 6, 150, 60),
             Item(1051, ZE_CLASS_STATIC, u"Acti&ve Overlays:", 0, 6, 24, 80, 10),
             Item(1053, ZE_CLASS_STATIC, u"", 0, 90, 24, 60, 10),
             Named(1052, u"SysListView32", 0x1 /* LVS_REPORT */, 6, 36, 190, 60),
             Item(1054, ZE_CLASS_BUTTON, u"&Add", 0, 202, 36, 52, 14),
             Item(1055, ZE_CLASS_BUTTON, u"De&lete", 0, 202, 54, 52, 14),
             Item(1056, ZE_CLASS_STATIC, u"De&fined Overlays:", 0, 6, 102, 80, 10),
             Item(1058, ZE_CLASS_STATIC, u"", 0, 90, 102, 60, 10),
             Named(1057, u"SysListView32", 0x1, 6, 114, 190, 80),
             Item(1059, ZE_CLASS_BUTTON, u"&New", 0, 202, 114, 52, 14),
             Item(1060, ZE_CLASS_BUTTON, u"&Edit", 0, 202, 132, 52, 14),
             Item(1061, ZE_CLASS_BUTTON, u"&Delete", 0, 202, 150, 52, 14),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 146, 200, 52, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 202, 200, 52, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

std::vector<BYTE> DefineOverlayTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Define Overlays";
  t.cx = 240;
  t.cy = 220;
  t.items = {Item(1100, ZE_CLASS_STATIC, u"Overlay &Name:", 0, 6, 8, 60, 10),
             Item(1101, ZE_CLASS_EDIT, u"", 0, 70, 6, 164, 12),
             Item(1102, ZE_CLASS_STATIC, u"&Print on Pages:", 0, 6, 26, 60, 10),
             Item(1103, ZE_CLASS_COMBOBOX, u"", kDropList, 70, 24, 100, 60),
             Item(1104, ZE_CLASS_STATIC, u"&Custom Pages:", 0, 6, 44, 60, 10),
             Item(1105, ZE_CLASS_EDIT, u"", 0, 70, 42, 164, 12),
             Item(1106, ZE_CLASS_STATIC,
                  u"Enter page numbers and /or page ranges separated by commas, For example, 1,3,5-12", 0, 6, 58, 228,
                  18),
             Item(1107, ZE_CLASS_BUTTON, u"Form settings", kGroup, 6, 80, 228, 112),
             Item(1108, ZE_CLASS_STATIC, u"Form Na&me:", 0, 12, 94, 50, 10),
             Item(1109, ZE_CLASS_COMBOBOX, u"", kDropDown, 66, 92, 110, 60),
             Item(1110, ZE_CLASS_BUTTON, u"&Add", 0, 180, 92, 48, 14),
             Item(1111, ZE_CLASS_BUTTON, u"&Rename", 0, 180, 110, 48, 14),
             Item(1112, ZE_CLASS_STATIC, u"Defined &Forms:", 0, 12, 112, 60, 10),
             Item(1113, ZE_CLASS_LISTBOX, u"", kNotify, 12, 124, 164, 60),
             Item(1114, ZE_CLASS_BUTTON, u"&Delete", 0, 180, 128, 48, 14),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 126, 200, 52, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 182, 200, 52, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

constexpr DWORD kHorizontalBar = 0x0 /* SBS_HORZ */, kUpDown = 0x2 | 0x4 | 0x20 | 0x80 /* buddy int, right, arrow keys, no thousands */;

ze::ui::DialogItem Preview(short x, short y, short cx, short cy) {
  ze::ui::DialogItem item = Disabled(Item(1436, ZE_CLASS_BUTTON, u"", kOwnerDrawn, x, y, cx, cy));
  item.ex_style = 0x20000 /* WS_EX_STATICEDGE */;
  return item;
}

std::vector<BYTE> WatermarksTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Watermarks";
  t.cx = 255;
  t.cy = 240;
  t.items = {Item(1401, ZE_CLASS_LISTBOX, u"", kNotify, 6, 6, 140, 150),
             Item(1403, ZE_CLASS_BUTTON, u"&New...", 0, 6, 162, 44, 14),
             Item(1402, ZE_CLASS_BUTTON, u"&Delete", 0, 54, 162, 44, 14),
             Item(1404, ZE_CLASS_BUTTON, u"&Edit...", 0, 102, 162, 44, 14),
             Preview(156, 6, 90, 147),
             Item(1437, ZE_CLASS_BUTTON, u"First page &only", kCheck, 6, 184, 120, 10),
             Item(1448, ZE_CLASS_BUTTON, u"Print in &background", kCheck, 6, 198, 120, 10),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 140, 220, 52, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 196, 220, 52, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

std::vector<BYTE> WatermarkEditTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Watermark";
  t.cx = 255;
  t.cy = 235;
  t.items = {Item(1400, ZE_CLASS_BUTTON, u"&Text", kGroup, 6, 4, 136, 28),
             Item(1411, ZE_CLASS_EDIT, u"", 0, 12, 14, 124, 12),
             Item(1412, ZE_CLASS_STATIC, u"&Size", 0, 6, 38, 30, 10),
             Item(1413, ZE_CLASS_EDIT, u"", 0, 40, 36, 30, 12),
             Item(1414, ZE_CLASS_SCROLLBAR, u"", kHorizontalBar, 74, 36, 68, 10),
             Item(1415, ZE_CLASS_STATIC, u"An&gle", 0, 6, 54, 30, 10),
             Item(1416, ZE_CLASS_EDIT, u"", 0, 40, 52, 30, 12),
             Item(1417, ZE_CLASS_SCROLLBAR, u"", kHorizontalBar, 74, 52, 68, 10),
             Item(1445, ZE_CLASS_STATIC, u"-180", 0, 74, 64, 20, 8),
             Item(1446, ZE_CLASS_STATIC, u"0", 0, 104, 64, 10, 8),
             Item(1447, ZE_CLASS_STATIC, u"+180", 0, 124, 64, 20, 8),
             Item(1418, ZE_CLASS_BUTTON, u"&Font...", 0, 6, 76, 66, 14),
             Item(1419, ZE_CLASS_BUTTON, u"&Color...", 0, 76, 76, 66, 14),
             Item(1438, ZE_CLASS_BUTTON, u"Bo&rder", kGroup, 6, 94, 136, 52),
             Item(1439, ZE_CLASS_BUTTON, u"None", kRadio, 12, 104, 60, 10),
             Item(1440, ZE_CLASS_BUTTON, u"Circle", kRadio, 76, 104, 60, 10),
             Item(1441, ZE_CLASS_BUTTON, u"Single Frame", kRadio, 12, 118, 60, 10),
             Item(1442, ZE_CLASS_BUTTON, u"Double Frame", kRadio, 76, 118, 60, 10),
             Item(1430, ZE_CLASS_BUTTON, u"&Position", kGroup, 6, 150, 136, 60),
             Item(1443, ZE_CLASS_COMBOBOX, u"", kDropList, 12, 160, 124, 80),
             Item(1444, ZE_CLASS_STATIC, u"Watermark Adjustment", 0, 12, 176, 124, 10),
             Item(1431, ZE_CLASS_STATIC, u"&X", 0, 12, 190, 10, 10),
             Item(1432, ZE_CLASS_EDIT, u"", 0, 24, 188, 34, 12),
             Named(1421, u"msctls_updown32", kUpDown, 58, 188, 10, 12),
             Item(1433, ZE_CLASS_STATIC, u"&Y", 0, 74, 190, 10, 10),
             Item(1434, ZE_CLASS_EDIT, u"", 0, 86, 188, 34, 12),
             Named(1422, u"msctls_updown32", kUpDown, 120, 188, 10, 12),
             Preview(146, 6, 105, 118),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 140, 215, 52, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 196, 215, 52, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

std::vector<BYTE> WatermarkFontTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Font";
  t.cx = 255;
  t.cy = 130;
  t.items = {Item(1452, ZE_CLASS_STATIC, u"&Font", 0, 6, 4, 100, 10),
             Item(1451, ZE_CLASS_EDIT, u"", 0, 6, 16, 110, 12),
             Item(1450, ZE_CLASS_LISTBOX, u"", kNotify, 6, 30, 110, 70),
             Item(1455, ZE_CLASS_STATIC, u"St&yle", 0, 122, 4, 60, 10),
             Item(1454, ZE_CLASS_EDIT, u"", 0, 122, 16, 70, 12),
             Item(1453, ZE_CLASS_LISTBOX, u"", kNotify, 122, 30, 70, 70),
             Item(1458, ZE_CLASS_STATIC, u"&Size", 0, 198, 4, 50, 10),
             Item(1457, ZE_CLASS_EDIT, u"", 0, 198, 16, 50, 12),
             Item(1456, ZE_CLASS_LISTBOX, u"", kNotify, 198, 30, 50, 70),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 140, 110, 52, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 196, 110, 52, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

}  // namespace

std::vector<std::pair<WORD, std::vector<BYTE>>> PsMoreDialogTemplates() {
  std::vector<std::pair<WORD, std::vector<BYTE>>> d;
  d.emplace_back(109, OverlaysTemplate());
  d.emplace_back(203, DefineOverlayTemplate());
  d.emplace_back(112, WatermarksTemplate());
  d.emplace_back(114, WatermarkEditTemplate());
  d.emplace_back(115, WatermarkFontTemplate());
  return d;
}

std::vector<PsResourceText> PsMoreTexts() {
  return {
      {8010, u"Overlay"},
      {8011, u"Page"},
      {8012, u"(Max. %d)"},
      {8030, u"All Pages"},
      {8031, u"First Page"},
      {8032, u"Odd Pages"},
      {8033, u"Even Pages"},
      {8034, u"Custom"},
      {8035, u"New Overlay"},
      {10020, u"A defined overlay with that name already exists.\nPlease choose another name."},
      {10021, u"Please enter the name of the PostScript Form you'd like to use in \"Form Name\" and click Add.\nThis "
              u"must be exactly the same name as the form stored in the printer."},
      {10022, u"When \"Create Form\" is chosen, the \"PostScript output option\" in Advanced Options is set "
              u"automatically to \"EPS\".\nRemember to change this back to \"Optimise for speed\" if you decide to "
              u"cancel Overlay printing."},
      {10023, u"Please enter a name for the overlay."},
      {10024, u"Invalid character '.'"},
      {30010, u"Information"},
      {8050, u"None"},
      {8051, u"Watermark"},
      {8052, u"HeiseiMin-W3-90ms-RKSJ-H"},
      {8053, u"Custom Color"},
      {8054, u"Upper Left"},
      {8055, u"Upper Center"},
      {8056, u"Upper Right"},
      {8057, u"Center"},
      {8058, u"Lower Left"},
      {8059, u"Lower Center"},
      {8060, u"Lower Right"},
      {8061, u"8"},
      {8062, u"9"},
      {8063, u"10"},
      {8064, u"11"},
      {8065, u"12"},
      {8066, u"14"},
      {8067, u"16"},
      {8068, u"18"},
      {8069, u"20"},
      {8070, u"22"},
      {8071, u"24"},
      {8072, u"26"},
      {8073, u"28"},
      {8074, u"36"},
      {8075, u"48"},
      {8076, u"72"},
      {8077, u"Regular"},
      {8078, u"Italic"},
      {8079, u"Bold"},
      {8080, u"Bold Italic"},
      {10040, u"A maximum number of 16 watermarks can be saved. \nPlease delete or edit one of your existing "
              u"watermarks\nbefore creating a new one"},
  };
}

namespace {

// An 8-bit DIB with a 256-entry palette (entry 0 black, 253 magenta, the
// rest white), every pixel `fill` except the one at (x, y) from the top,
// which is `other`.
std::vector<BYTE> Strip(int width, int height, BYTE fill, int x = -1, int y = -1, BYTE other = 0) {
  const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
  std::vector<BYTE> dib(40 + 256 * 4 + stride * height, 0);
  auto put32 = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<DWORD>(width));
  put32(8, static_cast<DWORD>(height));
  dib[12] = 1;
  dib[14] = 8;
  put32(32, 256);
  for (int i = 0; i < 256; ++i) {
    const DWORD colour = i == 0 ? 0 : i == 253 ? 0xFF00FF : 0xFFFFFF;
    put32(40 + 4 * static_cast<size_t>(i), colour);
  }
  BYTE* bits = dib.data() + 40 + 256 * 4;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      bits[static_cast<size_t>(height - 1 - row) * stride + col] = (col == x && row == y) ? other : fill;
  return dib;
}

}  // namespace

std::vector<std::pair<WORD, const std::vector<BYTE>*>> PsMoreBitmaps() {
  static const std::vector<BYTE> down = Strip(4, 180, 253), across = Strip(180, 4, 253),
                                  shadow_down = Strip(2, 193, 0, 1, 0, 253), shadow_across = Strip(193, 2, 0, 0, 1, 253);
  return {{3200, &down}, {3201, &across}, {3202, &shadow_down}, {3203, &shadow_across}};
}
