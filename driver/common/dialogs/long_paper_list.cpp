#include "driver/common/dialogs/long_paper_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/common/dialogs/long_paper_limits.h"
#include "driver/common/dialogs/user_paper_dialog.h"
#include "driver/common/dialogs/warning.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_layout.h"
#include "driver/core/user_papers.h"
#include "platform/memory/memory.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"

using namespace long_paper_units;

namespace {

constexpr LONG kUserUnits = 50000;
constexpr LONG kMaxFeedDots = 31200;

// The modified mask: which fields the next validation reads.
enum Mask : unsigned {
  kName = 0x1, kWidth = 0x2, kLength = 0x4, kPrint = 0x8, kAdjust = 0x10, kCutBit = 0x20, kStart = 0x40,
  kCutAt = 0x80, kMargin = 0x100, kCutFly = 0x200, kCutMode = 0x800,
  kAllButName = kWidth | kLength | kPrint | kAdjust | kCutBit | kStart | kCutAt | kMargin | kCutFly | kCutMode
};

// Record fields by their offsets.
void Set16(LongPaperRecord& r, size_t at, LONG v) {
  BYTE* p = reinterpret_cast<BYTE*>(&r) + at;
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
LONG Get16(const LongPaperRecord& r, size_t at) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&r) + at;
  return static_cast<LONG>(p[0] | (p[1] << 8));
}
LONG GetS16(const LongPaperRecord& r, size_t at) { return static_cast<SHORT>(Get16(r, at)); }
void Set32(LongPaperRecord& r, size_t at, LONG v) {
  for (int k = 0; k < 4; ++k) reinterpret_cast<BYTE*>(&r)[at + k] = static_cast<BYTE>(static_cast<DWORD>(v) >> (8 * k));
}
LONG Get32(const LongPaperRecord& r, size_t at) {
  DWORD v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<DWORD>(reinterpret_cast<const BYTE*>(&r)[at + k]) << (8 * k);
  return static_cast<LONG>(v);
}
enum At : size_t {
  kAtWidth = 82, kAtLength = 84, kAtUnit = 88, kAtPrint = 90, kAtAdjust = 92, kAtCut = 94, kAtStartDots = 96,
  kAtCutDots = 100, kAtMarginDots = 104, kAtStartUi = 108, kAtCutUi = 112, kAtMarginInch = 116, kAtWidthInch = 118,
  kAtLengthInch = 120, kAtCutFly = 122, kAtCutMode = 124
};

std::u16string NameOf(const LongPaperRecord& r) {
  WCHAR text[40] = {};
  r.name.copy(text, 40);
  return text;
}

struct Dialog {
  LongPaperRequest* request;
  UserPaperStore store{sizeof(LongPaperRecord)};
  std::vector<WORD> deleted;
  LongPaperRecord working{}, backup{};
  unsigned mask = 0;
  bool warning = false;
};

struct Limits {
  LONG minW, maxW, minL, maxL;
};
Limits MmLimits(const Dialog& d) {
  const SizeLimits* l = GetCustomSizeLimits(d.request->caps);
  if (!l) return {0, 0x7FFF, kLongPaperMinLengthTenthMm, 0x7FFF};
  return {l->minWidthMm.get(), l->maxWidthMm.get(), kLongPaperMinLengthTenthMm, l->maxHeightMm.get()};
}
Limits InchLimits(const Dialog& d) {
  const Limits m = MmLimits(d);
  return {TenthMmToMilliInch(m.minW), TenthMmToMilliInch(m.maxW), kLongPaperMinLengthMilliInch,
          TenthMmToMilliInch(m.maxL)};
}

std::u16string Text(HWND dialog, int id, int chars) {
  std::u16string t(static_cast<size_t>(chars) + 1, u'\0');
  const int n = GetDlgItemTextW(dialog, id, t.data(), chars + 1);
  t.resize(static_cast<size_t>(std::max(0, n)));
  return t;
}
// Unreadable text counts as 0.
LONG Parse(HWND dialog, int id, int chars, int decimals) {
  const std::u16string t = Text(dialog, id, chars);
  LONG v = 0;
  return ParseSignedFixedPointW(t.c_str(), decimals, &v) == 0 ? v : 0;
}
std::u16string Fixed(LONG v, int decimals) {
  WCHAR t[24] = {};
  FormatSignedFixedPoint(t, v, decimals);
  return t;
}
void SetText(HWND dialog, int id, const std::u16string& t) {
  SetDlgItemTextW(dialog, id, t.c_str());
  SendDlgItemMessageW(dialog, id, EM_SETMODIFY, FALSE, 0);
}
bool InchChecked(HWND dialog) { return IsDlgButtonChecked(dialog, kLplInch) == BST_CHECKED; }
LRESULT ListCount(HWND dialog) { return SendDlgItemMessageW(dialog, kLplList, LB_GETCOUNT, 0, 0); }

