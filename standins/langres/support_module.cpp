// Stand-in of the support module a model's capability file names
// ("AskZepRES"): the support page's template 800 and its icon 1102.

#include <vector>

#include "platform/base/types.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace {

std::vector<BYTE> SupportPage() {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT;
  t.cx = 250;
  t.cy = 230;
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  t.title = u"Support";
  ze::ui::DialogItem text;
  text.id = 801;
  text.window_class.ordinal = ZE_CLASS_STATIC;
  text.title.text = u"Support and downloads";
  text.style = WS_CHILD | WS_VISIBLE;
  text.cx = 230;
  text.cy = 10;
  ze::ui::DialogItem link = text;
  link.id = 802;
  link.title.text = u"";
  link.y = 20;
  t.items = {text, link};
  return ze::ui::BuildDialogTemplate(t);
}

// An icon directory of no images: the page names it, nothing draws it.
const BYTE kIconGroup[6] = {0, 0, 1, 0, 0, 0};

std::vector<BYTE> g_page = SupportPage();
ZeStringResource g_strings[1];
ZeDataResource g_data[3] = {
    {RT_DIALOG_ID, nullptr, 800, g_page.data(), static_cast<DWORD>(g_page.size()), 1033},
    {RT_GROUP_ICON_ID, nullptr, 1102, kIconGroup, sizeof kIconGroup, 1033},
    {}};

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, g_strings, 0, g_data, 2};
