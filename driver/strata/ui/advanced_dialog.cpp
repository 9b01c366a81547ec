// The advanced dialog of the job options page (template 1201): the expert
// flags and the two level settings edited on a working copy that only OK
// writes back; the ratio, the processing mode and the level magnitude
// trackbars write at once, as their end messages come.

#include <algorithm>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/model_layout.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/job_option_page.h"
#include "driver/strata/ui/page_controls.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/page_notify.h"
#include "driver/strata/ui/setup_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/spin.h"

namespace {

constexpr int kRatio = 1211, kRatioText = 2703, kLevelSign = 1236, kLevel = 1237, kProcessingBar = 2575,
              kNumber = 2791, kHidden = 2794, kDefaults = 20, kHelpButton = 50;
// Indexed by bar position: position 2 stands for 66. The last index, 3, must agree with the ranges
// given in InitStrataAdvancedDlg and Scrolled.
constexpr int kRatios[4] = {33, 50, 66, 100};
constexpr int kLevels[5] = {1, 2, 3, 4, 5};

const StrataItemText kTexts[] = {{1210, 8200}, {1212, 8202}, {1213, 8201}, {1220, 9400}, {1221, 9402}, {1222, 9404},
                                 {1223, 9405}, {1224, 7300}, {1225, 9411}, {1226, 9403}, {1227, 9412}, {1228, 9413},
                                 {1234, 9416}, {1235, 2600}, {1236, 2413}, {1238, 2415}, {1239, 2416}, {1231, 9417},
                                 {IDOK, 2210}, {IDCANCEL, 2211}, {50, 2209}, {20, 2207},  {-1, 0}};

const ContextHelpId kHelp[] = {{1210, 5260}, {1211, 5260}, {1212, 5260}, {1213, 5260}, {1220, 5262}, {1222, 5262},
                               {1221, 5261}, {1223, 5263}, {1224, 5264}, {1225, 5265}, {1227, 5266}, {1226, 5267},
                               {1228, 5268}, {1234, 5132}, {1231, 5272}, {1235, 5131}, {1236, 5159}, {1237, 5159},
                               {1238, 5159}, {1239, 5159}, {20, 5027},   {50, 5047},   {IDOK, 5011}, {IDCANCEL, 5012},
                               {0, 0}};

// The check boxes that stand for one bit of a flags word.
enum Word { kA, kB, kC };
// Ties a check box to one bit of Working::flags. An inverted box is checked while its bit is
// clear: with 0x8000 set in word kA, box 1226 shows unchecked.
struct FlagBox {
  int id;
  Word word;
  WORD bit;
  bool inverted;
};
const FlagBox kBoxes[] = {{1221, kA, 0x1, false},  {1226, kA, 0x8000, true}, {1222, kB, 0x100, false},
                          {1223, kB, 0x20, false}, {1231, kB, 0x200, false}, {1224, kC, 0x1, false},
                          {2796, kA, 0x80, false}, {1225, kA, 0x8, false},   {1227, kA, 0x10, false},
                          {1228, kA, 0x20, false}};

// The dialog's working copy, on its window (DWLP_USER) from WM_INITDIALOG
// to WM_DESTROY: another sheet's dialog opened over it leaves it its own
// sheet and values.
struct Working {
  StrataUiState* s = nullptr;
  WORD flags[3] = {};
  // Loaded from field1068 apart from TakeFrom, which leaves it alone; Defaults sets it to 2.
  SHORT number = 0;
  // Holds hbrModeDefault minus 1, so a stored 2 becomes 1 and checks box 1234. Accept adds the 1
  // back.
  SHORT patternScaleLess1 = 0;
  bool bit = false;
  // The magnitude of prDensity; sign holds whether the stored value was zero or above.
  SHORT level = 0;
  bool sign = true;
};
// Null before WM_INITDIALOG has stored the copy and after WM_DESTROY has cleared it, so message
// handlers test it before use.
Working* WorkOf(HWND dialog) { return reinterpret_cast<Working*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

int PositionOf(const int* table, int n, int value, int fallback) {
  for (int i = 0; i < n; ++i)
    if (table[i] == value) return i;
  return fallback;
}

// The control may be a plain scroll bar or a trackbar, which take different messages. Positions
// run from 0 to last inclusive, and a template without the control is accepted.
void SetBar(HWND dialog, int id, int last, int position) {
  HWND bar = GetDlgItem(dialog, id);
  if (!bar) return;
  if (StrataIsScrollBar(bar)) {
    SetScrollRange(bar, SB_CTL, 0, last, TRUE);
    SetScrollPos(bar, SB_CTL, position, TRUE);
  } else {
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, last));
    SendMessageW(bar, TBM_SETPOS, TRUE, position);
  }
}

