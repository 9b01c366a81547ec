/*
 * Edits a list of named long papers, each with a size, print and cut modes, start and cut
 * positions and a margin. The Dialog class fills in the paper-specific parts of PaperListDialog.
 * ShowRecord puts the working record into the controls, OnCommand collects edits as bits in a
 * mask, and Validate reads the fields named by its flags into a copy that replaces the working
 * record once everything passes. A unit switch validates in the old unit, converts the positions
 * and shows the record again. Commands that the class does not handle itself go to the base.
 */
#include "driver/common/dialogs/long_paper_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/common/dialogs/long_paper_limits.h"
#include "driver/common/dialogs/paper_list_dialog.h"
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

// A marker in the dots fields rather than a position: the value then stands in the matching UI
// field, in the record's unit. It cannot be mistaken for an accepted cut position, whose maximum
// of 54.612 inch is 32767 dots.
constexpr LONG kUserUnits = 50000;
// The longest feed, length plus margin: 52 inches at 600 dpi.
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
// Reads unsigned, so a width of 40.000 inch, stored as 40000, does not come back negative. GetS16
// is for the fields read as signed.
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
  // Width, length and margin stand twice, once metric or in dots and once in 0.001 inch, so either
  // unit can be shown without converting back. Start and cut have a dots field and a UI field, and
  // the UI field follows the record's unit.
  kAtWidth = 82, kAtLength = 84, kAtUnit = 88, kAtPrint = 90, kAtAdjust = 92, kAtCut = 94, kAtStartDots = 96,
  kAtCutDots = 100, kAtMarginDots = 104, kAtStartUi = 108, kAtCutUi = 112, kAtMarginInch = 116, kAtWidthInch = 118,
  kAtLengthInch = 120, kAtCutFly = 122, kAtCutMode = 124
};

struct Limits {
  LONG minW, maxW, minL, maxL;
};
Limits MmLimits(const LongPaperRequest& q) {
  const SizeLimits* l = GetCustomSizeLimits(q.caps);
  // Without model limits the maxima are the largest signed 16-bit value, and only the length keeps
  // a real minimum.
  if (!l) return {0, 0x7FFF, kLongPaperMinLengthTenthMm, 0x7FFF};
  return {l->minWidthMm.get(), l->maxWidthMm.get(), kLongPaperMinLengthTenthMm, l->maxHeightMm.get()};
}
Limits InchLimits(const LongPaperRequest& q) {
  const Limits m = MmLimits(q);
  // The minimum length is the fixed 0.500 inch; the other three are converted from the model's 0.1
  // mm limits.
  return {TenthMmToMilliInch(m.minW), TenthMmToMilliInch(m.maxW), kLongPaperMinLengthMilliInch,
          TenthMmToMilliInch(m.maxL)};
}

// Unreadable text counts as 0.
LONG Parse(HWND dialog, int id, int chars, int decimals) {
  const std::u16string t = DialogItemText(dialog, id, chars);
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
  // Marks the text as set by the program, not typed.
  SendDlgItemMessageW(dialog, id, EM_SETMODIFY, FALSE, 0);
}
bool InchChecked(HWND dialog) { return IsDlgButtonChecked(dialog, kLplInch) == BST_CHECKED; }
// The start or cut position of a record as shown in its unit.
LONG PositionShown(const LongPaperRecord& r, size_t dotsAt, size_t uiAt, bool start) {
  const LONG dots = Get32(r, dotsAt);
  // A marked position is already in the shown unit and is returned as it is. Real dots, such as
  // those from the model's defaults, are converted: 600 dots show as 1000 in inches, which is
  // 1.000.
  if (dots == kUserUnits) return Get32(r, uiAt);
  if (Get16(r, kAtUnit)) return DotsToMilliInch(dots);
  return start ? StartDotsToHundredthMm(dots) : CutDotsToHundredthMm(dots);
}

