#include "driver/pcl/ui/long_paper_dialog.h"

#include <cstdlib>
#include <string>

#include "driver/common/dialogs/long_paper_limits.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/long_paper_rules.h"
#include "driver/pcl/ui/page_defaults.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"


using namespace long_paper_units;

namespace {

constexpr LONG kUserUnits = 50000;  // a dots field that defers to the user-unit value
constexpr LONG kMaxFeedDots = 31200;  // 52 inches of margin and length

enum Field { kWidth, kLength, kStart, kCutAt, kMargin, kFields };
constexpr int kEdits[kFields] = {kLpWidth, kLpLength, kLpStart, kLpCutAt, kLpMargin};
constexpr int kMmDecimals[kFields] = {1, 1, 2, 2, 1};
constexpr UINT kSwitchMessages[kFields] = {1905, 1906, 11953, 11954, 11955};
constexpr UINT kOkMessages[kFields] = {11951, 11952, 11953, 11954, 11955};

// The pending fields the dialog edits, kept for Cancel.
struct Pending {
  SHORT cut, width, length, printMode, adjustMode;
  LONG start, cutAt;
  WORD margin;
  LONG startUi, cutUi;
  SHORT marginInch, widthInch;
  WORD lengthInch;
  SHORT cutFly, unitInch, cutMode;
};

Pending Take(const DriverDevmode& d) {
  return {d.longPaperCut.get(),   d.longPaperWidth.get(),   d.longPaperLength.get(), d.longPaperPrintMode.get(),
          d.longPaperAdjustMode.get(), d.longPaperStart.get(), d.longPaperCutAt.get(), d.longPaperMargin.get(),
          d.lpCustomStart.get(),  d.lpCustomCut.get(),      d.lpMarginConverted.get(), d.lpWidthInch.get(),
          d.lpLengthInch.get(),   d.lpCutOnFly.get(),       d.lpDisplayUnit.get(),   d.lpCutMode.get()};
}

void Put(DriverDevmode& d, const Pending& p) {
  d.longPaperCut.set(p.cut);
  d.longPaperWidth.set(p.width);
  d.longPaperLength.set(p.length);
  d.longPaperPrintMode.set(p.printMode);
  d.longPaperAdjustMode.set(p.adjustMode);
  d.longPaperStart.set(p.start);
  d.longPaperCutAt.set(p.cutAt);
  d.longPaperMargin.set(p.margin);
  d.lpCustomStart.set(p.startUi);
  d.lpCustomCut.set(p.cutUi);
  d.lpMarginConverted.set(p.marginInch);
  d.lpWidthInch.set(p.widthInch);
  d.lpLengthInch.set(p.lengthInch);
  d.lpCutOnFly.set(p.cutFly);
  d.lpDisplayUnit.set(p.unitInch);
  d.lpCutMode.set(p.cutMode);
}

// What one dialog keeps on its window (DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY: a second one opened over it, another sheet's, leaves it its
// own state and the fields its Cancel puts back.
struct Work {
  UiState* s = nullptr;
  Pending kept{};
  std::u16string mm[kFields], in[kFields];  // each edit's text in both units
  bool messageUp = false;
  bool startRecheck = false;
};
Work* WorkOf(HWND d) { return reinterpret_cast<Work*>(GetWindowLongPtrW(d, DWLP_USER)); }

const ItemText kLabels[] = {{3010, 7708},  {3011, 11901}, {3014, 11902}, {3020, 11903}, {3021, 11904},
                            {3022, 11905}, {3030, 11906}, {3040, 11913}, {3041, 11914}, {3042, 11915},
                            {3050, 11910}, {3053, 11911}, {3060, 11912}, {3070, 11916}, {3071, 11918},
                            {3072, 11919}, {3080, 11917}, {1, 2210},     {2, 2211},     {0xFFFFFFFFu, 0}};

std::u16string Fixed(LONG v, int decimals) {
  WCHAR t[24] = {};
  FormatSignedFixedPoint(t, v, decimals);
  return t;
}
// Unreadable text counts as 0.
LONG Parse(HWND d, int id, int decimals) {
  WCHAR t[24] = {};
  GetDlgItemTextW(d, id, t, 24);
  LONG v = 0;
  return ParseSignedFixedPointW(t, decimals, &v) == 0 ? v : 0;
}
bool Modified(HWND d, int id) { return SendDlgItemMessageW(d, id, EM_GETMODIFY, 0, 0) != 0; }
bool InchShown(HWND d) { return IsDlgButtonChecked(d, kLpInches) == BST_CHECKED; }

const ModelDefaults* Defaults(UiState* s) {
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  return GetModelDefaults(model);
}
bool Collated(const DriverDevmode& dm) {
  return ((dm.detailBits.get() & kDetailAppCollate) ? dm.pub.dmCollate.get() : dm.driverCollate.get()) == 1;
}

// The ranges of each field, 0.1 mm (width, length, margin) or 0.01 mm
// (positions), or 0.001 in.
struct Range {
  LONG low, high;
};
Range RangeOf(UiState* s, Field f, bool inch) {
  const SizeLimits* l = GetCustomSizeLimits(&s->caps);
  const LONG minW = l ? l->minWidthMm.get() : 0, maxW = l ? l->maxWidthMm.get() : 0x7FFF;
  const LONG maxL = l ? l->maxHeightMm.get() : 0x7FFF;
  const bool mode1 = s->working->longPaperAdjustMode.get() == 1;
  switch (f) {
    case kWidth: return inch ? Range{TenthMmToMilliInch(minW), TenthMmToMilliInch(maxW)} : Range{minW, maxW};
    case kLength:
      return inch ? Range{kLongPaperMinLengthMilliInch, TenthMmToMilliInch(maxL)}
                  : Range{kLongPaperMinLengthTenthMm, maxL};
    case kStart:
      if (mode1) return inch ? Range{-54613, 54612} : Range{-138717, 138714};
      return inch ? Range{-52625, 56600} : Range{-133667, 143764};
    case kCutAt: return inch ? Range{0, 54612} : Range{0, 138714};
    default: return inch ? Range{0, 52000} : Range{0, 13208};
  }
}
bool Within(LONG v, Range r) { return v >= r.low && v <= r.high; }

void ShowTexts(HWND d) {
  const Work& w = *WorkOf(d);
  const bool inch = InchShown(d);
  for (int f = 0; f < kFields; ++f) {
    SetDlgItemTextW(d, kEdits[f], (inch ? w.in[f] : w.mm[f]).c_str());
    SendDlgItemMessageW(d, kEdits[f], EM_SETMODIFY, FALSE, 0);
  }
}

// Both units' texts from the pending fields.
void BuildTexts(Work& w, const DriverDevmode& dm) {
  w.mm[kWidth] = Fixed(dm.longPaperWidth.get(), 1);
  w.in[kWidth] = Fixed(dm.lpWidthInch.get(), 3);
  w.mm[kLength] = Fixed(dm.longPaperLength.get(), 1);
  w.in[kLength] = Fixed(dm.lpLengthInch.get(), 3);
  const bool inch = dm.lpDisplayUnit.get() != 0;
  if (dm.longPaperStart.get() == kUserUnits) {
    const LONG start = dm.lpCustomStart.get(), cut = dm.lpCustomCut.get();
    w.mm[kStart] = Fixed(inch ? MilliInchToHundredthMm(start) : start, 2);
    w.in[kStart] = Fixed(inch ? start : HundredthMmToMilliInch(start), 3);
    w.mm[kCutAt] = Fixed(inch ? MilliInchToHundredthMm(cut) : cut, 2);
    w.in[kCutAt] = Fixed(inch ? cut : HundredthMmToMilliInch(cut), 3);
  } else {
    w.mm[kStart] = Fixed(StartDotsToHundredthMm(dm.longPaperStart.get()), 2);
    w.mm[kCutAt] = Fixed(CutDotsToHundredthMm(dm.longPaperCutAt.get()), 2);
    w.in[kStart] = Fixed(dm.lpCustomStart.get(), 3);
    w.in[kCutAt] = Fixed(dm.lpCustomCut.get(), 3);
  }
  w.mm[kMargin] = Fixed(DotsToTenthMm(dm.longPaperMargin.get()), 1);
  w.in[kMargin] = Fixed(dm.lpMarginConverted.get(), 3);
}

void FillModeCombo(HWND d, UiState* s, int id, UINT first, SHORT value) {
  SendDlgItemMessageW(d, id, CB_RESETCONTENT, 0, 0);
  for (UINT k = 0; k < 3; ++k) {
    WCHAR t[80] = {};
    LoadResString(s->strings, first + k, t, 80);
    const LRESULT at = SendDlgItemMessageW(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendDlgItemMessageW(d, id, CB_SETITEMDATA, static_cast<WPARAM>(at), k);
  }
  SendDlgItemMessageW(d, id, CB_SETCURSEL, value == 1 || value == 2 ? value : 0, 0);
}

void Refresh(HWND d, UiState* s) {
  DriverDevmode& dm = *s->working;
  const ModelDefaults* D = Defaults(s);
  const bool forced = D && D->UDSLP_Cut_Disabled.get() == 1 && !Collated(dm);
  if (forced) dm.longPaperCut.set(1);
  EnableWindow(GetDlgItem(d, kLpCut), forced ? FALSE : TRUE);
  CheckDlgButton(d, kLpCut, dm.longPaperCut.get() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kLpCutFly, dm.lpCutOnFly.get() ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(d, kLpPrintMode0, kLpPrintMode1, dm.longPaperPrintMode.get() ? kLpPrintMode1 : kLpPrintMode0);
  FillModeCombo(d, s, kLpAdjust, 11907, dm.longPaperAdjustMode.get());
  FillModeCombo(d, s, kLpCutMode, 11920, dm.lpCutMode.get());
  EnableWindow(GetDlgItem(d, kLpCutMode), D && D->UDSLP_Disable.get() == 1 ? FALSE : TRUE);
}

void Warn(HWND d, UiState* s, UINT text, int focus, bool withCaption) {
  WCHAR t[256] = {}, caption[128] = {};
  LoadResString(s->strings, text, t, 256);
  if (withCaption) LoadResString(s->strings, 3801, caption, 128);
  Work& w = *WorkOf(d);
  w.messageUp = true;
  MessageBoxW(d, t, withCaption ? caption : nullptr, MB_OK | MB_ICONWARNING);
  w.messageUp = false;
  SetFocus(GetDlgItem(d, focus));
}

// The unit radio buttons: every edited value is checked in the old unit
// before any is converted, so a refusal leaves both units' texts as they were.
void SwitchUnit(HWND d, UiState* s, bool toInch) {
  Work& w = *WorkOf(d);
  if (w.messageUp || InchShown(d) == toInch) return;
  DriverDevmode& dm = *s->working;
  const bool fromInch = !toInch;
  LONG value[kFields] = {};
  bool edited[kFields] = {};
  for (int f = 0; f < kFields; ++f) {
    edited[f] = Modified(d, kEdits[f]) || (f == kStart && w.startRecheck) || f == kMargin;
    if (!edited[f]) continue;
    value[f] = Parse(d, kEdits[f], fromInch ? 3 : kMmDecimals[f]);
    bool ok = f == kMargin ? true : Within(value[f], RangeOf(s, static_cast<Field>(f), fromInch));
    if (f == kMargin) {
      const LONG dots = fromInch ? MilliInchToDots(value[f]) : TenthMmToDots(value[f]);
      const LONG length = edited[kLength] ? (fromInch ? value[kLength] : TenthMmToMilliInch(value[kLength]))
                                          : dm.lpLengthInch.get();
      ok = dots >= 0 && MilliInchToDots(length) + dots <= kMaxFeedDots;
    }
    if (!ok) {
      Warn(d, s, kSwitchMessages[f], kEdits[f], false);
      return;
    }
  }
  w.startRecheck = false;
  for (int f = 0; f < kFields; ++f) {
    if (!edited[f]) continue;
    const LONG v = value[f];
    const bool tenths = f == kWidth || f == kLength || f == kMargin;
    const LONG other = fromInch ? (tenths ? MilliInchToTenthMm(v) : MilliInchToHundredthMm(v))
                                : (tenths ? TenthMmToMilliInch(v) : HundredthMmToMilliInch(v));
    (fromInch ? w.in[f] : w.mm[f]) = Fixed(v, fromInch ? 3 : kMmDecimals[f]);
    (fromInch ? w.mm[f] : w.in[f]) = Fixed(other, fromInch ? kMmDecimals[f] : 3);
    if (f == kWidth) dm.lpWidthInch.set(static_cast<SHORT>(fromInch ? v : other));
    if (f == kLength) dm.lpLengthInch.set(static_cast<WORD>(fromInch ? v : other));
  }
  CheckRadioButton(d, kLpMillimetres, kLpInches, toInch ? kLpInches : kLpMillimetres);
  ShowTexts(d);
  ShowLongPaperSizeLimits(d, kLpLimits, toInch, &s->caps);
}

// Every value is read and checked before any field is written.
void Accept(HWND d, UiState* s) {
  DriverDevmode& dm = *s->working;
  const bool inch = InchShown(d);
  Pending p = Take(dm);
  // Width and length.
  LONG widthMm = Parse(d, kLpWidth, inch ? 3 : 1), widthIn = dm.lpWidthInch.get();
  LONG lengthMm = Parse(d, kLpLength, inch ? 3 : 1), lengthIn = dm.lpLengthInch.get();
  if (inch) {
    if (Modified(d, kLpWidth)) {
      widthIn = widthMm;
      if (!Within(widthIn, RangeOf(s, kWidth, true))) return Warn(d, s, 11951, kLpWidth, true);
    }
    widthMm = widthIn == TenthMmToMilliInch(dm.longPaperWidth.get()) ? dm.longPaperWidth.get()
                                                                     : MilliInchToTenthMm(widthIn);
    if (Modified(d, kLpLength)) {
      lengthIn = lengthMm;
      if (!Within(lengthIn, RangeOf(s, kLength, true))) return Warn(d, s, 11952, kLpLength, true);
    }
    lengthMm = lengthIn == TenthMmToMilliInch(dm.longPaperLength.get()) ? dm.longPaperLength.get()
                                                                        : MilliInchToTenthMm(lengthIn);
  } else {
    if (Modified(d, kLpWidth)) widthIn = TenthMmToMilliInch(widthMm);
    if (Modified(d, kLpLength)) lengthIn = TenthMmToMilliInch(lengthMm);
  }
  if (!Within(widthMm, RangeOf(s, kWidth, false)) || !Within(widthIn, RangeOf(s, kWidth, true)))
    return Warn(d, s, 11951, kLpWidth, true);
  if (!Within(lengthMm, RangeOf(s, kLength, false)) || !Within(lengthIn, RangeOf(s, kLength, true)))
    return Warn(d, s, 11952, kLpLength, true);
  // Start and cut positions, in the unit shown.
  const LONG start = Parse(d, kLpStart, inch ? 3 : 2), cut = Parse(d, kLpCutAt, inch ? 3 : 2);
  if (!Within(start, RangeOf(s, kStart, inch))) return Warn(d, s, 11953, kLpStart, true);
  if (!Within(cut, RangeOf(s, kCutAt, inch))) return Warn(d, s, 11954, kLpCutAt, true);
  // Margin: its dots come from the text shown, its inch value from an edit.
  const LONG margin = Parse(d, kLpMargin, inch ? 3 : 1);
  LONG marginIn = dm.lpMarginConverted.get();
  if (Modified(d, kLpMargin)) {
    if (!Within(margin, RangeOf(s, kMargin, inch))) return Warn(d, s, 11955, kLpMargin, true);
    marginIn = inch ? margin : TenthMmToMilliInch(margin);
  }
  // An untouched margin keeps its dots: 0.1 mm is coarser than a dot.
  const std::u16string stored = inch ? Fixed(dm.lpMarginConverted.get(), 3) : Fixed(DotsToTenthMm(dm.longPaperMargin.get()), 1);
  WCHAR shown[24] = {};
  GetDlgItemTextW(d, kLpMargin, shown, 24);
  const LONG dots = !Modified(d, kLpMargin) && stored == shown ? dm.longPaperMargin.get()
                    : inch                                       ? MilliInchToDots(margin)
                                                                 : TenthMmToDots(margin);
  if (dots < 0 || MilliInchToDots(marginIn + lengthIn) > kMaxFeedDots) return Warn(d, s, 11955, kLpMargin, true);

  p.width = static_cast<SHORT>(widthMm);
  p.length = static_cast<SHORT>(lengthMm);
  p.widthInch = static_cast<SHORT>(widthIn);
  p.lengthInch = static_cast<WORD>(lengthIn);
  p.unitInch = inch ? 1 : 0;
  p.startUi = start;
  p.start = kUserUnits;
  p.cutUi = cut;
  p.cutAt = kUserUnits;
  p.marginInch = static_cast<SHORT>(marginIn);
  p.margin = static_cast<WORD>(dots);
  Put(dm, p);
  EndDialog(d, IDOK);
}

INT_PTR Command(HWND d, UiState* s, int id, int code) {
  DriverDevmode& dm = *s->working;
  switch (id) {
    case kLpCut:
    case kLpCutFly: {
      if (code != BN_CLICKED) return TRUE;
      ze::LeI16& word = id == kLpCut ? dm.longPaperCut : dm.lpCutOnFly;
      word.set(word.get() ? 0 : 1);
      CheckDlgButton(d, id, word.get() ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case kLpPrintMode0:
    case kLpPrintMode1:
      if (code == BN_CLICKED && dm.longPaperPrintMode.get() != id - kLpPrintMode0) {
        CheckRadioButton(d, kLpPrintMode0, kLpPrintMode1, id);
        dm.longPaperPrintMode.set(static_cast<SHORT>(id - kLpPrintMode0));
      }
      return TRUE;
    case kLpAdjust: {
      if (code != CBN_SELCHANGE) return TRUE;
      const LRESULT at = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
      dm.longPaperAdjustMode.set(static_cast<SHORT>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, at, 0)));
      const bool inch = InchShown(d);
      const LONG v = Parse(d, kLpStart, inch ? 3 : 2);
      const Range r = RangeOf(s, kStart, inch);
      if (v < r.low || v >= r.high) WorkOf(d)->startRecheck = true;
      return TRUE;
    }
    case kLpCutMode:
      if (code == CBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
        dm.lpCutMode.set(static_cast<SHORT>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, at, 0)));
      }
      return TRUE;
    case kLpWidth:
    case kLpLength:
    case kLpStart:
    case kLpCutAt:
    case kLpMargin:
      ImmAssociateContext(GetDlgItem(d, id), nullptr);
      return TRUE;
    case kLpMillimetres:
    case kLpInches:
      if (code == BN_CLICKED) SwitchUnit(d, s, id == kLpInches);
      return TRUE;
    case kLpDefaults:
      if (code != BN_CLICKED) return TRUE;
      ResetLongPaperDefaults(s, kModelDefaultsSource);
      Refresh(d, s);
      BuildTexts(*WorkOf(d), dm);
      ShowTexts(d);
      return TRUE;
    case IDOK: Accept(d, s); return TRUE;
    case IDCANCEL:
      Put(dm, WorkOf(d)->kept);
      EndDialog(d, IDCANCEL);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK LongPaperSettingsDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  Work* work = WorkOf(d);
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = reinterpret_cast<UiState*>(lparam);
      SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(s ? new Work{s} : nullptr));
      if (!s) return TRUE;
      work = WorkOf(d);
      WCHAR title[128] = {};
      if (LoadResString(s->strings, 11900, title, 128) > 0) SetWindowTextW(d, title);
      SetDialogFont(d, s->dialogFont);
      SetDlgItemTextsFromTable(d, kLabels, s->strings);
      const DriverDevmode& dm = *s->working;
      work->kept = Take(dm);
      for (auto [id, limit] : {std::pair{kLpWidth, 6}, {kLpLength, 6}, {kLpStart, 8}, {kLpCutAt, 7}, {kLpMargin, 6}})
        SendDlgItemMessageW(d, id, EM_LIMITTEXT, limit, 0);
      const bool inch = dm.lpDisplayUnit.get() != 0;
      ShowLongPaperSizeLimits(d, kLpLimits, inch, &s->caps);
      CheckRadioButton(d, kLpMillimetres, kLpInches, inch ? kLpInches : kLpMillimetres);
      BuildTexts(*work, dm);
      ShowTexts(d);
      Refresh(d, s);
      return TRUE;
    }
    case WM_COMMAND:
      if (!work) {
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(d, LOWORD(wparam));
        return TRUE;
      }
      return Command(d, work->s, LOWORD(wparam), HIWORD(wparam));
    case WM_DESTROY:
      SetWindowLongPtrW(d, DWLP_USER, 0);
      delete work;
      return FALSE;
    default: return FALSE;
  }
}