void EnableLevelItems(HWND dialog, bool on) {
  for (int id : {1237, 1238, 1239})
    if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on ? TRUE : FALSE);
}

// Redraws the controls from the working copy, except the ratio, which comes from the DEVMODE
// because that setting is not held back until OK.
void InitStrataAdvancedDlg(HWND dialog) {
  const Working& w = *WorkOf(dialog);
  const StrataDevmode& dm = *w.s->working;
  SetBar(dialog, kRatio, 3, PositionOf(kRatios, 4, dm.imageThinOut.get(), 2));
  SetDlgItemInt(dialog, kRatioText, static_cast<UINT>(dm.imageThinOut.get()), TRUE);
  for (const FlagBox& b : kBoxes) {
    // The stored bit and the inversion combine here: a set bit with inverted true gives unchecked,
    // a clear one gives checked.
    const bool set = (w.flags[b.word] & b.bit) != 0;
    StrataCheckItem(dialog, b.id, set != b.inverted);
  }
  StrataCheckItem(dialog, 1234, w.patternScaleLess1 == 1);
  StrataCheckItem(dialog, 1235, w.bit);
  StrataCheckItem(dialog, kLevelSign, w.sign);
  // A level outside 1 to 5 shows at position 3, which stands for level 4, but w.level keeps its
  // value until the bar is moved.
  SetBar(dialog, kLevel, 4, PositionOf(kLevels, 5, w.level, 3));
  EnableLevelItems(dialog, w.sign);
}

// Fills the copy from any DEVMODE, the real one on opening or the scratch one in Defaults, and
// writes nothing back.
void TakeFrom(Working& w, const StrataDevmode& dm) {
  w.flags[kA] = dm.detailFlags.get();
  w.flags[kB] = dm.colorFlags.get();
  w.flags[kC] = static_cast<WORD>(dm.overPrint.get());
  w.patternScaleLess1 = static_cast<SHORT>(dm.hbrModeDefault.get() - 1);
  w.bit = (dm.apColor.get() & 1) != 0;
  const SHORT level = dm.prDensity.get();
  // Splits the signed value: -3 gives level 3 with sign false, and 0 gives level 0 with sign true.
  w.level = static_cast<SHORT>(level < 0 ? -level : level);
  w.sign = level >= 0;
}

void Defaults(HWND dialog) {
  Working& w = *WorkOf(dialog);
  StrataUiState* s = w.s;
  // The model's values over a scratch copy; only the ratio goes to the
  // DEVMODE at once.
  StrataDevmode* real = s->working;
  StrataDevmode scratch = *real;
  // The reset routine works on the state's DEVMODE, so working points at the scratch copy during
  // the call. It must point back at the real one before anything else uses the state, as scratch
  // dies with this function.
  s->working = &scratch;
  StrataResetAdvancedDefaults(s, kStrataModelSource);
  s->working = real;
  real->imageThinOut.set(scratch.imageThinOut.get());
  // The low four bits of the color flags have no box here and survive the reset: a copy of 0x0123
  // and a default of 0x0200 give 0x0203.
  const WORD low = w.flags[kB] & 0xF;
  TakeFrom(w, scratch);
  w.flags[kB] = static_cast<WORD>((w.flags[kB] & ~0xFu) | low);
  w.number = 2;
  InitStrataAdvancedDlg(dialog);
}

