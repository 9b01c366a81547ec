/*
 * Transfers values between a watermark entry and the edit dialog's controls, and runs the system
 * font chooser. No state is kept: each function works on the handles and values passed in, and the
 * caller stores results and updates its preview. Item bits and boxes are tied by position, bit 0
 * to 1041 through bit 3 to 1044.
 */
#include "driver/common/dialogs/watermark_fields.h"

#include <algorithm>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"

namespace {
constexpr int kText = 1011, kSize = 1013, kAngle = 1016, kX = 1034, kY = 1037, kPosition = 1031, kTrimGroup = 1020,
              kTrimLast = 1024, kItemGroup = 1040, kItemFirst = 1041, kItemLast = 1044;
}  // namespace

LOGFONTW WatermarkEntryFont(const WatermarkListEntry& e, int dpi) {
  LOGFONTW font{};
  std::copy_n(e.faceName, 32, font.lfFaceName);
  font.lfFaceName[31] = 0;
  // Points to pixels, rounded: size 50 at 96 dpi is (4800 + 36) / 72 = 67. The negative sign asks
  // for character height, without internal leading.
  font.lfHeight = -static_cast<LONG>((static_cast<long long>(dpi > 0 ? dpi : 96) * e.size + 36) / 72);
  font.lfWeight = e.weight;
  font.lfItalic = e.italic;
  font.lfCharSet = e.charSet;
  return font;
}

void LimitWatermarkEdits(HWND d) {
  SendDlgItemMessageW(d, kText, EM_LIMITTEXT, 63, 0);
  SendDlgItemMessageW(d, kSize, EM_LIMITTEXT, 4, 0);
  // Five characters leave room for -1000.
  for (int id : {kAngle, kX, kY}) SendDlgItemMessageW(d, id, EM_LIMITTEXT, 5, 0);
}

void FillWatermarkPositions(HWND d, int count, int selected, int (*load)(HMODULE, UINT, LPWSTR, int),
                            HMODULE strings) {
  // Emptied first, so a second call does not double the names.
  SendDlgItemMessageW(d, kPosition, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) {
    WCHAR name[64] = {};
    load(strings, 10100 + static_cast<UINT>(i), name, 64);
    const LRESULT at = SendDlgItemMessageW(d, kPosition, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // The name may land at another index in a sorted list, so its code goes along as item data. A
    // `selected` outside 0 to `count` - 1 selects nothing.
    SendDlgItemMessageW(d, kPosition, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    if (i == selected) SendDlgItemMessageW(d, kPosition, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

void CheckWatermarkItems(HWND d, WORD items) {
  for (int id = kItemFirst; id <= kItemLast; ++id)
    CheckDlgButton(d, id, (items & (1u << (id - kItemFirst))) ? BST_CHECKED : BST_UNCHECKED);
}

WORD ToggleWatermarkItem(WORD items, int index) {
  const WORD toggled = static_cast<WORD>(items ^ (1u << index));
  // Items 0101 with index 0 become 0100; toggling index 2 then would leave none, so 0100 comes
  // back unchanged.
  return (toggled & 0xF) ? toggled : items;
}

// Enables the whole shown group, so a caller that wants some of it disabled has to do that
// afterwards.
void ShowWatermarkItemGroups(HWND d, bool items) {
  for (int id = kTrimGroup; id <= kTrimLast; ++id) {
    ShowWindow(GetDlgItem(d, id), items ? SW_HIDE : SW_SHOW);
    EnableWindow(GetDlgItem(d, id), items ? FALSE : TRUE);
  }
  for (int id = kItemGroup; id <= kItemLast; ++id) {
    ShowWindow(GetDlgItem(d, id), items ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(d, id), items ? TRUE : FALSE);
  }
}

int ChooseWatermarkFont(HWND owner, LOGFONTW* font) {
  CHOOSEFONTW choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = owner;
  choice.lpLogFont = font;
  choice.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_TTONLY;
  choice.nFontType = SCREEN_FONTTYPE;
  choice.nSizeMin = 1;
  choice.nSizeMax = 600;
  if (!ChooseFontW(&choice)) return 0;
  // The chooser reports tenths of a point, 725 giving 72. The clamp also keeps an accepted choice
  // from returning 0, which means cancelled.
  return std::clamp(choice.iPointSize / 10, 1, 600);
}
