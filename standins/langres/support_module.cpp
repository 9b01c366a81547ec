// Stand-in of the support module a model's capability file names
// ("AskZepRES"): the support page's template 800, its icon 1102 and its two
// pictures: the background 1100 (8-bit, four colours: a 16 x 8 picture of
// colour stripes, one colour per row pair from the top) and the logo 1003
// (24-bit, 8 x 4: magenta around a blue square, one pixel of 255, 0, 254).

#include <algorithm>
#include <vector>

#include "platform/base/types.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace {

std::vector<BYTE> SupportPage() {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_CHILD;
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
  ze::ui::DialogItem background = text;
  background.id = 1001;
  background.title.text = u"";
  // The page draws both pictures (WM_DRAWITEM).
  background.style = WS_CHILD | WS_VISIBLE | 0x000Du /* SS_OWNERDRAW */;
  background.x = 10;
  background.y = 40;
  background.cx = 30;
  background.cy = 20;
  ze::ui::DialogItem logo = background;
  logo.id = 1101;
  logo.y = 80;
  ze::ui::DialogItem button = text;
  button.id = 1002;
  button.window_class.ordinal = ZE_CLASS_BUTTON;
  button.title.text = u"Open the support site";
  button.y = 120;
  button.cx = 100;
  button.cy = 14;
  t.items = {text, link, background, logo, button};
  return ze::ui::BuildDialogTemplate(t);
}

void Put32(std::vector<BYTE>& b, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// A packed DIB: BITMAPINFOHEADER, colour table, bottom-up rows.
std::vector<BYTE> PackedDib(int width, int height, int bits, const std::vector<DWORD>& table,
                            const std::vector<BYTE>& rowsTopDown) {
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  std::vector<BYTE> b(40 + 4 * table.size() + stride * height, 0);
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<DWORD>(width));
  Put32(b, 8, static_cast<DWORD>(height));
  b[12] = 1;
  b[14] = static_cast<BYTE>(bits);
  Put32(b, 20, static_cast<DWORD>(stride * height));
  Put32(b, 32, static_cast<DWORD>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) Put32(b, 40 + 4 * i, table[i]);
  const size_t rowBytes = static_cast<size_t>(width) * bits / 8;
  for (int y = 0; y < height; ++y)
    std::copy_n(rowsTopDown.begin() + static_cast<long>(y * rowBytes), rowBytes,
                b.begin() + static_cast<long>(40 + 4 * table.size() + stride * (height - 1 - y)));
  return b;
}

#if defined(ZE_SUPPORT_16BIT)
// The XPS models' module (ZRASKRES): a 16-bit background without a colour
// table, the same stripes in 5-5-5 words.
std::vector<BYTE> Background() {
  static const WORD kStripes[4] = {0x7C00, 0x03E0, 0x001F, 0x4210};
  std::vector<BYTE> rows;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const WORD w = kStripes[(y / 2) % 4];
      rows.insert(rows.end(), {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)});
    }
  return PackedDib(16, 8, 16, {}, rows);
}
#else
std::vector<BYTE> Background() {
  // Red, green, blue, grey (each RGBQUAD read as a number: 0x00RRGGBB).
  std::vector<BYTE> rows;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) rows.push_back(static_cast<BYTE>((y / 2) % 4));
  return PackedDib(16, 8, 8, {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00808080u}, rows);
}
#endif

std::vector<BYTE> Logo() {
  std::vector<BYTE> rows;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // BGR triples.
      const bool square = x >= 2 && x < 6 && y >= 1 && y < 3;
      const bool nearMagenta = x == 7 && y == 3;
      const BYTE b = square ? 255 : nearMagenta ? 254 : 255, g = 0, r = square ? 0 : 255;
      rows.insert(rows.end(), {b, g, r});
    }
  return PackedDib(8, 4, 24, {}, rows);
}

// An icon directory of no images: the page names it, nothing draws it.
const BYTE kIconGroup[6] = {0, 0, 1, 0, 0, 0};

std::vector<BYTE> g_page = SupportPage();
std::vector<BYTE> g_background = Background();
std::vector<BYTE> g_logo = Logo();
ZeStringResource g_strings[1];
ZeDataResource g_data[5] = {
    {RT_DIALOG_ID, nullptr, 800, g_page.data(), static_cast<DWORD>(g_page.size()), 1033},
    {RT_GROUP_ICON_ID, nullptr, 1102, kIconGroup, sizeof kIconGroup, 1033},
    {RT_BITMAP_ID, nullptr, 1100, g_background.data(), static_cast<DWORD>(g_background.size()), 1033},
    {RT_BITMAP_ID, nullptr, 1003, g_logo.data(), static_cast<DWORD>(g_logo.size()), 1033},
    {}};

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, g_strings, 0, g_data, 4};
