/*
 * Runs the custom paper size dialog: two size edits that switch between millimetres and inches,
 * limits shown beside them, and a plain or envelope choice where the template has one.
 * WM_INITDIALOG copies the request into the shared g_working, which holds the size in 0.1 mm
 * whichever unit is shown. A unit switch or IDOK goes through ReadShown, which checks edited
 * fields in the shown unit and converts them back; ShowBoth then displays the stored values again.
 * Width and height reach the request only on IDOK after all checks pass, and WM_DESTROY clears the
 * shared state.
 */
#include "driver/common/dialogs/free_size.h"

#include <algorithm>

#include "driver/common/dialogs/warning.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/model_layout.h"
#include "driver/core/user_papers.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"

namespace {

constexpr int kWidth = 1911, kHeight = 1913, kLimits = 1920, kMm = 1931, kInch = 1932, kPlain = 1941,
              kEnvelope = 1942, kDefault = 1950;

// One unit throughout: 0.1 mm from MmLimits, 0.01 inch from InchLimits.
struct Limits {
  LONG minW, maxW, minH, maxH;
};
Limits MmLimits(const FreeSizeRequest& r) {
  // A request without model limits gets these defaults: 76.2 to 328.0 mm wide and 127.0 to 1200.0
  // mm high.
  if (!r.limits) return {762, 3280, 1270, 12000};
  return {r.limits->minWidthMm.get(), r.limits->maxWidthMm.get(), r.limits->minHeightMm.get(),
          r.limits->maxHeightMm.get()};
}
// Converted from the millimetre limits, so the two sets describe one range up to rounding. The
// defaults become 300 to 1291 wide and 500 to 4724 high.
Limits InchLimits(const FreeSizeRequest& r) {
  const Limits m = MmLimits(r);
  return {TenthMmToHundredthInch(m.minW), TenthMmToHundredthInch(m.maxW), TenthMmToHundredthInch(m.minH),
          TenthMmToHundredthInch(m.maxH)};
}

LONG HeightToInch(const FreeSizeRequest& r, LONG mm) {
  return r.plainHeights ? TenthMmToHundredthInch(mm) : HeightToHundredthInch(mm);
}
LONG HeightToMm(const FreeSizeRequest& r, LONG inch) {
  return r.plainHeights ? HundredthInchToTenthMm(inch) : HeightToTenthMm(inch);
}
void Show(HWND dialog, int id, LONG value, bool inch) { ShowSizeEdit(dialog, id, value, inch); }
LONG Read(HWND dialog, int id, bool inch) { return ReadSizeEdit(dialog, id, inch); }

bool Modified(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, EM_GETMODIFY, 0, 0) != 0; }

void ShowLimits(HWND dialog, const FreeSizeRequest& r, bool inch) {
  const Limits l = inch ? InchLimits(r) : MmLimits(r);
  // In the order of the four limit items: maximum height, minimum height, maximum width, minimum
  // width.
  const LONG values[4] = {l.maxH, l.minH, l.maxW, l.minW};
  for (int k = 0; k < 4; ++k) Show(dialog, kLimits + k, values[k], inch);
}

void Warn(HWND dialog, const FreeSizeRequest& r, UINT textId, int focus) {
  ShowDialogWarning(dialog, r.strings, textId, focus);
}

// The shown values in 0.1 mm; false (with the message) for one outside the
// shown unit's limits.
struct Working {
  // Null while no dialog is set up; WM_COMMAND tests it before it touches the rest.
  FreeSizeRequest* request;
  LONG width, height;  // 0.1 mm, as last shown
  bool inch;
};