// Writes the whole copy to the DEVMODE in one go, then derives the fields that depend on it, so
// the derived steps must stay after the plain ones.
void Accept(const Working& w) {
  StrataUiState* s = w.s;
  StrataDevmode& dm = *s->working;
  dm.colorFlags.set(w.flags[kB]);
  dm.detailFlags.set(w.flags[kA]);
  dm.overPrint.set(static_cast<SHORT>(w.flags[kC]));
  dm.hbrModeDefault.set(static_cast<SHORT>(w.patternScaleLess1 + 1));
  // Box 1235 owns bit 0 alone; the other bits of apColor pass through unchanged.
  dm.apColor.set(static_cast<SHORT>((dm.apColor.get() & ~1) | (w.bit ? 1 : 0)));
  dm.prDensity.set(static_cast<SHORT>(w.sign ? w.level : -w.level));
  // In print mode 1 at a resolved 1200 the effective hbrMode is double the chosen default: a
  // checked box 1234 gives hbrModeDefault 2 and hbrMode 4. Otherwise the two are equal.
  const bool twice =
      dm.printMode.get() == 1 && StrataResolveResolution(&s->caps, dm.pub.dmPrintQuality.get()) == 1200;
  dm.hbrMode.set(static_cast<SHORT>(twice ? 2 * dm.hbrModeDefault.get() : dm.hbrModeDefault.get()));
  dm.field1068.set(w.number);
  StrataResolveBlackFinish(&dm);
  // The public collate field counts as valid when its dmFields bit is set, so bit and value are
  // written together.
  dm.pub.dmFields.set(dm.pub.dmFields.get() | DM_COLLATE);
  dm.pub.dmCollate.set(dm.collate.get());
}

// Handles one WM_HSCROLL for any of the three bars. Moves adjust the position shown; the end
// message alone stores a value in the copy or the DEVMODE.
void Scrolled(HWND dialog, HWND bar, int code, int thumb) {
  Working& w = *WorkOf(dialog);
  StrataUiState* s = w.s;
  StrataDevmode& dm = *s->working;
  const int id = GetDlgCtrlID(bar);
  // The highest position of the bar that sent the message; -1 marks a control that is not ours and
  // is ignored.
  const int last = id == kLevel ? 4 : id == kProcessingBar ? 2 : id == kRatio ? 3 : -1;
  if (last < 0) return;
  const bool scrollBar = StrataIsScrollBar(bar);
  // During a drag the position comes from the message. Otherwise the control is asked, and a
  // trackbar has already moved by then while a scroll bar has not, hence the manual steps below
  // for scroll bars.
  int position = code == SB_THUMBTRACK ? thumb
                 : scrollBar          ? GetScrollPos(bar, SB_CTL)
                                      : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  switch (code) {
    case SB_LINEUP: case SB_PAGEUP:
      StrataMarkDriverSettingModified(GetParent(dialog), s);
      if (scrollBar) --position;
      break;
    case SB_LINEDOWN: case SB_PAGEDOWN:
      StrataMarkDriverSettingModified(GetParent(dialog), s);
      if (scrollBar) ++position;
      break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = last; break;
    default: break;
  }
  // Keeps the position a valid index into kLevels and kRatios, for instance after a line-up step
  // at 0 gives -1.
  position = std::clamp(position, 0, last);
  // TB_ENDTRACK has the same value as SB_ENDSCROLL, so this branch serves both kinds of control.
  if (code == TB_ENDTRACK) {
    bool changed = false;
    if (id == kLevel) {
      changed = w.level != kLevels[position];
      w.level = static_cast<SHORT>(kLevels[position]);
      // The sign is applied again at each store: level 4 with the sign box cleared is written as
      // -4.
      dm.prDensity.set(static_cast<SHORT>(w.sign ? w.level : -w.level));
    } else if (id == kProcessingBar) {
      changed = dm.tonerSave.get() != position;
      dm.tonerSave.set(static_cast<SHORT>(position));
    } else {
      changed = dm.imageThinOut.get() != kRatios[position];
      dm.imageThinOut.set(static_cast<SHORT>(kRatios[position]));
    }
    // The page hears of real changes only; letting go of the thumb where it started sends nothing.
    if (changed) StrataNotifyPageChanged(GetParent(dialog));
    if (!scrollBar) SendMessageW(bar, TBM_SETPOS, TRUE, position);
  } else if (scrollBar) {
    SetScrollPos(bar, SB_CTL, position, TRUE);
  }
  // Shows the stored ratio, so the number follows the end of a drag, not the drag itself.
  if (id == kRatio) SetDlgItemInt(dialog, kRatioText, static_cast<UINT>(dm.imageThinOut.get()), TRUE);
}