// The start or cut position of a record as shown in its unit.
LONG PositionShown(const LongPaperRecord& r, size_t dotsAt, size_t uiAt, bool start) {
  const LONG dots = Get32(r, dotsAt);
  if (dots == kUserUnits) return Get32(r, uiAt);
  if (Get16(r, kAtUnit)) return DotsToMilliInch(dots);
  return start ? StartDotsToHundredthMm(dots) : CutDotsToHundredthMm(dots);
}

void FillModeCombo(HWND dialog, const Dialog& d, int id, UINT first, LONG value) {
  SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
  for (UINT k = 0; k < 3; ++k) {
    WCHAR t[80] = {};
    LoadResString(d.request->strings, first + k, t, 80);
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), k);
  }
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, value == 1 || value == 2 ? static_cast<WPARAM>(value) : 0, 0);
}

void ShowRecord(HWND dialog, Dialog& d) {
  LongPaperRecord& r = d.working;
  const ModelDefaults* D = d.request->defaults;
  const bool inch = Get16(r, kAtUnit) != 0;
  SetText(dialog, kLplName, NameOf(r));
  SetText(dialog, kLplWidth, inch ? Fixed(Get16(r, kAtWidthInch), 3) : Fixed(Get16(r, kAtWidth), 1));
  SetText(dialog, kLplLength, inch ? Fixed(Get16(r, kAtLengthInch), 3) : Fixed(Get16(r, kAtLength), 1));
  SetText(dialog, kLplStart, Fixed(PositionShown(r, kAtStartDots, kAtStartUi, true), inch ? 3 : 2));
  SetText(dialog, kLplCutAt, Fixed(PositionShown(r, kAtCutDots, kAtCutUi, false), inch ? 3 : 2));
  const LONG marginDots = Get16(r, kAtMarginDots);
  SetText(dialog, kLplMargin, inch ? Fixed(DotsToMilliInch(marginDots), 3) : Fixed(DotsToTenthMm(marginDots), 1));
  CheckRadioButton(dialog, kLplMm, kLplInch, inch ? kLplInch : kLplMm);
  CheckRadioButton(dialog, kLplPrint0, kLplPrint1, Get16(r, kAtPrint) ? kLplPrint1 : kLplPrint0);
  // Uncollated jobs on a model that cannot leave the paper uncut are cut.
  const bool cutFixed = D && D->UDSLP_Cut_Disabled.get() == 1 && !d.request->collated;
  if (cutFixed) Set16(r, kAtCut, 1);
  EnableWindow(GetDlgItem(dialog, kLplCut), cutFixed ? FALSE : TRUE);
  CheckDlgButton(dialog, kLplCut, Get16(r, kAtCut) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kLplCutFly, GetS16(r, kAtCutFly) ? BST_CHECKED : BST_UNCHECKED);
  FillModeCombo(dialog, d, kLplAdjust, 11907, Get16(r, kAtAdjust));
  FillModeCombo(dialog, d, kLplCutMode, 11920, GetS16(r, kAtCutMode));
  EnableWindow(GetDlgItem(dialog, kLplCutMode), D && D->UDSLP_Disable.get() == 1 ? FALSE : TRUE);
  ShowLongPaperSizeLimits(dialog, 3190, inch, d.request->caps);
}