void TakeDialogLongPaper(HWND owner, UiState* s) {
  DriverDevmode& dm = *s->working;
  ApplyLongPaperCopiesRule(owner, s, dm.longPaperMargin.get(), dm.longPaperLength.get());
  ApplyLongPaperQualityRule(owner, s);
  dm.pub.dmPaperSize.set(278);
  dm.pub.dmPaperWidth.set(dm.longPaperWidth.get());
  dm.pub.dmPaperLength.set(dm.longPaperLength.get());
  dm.lpUiCut.set(dm.longPaperCut.get());
  dm.lpUiPrintMode.set(dm.longPaperPrintMode.get());
  dm.lpUiAdjustMode.set(dm.longPaperAdjustMode.get());
  const bool inch = dm.lpDisplayUnit.get() != 0;
  const auto toDots = [inch](LONG v) { return inch ? MilliInchToDots(v) : HundredthMmToDots(v); };
  const bool user = dm.longPaperStart.get() == kUserUnits;
  dm.lpUiStart.set(user ? toDots(dm.lpCustomStart.get()) : dm.longPaperStart.get());
  dm.lpUiCutAt.set(user ? toDots(dm.lpCustomCut.get()) : dm.longPaperCutAt.get());
  dm.lpUiMargin.set(dm.longPaperMargin.get());
  dm.lpUiWidthInch.set(dm.lpWidthInch.get());
  dm.lpUiLengthInch.set(dm.lpLengthInch.get());
  dm.lpUiCutOnFly.set(dm.lpCutOnFly.get());
  dm.lpUiCutMode.set(dm.lpCutMode.get());
  dm.paper264Option.set(0);
  dm.longPaperFlags.set(dm.longPaperFlags.get() | 1);
}