void FillModeCombo(HWND dialog, HMODULE strings, int id, UINT first, LONG value) {
  SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
  for (UINT k = 0; k < 3; ++k) {
    WCHAR t[80] = {};
    LoadResString(strings, first + k, t, 80);
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // The item data carries the mode number, which Validate reads back from the selected item.
    SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), k);
  }
  // A stored mode other than 1 or 2 selects the first item.
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, value == 1 || value == 2 ? static_cast<WPARAM>(value) : 0, 0);
}

// A nameless record with the model's default sizes, modes and positions.
LongPaperRecord FreshRecord(const LongPaperRequest& q, WORD unit) {
  LongPaperRecord r{};
  const ModelDefaults* D = q.defaults;
  // Without defaults the record stays all zero and `unit` is not applied, so it counts as
  // millimetres.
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
  // The model gives the margin in dots and the size in 0.1 mm; the inch twins are worked out here
  // so that the record agrees in both units from the start.
  Set16(r, kAtMarginInch, DotsToMilliInch(D->UDSLP_Margin.get()));
  Set16(r, kAtWidthInch, TenthMmToMilliInch(D->longPaperWidth.get()));
  Set16(r, kAtLengthInch, TenthMmToMilliInch(D->longPaperHeight.get()));
  Set16(r, kAtCutFly, D->UDSLP_CutFly.get());
  Set16(r, kAtCutMode, D->UDSLP_CutMode.get());
  return r;
}

class Dialog : public PaperListDialog<LongPaperRecord> {
 public:
  explicit Dialog(LongPaperRequest* q)
      : PaperListDialog({kLplList, kLplName, kLplAdd, kLplReplace, kLplDelete}, q->strings, q->result, kMaxLongPapers,
                        kName, kName | kAllButName),
        request(q) {}

  void Init(HWND dialog);
  bool OnCommand(HWND dialog, int id, int code);

 private:
  WORD Query(WORD operation, WORD* out, WORD id) const override {
    return QueryLongPaperList(request->caps, operation, out, id);
  }
  std::u16string DisplayText(const LongPaperRecord& r) const override {
    // The row uses the twin stored for the record's own unit: 2100 by 12000 in a millimetre record
    // reads 210.0 x 1200.0mm.
    const bool inch = Get16(r, kAtUnit) != 0;
    const std::u16string w = inch ? Fixed(Get16(r, kAtWidthInch), 3) : Fixed(Get16(r, kAtWidth), 1);
    const std::u16string l = inch ? Fixed(Get16(r, kAtLengthInch), 3) : Fixed(Get16(r, kAtLength), 1);
    return NameOf(r) + u" " + w + u" x " + l + (inch ? u"in" : u"mm");
  }
  void ShowRecord(HWND dialog) override;
  int Validate(HWND dialog, unsigned flags) override;
  void ShowNoPaper(HWND dialog) override {
    working_ = FreshRecord(*request, request->defaultUnit);
    backup_ = working_;
    ShowRecord(dialog);
  }
  std::vector<std::u16string> ModelRows() const override {
    std::vector<std::u16string> rows;
    for (LONG i = 0; i < request->caps->papers.count.get(); ++i) {
      WCHAR text[128] = {};
      LoadPaperSizeName(request->strings, request->caps, i, text, sizeof text);
      rows.push_back(text);
    }
    return rows;
  }
  // Validation messages carry no caption of their own.
  void ShowWarning(HWND dialog, UINT text, int focus) override {
    WCHAR t[512] = {};
    LoadResString(request->strings, text, t, 512);
    MessageBoxW(dialog, t, nullptr, MB_OK | MB_ICONWARNING);
    if (focus) SetFocus(GetDlgItem(dialog, focus));
  }
  void OnUnit(HWND dialog, int id);
  // Notes which fields Validate has to read again. Replace is offered only when the list holds a
  // paper to replace.
  void Edited(HWND dialog, unsigned bits) {
    mask_ |= bits;
    if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kLplReplace), TRUE);
  }

  LongPaperRequest* request;
};

