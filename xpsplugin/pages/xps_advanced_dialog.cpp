// The advanced settings dialog (template 1201) of the job option page: the
// detail switches, print density and image thinning, worked on a copy and
// written to the DEVMODE part on OK (thinning also at the end of a move).

#include <algorithm>
#include <iterator>
#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/window_request.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/spin.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/settings/xps_driver_settings.h"

namespace {

// Runs a modal settings dialog on a private copy of several words of the sheet's DEVMODE part.
// XpsAdvancedDlgProc puts a Working on the window, Init fills it and Refresh paints the controls
// from it; after that Command and Scrolled change copy and control together, and Defaults refills
// the copy from the model's defaults. Confirm writes the copy back. Thinning has no place in
// Working: Refresh, Scrolled and Defaults go straight to imageThinOut in the part.
constexpr int kThinning = 1211, kThinningValue = 2703, kDensityOn = 1236, kDensity = 1237;
// Indexed by slider position: position 2 is 66. The upper bounds given to SetControl and the last
// positions in Scrolled (3 here, 4 for density) must match the lengths of these two tables.
constexpr SHORT kThinValues[] = {33, 50, 66, 100};
constexpr SHORT kDensityLevels[] = {1, 2, 3, 4, 5};
constexpr DWORD kHelpAdvanced = 5172;

// The dialog's working copy, on its window (GWLP_USERDATA: DWLP_USER holds
// the sheet) from WM_INITDIALOG to WM_DESTROY: another sheet's dialog opened
// over it leaves it its own values for its OK.
struct Working {
  // Whole words, not single switches: a bit that no box stands for goes back on OK as it came,
  // unless Defaults cleared it.
  WORD detail, colour, overPrint, reserved;
  // The hidden hbr box holds hbrMode - 1, so that OK, which writes it back
  // plus one, keeps an unchanged mode as it was.
  LONG hbr;
  WORD apColour;
  // Kept apart from densityOn, so that switching density off and on again brings back the same
  // level.
  SHORT densityLevel;
  bool densityOn;
};
// Needs the Working that WM_INITDIALOG puts on the window, so call it only after that and before
// WM_DESTROY gives it up.
Working& WorkOf(HWND d) { return *reinterpret_cast<Working*>(GetWindowLongPtrW(d, GWLP_USERDATA)); }

struct Box {
  int id;
  WORD Working::*field;
  WORD bit;
  bool inverted;  // checked while the bit is clear
};
// Each row ties a box to one bit of one word; Refresh and Command both work from it. For the
// inverted 1226, a set 0x8000 shows unchecked, and a click clears the bit and checks the box.
const Box kBoxes[] = {{1221, &Working::detail, 0x1, false},    {1222, &Working::colour, 0x100, false},
                      {1223, &Working::colour, 0x20, false},   {1224, &Working::overPrint, 0x1, false},
                      {1225, &Working::detail, 0x8, false},    {1226, &Working::detail, 0x8000, true},
                      {1227, &Working::detail, 0x10, false},   {1228, &Working::detail, 0x20, false},
                      {1231, &Working::colour, 0x200, false},  {2794, &Working::detail, 0x2, false},
                      {2796, &Working::detail, 0x80, false}};

const XpsItemText kTexts[] = {{1210, 8200}, {1212, 8202}, {1213, 8201}, {1220, 9400}, {1221, 9402}, {1222, 9404},
                              {1223, 9405}, {1224, 7300}, {1225, 9411}, {1226, 9403}, {1227, 9412}, {1228, 9413},
                              {1231, 9417}, {1234, 9416}, {1235, 2600}, {1236, 2413}, {1238, 2415}, {1239, 2416},
                              {20, 2207},   {50, 2209},   {1, 2210},    {2, 2211},    {-1, 0}};
const ContextHelpId kHelp[] = {{1210, 5260}, {1211, 5260}, {1212, 5260}, {1213, 5260}, {1220, 5262}, {1221, 5261},
                               {1222, 5262}, {1223, 5263}, {1224, 5264}, {1225, 5265}, {1226, 5267}, {1227, 5266},
                               {1228, 5268}, {1231, 5272}, {1234, 5132}, {1235, 5131}, {1236, 5159}, {1237, 5159},
                               {1238, 5159}, {1239, 5159}, {20, 5027},   {50, 5047},   {1, 5011},    {2, 5012},
                               {0, 0}};

bool HasMkk(const XpsSheetState* s) { return (s->modelCaps.flags.get() & kCapMKK) != 0; }

// Thinning and density may each be a trackbar or a plain scroll bar, which take different messages
// and move differently; the window class tells which.
bool IsTrackbar(HWND control, bool shortNameToo) {
  WCHAR cls[40] = {};
  GetClassNameW(control, cls, 40);
  return ze::EqualsNoCase(std::u16string(cls), u"msctls_trackbar32") ||
         (shortNameToo && ze::EqualsNoCase(std::u16string(cls), u"msctls_trackbar"));
}
bool TrackbarOf(int id) { return id == kThinning; }  // 1237 knows only the long name

// Gives the position of v, or the fallback when v is not in the table: a stored thinning of 80
// puts the slider at 2, while the number in 2703 still reads 80.
template <size_t N>
int IndexOf(const SHORT (&values)[N], SHORT v, int fallback) {
  for (size_t i = 0; i < N; ++i)
    if (values[i] == v) return static_cast<int>(i);
  return fallback;
}

void SetControl(HWND d, int id, int upper, int position) {
  HWND c = GetDlgItem(d, id);
  if (!c) return;
  if (IsTrackbar(c, TrackbarOf(id))) {
    SendMessageW(c, TBM_SETRANGE, TRUE, MAKELONG(0, upper));
    SendMessageW(c, TBM_SETPOS, TRUE, position);
  } else {
    SetScrollRange(c, SB_CTL, 0, upper, FALSE);
    SetScrollPos(c, SB_CTL, position, TRUE);
  }
}

void EnableDensity(HWND d, bool on) {
  for (int id : {kDensity, 1238, 1239}) XpsEnableItem(d, id, on);
}

void Refresh(HWND d, XpsSheetState* s) {
  const Working& w = WorkOf(d);
  const SHORT thin = XpsPart(s)->imageThinOut.get();
  SetControl(d, kThinning, 3, IndexOf(kThinValues, thin, 2));
  SetDlgItemInt(d, kThinningValue, static_cast<UINT>(thin), TRUE);
  for (const Box& b : kBoxes) XpsCheck(d, b.id, ((w.*b.field & b.bit) != 0) != b.inverted);
  XpsCheck(d, 1234, w.hbr > 0);
  XpsCheck(d, 1235, w.apColour != 0);
  XpsCheck(d, kDensityOn, w.densityOn);
  // The position is the level less one, so level 2 sits at 1; a level outside 1 to 5 is shown at
  // 3.
  SetControl(d, kDensity, 4, IndexOf(kDensityLevels, w.densityLevel, 3));
  EnableDensity(d, w.densityOn);
  // Hidden boxes keep their values in the copy, so OK still writes their bits.
  for (int id : {1221, 1226, 1222, 1231, 1227, 1234, 1235}) XpsShowItem(d, id, false);
}

void Init(HWND d, XpsSheetState* s) {
  const OemDevmodePart* p = XpsPart(s);
  Working& w = WorkOf(d);
  w.detail = p->detailFlags.get();
  w.colour = p->colorFlags.get();
  w.overPrint = p->overPrint.get();
  w.reserved = static_cast<WORD>(p->reserved766.get());
  w.hbr = p->hbrMode.get() - 1;
  w.apColour = p->apColor.get() & 1;
  const SHORT density = p->prDensity.get();
  // The sign holds the switch and the magnitude the level: 3 is on at level 3, -3 is off with
  // level 3 remembered. Confirm folds the two back the same way.
  w.densityOn = density >= 0;
  w.densityLevel = static_cast<SHORT>(density < 0 ? -density : density);
  // Done once here: Refresh does not show 1223 again, so it stays hidden after Defaults too.
  if (!HasMkk(s)) XpsShowItem(d, 1223, false);
  for (int id = 2789; id <= 2793; ++id) XpsShowItem(d, id, false);
  Refresh(d, s);
}

void Defaults(HWND d, XpsSheetState* s) {
  const XpsModelDefaults* m = XpsGetModelDefaults(s->modelName);
  if (!m) return;
  auto key = [&](WORD offset) { return XpsDefault(*m, offset); };
  Working& w = WorkOf(d);
  XpsPart(s)->imageThinOut.set(static_cast<SHORT>(key(420)));
  // Keeps the low four bits, which no box stands for, and clears the rest so that the rules below
  // start from zero: 0x325 becomes 0x005.
  w.colour &= 0xF;
  w.detail = 0;
  w.overPrint = 0;
  w.hbr = 0;
  w.apColour = static_cast<WORD>(key(416) & 1);
  const LONG density = key(2380);
  w.densityOn = density >= 0;
  w.densityLevel = static_cast<SHORT>(density < 0 ? -density : density);
  struct Rule {
    WORD offset;
    WORD Working::*field;
    WORD bit;
  };
  // A nonzero default sets its bit; a zero one needs no step, the bits being clear already. For
  // the inverted 1226 a nonzero default therefore shows as unchecked.
  static constexpr Rule kRules[] = {
      {422, &Working::detail, 0x1},  {424, &Working::colour, 0x100}, {xdef::UDGraphicsBlackCMYK, &Working::colour, 0x200},
      {432, &Working::detail, 0x80}, {434, &Working::detail, 0x8},    {xdef::UDSpoolEMF, &Working::detail, 0x8000},
      {436, &Working::detail, 0x10},  {2364, &Working::detail, 0x20}};
  for (const Rule& r : kRules)
    if (key(r.offset)) w.*r.field |= r.bit;
  if (HasMkk(s) && key(426)) w.colour |= 0x20;
  if (key(412)) w.overPrint = 1;
  Refresh(d, s);
}

void Confirm(HWND d, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  const Working& w = WorkOf(d);
  p->colorFlags.set(w.colour);
  p->detailFlags.set(w.detail);
  p->overPrint.set(w.overPrint);
  p->hbrMode.set(static_cast<SHORT>(w.hbr + 1));
  // The dialog owns bit 0 alone; the others stay, so 0x6 with the box checked becomes 0x7.
  p->apColor.set(static_cast<WORD>((p->apColor.get() & ~1u) | (w.apColour & 1)));
  p->prDensity.set(static_cast<SHORT>(w.densityOn ? w.densityLevel : -w.densityLevel));
  // Has to follow the writes above, because it is given the part and not the working copy.
  XpsResolveBlackFinish(p);
  DEVMODEW* pub = XpsPublic(s);
  // dmCollate counts only while DM_COLLATE is set in dmFields, so both are written.
  pub->dmFields.set(pub->dmFields.get() | DM_COLLATE);
  pub->dmCollate.set(p->collate.get());
  EndDialog(d, IDOK);
}

// A trackbar has already moved when its message arrives, so its position is just read. A plain
// scroll bar leaves moving to its owner, so the step is worked out and set here.
void Scrolled(HWND d, XpsSheetState* s, HWND control, int code, int thumb) {
  const int id = GetDlgCtrlID(control);
  if (id != kThinning && id != kDensity) return;
  const bool track = IsTrackbar(control, TrackbarOf(id));
  const int last = id == kDensity ? 4 : 3;
  int b = code == SB_THUMBTRACK ? thumb
                                : static_cast<int>(track ? SendMessageW(control, TBM_GETPOS, 0, 0) : GetScrollPos(control, SB_CTL));
  switch (code) {
    case SB_LINEUP: case SB_PAGEUP:
      XpsSelectCurrentSettingEntry(d, s);
      if (!track) --b;
      break;
    case SB_LINEDOWN: case SB_PAGEDOWN:
      XpsSelectCurrentSettingEntry(d, s);
      if (!track) ++b;
      break;
    case SB_TOP: b = 0; break;
    case SB_BOTTOM: b = last; break;
    default: break;
  }
  // Line up at 0 gives -1, and b indexes the value tables below.
  b = std::clamp(b, 0, last);
  // Values are taken at the end of a move, so a drag from 33 to 100 stores one change and not each
  // position passed. A trackbar's TB_ENDTRACK has the same number as SB_ENDSCROLL.
  if (code == SB_ENDSCROLL) {
    if (id == kThinning && kThinValues[b] != XpsPart(s)->imageThinOut.get()) {
      XpsPart(s)->imageThinOut.set(kThinValues[b]);
      XpsMarkPageChanged(GetParent(d));
    }
    if (id == kDensity && kDensityLevels[b] != WorkOf(d).densityLevel) {
      WorkOf(d).densityLevel = kDensityLevels[b];
      XpsMarkPageChanged(GetParent(d));
    }
  }
  if (id == kThinning) SetDlgItemInt(d, kThinningValue, static_cast<UINT>(XpsPart(s)->imageThinOut.get()), TRUE);
  if (!track && code != SB_ENDSCROLL) SetScrollPos(control, SB_CTL, b, TRUE);
  if (track && code == SB_ENDSCROLL) SendMessageW(control, TBM_SETPOS, TRUE, b);
}

void Command(HWND d, XpsSheetState* s, int id) {
  Working& w = WorkOf(d);
  for (const Box& b : kBoxes)
    if (b.id == id) {
      w.*b.field ^= b.bit;
      XpsCheck(d, id, ((w.*b.field & b.bit) != 0) != b.inverted);
      return;
    }
  switch (id) {
    case 1234:
      // From -1 or 0 a click goes to 1, which OK writes as mode 2; from above 0 it goes to 0,
      // written as mode 1.
      w.hbr = w.hbr > 0 ? 0 : 1;
      XpsCheck(d, 1234, w.hbr > 0);
      return;
    case 1235:
      w.apColour ^= 1;
      XpsCheck(d, 1235, w.apColour != 0);
      return;
    case kDensityOn:
      w.densityOn = !w.densityOn;
      XpsCheck(d, kDensityOn, w.densityOn);
      EnableDensity(d, w.densityOn);
      return;
    case 20: return Defaults(d, s);
    case 50: return XpsOpenHelp(s, kHelpAdvanced);
    case IDOK: return Confirm(d, s);
    case IDCANCEL: EndDialog(d, IDCANCEL); return;
    default: return;
  }
}

}  // namespace

INT_PTR CALLBACK XpsAdvancedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  XpsSheetState* s = message == WM_INITDIALOG ? nullptr : XpsSheetOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      s = XpsInitDialog(dialog, lParam, kTexts);
      if (!s) return TRUE;
      const std::u16string title = XpsString(s, 2005);
      if (!title.empty()) SetWindowTextW(dialog, title.c_str());
      // Must come before Init, which reaches the copy through the window.
      HoldWindowRequest(dialog, new Working{});
      Init(dialog, s);
      return TRUE;
    }
    case WM_DESTROY: HoldWindowRequest<Working>(dialog, nullptr); return FALSE;
    case WM_COMMAND:
      if (s) Command(dialog, s, LOWORD(wParam));
      else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
      if (s) Scrolled(dialog, s, reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      return XpsPageHelp(s, message, wParam, lParam, kHelp) ? TRUE : FALSE;
    default: return FALSE;
  }
}
