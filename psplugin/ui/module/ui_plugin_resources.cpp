// The user-interface plug-in's resources in English (the neutral language
// too): the shared-printer notice, the JOB PIN dialog with its messages and
// the printer sheet's item.

#include <vector>

#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace {

ze::ui::DialogItem Item(DWORD id, WORD window_class, const char16_t* title, DWORD style, short x, short y, short cx,
                        short cy) {
  ze::ui::DialogItem item;
  item.id = id;
  item.window_class.ordinal = window_class;
  item.title.text = title;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  return item;
}

struct Notice {
  WORD id;
  const char16_t* text;
};
constexpr Notice kNotices[] = {
    {301, u"This printer is shared. Settings made here apply to this computer only."},
};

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

struct Text {
  UINT id;
  const char16_t* text;
};
constexpr Text kTexts[] = {
    {8000, u"Please enter a 4 digit PIN number."},
    {8001, u"Please enter a Job Name."},
    {8040, u"Get installed options automatically"},
};

constexpr WORD kLanguages[] = {0, 1033, 2057};
constexpr size_t kNoticeCount = sizeof kNotices / sizeof kNotices[0];
constexpr size_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];
constexpr size_t kTextCount = sizeof kTexts / sizeof kTexts[0];
constexpr size_t kDialogCount = kNoticeCount + 1;

std::vector<BYTE> g_notices[kNoticeCount];
std::vector<BYTE> g_jobPin = JobPinTemplate();
ZeDataResource g_data[kDialogCount * kLanguageCount];
ZeStringResource g_strings[kTextCount * kLanguageCount];
[[maybe_unused]] const bool g_filled = [] {
  for (size_t n = 0; n < kNoticeCount; ++n) {
    g_notices[n] = NoticeTemplate(kNotices[n]);
    for (size_t l = 0; l < kLanguageCount; ++l)
      g_data[n * kLanguageCount + l] = {RT_DIALOG_ID, nullptr, kNotices[n].id, g_notices[n].data(),
                                        static_cast<DWORD>(g_notices[n].size()), kLanguages[l]};
  }
  for (size_t l = 0; l < kLanguageCount; ++l) {
    g_data[kNoticeCount * kLanguageCount + l] = {RT_DIALOG_ID, nullptr, 202, g_jobPin.data(),
                                                 static_cast<DWORD>(g_jobPin.size()), kLanguages[l]};
    for (size_t t = 0; t < kTextCount; ++t) g_strings[t * kLanguageCount + l] = {kTexts[t].id, kTexts[t].text, kLanguages[l]};
  }
  return true;
}();

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, g_strings,
                                                            kTextCount * kLanguageCount, g_data,
                                                            kDialogCount * kLanguageCount};