void Dialog::ShowRecord(HWND dialog) {
  LongPaperRecord& r = working_;
  const ModelDefaults* D = request->defaults;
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
  const bool cutFixed = D && D->UDSLP_Cut_Disabled.get() == 1 && !request->collated;
  // Forced into the record and not only into the box, so the cut is kept even when the user never
  // touches the control.
  if (cutFixed) Set16(r, kAtCut, 1);
  EnableWindow(GetDlgItem(dialog, kLplCut), cutFixed ? FALSE : TRUE);
  CheckDlgButton(dialog, kLplCut, Get16(r, kAtCut) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kLplCutFly, GetS16(r, kAtCutFly) ? BST_CHECKED : BST_UNCHECKED);
  FillModeCombo(dialog, request->strings, kLplAdjust, 11907, Get16(r, kAtAdjust));
  FillModeCombo(dialog, request->strings, kLplCutMode, 11920, GetS16(r, kAtCutMode));
  EnableWindow(GetDlgItem(dialog, kLplCutMode), D && D->UDSLP_Disable.get() == 1 ? FALSE : TRUE);
  ShowLongPaperSizeLimits(dialog, 3190, inch, request->caps);
}

// 0 accepted, 1 name, 2 width, 3 length, 5 start, 6 cut position, 7
// margin; the working record takes what was read only when all pass.
int Dialog::Validate(HWND dialog, unsigned flags) {
  LongPaperRecord r = working_;
  if (flags & kName) {
    const std::u16string name = Text(dialog, kLplName, 37);
    if (name.find(u',') != std::u16string::npos) return Warn(dialog, 1907, kLplName, 1);
    if (name.empty() || NameTaken(name)) return Warn(dialog, 1908, kLplName, 1);
    r.name.set(name.c_str());
  }
  const bool inch = InchChecked(dialog);
  // The unit comes from the radio buttons, and the texts below are parsed with its number of
  // decimals. The buttons must therefore match the texts when Validate runs.
  Set16(r, kAtUnit, inch ? 1 : 0);
  const Limits mm = MmLimits(*request), in = InchLimits(*request);
  // Fields left out of the flags keep the record's values but still go through the range checks
  // below.
  LONG widthIn = Get16(r, kAtWidthInch), lengthIn = Get16(r, kAtLengthInch);
  LONG width = Get16(r, kAtWidth), length = Get16(r, kAtLength);
  if (flags & kWidth) {
    const LONG v = Parse(dialog, kLplWidth, 6, inch ? 3 : 1);
    if (inch) {
      widthIn = v;
      width = MilliInchToTenthMm(v);
      if (v == TenthMmToMilliInch(request->documentWidth)) width = request->documentWidth;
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
  // Both twins must be in range, and the inch one must also fit its 16-bit field. Without model
  // limits the metric maximum of 32767 converts to 129004, well past 65535.
  if (widthIn > 0xFFFF || width < mm.minW || width > mm.maxW || widthIn < in.minW || widthIn > in.maxW)
    return Warn(dialog, 1905, kLplWidth, 2);
  if (lengthIn > 0xFFFF || length < mm.minL || length > mm.maxL || lengthIn < in.minL || lengthIn > in.maxL)
    return Warn(dialog, 1906, kLplLength, 3);
  Set16(r, kAtWidth, width);
  Set16(r, kAtWidthInch, widthIn);
  Set16(r, kAtLength, length);
  Set16(r, kAtLengthInch, lengthIn);
  auto selected = [&](int id) {
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    // Nothing selected gives -1, and the callers then leave the stored mode alone.
    return at < 0 ? -1 : static_cast<LONG>(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  };
  if (flags & kPrint) Set16(r, kAtPrint, IsDlgButtonChecked(dialog, kLplPrint0) == BST_CHECKED ? 0 : 1);
  if ((flags & kAdjust) && selected(kLplAdjust) >= 0) Set16(r, kAtAdjust, selected(kLplAdjust));
  if (flags & kCutBit) Set16(r, kAtCut, IsDlgButtonChecked(dialog, kLplCut) == BST_CHECKED ? 1 : 0);
  if (flags & kCutFly) Set16(r, kAtCutFly, IsDlgButtonChecked(dialog, kLplCutFly) == BST_CHECKED ? 1 : 0);
  if ((flags & kCutMode) && selected(kLplCutMode) >= 0) Set16(r, kAtCutMode, selected(kLplCutMode));
  if (flags & kStart) {
    const LONG v = Parse(dialog, kLplStart, 8, inch ? 3 : 2);
    // Uses the adjust mode stored just above, so that field has to be read before the start
    // position. In mode 1 the inch range of -54.613 to 54.612 equals -32768 to 32767 dots; the
    // other modes reach from -52.625 to 56.600.
    const bool mode1 = Get16(r, kAtAdjust) == 1;
    const LONG low = mode1 ? (inch ? -54613 : -138717) : (inch ? -52625 : -133667);
    const LONG high = mode1 ? (inch ? 54612 : 138714) : (inch ? 56600 : 143764);
    if (v < low || v > high) return Warn(dialog, 11953, kLplStart, 5);
    Set32(r, kAtStartUi, v);
  }
  // Once validated, a record carries its start position in the UI field alone. The cut position
  // below is marked the same way.
  Set32(r, kAtStartDots, kUserUnits);
  if (flags & kCutAt) {
    const LONG v = Parse(dialog, kLplCutAt, 7, inch ? 3 : 2);
    if (v < 0 || v > (inch ? 54612 : 138714)) return Warn(dialog, 11954, kLplCutAt, 6);
    Set32(r, kAtCutUi, v);
  }
  Set32(r, kAtCutDots, kUserUnits);
  LONG marginIn = Get16(r, kAtMarginInch), marginDots = Get16(r, kAtMarginDots);
  if (flags & kMargin) {
    const LONG v = Parse(dialog, kLplMargin, 6, inch ? 3 : 1);
    // The margin is kept in inches for the feed check and in dots for display. A margin of 5.0 mm
    // is read as 50 and becomes 197 and 118.
    marginIn = inch ? v : TenthMmToMilliInch(v);
    marginDots = inch ? MilliInchToDots(v) : TenthMmToDots(v);
    if (v < 0) return Warn(dialog, 11955, kLplMargin, 7);
  }
  // Tested even when the margin was not edited, because a longer paper leaves less room for it. A
  // length of 47.244 inch allows a margin of 4.756, which makes exactly 31200 dots; 4.757 gives
  // 31201 and is refused.
  if (marginIn > 0xFFFF || marginIn < 0 || MilliInchToDots(lengthIn + marginIn) > kMaxFeedDots)
    return Warn(dialog, 11955, kLplMargin, 7);
  Set16(r, kAtMarginInch, marginIn);
  Set16(r, kAtMarginDots, marginDots);
  working_ = r;
  return 0;
}

void Dialog::OnUnit(HWND dialog, int id) {
  const bool wasInch = Get16(working_, kAtUnit) != 0;
  // A click on the unit already in use changes nothing.
  if (warning_ || wasInch == (id == kLplInch)) return;
  const LongPaperRecord keep = working_;
  // The edits still hold texts in the old unit, so its button is checked again before Validate
  // reads it. ShowRecord marks the new unit after a success; after a refusal the old mark is
  // already right.
  CheckRadioButton(dialog, kLplMm, kLplInch, wasInch ? kLplInch : kLplMm);
  // The name has no unit, so an empty or duplicate one does not block the switch.
  const int failed = Validate(dialog, mask_ & ~kName);
  if (failed != 0) {
    working_ = keep;
    return;
  }
  const bool inch = id == kLplInch;
  LongPaperRecord& r = working_;
  for (size_t at : {kAtStartUi, kAtCutUi}) {
    const LONG v = Get32(r, at);
    // Validate has just moved both positions into the UI fields, which follow the unit, so they
    // are the values that need converting. A start of 10.00 mm, stored as 1000, becomes 394, or
    // 0.394 inch.
    Set32(r, at, inch ? HundredthMmToMilliInch(v) : MilliInchToHundredthMm(v));
  }
  Set16(r, kAtUnit, inch ? 1 : 0);
  // The display keeps the record's values; only what the user edits is new.
  const unsigned mask = mask_;
  // ShowRecord would replace a half-typed name with the stored one, so the text and its modified
  // flag are carried across.
  const std::u16string name = Text(dialog, kLplName, 37);
  const bool nameModified = SendDlgItemMessageW(dialog, kLplName, EM_GETMODIFY, 0, 0) != 0;
  ShowRecord(dialog);
  SetDlgItemTextW(dialog, kLplName, name.c_str());
  SendDlgItemMessageW(dialog, kLplName, EM_SETMODIFY, nameModified ? TRUE : FALSE, 0);
  mask_ = mask;
  // The unit is part of the record, so switching it counts as a change worth storing.
  if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kLplReplace), TRUE);
}

void Dialog::Init(HWND dialog) {
  LongPaperRequest& q = *request;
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
  OpenList(dialog, [&] {
    // This opening record takes the model's display unit when there are defaults, while
    // ShowNoPaper uses the request's unit.
    working_ = FreshRecord(*request, q.defaults ? static_cast<WORD>(q.defaults->UDDispTypeSLP.get() ? 1 : 0) : q.defaultUnit);
    ShowRecord(dialog);
  });
  // These lengths equal the character counts Validate passes to Parse, the name aside. They fit
  // the longest values: a start of -1336.67 takes eight characters and a cut position of 1387.14
  // takes seven.
  for (auto [id, limit] : {std::pair{kLplName, 12}, {kLplWidth, 6}, {kLplLength, 6}, {kLplStart, 8}, {kLplCutAt, 7},
                           {kLplMargin, 6}})
    SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, limit, 0);
  EndOpening(dialog);
}

