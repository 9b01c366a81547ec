/*
 * Builds in memory the dialog templates, texts and pictures that the plug-in's resource table
 * offers besides its basic ones. Each dialog has a function that fills a DialogTemplate and turns
 * it into bytes, and PsMoreDialogTemplates pairs those bytes with resource ids. The pictures are
 * not stored but computed: a small painter returns a palette index for each pixel, and Dib wraps
 * the result in a bitmap header and palette. Dialogs and texts are returned by value, whereas the
 * bitmaps are returned as pointers to static storage that stays valid until the module is
 * unloaded.
 */
#include "psplugin/ui/module/ui_templates.h"

#include "platform/ui/window.h"

// The bits are UDS_SETBUDDYINT, UDS_ALIGNRIGHT, UDS_AUTOBUDDY, UDS_ARROWKEYS and UDS_NOTHOUSANDS.
// UDS_AUTOBUDDY picks the previous window in creation order, so an item put between an edit and
// its up-down control would become the buddy instead.
ze::ui::DialogItem PsUpDownItem(DWORD id, short x, short y, short cx, short cy) {
  // The edit before it is its buddy and shows its position; right of it,
  // arrow keys, no thousands separators.
  ze::ui::DialogItem item = ze::ui::ChildItem(id, 0, u"", 0x2 | 0x4 | 0x10 | 0x20 | 0x80, x, y, cx, cy);
  // A common control has no predefined class number, so the class goes in by name. It must be
  // registered before the dialog is created, or creation fails.
  item.window_class.text = u"msctls_updown32";
  return item;
}

