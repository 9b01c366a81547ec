// The rendering plug-in's resources: the PostScript snippets of its
// watermark calls (the same text for every language), and the Job Name
// Setting dialog with its one message, in the module's eight languages
// (the English texts in each).

#include <vector>

#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"
#include "psplugin/render/job_name_dialog.h"
#include "psplugin/render/ps_snippets.h"

namespace {

constexpr WORD kLanguages[] = {1031, 1034, 1036, 1040, 1041, 1046, 2052, 2057};
constexpr size_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];

ze::ui::DialogItem Item(DWORD id, WORD window_class, const char16_t* title, DWORD style, SHORT x, SHORT y, SHORT cx,
                        SHORT cy) {
  ze::ui::DialogItem item;
  item.id = id;
  item.window_class.ordinal = window_class;
  item.title.text = title;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  return item;
}

std::vector<BYTE> JobNameTemplate() {
  ze::ui::DialogTemplate t;
  t.title = u"Job Name Setting";
  t.cx = 180;
  t.cy = 70;
  t.items = {
      Item(1007, ZE_CLASS_BUTTON, u"Job Name Setting", 0x7 /* group box */, 6, 4, 168, 40),
      Item(1005, ZE_CLASS_STATIC, u"Job Name:", 0, 14, 20, 50, 10),
      Item(kJobNameEdit, ZE_CLASS_EDIT, u"", 0, 66, 18, 100, 14),
      Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 124, 50, 50, 14),
  };
  return ze::ui::BuildDialogTemplate(t);
}

const std::vector<BYTE> g_jobName = JobNameTemplate();

ZeStringResource g_strings[kLanguageCount];
ZeDataResource g_data[3 + kLanguageCount];
[[maybe_unused]] const bool g_filled = [] {
  g_data[0] = {kPsSnippetType, nullptr, kSnippetWatermarkInit, kWatermarkInitSnippet.data(),
               static_cast<DWORD>(kWatermarkInitSnippet.size())};
  g_data[1] = {kPsSnippetType, nullptr, kSnippetDrawWatermark, kDrawWatermarkSnippet.data(),
               static_cast<DWORD>(kDrawWatermarkSnippet.size())};
  g_data[2] = {kPsSnippetType, nullptr, kSnippetWatermarkMatrix, kWatermarkMatrixSnippet.data(),
               static_cast<DWORD>(kWatermarkMatrixSnippet.size())};
  for (size_t i = 0; i < kLanguageCount; ++i) {
    g_data[3 + i] = {RT_DIALOG_ID, nullptr, kJobNameDialog, g_jobName.data(), static_cast<DWORD>(g_jobName.size()),
                     kLanguages[i]};
    g_strings[i] = {kInputJobNameString, u"Input Job Name", kLanguages[i]};
  }
  return true;
}();

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, g_strings, kLanguageCount, g_data,
                                                            sizeof g_data / sizeof g_data[0]};
