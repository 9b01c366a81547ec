// The watermark edit dialog's fields as every module sets them up: the
// entry's font, the edits' lengths, the position list, the two item groups
// and the font chooser's bounds.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/watermark_fields.h"
#include "platform/strings/wide.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"

namespace {

INT_PTR CALLBACK Plain(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Template 1000's fields that the shared pieces touch.
HWND EditDialog() {
  ze::ui::DialogTemplate t;
  auto add = [&](DWORD id, WORD atom, DWORD style = 0) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = atom;
    i.style = WS_CHILD | WS_VISIBLE | style;
    t.items.push_back(i);
  };
  for (DWORD id : {1011u, 1013u, 1016u, 1034u, 1037u}) add(id, ZE_CLASS_EDIT);
  add(1031, ZE_CLASS_COMBOBOX);
  add(1020, ZE_CLASS_BUTTON, 0x7);  // group box
  for (DWORD id = 1021; id <= 1024; ++id) add(id, ZE_CLASS_BUTTON, BS_AUTORADIOBUTTON);
  add(1040, ZE_CLASS_BUTTON, 0x7);
  for (DWORD id = 1041; id <= 1044; ++id) add(id, ZE_CLASS_BUTTON, BS_AUTOCHECKBOX);
  static std::vector<BYTE> bytes;
  bytes = ze::ui::BuildDialogTemplate(t);
  return CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr, Plain, 0);
}

// Position names as a module's loader gives them: "P" and the string's
// number; nothing for a number the module lacks.
int Names(HMODULE, UINT id, LPWSTR out, int capacity) {
  const std::u16string text = id < 10108 ? u"P" + std::u16string(1, static_cast<char16_t>(u'0' + id - 10100)) : u"";
  const int n = std::min<int>(static_cast<int>(text.size()), capacity - 1);
  text.copy(out, static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

}  // namespace

// The face ends at 31 characters even when the entry's does not; the
// height is the size at the given resolution, rounded, 96 dpi unless known.
TEST(WatermarkFields, TheEntrysFontAtItsSize) {
  struct Case {
    WORD size;
    int dpi;
    LONG height;
  };
  const Case cases[] = {{72, 96, -96}, {1, 96, -1}, {600, 96, -800}, {10, 144, -20}, {36, 0, -48}, {36, -5, -48}};
  WatermarkListEntry e{};
  for (WCHAR& c : e.faceName) c = u'F';  // no terminator
  e.weight = 700;
  e.italic = 1;
  e.charSet = 128;
  for (const Case& c : cases) {
    e.size = c.size;
    const LOGFONTW f = WatermarkEntryFont(e, c.dpi);
    EXPECT_EQ(f.lfHeight, c.height) << c.size << " at " << c.dpi;
    EXPECT_EQ(std::u16string(f.lfFaceName), std::u16string(31, u'F'));
    EXPECT_EQ(f.lfWeight, 700);
    EXPECT_EQ(f.lfItalic, 1);
    EXPECT_EQ(f.lfCharSet, 128);
  }
}

// Seven or eight positions, each with its code, the entry's chosen; the
// edits take the lengths their widest values need.
TEST(WatermarkFields, PositionsAndEditLengths) {
  HWND d = EditDialog();
  ASSERT_NE(d, nullptr);
  struct Case {
    int count, selected;
    LRESULT chosen;
  };
  for (const Case& c : {Case{8, 7, 7}, Case{7, 3, 3}, Case{7, 7, CB_ERR}}) {
    FillWatermarkPositions(d, c.count, c.selected, Names, nullptr);
    ASSERT_EQ(SendDlgItemMessageW(d, 1031, CB_GETCOUNT, 0, 0), c.count);
    EXPECT_EQ(SendDlgItemMessageW(d, 1031, CB_GETCURSEL, 0, 0), c.chosen) << c.count << " " << c.selected;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(SendDlgItemMessageW(d, 1031, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), i);
      WCHAR text[8] = {};
      SendDlgItemMessageW(d, 1031, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      EXPECT_EQ(text[1], u'0' + i);
    }
  }
  LimitWatermarkEdits(d);
  for (auto [id, limit] : {std::pair{1011, 63}, {1013, 4}, {1016, 5}, {1034, 5}, {1037, 5}})
    EXPECT_EQ(SendDlgItemMessageW(d, id, EM_GETLIMITTEXT, 0, 0), limit) << id;
  DestroyWindow(d);
}

// Information items shown hide the trims and the other way round; the
// boxes follow bits 0-3 and nothing above them.
TEST(WatermarkFields, TheTrimsOrTheInformationItems) {
  HWND d = EditDialog();
  ASSERT_NE(d, nullptr);
  for (bool items : {true, false}) {
    ShowWatermarkItemGroups(d, items);
    for (int id = 1020; id <= 1024; ++id) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(d, id)) != FALSE, !items) << id;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, id)) != FALSE, !items) << id;
    }
    for (int id = 1040; id <= 1044; ++id) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(d, id)) != FALSE, items) << id;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, id)) != FALSE, items) << id;
    }
  }
  for (WORD bits : {WORD{0x1005}, WORD{0x000A}, WORD{0x0010}}) {
    CheckWatermarkItems(d, bits);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(IsDlgButtonChecked(d, 1041 + i) == BST_CHECKED, ((bits >> i) & 1) != 0) << bits << " " << i;
  }
  DestroyWindow(d);
}

// A tick toggles its item unless it is the last of the four; bits above
// them (the job-information mark) stay.
TEST(WatermarkFields, TheLastInformationItemStaysTicked) {
  struct Case {
    WORD items;
    int index;
    WORD after;
  };
  const Case cases[] = {{0x0001, 0, 0x0001}, {0x0003, 0, 0x0002}, {0x0002, 3, 0x000A}, {0x1004, 2, 0x1004},
                        {0x1005, 2, 0x1001}, {0x1000, 1, 0x1002}, {0x0000, 0, 0x0001}};
  for (const Case& c : cases) EXPECT_EQ(ToggleWatermarkItem(c.items, c.index), c.after) << c.items << " " << c.index;
}

// The chooser offers TrueType screen and printer fonts from the entry's
// font; a size outside 1-600 points comes back bounded, a left chooser as 0.
TEST(WatermarkFields, TheFontChooserBoundsTheSize) {
  struct Case {
    bool chosen;
    INT tenths;
    int size;
  };
  for (const Case& c : {Case{true, 7000, 600}, Case{true, 5, 1}, Case{true, 125, 12}, Case{false, 120, 0}}) {
    LOGFONTW font{};
    lstrcpynW(font.lfFaceName, u"Arial", 32);
    ze::ui::QueueFontAnswer([c](CHOOSEFONTW& f) {
      EXPECT_EQ(f.Flags, static_cast<DWORD>(CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_TTONLY));
      EXPECT_EQ(std::u16string(f.lpLogFont->lfFaceName), u"Arial");
      EXPECT_EQ(f.nSizeMin, 1);
      EXPECT_EQ(f.nSizeMax, 600);
      lstrcpynW(f.lpLogFont->lfFaceName, u"Courier New", 32);
      f.iPointSize = c.tenths;
      return c.chosen;
    });
    EXPECT_EQ(ChooseWatermarkFont(nullptr, &font), c.size) << c.tenths;
    EXPECT_EQ(std::u16string(font.lfFaceName), c.chosen ? u"Courier New" : u"Arial");
  }
}