namespace {

// A style value means something only together with its window class. kRadio and kCheck are the
// automatic kinds, which change their own state on a click, and kOwnerDrawn makes the parent paint
// the button on WM_DRAWITEM.
constexpr DWORD kGroup = 0x7, kRadio = 0x9, kCheck = BS_AUTOCHECKBOX, kOwnerDrawn = 0xB, kDropList = 0x3,
                kDropDown = 0x2, kNotify = 0x1 /* LBS_NOTIFY */;

// The same as Item, but for controls whose class is known by name, such as the list view and the
// trackbar. The class number 0 is only a filler that the name replaces.
ze::ui::DialogItem Named(DWORD id, const char16_t* window_class, DWORD style, short x, short y, short cx, short cy) {
  ze::ui::DialogItem item = ze::ui::ChildItem(id, 0, u"", style, x, y, cx, cy);
  item.window_class.text = window_class;
  return item;
}

constexpr auto Item = ze::ui::ChildItem;

// Works on its own copy and adds to the style instead of replacing it, so whatever ChildItem has
// set is kept. A disabled button takes neither clicks nor the focus, which suits one that only
// shows a picture.
ze::ui::DialogItem Disabled(ze::ui::DialogItem item) {
  item.style |= WS_DISABLED;
  return item;
}

std::vector<BYTE> OverlaysTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Overlays";
  t.cx = 260;
  t.cy = 220;
  // The dialog has two delete buttons, 1055 for the upper list and 1061 for the lower one. Their
  // access keys differ, L and D, because a key used twice would only move the focus between the
  // buttons instead of pressing one.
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
  // The form name 1109 uses kDropDown and so accepts typed text, while the page choice 1103 uses
  // kDropList and allows only its own entries. Message 10021 relies on this when it asks the user
  // to enter a form name.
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

constexpr DWORD kHorizontalBar = 0x0 /* SBS_HORZ */;

// Both watermark dialogs use id 1436 for the preview, each with its own place and size. Code that
// paints it should take the size from the control, since it is 90 by 147 units in the list dialog
// and 105 by 118 in the editor.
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
  // LBS_NOTIFY on the list is what makes it report selection changes and double clicks to the
  // dialog; without it the preview could not follow the selected watermark.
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
  // The labels 1445 to 1447 are plain statics placed by hand under the angle scroll bar, which
  // spans x 74 to 142. Moving or resizing the bar means moving them too. The up-down controls 1421
  // and 1422 must stay directly behind the edits 1432 and 1434.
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
             PsUpDownItem(1421, 58, 188, 10, 12),
             Item(1433, ZE_CLASS_STATIC, u"&Y", 0, 74, 190, 10, 10),
             Item(1434, ZE_CLASS_EDIT, u"", 0, 86, 188, 34, 12),
             PsUpDownItem(1422, 120, 188, 10, 12),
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
  // Three columns, each a label, an edit and a list. The ids run against the order of creation,
  // for example 1452, 1451, 1450, so code must not infer tab order from them. A label directly
  // before its edit lets the label's access key move the focus into that edit.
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

std::vector<BYTE> ColorPageTemplate() {
  ze::ui::DialogTemplate t;
  // A child window like the Job Options page, because it too is placed inside a property sheet.
  t.style = WS_CHILD;
  t.title = u"Color";
  t.cx = 250;
  t.cy = 230;
  // Each picture button belongs to the radio button whose id is 5 higher, in rows 16 units apart:
  // 1602 at y 46 goes with 1607 at y 48. The two Details buttons share their caption and are told
  // apart only by id and row: 1610 stands beside Office Color and 1616 beside Graphic Pro.
  t.items = {Item(1617, ZE_CLASS_BUTTON, u"Color &Mode", kGroup, 6, 4, 238, 96),
             Item(1600, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 12, 14, 24, 16),
             Item(1601, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 12, 30, 24, 16),
             Item(1602, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 12, 46, 24, 16),
             Item(1603, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 12, 62, 24, 16),
             Item(1604, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 12, 78, 24, 16),
             Item(1605, ZE_CLASS_BUTTON, u"Automatic", kRadio, 40, 16, 100, 10),
             Item(1606, ZE_CLASS_BUTTON, u"Office Color", kRadio, 40, 32, 100, 10),
             Item(1607, ZE_CLASS_BUTTON, u"Graphic Pro", kRadio, 40, 48, 100, 10),
             Item(1608, ZE_CLASS_BUTTON, u"No Color Matching", kRadio, 40, 64, 100, 10),
             Item(1609, ZE_CLASS_BUTTON, u"Greyscale", kRadio, 40, 80, 100, 10),
             Item(1610, ZE_CLASS_BUTTON, u"Details...", 0, 170, 30, 60, 14),
             Item(1616, ZE_CLASS_BUTTON, u"Details...", 0, 170, 46, 60, 14),
             Item(1590, ZE_CLASS_STATIC, u"&Toner Saving:", 0, 6, 108, 60, 10),
             Item(1591, ZE_CLASS_COMBOBOX, u"", kDropList, 70, 106, 120, 60),
             Item(1592, ZE_CLASS_BUTTON, u"&Do not save 100% black toner ", kCheck, 6, 124, 180, 10),
             Item(1618, ZE_CLASS_BUTTON, u"C&ustom Gamma Adjustment:", kCheck, 6, 140, 110, 10),
             Item(1613, ZE_CLASS_COMBOBOX, u"", kDropList, 120, 138, 120, 60),
             Item(1215, ZE_CLASS_BUTTON, u"Ad&vanced...", 0, 6, 160, 60, 14),
             Item(1614, ZE_CLASS_BUTTON, u"&Color Zuvuva...", 0, 70, 160, 70, 14),
             Item(10000, ZE_CLASS_BUTTON, u"&Default", 0, 184, 210, 60, 14),
             Item(1392, ZE_CLASS_STATIC, u"", 0, 30, 212, 140, 10),
             Item(10001, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 6, 210, 20, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

std::vector<BYTE> AdvancedColorTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Advanced";
  t.cx = 220;
  t.cy = 120;
  // The id 10000 for the Default button is used in several dialogs and pages, so a handler has to
  // know which window sent the command.
  t.items = {Item(1300, ZE_CLASS_BUTTON, u"Advanced Color Options", kGroup, 6, 4, 208, 86),
             Item(1301, ZE_CLASS_BUTTON, u"&Always use printer halftone", kCheck, 12, 16, 190, 10),
             Item(1302, ZE_CLASS_BUTTON, u"Black &overprint", kCheck, 12, 30, 190, 10),
             Item(1305, ZE_CLASS_BUTTON, u"Use optimised &greyscale halftones", kCheck, 12, 44, 190, 10),
             Item(1307, ZE_CLASS_BUTTON, u"Use the special color space", kCheck, 12, 58, 190, 10),
             Item(1303, ZE_CLASS_STATIC, u"Print color &separations:", 0, 12, 74, 90, 10),
             Item(1304, ZE_CLASS_COMBOBOX, u"", kDropList, 104, 72, 100, 60),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 50, 100, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 106, 100, 50, 14),
             Item(10000, ZE_CLASS_BUTTON, u"&Default", 0, 162, 100, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

std::vector<BYTE> OfficeColorTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Office Color Details";
  t.cx = 240;
  t.cy = 180;
  // Item 1214 is a disabled owner-drawn button used as a picture area. The combo box 1268 stands
  // directly below the check box 1267 and slightly indented, as the choice that belongs to it.
  t.items = {Item(1200, ZE_CLASS_BUTTON, u"RGB Color Settings", kGroup, 6, 4, 140, 36),
             Item(1282, ZE_CLASS_STATIC, u"&Color Settings", 0, 12, 16, 50, 10),
             Item(1266, ZE_CLASS_COMBOBOX, u"", kDropList, 64, 14, 76, 60),
             Disabled(Item(1214, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 152, 6, 80, 60)),
             Item(1260, ZE_CLASS_BUTTON, u"CMYK Ink &Simulation", kGroup, 6, 44, 140, 30),
             Item(1211, ZE_CLASS_COMBOBOX, u"", kDropList, 12, 56, 128, 60),
             Item(1253, ZE_CLASS_BUTTON, u"&Black Finish", kGroup, 6, 78, 140, 46),
             Item(1254, ZE_CLASS_BUTTON, u"Auto", kRadio, 12, 88, 120, 10),
             Item(1255, ZE_CLASS_BUTTON, u"Composite Black (CMYK)", kRadio, 12, 100, 120, 10),
             Item(1256, ZE_CLASS_BUTTON, u"True Black (K)", kRadio, 12, 112, 120, 10),
             Item(1267, ZE_CLASS_BUTTON, u"Use the colour-correction settings", kCheck, 6, 130, 140, 10),
             Item(1268, ZE_CLASS_COMBOBOX, u"", kDropList, 12, 142, 128, 60),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 70, 160, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 126, 160, 50, 14),
             Item(10000, ZE_CLASS_BUTTON, u"Default", 0, 182, 160, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

std::vector<BYTE> GraphicProTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Graphics Pro Details";
  t.cx = 300;
  t.cy = 230;
  // Items 1690 and 1691 lie exactly over 1681 and 1680, at (12, 80) and (86, 78). The dialog code
  // therefore has to hide one pair whenever it shows the other. The trackbar 1660 has its class
  // set by name, and the four disabled buttons 1695 to 1698 are places for pictures.
  t.items = {Item(1651, ZE_CLASS_BUTTON, u"ICC Profile Color Matching", kRadio, 6, 4, 150, 10),
             Item(1652, ZE_CLASS_BUTTON, u"Printer Simulation", kRadio, 6, 16, 150, 10),
             Item(1653, ZE_CLASS_BUTTON, u"Disable color matching for profile creation", kRadio, 6, 28, 180, 10),
             Item(1654, ZE_CLASS_BUTTON, u"Use application color matching", kRadio, 6, 40, 150, 10),
             Item(1656, ZE_CLASS_BUTTON, u"Input", kGroup, 6, 54, 188, 64),
             Item(1657, ZE_CLASS_STATIC, u"&RGB Profile", 0, 12, 66, 70, 10),
             Item(1658, ZE_CLASS_COMBOBOX, u"", kDropList, 86, 64, 100, 60),
             Item(1681, ZE_CLASS_BUTTON, u"&CMYK Input Profile", kRadio, 12, 80, 70, 10),
             Item(1680, ZE_CLASS_COMBOBOX, u"", kDropList, 86, 78, 100, 60),
             Item(1677, ZE_CLASS_BUTTON, u"Preserve Blac&k", kCheck, 86, 92, 100, 10),
             Item(1682, ZE_CLASS_BUTTON, u"CMYK &Link Profile", kRadio, 12, 104, 70, 10),
             Item(1684, ZE_CLASS_COMBOBOX, u"", kDropList, 86, 102, 100, 60),
             Item(1659, ZE_CLASS_BUTTON, u"Printer Output Profile", kGroup, 6, 122, 188, 36),
             Item(1661, ZE_CLASS_STATIC, u"Output Pr&ofile", 0, 12, 132, 70, 10),
             Item(1662, ZE_CLASS_COMBOBOX, u"", kDropList, 86, 130, 100, 60),
             Item(1663, ZE_CLASS_STATIC, u"Rendering &Intent", 0, 12, 146, 70, 10),
             Item(1664, ZE_CLASS_COMBOBOX, u"", kDropList, 86, 144, 100, 60),
             Item(1665, ZE_CLASS_BUTTON, u"Color &Match Precision", kGroup, 6, 162, 188, 26),
             Item(1669, ZE_CLASS_STATIC, u"Speed", 0, 12, 174, 24, 10),
             Named(1660, u"msctls_trackbar32", 0, 40, 172, 110, 12),
             Item(1668, ZE_CLASS_STATIC, u"Quality", 0, 154, 174, 30, 10),
             Item(1666, ZE_CLASS_STATIC, u"&Black Finish", 0, 200, 60, 90, 10),
             Item(1667, ZE_CLASS_COMBOBOX, u"", kDropList, 200, 72, 90, 60),
             Item(1676, ZE_CLASS_BUTTON, u"Pure Black &Text/Graphics", kCheck, 200, 90, 96, 10),
             Item(1690, ZE_CLASS_STATIC, u"&Simulation Target Profile", 0, 12, 80, 70, 10),
             Item(1691, ZE_CLASS_COMBOBOX, u"", kDropList, 86, 78, 100, 60),
             Disabled(Item(1695, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 200, 110, 20, 20)),
             Disabled(Item(1696, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 224, 110, 20, 20)),
             Disabled(Item(1697, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 248, 110, 20, 20)),
             Disabled(Item(1698, ZE_CLASS_BUTTON, u"", kOwnerDrawn, 272, 110, 20, 20)),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 130, 210, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 186, 210, 50, 14),
             Item(10000, ZE_CLASS_BUTTON, u"Default", 0, 242, 210, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

}  // namespace

// The number in each pair is the resource id the dialog is loaded by. It must differ from the
// other ids here and from those added directly in the resource file: 113, 117, 202, 204 and 301. A
// new template function has no effect until it is listed here.
std::vector<std::pair<WORD, std::vector<BYTE>>> PsMoreDialogTemplates() {
  std::vector<std::pair<WORD, std::vector<BYTE>>> d;
  d.emplace_back(109, OverlaysTemplate());
  d.emplace_back(203, DefineOverlayTemplate());
  d.emplace_back(112, WatermarksTemplate());
  d.emplace_back(114, WatermarkEditTemplate());
  d.emplace_back(115, WatermarkFontTemplate());
  d.emplace_back(111, ColorPageTemplate());
  d.emplace_back(200, AdvancedColorTemplate());
  d.emplace_back(118, OfficeColorTemplate());
  d.emplace_back(119, GraphicProTemplate());
  return d;
}

// These texts are translated by their English wording, apart from 8051 and 8052, which stay the
// same in every language. The point sizes fill 8061 to 8076 and the font styles 8077 to 8080
// without gaps. Numbers inside a sentence, like the 16 in 10040, are mere wording and do not
// follow a limit set in code. The %d in 8012 needs one integer when the text is formatted.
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
      {10060, u"Please install the color swatch program to use this feature."},
      {10061, u"Error"},
      {10062, u"The special color space cannot be used together with the special toner mode. The special toner "
              u"mode will be switched off."},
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

// The pictures' colours, by palette index; the rest of the 256 entries are
// white. Magenta is the colour the pages draw as transparent.
enum : BYTE { kInk = 0, kRed, kGreen, kBlue, kYellow, kGrey, kCyan, kMagentaInk, kRampFirst = 16, kKey = 253 };

// Colours are written as 0xRRGGBB. The first eight follow the order of the enum above, so a new
// ink has to be added in both places. Stored with the lowest byte first, the value becomes blue,
// green, red and zero, the layout of a palette entry.
DWORD PaletteColour(int i) {
  static const DWORD kColours[] = {0x000000, 0xD22828, 0x3CAA3C, 0x0050C8, 0xE6D228, 0x808080, 0x00C8DC, 0xC800A0};
  if (i < static_cast<int>(sizeof kColours / sizeof kColours[0])) return kColours[i];
  // The key index 253 lies beyond the ramp, which ends at 239, so neither can shadow the other.
  if (i == kKey) return 0xFF00FF;
  if (i >= kRampFirst && i < kRampFirst + 224) {
    // Spreads 224 steps over the full range, multiplying before dividing to keep the precision:
    // index 16 gives 0, index 127 gives 111 * 255 / 223 = 126, and index 239 gives 255.
    const DWORD level = static_cast<DWORD>(i - kRampFirst) * 255 / 223;
    return level << 16 | level << 8 | level;
  }
  return 0xFFFFFF;
}

// An 8-bit DIB with the palette above; `paint` gives the index at (x, y)
// from the top.
template <typename Paint>
std::vector<BYTE> Dib(int width, int height, Paint paint) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 2 gives a stride of 4, and 193
  // gives 196.
  const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
  // The size is the 40-byte header, 1024 bytes of palette and the pixels; a 32 by 24 picture takes
  // 40 + 1024 + 768 = 1832 bytes. Bitmap resources carry no file header, so the data starts with
  // the info header. The zero fill also sets the fields not written below, among them the
  // compression, where zero means uncompressed.
  std::vector<BYTE> dib(40 + 256 * 4 + stride * height, 0);
  // Writes the lowest byte first, one byte at a time, so neither the alignment of the vector nor
  // the machine's byte order matters.
  auto put32 = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<DWORD>(width));
  // A positive height means that the rows are stored from the bottom up.
  put32(8, static_cast<DWORD>(height));
  // One plane and 8 bits per pixel. Both are 16-bit fields whose upper byte stays zero from the
  // fill.
  dib[12] = 1;
  dib[14] = 8;
  put32(32, 256);
  for (int i = 0; i < 256; ++i) put32(40 + 4 * static_cast<size_t>(i), PaletteColour(i));
  BYTE* bits = dib.data() + 40 + 256 * 4;
  // The painter counts rows from the top while the bitmap stores the lowest row first, hence the
  // flipped index: in a picture 24 high, row 0 lands in stored row 23. The padding bytes are left
  // at zero.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) bits[static_cast<size_t>(height - 1 - row) * stride + col] = paint(col, row);
  return dib;
}

// A strip of the watermark preview: every pixel `fill` except the one at
// (x, y), which is `other`.
std::vector<BYTE> Strip(int width, int height, BYTE fill, int x = -1, int y = -1, BYTE other = 0) {
  // With the default position of -1 no pixel can match, so the strip is one plain colour.
  return Dib(width, height, [=](int col, int row) { return col == x && row == y ? other : fill; });
}

// The colour modes, 32 x 24 on a transparent rim: colour quadrants
// (automatic), with text lines (office), in a dark frame (graphic pro),
// flat inks (no matching) and a grey ramp (greyscale).
enum class Mode { kAutomatic, kOffice, kGraphicPro, kNoMatching, kGreyscale };

std::vector<BYTE> ModePicture(Mode mode) {
  return Dib(32, 24, [mode](int x, int y) -> BYTE {
    // This test comes first, so no mode paints over the two-pixel transparent rim. The visible
    // part runs from 2 to 29 across and from 2 to 21 down.
    if (x < 2 || y < 2 || x > 29 || y > 21) return kKey;
    // Stretches the ramp over the 28 visible columns: x 2 gives index 16, black, and x 29 gives 16
    // + 27 * 223 / 27 = 239, white.
    if (mode == Mode::kGreyscale) return static_cast<BYTE>(kRampFirst + (x - 2) * 223 / 27);
    // Only the lower rows become text: 17, 19 and 21 are black and the even ones between them
    // white. Above row 16 the office picture falls through to the quadrants.
    if (mode == Mode::kOffice && y > 15) return y % 2 ? kInk : 0xFF;
    // A grey frame two pixels wide just inside the rim; the pixels within it go on to the
    // quadrants.
    if (mode == Mode::kGraphicPro && (x < 4 || y < 4 || x > 27 || y > 19)) return kGrey;
    if (mode == Mode::kNoMatching) return x < 16 ? kCyan : kMagentaInk;
    static const BYTE kQuadrant[4] = {kRed, kGreen, kBlue, kYellow};
    // The right half adds 1 and the lower half adds 2, so (20, 5) is entry 1, green, and (20, 15)
    // is entry 3, yellow.
    return kQuadrant[(x >= 16 ? 1 : 0) + (y >= 12 ? 2 : 0)];
  });
}

// The print qualities, 40 x 30: dots, denser for the better quality (6053
// is the best).
std::vector<BYTE> QualityPicture(int quality) {
  // Quality 0 gives a step of 2, quality 1 a step of 4 and quality 2 a step of 6. On 40 by 30
  // pixels that makes 300, 80 and 35 dots, so a lower number means a denser picture.
  const int step = 2 + 2 * quality;
  return Dib(40, 30, [step](int x, int y) -> BYTE { return x % step == 0 && y % step == 0 ? kInk : 0xFF; });
}

// The link: a blue ring with a meridian and an equator, 16 x 16.
std::vector<BYTE> LinkPicture() {
  return Dib(16, 16, [](int x, int y) -> BYTE {
    // Squared distances from the centre (8, 8) avoid a square root. Above 49, outside radius 7, a
    // pixel is transparent; above 36, outside radius 6, it is ring. So (12, 3) with 16 + 25 = 41
    // is blue, while (12, 4) with 32 is white inside.
    const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
    if (d > 49) return kKey;
    return d > 36 || x == 8 || y == 8 ? kBlue : 0xFF;
  });
}

}  // namespace

std::vector<std::pair<WORD, const std::vector<BYTE>*>> PsMoreBitmaps() {
  // The pictures are function statics because the caller keeps only pointers into them; local
  // vectors would be gone after the return. They are built on the first call, so it does not
  // matter which source file's globals are initialised first. The first two strips consist wholly
  // of the key colour 253. The shadows are black with one key pixel, at the top right of the
  // upright one and the bottom left of the flat one.
  static const std::vector<BYTE> down = Strip(4, 180, 253), across = Strip(180, 4, 253),
                                  shadow_down = Strip(2, 193, 0, 1, 0, 253), shadow_across = Strip(193, 2, 0, 0, 1, 253);
  static const std::vector<BYTE> automatic = ModePicture(Mode::kAutomatic), office = ModePicture(Mode::kOffice),
                                  graphic = ModePicture(Mode::kGraphicPro), flat = ModePicture(Mode::kNoMatching),
                                  grey = ModePicture(Mode::kGreyscale), link = LinkPicture(),
                                  best = QualityPicture(0), fine = QualityPicture(1), normal = QualityPicture(2);
  // The ids do not follow the order of the Mode values: 6101 is greyscale and 6104 is office. Code
  // that picks a picture should therefore map each mode explicitly instead of adding it to a base
  // id.
  return {{3200, &down},      {3201, &across},  {3202, &shadow_down}, {3203, &shadow_across},
          {6100, &automatic}, {6104, &office},  {6103, &graphic},     {6102, &flat},
          {6101, &grey},      {6052, &link},    {6053, &best},        {6054, &fine},
          {6055, &normal}};
}