LongPaperRecord FreshRecord(const Dialog& d, WORD unit) {
  LongPaperRecord r{};
  const ModelDefaults* D = d.request->defaults;
  if (!D) return r;
  Set16(r, kAtWidth, D->longPaperWidth.get());
  Set16(r, kAtLength, D->longPaperHeight.get());
  Set16(r, kAtUnit, unit);
  Set16(r, kAtPrint, D->UDSLP_PrtMode.get());
  Set16(r, kAtAdjust, D->UDSLP_AdjMode.get());
  Set16(r, kAtCut, D->UDPaperCut.get());
  Set32(r, kAtStartDots, D->UDSLP_Start.get());
  Set32(r, kAtCutDots, D->UDSLP_Cut.get());
  Set16(r, kAtMarginDots, D->UDSLP_Margin.get());
  Set32(r, kAtStartUi, D->UDSLP_Start_UI.get());
  Set32(r, kAtCutUi, D->UDSLP_Cut_UI.get());
  Set16(r, kAtMarginInch, DotsToMilliInch(D->UDSLP_Margin.get()));
  Set16(r, kAtWidthInch, TenthMmToMilliInch(D->longPaperWidth.get()));
  Set16(r, kAtLengthInch, TenthMmToMilliInch(D->longPaperHeight.get()));
  Set16(r, kAtCutFly, D->UDSLP_CutFly.get());
  Set16(r, kAtCutMode, D->UDSLP_CutMode.get());
  return r;
}

std::u16string DisplayText(const LongPaperRecord& r) {
  const bool inch = Get16(r, kAtUnit) != 0;
  const std::u16string w = inch ? Fixed(Get16(r, kAtWidthInch), 3) : Fixed(Get16(r, kAtWidth), 1);
  const std::u16string l = inch ? Fixed(Get16(r, kAtLengthInch), 3) : Fixed(Get16(r, kAtLength), 1);
  return NameOf(r) + u" " + w + u" x " + l + (inch ? u"in" : u"mm");
}

bool LoadPaper(Dialog& d, SHORT id, LongPaperRecord& out) {
  if (d.store.Find(reinterpret_cast<BYTE*>(&out), id) == 0) return true;
  WORD words[64] = {};
  if (QueryLongPaperList(d.request->caps, 7 | kQueryNoFilter, words, static_cast<WORD>(id)) == 0xFFFF) return false;
  std::memcpy(&out, words, sizeof out);
  return true;
}

void EnableEdits(HWND dialog, bool add, bool replace) {
  EnableWindow(GetDlgItem(dialog, kLplAdd), add ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, kLplReplace), replace ? TRUE : FALSE);
}

