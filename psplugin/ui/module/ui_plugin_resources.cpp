// The user-interface plug-in's resources in English (the neutral language
// too), German and Japanese: the Job Options page, the Advanced and About
// dialogs, the shared-printer notice, the JOB PIN dialog, their messages and
// the printer sheet's item, with the overlay, watermark and colour dialogs
// of ui_templates.cpp.

#include <iterator>
#include <string_view>
#include <vector>

#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"
#include "psplugin/ui/module/ui_templates.h"
#include "psplugin/ui/module/ui_translations.h"

namespace {

using PsResourceItem = ze::ui::DialogItem;
// The arguments run id, window class, text, style, x, y, width, height. Positions and sizes are in
// dialog units, which scale with the dialog font, so they are not pixels.
constexpr auto Item = ze::ui::ChildItem;

struct Notice {
  WORD id;
  const char16_t* text;
};
constexpr Notice kNotices[] = {
    {301, u"This printer is shared. Settings made here apply to this computer only."},
};

// Every notice shares this layout and differs only in the text of item 6007. A longer text has to
// fit 176 by 30 units, or the static cuts it off.
std::vector<BYTE> NoticeTemplate(const Notice& n) {
  ze::ui::DialogTemplate t;
  t.title = u"Information";
  t.cx = 220;
  t.cy = 80;
  t.items = {Item(6006, ZE_CLASS_STATIC, u"", 0, 8, 8, 20, 20),
             Item(6007, ZE_CLASS_STATIC, n.text, 0, 36, 8, 176, 30),
             Item(6005, ZE_CLASS_BUTTON, u"&Show this message next time", BS_AUTOCHECKBOX, 36, 42, 176, 10),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 110, 60, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 164, 60, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

// The JOB PIN dialog.
std::vector<BYTE> JobPinTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"JOB PIN";
  t.cx = 230;
  t.cy = 130;
  // The ids 1006, 1007 and 1008 are the kJobPinName, kJobPinAskName and kJobPinPin of the dialog
  // procedure, so both places have to change together.
  t.items = {Item(1004, ZE_CLASS_BUTTON, u"Job Name Settings", 0x7 /* group box */, 6, 4, 218, 56),
             Item(1005, ZE_CLASS_STATIC, u"Job &Name:", 0, 14, 18, 50, 10),
             Item(1006, ZE_CLASS_EDIT, u"", 0, 70, 16, 146, 14),
             Item(1007, ZE_CLASS_BUTTON, u"&Request Job Name for each print job", BS_AUTOCHECKBOX, 14, 38, 200, 10),
             Item(1010, ZE_CLASS_STATIC, u"Personal ID Number (PIN)", 0, 14, 68, 100, 10),
             Item(1008, ZE_CLASS_EDIT, u"", 0, 120, 66, 40, 14),
             Item(1009, ZE_CLASS_STATIC, u"Enter 4 digits.\nUse numbers 0-9.", 0, 14, 84, 200, 18),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 116, 110, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 172, 110, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

// The Job Options page: both layouts, the job types, the dialogs' buttons.
std::vector<BYTE> JobOptionsTemplate() {
  ze::ui::DialogTemplate t;
  // The page is embedded in a property sheet, so it is a child window; the pop-up dialogs in this
  // file leave the template's own style alone.
  t.style = WS_CHILD;
  t.title = u"Job Options";
  t.cx = 250;
  t.cy = 230;
  constexpr DWORD kGroup = 0x7, kRadio = 0x9 /* BS_AUTORADIOBUTTON */, kCheck = BS_AUTOCHECKBOX;
  // Items 1507 to 1534 and 1809 to 1817 are two layouts over the same area: both group boxes start
  // at (6, 70). Only one set can sensibly be visible at a time. Each PsUpDownItem has to stay
  // directly behind its edit, for example 1515 after 1514, because the control takes the item
  // before it as its buddy.
  t.items = {Item(1500, ZE_CLASS_BUTTON, u"&Quality", kGroup, 6, 4, 238, 48),
             Item(1501, ZE_CLASS_BUTTON, u"", 0xB /* owner-drawn */, 12, 14, 40, 30),
             Item(1545, ZE_CLASS_BUTTON, u"ProQ/High Quality", kRadio, 60, 14, 120, 10),
             Item(1546, ZE_CLASS_BUTTON, u"Fine / Detail (600x1200)", kRadio, 60, 24, 120, 10),
             Item(1547, ZE_CLASS_BUTTON, u"Normal (600x600)", kRadio, 60, 34, 120, 10),
             Item(1558, ZE_CLASS_BUTTON, u"&Image Smoothing", kCheck, 12, 56, 100, 10),
             Item(1549, ZE_CLASS_STATIC, u"&Trapping:", 0, 120, 56, 40, 10),
             Item(1550, ZE_CLASS_COMBOBOX, u"", 0x3 /* CBS_DROPDOWNLIST */, 164, 54, 80, 60),
             Item(1507, ZE_CLASS_BUTTON, u"&Job Type", kGroup, 6, 70, 238, 70),
             Item(1508, ZE_CLASS_BUTTON, u"Normal", kRadio, 12, 80, 110, 10),
             Item(1509, ZE_CLASS_BUTTON, u"Secure Print", kRadio, 12, 90, 110, 10),
             Item(1510, ZE_CLASS_BUTTON, u"Store for Re-print", kRadio, 12, 100, 110, 10),
             Item(1511, ZE_CLASS_BUTTON, u"Encrypted Secure Print", kRadio, 12, 110, 110, 10),
             Item(1512, ZE_CLASS_BUTTON, u"Settin&g...", 0, 130, 108, 60, 14),
             Item(1513, ZE_CLASS_STATIC, u"&Copies:", 0, 12, 124, 40, 10),
             Item(1514, ZE_CLASS_EDIT, u"", 0, 56, 122, 30, 12),
             PsUpDownItem(1515, 86, 122, 10, 12),
             Item(1518, ZE_CLASS_BUTTON, u"Co&llate", kCheck, 96, 124, 60, 10),
             Item(1531, ZE_CLASS_STATIC, u"Scal&e:", 0, 12, 144, 40, 10),
             Item(1532, ZE_CLASS_EDIT, u"", 0, 56, 142, 30, 12),
             PsUpDownItem(1533, 86, 142, 10, 12),
             Item(1534, ZE_CLASS_STATIC, u"%", 0, 100, 144, 80, 10),
             Item(1809, ZE_CLASS_BUTTON, u"&Job Type", kGroup, 6, 70, 238, 50),
             Item(1810, ZE_CLASS_STATIC, u"&Copies:", 0, 12, 82, 40, 10),
             Item(1811, ZE_CLASS_EDIT, u"", 0, 56, 80, 30, 12),
             PsUpDownItem(1812, 86, 80, 10, 12),
             Item(1813, ZE_CLASS_BUTTON, u"Co&llate", kCheck, 96, 82, 60, 10),
             Item(1814, ZE_CLASS_STATIC, u"Scal&e:", 0, 12, 100, 40, 10),
             Item(1815, ZE_CLASS_EDIT, u"", 0, 56, 98, 30, 12),
             PsUpDownItem(1816, 86, 98, 10, 12),
             Item(1817, ZE_CLASS_STATIC, u"%", 0, 100, 100, 80, 10),
             Item(1535, ZE_CLASS_BUTTON, u"&Watermarks...", 0, 6, 190, 56, 14),
             Item(1536, ZE_CLASS_BUTTON, u"Overla&ys...", 0, 66, 190, 56, 14),
             Item(1537, ZE_CLASS_BUTTON, u"Ad&vanced...", 0, 126, 190, 56, 14),
             Item(1559, ZE_CLASS_BUTTON, u"A&bout...", 0, 186, 190, 56, 14),
             Item(10000, ZE_CLASS_BUTTON, u"&Default", 0, 186, 210, 56, 14),
             Item(10001, ZE_CLASS_BUTTON, u"", 0xB, 6, 210, 56, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

// The Advanced dialog.
std::vector<BYTE> AdvancedTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Advanced";
  t.cx = 220;
  t.cy = 140;
  // The style values depend on the window class: 0x3 makes the static 1803 an icon, while on the
  // combo box 1805 it means a drop-down list without free typing. The combo's height of 60
  // includes the opened list.
  t.items = {Item(1800, ZE_CLASS_BUTTON, u"&Special", 0x7, 6, 4, 208, 76),
             Item(1803, ZE_CLASS_STATIC, u"", 0x3 /* SS_ICON */, 12, 16, 20, 20),
             Item(1801, ZE_CLASS_BUTTON, u"&Mirror Print", BS_AUTOCHECKBOX, 40, 16, 160, 10),
             Item(1806, ZE_CLASS_BUTTON, u"&Job Spool", BS_AUTOCHECKBOX, 40, 30, 160, 10),
             Item(1808, ZE_CLASS_BUTTON, u"&Adjust ultra fine lines", BS_AUTOCHECKBOX, 40, 44, 160, 10),
             Item(1807, ZE_CLASS_BUTTON, u"&Run maintenance cycle before printing", BS_AUTOCHECKBOX, 40, 58, 170, 10),
             Item(1804, ZE_CLASS_BUTTON, u"Job &Compression", 0x7, 6, 84, 208, 30),
             Item(1805, ZE_CLASS_COMBOBOX, u"", 0x3, 12, 96, 120, 60),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 50, 120, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0, 106, 120, 50, 14),
             Item(10000, ZE_CLASS_BUTTON, u"&Default", 0, 162, 120, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

// The About dialog.
std::vector<BYTE> AboutTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"About";
  t.cx = 220;
  t.cy = 150;
  constexpr DWORD kCentred = 0x1 /* SS_CENTER */;
  // The statics with an empty text, 1568, 1562, 1563 and 1564, only reserve room here, so the text
  // placed in them at run time has to fit these widths.
  t.items = {Item(1560, ZE_CLASS_BUTTON, u"Printer Driver", 0x7, 6, 4, 208, 118),
             Item(1567, ZE_CLASS_STATIC, u"", 0xD /* SS_OWNERDRAW */, 80, 12, 60, 30),
             Item(1568, ZE_CLASS_STATIC, u"", kCentred, 12, 46, 196, 10),
             Item(1565, ZE_CLASS_STATIC, u"Driver Version", 0, 12, 62, 70, 10),
             Item(1562, ZE_CLASS_STATIC, u"", 0, 90, 62, 118, 10),
             Item(1566, ZE_CLASS_STATIC, u"PPD Version", 0, 12, 76, 70, 10),
             Item(1563, ZE_CLASS_STATIC, u"", 0, 90, 76, 118, 10),
             Item(1564, ZE_CLASS_STATIC, u"", kCentred, 12, 92, 196, 20),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 85, 128, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

struct Text {
  UINT id;
  const char16_t* text;
};
// The English text is also what PsTranslate receives, so rewording an entry here means looking
// after its translations too. Placeholders must survive translation: 7001 with 25 and 400 gives "(
// 25-400 % )", the doubled percent sign printing one.
constexpr Text kTexts[] = {
    {8000, u"Please enter a 4 digit PIN number."},
    {8001, u"Please enter a Job Name."},
    {8040, u"Get installed options automatically"},
    {7001, u"( %d-%d %% )"},
    {7010, u"Card Secure Print"},
    {6001, u"Nonex"},
    {6002, u"Fast"},
    {6003, u"Normal"},
    {6004, u"Best Compression"},
    {10041, u"Warning"},
    {10050, u"One or more of your settings are invalid."},
    {10054, u"This feature can only be used if Copies is set to 1.\nFor Secure print and Store to SD, multiple copies "
            u"can be selected using the printer's operator panel."},
};

// The languages of the resources; English also under the neutral one.
constexpr WORD kLanguages[] = {0, 1033, 2057, 1031, 1041};
// Texts that are the same word in every language: a section name of the
// plug-in INI (8051) and a printer's font name (8052).
constexpr UINT kSameInEveryLanguage[] = {8051, 8052};

// Guards texts that serve as a key or a font name, where a translated word would no longer match.
bool SameInEveryLanguage(UINT id) {
  for (UINT same : kSameInEveryLanguage)
    if (same == id) return true;
  return false;
}

// Owns the template bytes. The resource rows point into them, so a Dialog in g_dialogs must not be
// changed once the table is filled.
struct Dialog {
  WORD id;
  std::vector<BYTE> bytes;
};
std::vector<Dialog> Dialogs() {
  std::vector<Dialog> d;
  for (const Notice& n : kNotices) d.push_back({n.id, NoticeTemplate(n)});
  d.push_back({202, JobPinTemplate()});
  d.push_back({113, JobOptionsTemplate()});
  d.push_back({204, AdvancedTemplate()});
  d.push_back({117, AboutTemplate()});
  // The loop keeps the returned list alive until it ends, and the reference is not const, so each
  // template's bytes can be moved out instead of copied.
  for (auto& extra : PsMoreDialogTemplates()) d.push_back({extra.first, std::move(extra.second)});
  return d;
}
// Only pointers are copied; the strings are literals that live as long as the module.
std::vector<Text> Texts() {
  std::vector<Text> t(std::begin(kTexts), std::end(kTexts));
  for (const PsResourceText& more : PsMoreTexts()) t.push_back({more.id, more.text});
  return t;
}

// The globals from here to ze_resources depend on their order, since one source file's variables
// are initialised from top to bottom. The dialogs and texts must exist before g_filled runs, and
// g_filled must have run before the table takes its pointers and counts.
const std::vector<Dialog> g_dialogs = Dialogs();
const std::vector<Text> g_texts = Texts();
// Each dialog once for every language whose texts differ from English.
std::vector<std::vector<BYTE>> g_translated;
std::vector<ZeDataResource> g_data;
std::vector<ZeStringResource> g_strings;
[[maybe_unused]] const bool g_filled = [] {
  // Room for each dialog in each language, 14 times 5 or 70 entries, so the list never moves its
  // elements while rows are being built from them.
  g_translated.reserve(g_dialogs.size() * std::size(kLanguages));
  for (const Dialog& d : g_dialogs)
    for (WORD language : kLanguages) {
      const std::vector<BYTE>* bytes = &d.bytes;
      // The word "Cancel" is the probe for a whole language. If it comes back unchanged, the
      // language shares the English bytes and no copy is made. A new language whose "Cancel" is
      // left untranslated would therefore show all its dialogs in English.
      if (PsTranslate(u"Cancel", language) != std::u16string_view(u"Cancel")) {
        g_translated.push_back(PsTranslateTemplate(d.bytes, language));
        bytes = &g_translated.back();
      }
      // The row holds a pointer, not a copy, so g_dialogs and g_translated must outlive it.
      g_data.push_back({RT_DIALOG_ID, nullptr, d.id, bytes->data(), static_cast<DWORD>(bytes->size()), language});
    }
  // The pictures carry no words, so one row under the neutral language is enough.
  for (const auto& [id, bytes] : PsMoreBitmaps()) g_data.push_back({RT_BITMAP_ID, nullptr, id, bytes->data(), static_cast<DWORD>(bytes->size()), 0});
  // Each text gets a row per language: 62 texts in 5 languages make 310 rows.
  for (const Text& t : g_texts)
    for (WORD language : kLanguages)
      g_strings.push_back({t.id, SameInEveryLanguage(t.id) ? t.text : PsTranslate(t.text, language), language});
  // The value itself is of no use; the variable exists so that the lambda runs while the module is
  // being loaded.
  return true;
}();

}  // namespace

// The pointers and counts are taken once. A row added to either list later would be missing from
// the counts and could leave the pointers dangling.
extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, g_strings.data(),
                                                            static_cast<DWORD>(g_strings.size()), g_data.data(),
                                                            static_cast<DWORD>(g_data.size())};