bool ReadShown(HWND dialog, Working& w) {
  // Typed values are compared in the unit the user sees, so the accepted range matches the limits
  // on screen. The millimetre set is needed as well, to pull converted inches back into range.
  const Limits l = w.inch ? InchLimits(*w.request) : MmLimits(*w.request);
  const Limits mm = MmLimits(*w.request);
  LONG width = w.width, height = w.height;
  // An untouched edit keeps its stored 0.1 mm value. Reading it back would make sizes drift: 2100
  // shows as 827 in inches, and 827 converts back to 2101.
  if (Modified(dialog, kWidth)) {
    const LONG v = Read(dialog, kWidth, w.inch);
    if (v < l.minW || v > l.maxW) {
      Warn(dialog, *w.request, 1905, kWidth);
      return false;
    }
    // Rounding can carry an accepted inch value just past the millimetre limit. A minimum of 900
    // shows as 354, which converts back to 899 and is clamped to 900.
    width = w.inch ? std::clamp(HundredthInchToTenthMm(v), mm.minW, mm.maxW) : v;
  }
  if (Modified(dialog, kHeight)) {
    const LONG v = Read(dialog, kHeight, w.inch);
    if (v < l.minH || v > l.maxH) {
      Warn(dialog, *w.request, 1906, kHeight);
      return false;
    }
    height = w.inch ? std::clamp(HeightToMm(*w.request, v), mm.minH, mm.maxH) : v;
  }
  // Stored only after both fields pass, so a bad height does not leave a new width behind.
  w.width = width;
  w.height = height;
  return true;
}

// Setting the texts also clears the edits' modified flags, so the next ReadShown takes the stored
// values until the user types again.
void ShowBoth(HWND dialog, const Working& w) {
  Show(dialog, kWidth, w.inch ? TenthMmToHundredthInch(w.width) : w.width, w.inch);
  Show(dialog, kHeight, w.inch ? HeightToInch(*w.request, w.height) : w.height, w.inch);
  ShowLimits(dialog, *w.request, w.inch);
}

Working g_working{};  // one open dialog at a time
// Set while a unit switch reads the edits, so that a radio click arriving meanwhile, for instance
// during the warning, does not start a second switch.
bool g_warning = false;

}  // namespace

// Adding half the divisor rounds positive sizes to the nearest unit: 2100 gives 2101270 / 2540 =
// 827.
LONG TenthMmToHundredthInch(LONG v) { return (v * 1000 + 1270) / 2540; }
LONG HundredthInchToTenthMm(LONG v) { return (v * 2540 + 500) / 1000; }
// The 7.16-inch rule: a height of 182.0 mm is 7.16 inch both ways.
LONG HeightToHundredthInch(LONG mm) { return mm == 1820 ? 716 : TenthMmToHundredthInch(mm); }
// The plain formulas miss this pair by one each way: 1820 would give 717, and 716 would give 1819.
LONG HeightToTenthMm(LONG inch) { return inch == 716 ? 1820 : HundredthInchToTenthMm(inch); }

void ShowSizeEdit(HWND dialog, int id, LONG value, bool inch) {
  WCHAR text[16] = {};
  // A negative size shows as 0, since the formatter takes an unsigned value.
  FormatFixedPoint(text, static_cast<DWORD>(std::max<LONG>(0, value)), inch ? 2 : 1);
  SetDlgItemTextW(dialog, id, text);
  // Must follow the text: ReadShown takes a set flag to mean that the user typed.
  SendDlgItemMessageW(dialog, id, EM_SETMODIFY, FALSE, 0);
}

LONG ReadSizeEdit(HWND dialog, int id, bool inch) {
  WCHAR text[16] = {};
  GetDlgItemTextW(dialog, id, text, 16);
  DWORD v = 0;
  if (ParseFixedPointW(text, inch ? 2 : 1, &v) != 0) return 0;
  // The cap keeps a very long number from turning negative in the cast. It then fails an upper
  // limit below 32767 as any large size would.
  return static_cast<LONG>(std::min<DWORD>(v, 0x7FFF));
}