bool Dialog::OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case kLplName:
      if (code == EN_CHANGE) {
        // A name change sets its own bit without going through Edited; the base class decides what
        // it means for the buttons.
        NameChanged(dialog);
        mask_ |= kName;
      }
      return true;
    case kLplWidth:
    case kLplLength:
      ImmAssociateContext(GetDlgItem(dialog, kLplWidth), nullptr);
      ImmAssociateContext(GetDlgItem(dialog, kLplLength), nullptr);
      // A new length checks the margin rule again.
      if (code == EN_CHANGE) Edited(dialog, id == kLplWidth ? kWidth : kLength | kMargin);
      return true;
    case kLplStart:
    case kLplCutAt:
    case kLplMargin:
      ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
      if (code == EN_CHANGE) Edited(dialog, id == kLplStart ? kStart : id == kLplCutAt ? kCutAt : kMargin);
      return true;
    case kLplPrint0:
    case kLplPrint1:
      if (code == BN_CLICKED) Edited(dialog, kPrint);
      return true;
    case kLplCut:
    case kLplCutFly:
      if (code == BN_CLICKED) Edited(dialog, id == kLplCut ? kCutBit : kCutFly);
      return true;
    case kLplAdjust:
    case kLplCutMode:
      if (code == CBN_SELCHANGE) Edited(dialog, id == kLplAdjust ? kAdjust : kCutMode);
      return true;
    case kLplMm:
    case kLplInch: OnUnit(dialog, id); return true;
    // Whatever is not a field of this record, such as the list and its buttons, is the base
    // class's business.
    default: return Command(dialog, id, code);
  }
}

}  // namespace

// The condition passed along requires caps and result: ModelRows reads the caps without a test of
// its own, and result is handed to the base when the Dialog is built.
INT_PTR CALLBACK LongPaperListDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return PaperListDialogProc<Dialog, LongPaperRequest>(dialog, message, wparam, lparam,
                                            [](const LongPaperRequest& q) { return q.caps && q.result; });
}