void SelectEntry(HWND dialog, Dialog& d, LRESULT at) {
  SendDlgItemMessageW(dialog, kLplList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  const auto id = static_cast<SHORT>(SendDlgItemMessageW(dialog, kLplList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (LoadPaper(d, id, d.working)) d.backup = d.working;
  ShowRecord(dialog, d);
  d.mask = 0;
  EnableEdits(dialog, false, false);
  EnableWindow(GetDlgItem(dialog, kLplDelete), TRUE);
}

bool NameTaken(const Dialog& d, const std::u16string& name) {
  const ModelCaps* caps = d.request->caps;
  for (LONG i = 0; i < caps->papers.count.get(); ++i) {
    WCHAR text[128] = {};
    LoadPaperSizeName(d.request->strings, caps, i, text, sizeof text);
    std::u16string row = text;
    if (row.substr(0, row.find(u' ')) == name) return true;
  }
  for (const auto& r : d.store.Held())
    if (NameOf(*reinterpret_cast<const LongPaperRecord*>(r.data())) == name) return true;
  WORD count[2] = {};
  QueryLongPaperList(caps, 1 | kQueryNoFilter, count, 0);
  std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
  const WORD n = QueryLongPaperList(caps, 2 | kQueryNoFilter, ids.data(), 0);
  for (size_t k = 0; k < std::min<size_t>(n == 0xFFFF ? 0 : n, count[0]); ++k) {
    if (std::find(d.deleted.begin(), d.deleted.end(), ids[k]) != d.deleted.end()) continue;
    WORD words[64] = {};
    if (QueryLongPaperList(caps, 7 | kQueryNoFilter, words, ids[k]) == 0xFFFF) continue;
    if (NameOf(*reinterpret_cast<const LongPaperRecord*>(words)) == name) return true;
  }
  return false;
}

// Validation messages carry no caption of their own.
int Warn(HWND dialog, Dialog& d, UINT text, int focus, int result) {
  d.warning = true;
  WCHAR t[512] = {};
  LoadResString(d.request->strings, text, t, 512);
  MessageBoxW(dialog, t, nullptr, MB_OK | MB_ICONWARNING);
  if (focus) SetFocus(GetDlgItem(dialog, focus));
  d.warning = false;
  return result;
}

// 0 accepted, 1 name, 2 width, 3 length, 5 start, 6 cut position, 7
// margin; the working record takes what was read only when all pass.
int Validate(HWND dialog, Dialog& d, unsigned flags) {
  LongPaperRecord r = d.working;
  if (flags & kName) {
    const std::u16string name = Text(dialog, kLplName, 37);
    if (name.find(u',') != std::u16string::npos) return Warn(dialog, d, 1907, kLplName, 1);
    if (name.empty() || NameTaken(d, name)) return Warn(dialog, d, 1908, kLplName, 1);
    r.name.set(name.c_str());
  }
  const bool inch = InchChecked(dialog);
  Set16(r, kAtUnit, inch ? 1 : 0);
  const Limits mm = MmLimits(d), in = InchLimits(d);
  LONG widthIn = Get16(r, kAtWidthInch), lengthIn = Get16(r, kAtLengthInch);
  LONG width = Get16(r, kAtWidth), length = Get16(r, kAtLength);
  if (flags & kWidth) {
    const LONG v = Parse(dialog, kLplWidth, 6, inch ? 3 : 1);
    if (inch) {
      widthIn = v;
      width = MilliInchToTenthMm(v);
      if (v == TenthMmToMilliInch(d.request->documentWidth)) width = d.request->documentWidth;
      if (v >= in.minW && v <= in.maxW) width = std::clamp(width, mm.minW, mm.maxW);
    } else {
      width = v;
      widthIn = TenthMmToMilliInch(v);
    }
  }
  if (flags & kLength) {
    const LONG v = Parse(dialog, kLplLength, 6, inch ? 3 : 1);
    if (inch) {
      lengthIn = v;
      length = MilliInchToTenthMm(v);
      if (v >= in.minL && v <= in.maxL) length = std::clamp(length, mm.minL, mm.maxL);
    } else {
      length = v;
      lengthIn = TenthMmToMilliInch(v);
    }
  }
  if (widthIn > 0xFFFF || width < mm.minW || width > mm.maxW || widthIn < in.minW || widthIn > in.maxW)
    return Warn(dialog, d, 1905, kLplWidth, 2);
  if (lengthIn > 0xFFFF || length < mm.minL || length > mm.maxL || lengthIn < in.minL || lengthIn > in.maxL)
    return Warn(dialog, d, 1906, kLplLength, 3);
  Set16(r, kAtWidth, width);
  Set16(r, kAtWidthInch, widthIn);
  Set16(r, kAtLength, length);
  Set16(r, kAtLengthInch, lengthIn);
  auto selected = [&](int id) {
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : static_cast<LONG>(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  };
  if (flags & kPrint) Set16(r, kAtPrint, IsDlgButtonChecked(dialog, kLplPrint0) == BST_CHECKED ? 0 : 1);
  if ((flags & kAdjust) && selected(kLplAdjust) >= 0) Set16(r, kAtAdjust, selected(kLplAdjust));
  if (flags & kCutBit) Set16(r, kAtCut, IsDlgButtonChecked(dialog, kLplCut) == BST_CHECKED ? 1 : 0);
  if (flags & kCutFly) Set16(r, kAtCutFly, IsDlgButtonChecked(dialog, kLplCutFly) == BST_CHECKED ? 1 : 0);
  if ((flags & kCutMode) && selected(kLplCutMode) >= 0) Set16(r, kAtCutMode, selected(kLplCutMode));
  if (flags & kStart) {
    const LONG v = Parse(dialog, kLplStart, 8, inch ? 3 : 2);
    const bool mode1 = Get16(r, kAtAdjust) == 1;
    const LONG low = mode1 ? (inch ? -54613 : -138717) : (inch ? -52625 : -133667);
    const LONG high = mode1 ? (inch ? 54612 : 138714) : (inch ? 56600 : 143764);
    if (v < low || v > high) return Warn(dialog, d, 11953, kLplStart, 5);
    Set32(r, kAtStartUi, v);
  }
  Set32(r, kAtStartDots, kUserUnits);
  if (flags & kCutAt) {
    const LONG v = Parse(dialog, kLplCutAt, 7, inch ? 3 : 2);
    if (v < 0 || v > (inch ? 54612 : 138714)) return Warn(dialog, d, 11954, kLplCutAt, 6);
    Set32(r, kAtCutUi, v);
  }
  Set32(r, kAtCutDots, kUserUnits);
  LONG marginIn = Get16(r, kAtMarginInch), marginDots = Get16(r, kAtMarginDots);
  if (flags & kMargin) {
    const LONG v = Parse(dialog, kLplMargin, 6, inch ? 3 : 1);
    marginIn = inch ? v : TenthMmToMilliInch(v);
    marginDots = inch ? MilliInchToDots(v) : TenthMmToDots(v);
    if (v < 0) return Warn(dialog, d, 11955, kLplMargin, 7);
  }
  if (marginIn > 0xFFFF || marginIn < 0 || MilliInchToDots(lengthIn + marginIn) > kMaxFeedDots)
    return Warn(dialog, d, 11955, kLplMargin, 7);
  Set16(r, kAtMarginInch, marginIn);
  Set16(r, kAtMarginDots, marginDots);
  d.working = r;
  return 0;
}

int FocusOf(int result) {
  static const int kFocus[] = {0, kLplName, kLplWidth, kLplLength, 0, kLplStart, kLplCutAt, kLplMargin};
  return result >= 0 && result < 8 ? kFocus[result] : 0;
}

void AfterStore(HWND dialog, Dialog& d) {
  d.backup = d.working;
  d.mask = 0;
  EnableEdits(dialog, false, false);
  EnableWindow(GetDlgItem(dialog, kLplDelete), TRUE);
  SetFocus(GetDlgItem(dialog, IDOK));
}

void OnAdd(HWND dialog, Dialog& d) {
  if (ListCount(dialog) >= kMaxLongPapers) {
    Warn(dialog, d, 1916, 0, 0);
    return;
  }
  const LRESULT was = SendDlgItemMessageW(dialog, kLplList, LB_GETCURSEL, 0, 0);
  const LongPaperRecord keep = d.working;
  if (Validate(dialog, d, kName | kAllButName) != 0) {
    d.working = keep;
    if (was >= 0) SendDlgItemMessageW(dialog, kLplList, LB_SETCURSEL, static_cast<WPARAM>(was), 0);
    return;
  }
  const SHORT id = d.store.Op(2, reinterpret_cast<BYTE*>(&d.working));
  if (id == 0) {  // the store could not grow: nothing added
    Warn(dialog, d, 1916, 0, 0);
    d.working = keep;
    return;
  }
  d.working.id.set(static_cast<WORD>(id));
  const std::u16string text = DisplayText(d.working);
  const LRESULT at = SendDlgItemMessageW(dialog, kLplList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessageW(dialog, kLplList, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
  SendDlgItemMessageW(dialog, kLplList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  AfterStore(dialog, d);
}

void OnReplace(HWND dialog, Dialog& d) {
  const LRESULT at = SendDlgItemMessageW(dialog, kLplList, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  unsigned flags = d.mask & ~kName;
  if ((d.mask & kName) && Text(dialog, kLplName, 37) != NameOf(d.backup)) flags |= kName;
  const LongPaperRecord keep = d.working;
  if (Validate(dialog, d, flags) != 0) {
    d.working = keep;
    SendDlgItemMessageW(dialog, kLplList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    return;
  }
  if (std::memcmp(&d.working, &d.backup, sizeof d.working) != 0 &&
      d.store.Op(1, reinterpret_cast<BYTE*>(&d.working)) == 0) {
    Warn(dialog, d, 1916, 0, 0);
    d.working = keep;
    return;
  }
  const std::u16string text = DisplayText(d.working);
  SendDlgItemMessageW(dialog, kLplList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendDlgItemMessageW(dialog, kLplList, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessageW(dialog, kLplList, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<SHORT>(d.working.id.get()));
  SendDlgItemMessageW(dialog, kLplList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  AfterStore(dialog, d);
}

void OnDelete(HWND dialog, Dialog& d) {
  const LRESULT at = SendDlgItemMessageW(dialog, kLplList, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  WCHAR ask[256] = {}, caption[128] = {};
  if (LoadResString(d.request->strings, 3800, ask, 256) > 0) {
    LoadResString(d.request->strings, 3801, caption, 128);
    if (MessageBoxW(dialog, ask, caption, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  }
  const auto id = static_cast<SHORT>(SendDlgItemMessageW(dialog, kLplList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  SendDlgItemMessageW(dialog, kLplList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  if (id < 0) {
    LongPaperRecord r{};
    r.id.set(static_cast<WORD>(id));
    d.store.Op(3, reinterpret_cast<BYTE*>(&r));
  } else {
    d.deleted.push_back(static_cast<WORD>(id));
  }
  const LRESULT left = ListCount(dialog);
  if (left <= 0) {
    d.working = FreshRecord(d, d.request->defaultUnit);
    d.backup = d.working;
    ShowRecord(dialog, d);
    EnableWindow(GetDlgItem(dialog, kLplDelete), FALSE);
    EnableWindow(GetDlgItem(dialog, kLplReplace), FALSE);
    SendDlgItemMessageW(dialog, kLplList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(GetDlgItem(dialog, IDOK));
  } else {
    SelectEntry(dialog, d, std::min(at, left - 1));
  }
  EnableWindow(GetDlgItem(dialog, kLplAdd), FALSE);
  d.mask = 0;
}

// The edited fields are checked in the unit still shown; then every edit
// shows the record in the other unit, the typed positions converted.
void OnUnit(HWND dialog, Dialog& d, int id) {
  const bool wasInch = Get16(d.working, kAtUnit) != 0;
  if (d.warning || wasInch == (id == kLplInch)) return;
  const LongPaperRecord keep = d.working;
  CheckRadioButton(dialog, kLplMm, kLplInch, wasInch ? kLplInch : kLplMm);
  const int failed = Validate(dialog, d, d.mask & ~kName);
  if (failed != 0) {
    d.working = keep;
    return;
  }
  const bool inch = id == kLplInch;
  LongPaperRecord& r = d.working;
  for (size_t at : {kAtStartUi, kAtCutUi}) {
    const LONG v = Get32(r, at);
    Set32(r, at, inch ? HundredthMmToMilliInch(v) : MilliInchToHundredthMm(v));
  }
  Set16(r, kAtUnit, inch ? 1 : 0);
  // The display keeps the record's values; only what the user edits is new.
  const unsigned mask = d.mask;
  const std::u16string name = Text(dialog, kLplName, 37);
  const bool nameModified = SendDlgItemMessageW(dialog, kLplName, EM_GETMODIFY, 0, 0) != 0;
  ShowRecord(dialog, d);
  SetDlgItemTextW(dialog, kLplName, name.c_str());
  SendDlgItemMessageW(dialog, kLplName, EM_SETMODIFY, nameModified ? TRUE : FALSE, 0);
  d.mask = mask;
  if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kLplReplace), TRUE);
}

void OnOk(HWND dialog, Dialog& d) {
  const LRESULT n = ListCount(dialog);
  // Without the order list the caller would store nothing: the dialog stays open.
  HGLOBAL order = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(4 * (std::max<LRESULT>(n, 0) + 1)));
  if (!order) {
    ShowDialogWarning(dialog, d.request->strings, 1917);
    return;
  }
  GlobalFree(order);
  PaperListResult& r = *d.request->result;
  r.finalIds.clear();
  for (LRESULT i = 0; i < n; ++i)
    r.finalIds.push_back(
        static_cast<SHORT>(SendDlgItemMessageW(dialog, kLplList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  r.edited = d.store.Held();
  r.deleted = d.deleted;
  EndDialog(dialog, IDOK);
}

void Init(HWND dialog, Dialog& d) {
  LongPaperRequest& q = *d.request;
  WCHAR title[128] = {};
  if (LoadResString(q.strings, 12100, title, 128) > 0) SetWindowTextW(dialog, title);
  SendMessageW(dialog, WM_SETFONT, q.font, 0);
  static const struct {
    int id;
    UINT text;
  } kTexts[] = {{3111, 12101}, {3120, 12102}, {3123, 12103}, {3130, 12104}, {kLplPrint0, 12105}, {kLplPrint1, 12106},
                {3140, 12107}, {3150, 12116}, {kLplMm, 12117}, {kLplInch, 12118}, {3160, 12111}, {kLplCut, 12112},
                {kLplCutFly, 12123}, {3166, 12124}, {3170, 12113}, {3173, 12114}, {3176, 12115}, {kLplAdd, 12119},
                {kLplReplace, 12121}, {kLplDelete, 12120}, {3183, 12122}, {IDOK, 2210}, {IDCANCEL, 2211}};
  for (const auto& t : kTexts) {
    WCHAR text[128] = {};
    if (GetDlgItem(dialog, t.id) && LoadResString(q.strings, t.text, text, 128) > 0) SetDlgItemTextW(dialog, t.id, text);
  }
  // The stored long papers within the model's limits, in list order.
  WORD count[2] = {};
  QueryLongPaperList(q.caps, 1, count, 0);
  std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
  const WORD n = QueryLongPaperList(q.caps, 2, ids.data(), 0);
  ids.resize(std::min<size_t>({n == 0xFFFF ? 0u : n, count[0], static_cast<size_t>(kMaxLongPapers)}));
  for (WORD id : ids) {
    LongPaperRecord r{};
    if (!LoadPaper(d, static_cast<SHORT>(id), r)) continue;
    const std::u16string text = DisplayText(r);
    const LRESULT at = SendDlgItemMessageW(dialog, kLplList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessageW(dialog, kLplList, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
  }
  if (ListCount(dialog) > 0) {
    SelectEntry(dialog, d, 0);
  } else {
    d.working = FreshRecord(d, q.defaults ? static_cast<WORD>(q.defaults->UDDispTypeSLP.get() ? 1 : 0) : q.defaultUnit);
    ShowRecord(dialog, d);
    EnableWindow(GetDlgItem(dialog, kLplDelete), FALSE);
  }
  for (auto [id, limit] : {std::pair{kLplName, 12}, {kLplWidth, 6}, {kLplLength, 6}, {kLplStart, 8}, {kLplCutAt, 7},
                           {kLplMargin, 6}})
    SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, limit, 0);
  EnableEdits(dialog, false, false);
  d.backup = d.working;
  d.mask = 0;
  SetFocus(GetDlgItem(dialog, kLplName));
}

void Edited(HWND dialog, Dialog& d, unsigned bits) {
  d.mask |= bits;
  if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kLplReplace), TRUE);
}

}  // namespace

INT_PTR CALLBACK LongPaperListDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      auto* q = reinterpret_cast<LongPaperRequest*>(lparam);
      if (!q || !q->caps || !q->result) return FALSE;
      d = new Dialog{q};
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
      Init(dialog, *d);
      return FALSE;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case kLplList:
          if (code == LBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageW(dialog, kLplList, LB_GETCURSEL, 0, 0);
            if (at >= 0) SelectEntry(dialog, *d, at);
          }
          return TRUE;
        case kLplName:
          if (code == EN_CHANGE) {
            const bool any = !Text(dialog, kLplName, 37).empty();
            EnableEdits(dialog, any, any && ListCount(dialog) > 0);
            d->mask |= kName;
          }
          return TRUE;
        case kLplWidth:
        case kLplLength:
          ImmAssociateContext(GetDlgItem(dialog, kLplWidth), nullptr);
          ImmAssociateContext(GetDlgItem(dialog, kLplLength), nullptr);
          // A new length checks the margin rule again.
          if (code == EN_CHANGE) Edited(dialog, *d, id == kLplWidth ? kWidth : kLength | kMargin);
          return TRUE;
        case kLplStart:
        case kLplCutAt:
        case kLplMargin:
          ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
          if (code == EN_CHANGE) Edited(dialog, *d, id == kLplStart ? kStart : id == kLplCutAt ? kCutAt : kMargin);
          return TRUE;
        case kLplPrint0:
        case kLplPrint1:
          if (code == BN_CLICKED) Edited(dialog, *d, kPrint);
          return TRUE;
        case kLplCut:
        case kLplCutFly:
          if (code == BN_CLICKED) Edited(dialog, *d, id == kLplCut ? kCutBit : kCutFly);
          return TRUE;
        case kLplAdjust:
        case kLplCutMode:
          if (code == CBN_SELCHANGE) Edited(dialog, *d, id == kLplAdjust ? kAdjust : kCutMode);
          return TRUE;
        case kLplMm:
        case kLplInch: OnUnit(dialog, *d, id); return TRUE;
        case kLplAdd: OnAdd(dialog, *d); return TRUE;
        case kLplReplace: OnReplace(dialog, *d); return TRUE;
        case kLplDelete: OnDelete(dialog, *d); return TRUE;
        case IDOK: OnOk(dialog, *d); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    }
    case WM_DESTROY:
      delete d;
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}