bool AllHeld() {
  // GetKeyState sets the high bit for a key that is down, which makes the SHORT negative.
  return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) < 0 && GetKeyState(VK_SHIFT) < 0;
}

}  // namespace

INT_PTR CALLBACK AdvancedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Working* w = WorkOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = reinterpret_cast<StrataUiState*>(lparam);
      // The parameter must be a state with a working DEVMODE. Otherwise the dialog closes as
      // cancelled, with no copy attached.
      if (!s || !s->working) {
        EndDialog(dialog, IDCANCEL);
        return FALSE;
      }
      w = new Working{s};
      // Must come before InitStrataAdvancedDlg, which finds the copy through the window.
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(w));
      // The dialog's parent is the page and the page's parent is the sheet, whose font is taken
      // over.
      HWND sheet = GetParent(GetParent(dialog));
      SetFontOnDialog(dialog, sheet ? static_cast<WPARAM>(SendMessageW(sheet, WM_GETFONT, 0, 0)) : 0);
      StrataSetItemTexts(dialog, kTexts, s->modules.strings);
      SetDialogTitle(dialog, 2005, s->modules.strings);
      TakeFrom(*w, *s->working);
      w->number = s->working->field1068.get();
      const bool mkk = (s->caps.flags.get() & kCapMKK) != 0;
      if (!mkk) StrataShowItem(dialog, 1223, false);
      StrataShowItem(dialog, 1221, true);
      for (int id = 2789; id <= 2793; ++id)
        if (HWND item = GetDlgItem(dialog, id)) ShowWindow(item, SW_HIDE);
      // Item 2794 appears only if Ctrl, Alt and Shift are all down while the dialog opens.
      StrataShowItem(dialog, kHidden, AllHeld());
      StrataShowItem(dialog, 2795, false);
      InitStrataAdvancedDlg(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!w) return FALSE;
      const int id = LOWORD(wparam);
      for (const FlagBox& b : kBoxes)
        if (b.id == id) {
          // The copy decides the check mark: the bit is flipped first, then the box is drawn from
          // it. A new flag box needs just a row in kBoxes.
          w->flags[b.word] ^= b.bit;
          StrataCheckItem(dialog, id, ((w->flags[b.word] & b.bit) != 0) != b.inverted);
          return TRUE;
        }
      switch (id) {
        case 1234:
          w->patternScaleLess1 = w->patternScaleLess1 == 1 ? 0 : 1;
          StrataCheckItem(dialog, 1234, w->patternScaleLess1 == 1);
          return TRUE;
        case 1235:
          w->bit = !w->bit;
          StrataCheckItem(dialog, 1235, w->bit);
          return TRUE;
        case kLevelSign:
          w->sign = !w->sign;
          StrataCheckItem(dialog, kLevelSign, w->sign);
          // The magnitude controls are usable only while the sign box is checked.
          EnableLevelItems(dialog, w->sign);
          return TRUE;
        case kDefaults: Defaults(dialog); return TRUE;
        case kHelpButton: HtmlHelpW(dialog, StrataHelpFilePath(), HH_HELP_CONTEXT, 5172); return TRUE;
        case IDOK: {
          BOOL ok = FALSE;
          const UINT number = GetDlgItemInt(dialog, kNumber, &ok, FALSE);
          // An absent, empty or non-numeric field leaves the number as loaded or reset.
          if (ok && GetDlgItem(dialog, kNumber)) w->number = static_cast<SHORT>(number);
          Accept(*w);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default: return FALSE;
      }
    }
    case WM_HSCROLL:
      // A zero lparam means the window's own scroll bar, which has no control to look up.
      if (w && lparam) Scrolled(dialog, reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      ShowContextHelpPopup(HelpTarget(message, wparam, lparam), kHelp, StrataHelpFilePath());
      return TRUE;
    case WM_DESTROY:
      // The pointer is cleared before the copy is freed, so a later message finds null. After a
      // failed WM_INITDIALOG w is null and the delete does nothing.
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      delete w;
      return FALSE;
    default: return FALSE;
  }
}