INT_PTR CALLBACK DialogDm_FreeSize(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Working& w = g_working;
  switch (message) {
    case WM_INITDIALOG: {
      auto* r = reinterpret_cast<FreeSizeRequest*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      if (!r) return FALSE;
      w = {r, r->width, r->height, r->unit == 1};
      WCHAR title[128] = {};
      if (LoadResString(r->strings, 2202, title, 128) > 0) SetWindowTextW(dialog, title);
      static const struct {
        int id;
        UINT text;
      } kTexts[] = {{1910, 2900}, {1912, 2901}, {1930, 2904}, {kMm, 2902}, {kInch, 2903}, {1940, 2912},
                    {kPlain, 2910}, {kEnvelope, 2911}, {kDefault, 2909}, {IDOK, 2210}, {IDCANCEL, 2211}};
      for (const auto& t : kTexts) {
        WCHAR text[128] = {};
        // Items absent from the template are skipped, because one list of texts serves the forms
        // with and without the envelope choice.
        if (GetDlgItem(dialog, t.id) && LoadResString(r->strings, t.text, text, 128) > 0) SetDlgItemTextW(dialog, t.id, text);
      }
      for (int id : {kWidth, kHeight}) {
        SendDlgItemMessageW(dialog, id, WM_SETFONT, r->font, 0);
        SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, id == kWidth ? r->widthChars : 6, 0);
        // Without an input context the edit takes no input method composition.
        ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
      }
      CheckRadioButton(dialog, kMm, kInch, w.inch ? kInch : kMm);
      ShowBoth(dialog, w);
      if (GetDlgItem(dialog, kPlain)) CheckRadioButton(dialog, kPlain, kEnvelope, r->envelope ? kEnvelope : kPlain);
      SetFocus(GetDlgItem(dialog, kWidth));
      // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
      return FALSE;
    }
    case WM_COMMAND: {
      if (!w.request) return FALSE;
      const int id = LOWORD(wparam);
      if ((id == kMm || id == kInch) && HIWORD(wparam) == BN_CLICKED) {
        const bool toInch = id == kInch;
        if (g_warning || toInch == w.inch) return TRUE;
        g_warning = true;
        const bool ok = ReadShown(dialog, w);
        g_warning = false;
        if (ok) {
          w.inch = toInch;
          // The unit goes to the request at once rather than on IDOK, so a switch outlives a
          // cancel.
          w.request->unit = toInch ? 1 : 0;
          ShowBoth(dialog, w);
        }
        // Run after a refusal too: the click may already have moved the radio mark, and this puts
        // it back on the unit still shown.
        CheckRadioButton(dialog, kMm, kInch, w.inch ? kInch : kMm);
        return TRUE;
      }
      if (id == kPlain || id == kEnvelope) {
        CheckRadioButton(dialog, kPlain, kEnvelope, id);
        return TRUE;
      }
      if (id == kDefault) {
        // The defaults are not checked here. ShowBoth marks them as unedited, so the limit checks
        // under IDOK are the ones that see them.
        w.width = w.request->defaultWidth;
        w.height = w.request->defaultHeight;
        ShowBoth(dialog, w);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (id != IDOK) return FALSE;
      // Checked on a copy, so that a refusal further down leaves the working values as last shown.
      Working next = w;
      if (!ReadShown(dialog, next)) return TRUE;
      const Limits mm = MmLimits(*w.request);
      // ReadShown tests only edited fields. This also catches an untouched size, from the request
      // or the default button, that lies outside the limits.
      if (next.width < mm.minW || next.width > mm.maxW) {
        Warn(dialog, *w.request, 1905, kWidth);
        return TRUE;
      }
      if (next.height < mm.minH || next.height > mm.maxH) {
        Warn(dialog, *w.request, 1906, kHeight);
        return TRUE;
      }
      // A paper is fed along its length; equal sides pass.
      if (!w.request->widerThanLong && next.width > next.height) {
        Warn(dialog, *w.request, 1904, kWidth);
        return TRUE;
      }
      w.request->width = static_cast<SHORT>(next.width);
      w.request->height = static_cast<SHORT>(next.height);
      // Without the envelope button the request keeps the envelope value it came with.
      if (GetDlgItem(dialog, kEnvelope))
        w.request->envelope = IsDlgButtonChecked(dialog, kEnvelope) == BST_CHECKED ? 1 : 0;
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    case WM_DESTROY: w = {}; return FALSE;
    default: return FALSE;
  }
}
