/*
 * Edits one watermark definition in a modal dialog while a preview control follows each step.
 * WM_INITDIALOG attaches the state to the window and fills the controls from the entry; afterwards
 * commands go to Command and scroll messages to Scrolled. A bar or spin does not touch the entry
 * itself: it writes the number edit, whose change notice runs NumberChanged, and that updates
 * entry, bar and preview. The `filling` flag keeps the dialog's own writes out of that path.
 * Changes reach the caller's entry at once, before OK, so a caller that wants IDCANCEL to discard
 * them has to pass a copy.
 */
#include "driver/common/dialogs/watermark_edit.h"

#include <algorithm>
#include <cwchar>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/watermark_dialog.h"
#include "driver/common/dialogs/watermark_fields.h"
#include "driver/core/language.h"
#include "platform/gdi/engine.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/spin.h"

namespace {

// The trim radios and the item boxes are runs of consecutive ids, and code below computes with
// them: radio 1023 stands for trim 2, box 1043 for bit 2.
constexpr int kText = 1011, kSizeEdit = 1013, kSizeBar = 1014, kAngleEdit = 1016, kAngleBar = 1017, kFont = 1018,
              kColor = 1019, kPreview = 912, kTrimNone = 1021, kTrimLast = 1024, kPosition = 1031, kXEdit = 1034,
              kXSpin = 1035, kYEdit = 1037, kYSpin = 1038, kSizeSpin = 2717, kAngleSpin = 2718, kOffsetsZero = 2719,
              kOffsetsSet = 2720, kXBar = 2721, kYBar = 2722, kItemFirst = 1041, kItemLast = 1044;

// An open dialog's state, kept on its window from WM_INITDIALOG to WM_DESTROY.
struct Open {
  // Borrowed from the caller, so the request and its entry must outlive the dialog.
  WatermarkEditRequest* r = nullptr;
  bool filling = false;  // edits set by the dialog itself are no user change
  // One buffer per edit for the module's filters: 0 text, 1 size, 2 angle, 3 X, 4 Y. They live
  // here because a filter needs its text again at a later notice.
  WCHAR saved[5][64] = {};
};
// Null before WM_INITDIALOG, after WM_DESTROY, and for the whole life of a dialog opened without
// an entry.
Open* Of(HWND d) { return reinterpret_cast<Open*>(GetWindowLongPtrW(d, DWLP_USER)); }

// Needs the state to exist; a state is only made for a request with an entry, so the entry needs
// no check of its own.
WatermarkListEntry& E(HWND d) { return *Of(d)->r->entry; }

void Preview(HWND d, UINT message, WPARAM w, LPARAM l) { SendDlgItemMessageW(d, kPreview, message, w, l); }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

// Told by window class, because a template may carry either control under the same id. A missing
// control leaves the name empty and counts as no scroll bar.
bool IsScrollBar(HWND d, int id) {
  WCHAR name[32] = {};
  GetClassNameW(GetDlgItem(d, id), name, 32);
  return std::u16string_view(name) == u"ScrollBar";
}

// A size or angle bar (or the scroll bar in its place) set to range and position.
void SetBar(HWND d, int id, LONG low, LONG high, LONG pos) {
  if (IsScrollBar(d, id)) {
    // The range goes first, since a position is cut to the range in force; the redraw is left to
    // the position call.
    SetScrollRange(GetDlgItem(d, id), SB_CTL, low, high, FALSE);
    SetScrollPos(GetDlgItem(d, id), SB_CTL, pos, TRUE);
  } else {
    // The trackbar takes both ends as signed 16-bit halves, so -180 travels as 0xFF4C.
    SendDlgItemMessageW(d, id, TBM_SETRANGE, TRUE, MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
    SendDlgItemMessageW(d, id, TBM_SETPAGESIZE, 0, 10);
    SendDlgItemMessageW(d, id, TBM_SETPOS, TRUE, pos);
  }
}
LONG BarPos(HWND d, int id) {
  if (IsScrollBar(d, id)) return GetScrollPos(GetDlgItem(d, id), SB_CTL);
  return static_cast<LONG>(SendDlgItemMessageW(d, id, TBM_GETPOS, 0, 0));
}

// Setting the text sends EN_CHANGE before the call returns; the flag makes NumberChanged ignore
// it. A caller therefore has to update entry, bar and preview itself.
void SetNumber(HWND d, int id, LONG v) {
  Of(d)->filling = true;
  SetDlgItemInt(d, id, static_cast<UINT>(v), TRUE);
  Of(d)->filling = false;
}

// Accepts an optional minus and digits only. An empty text, a lone minus or another character
// gives false and leaves `out` as it was, so a half-typed number changes nothing.
bool ReadNumber(HWND d, int id, LONG* out) {
  WCHAR text[16] = {};
  GetDlgItemTextW(d, id, text, 16);
  const WCHAR* p = text;
  const bool negative = *p == u'-';
  if (negative) ++p;
  if (!*p) return false;
  LONG v = 0;
  for (; *p; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    // The cap prevents overflow on long input and still lies beyond every field's range, so the
    // callers' range checks see it as too large.
    v = std::min<LONG>(v * 10 + (*p - u'0'), 100000);
  }
  *out = negative ? -v : v;
  return true;
}

// Both offsets in one value, X in the low and Y in the high half: X -1 and Y 2 give 0x0002FFFF.
// The clamp keeps each within 16 signed bits.
LPARAM Offsets(HWND d) {
  const LONG x = std::clamp<LONG>(E(d).offsetX, -1000, 1000), y = std::clamp<LONG>(E(d).offsetY, -1000, 1000);
  return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
}

// Governs the offset controls and the trim radios together, since base position 7 takes neither.
void EnableOffsets(HWND d, bool on) {
  for (int id = 1033; id <= 1038; ++id) Enable(d, id, on);
  // Trim radios hidden for information items stay disabled.
  const bool trims = on && !(E(d).infoItems & 0xF);
  for (int id = kTrimNone; id <= kTrimLast; ++id) Enable(d, id, trims);
}

void ShowItemsText(HWND d) {
  // Two sets of four strings, picked by the font's character set. With set 0 and items 0 and 2
  // ticked, strings 1711 and 1713 are joined by a space.
  const UINT base = E(d).charSet >= 128 ? 1707 : 1711;
  std::u16string text;
  for (int bit = 0; bit < 4; ++bit)
    if (E(d).infoItems & (1u << bit)) {
      WCHAR part[65] = {};
      LoadResString(Of(d)->r->strings, base + bit, part, 65);
      if (!text.empty()) text += u' ';
      text += part;
    }
  Preview(d, kPreviewText, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

// An entry with information items has no trim and no text of its own to type, so the trim is reset
// and the text edit disabled.
void ShowItemGroups(HWND d) {
  const bool items = (E(d).infoItems & 0xF) != 0;
  if (items) E(d).trim = 0;
  Enable(d, kText, !items && Of(d)->r->mayChange);
  ShowWatermarkItemGroups(d, items);
  CheckWatermarkItems(d, E(d).infoItems);
}

// Brings the entry into range first, so that bars, edits and preview all start from the same
// values.
void FillControls(HWND d) {
  WatermarkListEntry& e = E(d);
  CorrectWatermarkEntry(&e);
  SetBar(d, kSizeBar, 1, 600, e.size);
  SetBar(d, kAngleBar, -180, 180, e.angle);
  SetBar(d, kXBar, -1000, 1000, e.offsetX);
  SetBar(d, kYBar, -1000, 1000, e.offsetY);
  for (int id : {kSizeSpin, kAngleSpin, kXSpin, kYSpin}) SetDirectionOnly(d, id);
  LimitWatermarkEdits(d);
  FillWatermarkPositions(d, 8, e.basePosition, LoadResString, Of(d)->r->strings);
  SetNumber(d, kSizeEdit, e.size);
  SetNumber(d, kAngleEdit, e.angle);
  SetNumber(d, kXEdit, e.offsetX);
  SetNumber(d, kYEdit, e.offsetY);
  // Command still copies the text back and sets the OK button on this notice; the flag only holds
  // back the preview, which gets its text at the end.
  Of(d)->filling = true;
  SetDlgItemTextW(d, kText, e.text);
  Of(d)->filling = false;
  CheckDlgButton(d, e.offsetX || e.offsetY ? kOffsetsSet : kOffsetsZero, BST_CHECKED);
  CheckDlgButton(d, e.offsetX || e.offsetY ? kOffsetsZero : kOffsetsSet, BST_UNCHECKED);
  // Comes before the trim radios are ticked, because it may reset the trim.
  ShowItemGroups(d);
  for (int id = kTrimNone; id <= kTrimLast; ++id)
    CheckDlgButton(d, id, id - kTrimNone == e.trim ? BST_CHECKED : BST_UNCHECKED);
  if (e.basePosition == 7) e.trim = 0;
  // Has to follow ShowItemGroups, which enables the whole trim group when it shows it.
  EnableOffsets(d, e.basePosition != 7 && Of(d)->r->mayChange);
  Enable(d, IDOK, e.text[0] != 0);
  Preview(d, kPreviewSize, 0, e.size);
  // The preview takes angles from 0 up, so -45 is sent as 315.
  Preview(d, kPreviewAngle, 0, e.angle < 0 ? e.angle + 360 : e.angle);
  Preview(d, kPreviewColor, 0, std::min<DWORD>(e.color, 0xFFFFFF));
  Preview(d, kPreviewPosition, 0, e.basePosition);
  Preview(d, kPreviewTrim, 0, e.trim);
  const LOGFONTW font = WatermarkEntryFont(e);
  Preview(d, kPreviewFont, 0, reinterpret_cast<LPARAM>(&font));
  Preview(d, kPreviewOffsets, 1, Offsets(d));
  if (Of(d)->r->paper) Of(d)->r->paper(d, Of(d)->r->context);
  if (e.infoItems & 0xF)
    ShowItemsText(d);
  else
    Preview(d, kPreviewText, 1, reinterpret_cast<LPARAM>(e.text));
}

// The last reading on OK. An unreadable edit keeps the entry's value, and a number out of range is
// clamped: an angle of 200, refused while typing, is stored as 180 here.
void ReadFields(HWND d) {
  WatermarkListEntry& e = E(d);
  LONG v = 0;
  if (ReadNumber(d, kSizeEdit, &v)) e.size = static_cast<WORD>(std::clamp<LONG>(v, 1, 600));
  if (ReadNumber(d, kAngleEdit, &v)) e.angle = static_cast<SHORT>(std::clamp<LONG>(v, -180, 180));
  if (ReadNumber(d, kXEdit, &v)) e.offsetX = std::clamp<LONG>(v, -1000, 1000);
  if (ReadNumber(d, kYEdit, &v)) e.offsetY = std::clamp<LONG>(v, -1000, 1000);
  e.color = std::min<DWORD>(e.color, 0xFFFFFF);
  // With information items the edit is disabled and the entry's text stays as it is.
  if (!(e.infoItems & 0xF)) GetDlgItemTextW(d, kText, e.text, 64);
}

// A number edit changed by the user: the bar, the entry and the preview follow.
void NumberChanged(HWND d, int id) {
  if (Of(d)->filling) return;
  WatermarkListEntry& e = E(d);
  LONG v = 0;
  const bool ok = ReadNumber(d, id, &v);
  switch (id) {
    case kSizeEdit:
      if (!ok) return;
      // Zero is no size. Emptying the edit sends another change notice, which ends at the failed
      // read, so the entry keeps its last size.
      if (v == 0) {
        SetDlgItemTextW(d, id, u"");
        return;
      }
      v = std::clamp<LONG>(v, 1, 600);
      Preview(d, kPreviewSize, 1, v);
      if (v != e.size) {
        e.size = static_cast<WORD>(v);
        SetBar(d, kSizeBar, 1, 600, v);
      }
      return;
    case kAngleEdit:
      if (!ok) return;
      // An angle out of range is refused with a beep, where size and offsets are clamped; entry,
      // bar and preview keep the last good angle.
      if (v < -180 || v > 180) {
        MessageBeep(0xFFFFFFFFu);
        return;
      }
      Preview(d, kPreviewAngle, 1, v < 0 ? v + 360 : v);
      e.angle = static_cast<SHORT>(v);
      SetBar(d, kAngleBar, -180, 180, v);
      return;
    default:
      if (!ok) return;
      v = std::clamp<LONG>(v, -1000, 1000);
      (id == kXEdit ? e.offsetX : e.offsetY) = v;
      SetBar(d, id == kXEdit ? kXBar : kYBar, -1000, 1000, v);
      Preview(d, kPreviewOffsets, 1, Offsets(d));
      // The two radios mirror the offsets: one nonzero offset is enough to tick the second.
      CheckDlgButton(d, kOffsetsSet, e.offsetX || e.offsetY ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(d, kOffsetsZero, e.offsetX || e.offsetY ? BST_UNCHECKED : BST_CHECKED);
      return;
  }
}

using Field = WatermarkNumberField;

// Scroll messages name their sender by window handle, so the fields are searched by handle rather
// than by id.
const Field* FieldOf(HWND d, HWND control) {
  for (const Field& f : kWatermarkNumberFields)
    if (GetDlgItem(d, f.bar) == control || GetDlgItem(d, f.spin) == control) return &f;
  return nullptr;
}

// An unreadable edit counts as the low end: with the size edit empty, one spin step up gives 2.
LONG CurrentValue(HWND d, const Field& f) {
  LONG v = 0;
  return ReadNumber(d, f.edit, &v) ? std::clamp(v, f.low, f.high) : f.low;
}

}  // namespace

// The ranges are repeated as numbers in FillControls, ReadFields and NumberChanged; a change here
// has to be made there too.
const WatermarkNumberField kWatermarkNumberFields[4] = {{kSizeEdit, kSizeBar, kSizeSpin, 1, 600},
                                                        {kAngleEdit, kAngleBar, kAngleSpin, -180, 180},
                                                        {kXEdit, kXBar, kXSpin, -1000, 1000},
                                                        {kYEdit, kYBar, kYSpin, -1000, 1000}};

void SetWatermarkBar(HWND d, int id, LONG low, LONG high, LONG pos) { SetBar(d, id, low, high, pos); }

// Uses the controls alone and not this dialog's state, so another module's dialog procedure can
// call it for the same template.
bool ScrollWatermarkField(HWND d, WPARAM wparam, HWND control) {
  const Field* f = FieldOf(d, control);
  if (!f) return false;
  const int code = LOWORD(wparam);
  LONG v = CurrentValue(d, *f);
  if (control == GetDlgItem(d, f->spin)) {
    // The spin only tells a direction; past either end the value wraps.
    const int step = SpinStep(code, static_cast<SHORT>(HIWORD(wparam)));
    // A notice without a step is still this field's message, hence true with nothing changed.
    if (!step) return true;
    v += step;
    // Size 600 stepped up becomes 601 and wraps to 1; size 1 stepped down becomes 0 and wraps to
    // 600.
    if (v > f->high) v = f->low;
    if (v < f->low) v = f->high;
  } else if (IsScrollBar(d, f->bar)) {
    switch (code) {
      case SB_LINEUP: v -= 1; break;
      case SB_LINEDOWN: v += 1; break;
      case SB_PAGEUP: v -= 10; break;
      case SB_PAGEDOWN: v += 10; break;
      case SB_THUMBPOSITION:
      // The position arrives as an unsigned half word; the cast restores the sign, so 0xFFA6 is
      // -90 again.
      case SB_THUMBTRACK: v = static_cast<SHORT>(HIWORD(wparam)); break;
      default: return true;
    }
    v = std::clamp(v, f->low, f->high);
  } else {
    // A trackbar has already moved when it notifies, so its position is read. A scroll bar control
    // does not move by itself, which is why the branch above computes one.
    v = std::clamp(BarPos(d, f->bar), f->low, f->high);
  }
  // A bar that ends where the edit already stands, as when a drag is released, causes no second
  // change notice.
  if (v == CurrentValue(d, *f) && control != GetDlgItem(d, f->spin)) return true;
  SetBar(d, f->bar, f->low, f->high, v);
  SetDlgItemInt(d, f->edit, static_cast<UINT>(v), TRUE);  // its change notice updates entry and preview
  return true;
}

namespace {

// The read-only setup does not disable the size and angle spins; this check keeps them from
// changing the entry.
void Scrolled(HWND d, WPARAM wparam, HWND control) {
  if (Of(d)->r->mayChange) ScrollWatermarkField(d, wparam, control);
}

// Leaving the chooser returns size 0 and keeps the entry untouched.
void ChooseFont(HWND d) {
  WatermarkListEntry& e = E(d);
  LOGFONTW font = WatermarkEntryFont(e);
  font.lfOutPrecision = 7;
  const int size = ChooseWatermarkFont(d, &font);
  if (!size) return;
  std::copy_n(font.lfFaceName, 32, e.faceName);
  e.faceName[31] = 0;
  e.weight = font.lfWeight;
  e.italic = font.lfItalic;
  e.charSet = font.lfCharSet;
  // The entry holds points while `lfHeight` holds pixels, so the size is taken from the chooser's
  // result.
  e.size = static_cast<WORD>(size);
  SetNumber(d, kSizeEdit, e.size);
  SetBar(d, kSizeBar, 1, 600, e.size);
  Preview(d, kPreviewFont, 1, reinterpret_cast<LPARAM>(&font));
  Preview(d, kPreviewOffsets, 1, Offsets(d));
  // The new font may have another character set, which selects the other set of item strings.
  if (e.infoItems & 0xF) ShowItemsText(d);
}

void ToggleItem(HWND d, int id) {
  WatermarkListEntry& e = E(d);
  e.infoItems = ToggleWatermarkItem(e.infoItems, id - kItemFirst);
  // All boxes are set again from the entry, so the last item shows its tick even when unticking it
  // was refused.
  CheckWatermarkItems(d, e.infoItems);
  ShowItemsText(d);
  NotifyParentChanged(d);
}

void Command(HWND d, int id, int code) {
  WatermarkEditRequest& r = *Of(d)->r;
  WatermarkListEntry& e = E(d);
  switch (id) {
    case kText:
      // The filter goes first because it may put the old text back; the entry then reads what the
      // edit really holds.
      if (r.textEdit) r.textEdit(d, code, id, u"", 32, 0xFFFF, 63, Of(d)->saved[0], 64, 8);
      if (code == EN_CHANGE) {
        GetDlgItemTextW(d, kText, e.text, 64);
        if (!Of(d)->filling) Preview(d, kPreviewText, 1, reinterpret_cast<LPARAM>(e.text));
        Enable(d, IDOK, e.text[0] != 0);
      }
      return;
    case kSizeEdit:
    case kAngleEdit:
    case kXEdit:
    case kYEdit: {
      const int slot = id == kSizeEdit ? 1 : id == kAngleEdit ? 2 : id == kXEdit ? 3 : 4;
      const LONG def = id == kSizeEdit ? 72 : id == kAngleEdit ? 45 : 0;
      // The filter lets a size of 0 pass although the entry's lowest is 1; NumberChanged deals
      // with the 0.
      const LONG low = id == kSizeEdit ? 0 : id == kAngleEdit ? -180 : -1000;
      const LONG high = id == kSizeEdit ? 600 : id == kAngleEdit ? 180 : 1000;
      if (r.numericEdit) r.numericEdit(d, code, id, def, low, high, Of(d)->saved[slot], id != kSizeEdit);
      if (code == EN_CHANGE) NumberChanged(d, id);
      return;
    }
    case kPosition:
      if (code == CBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessageW(d, kPosition, CB_GETCURSEL, 0, 0);
        // CB_ERR, negative, means nothing is selected.
        if (at < 0) return;
        // The code comes from the item's data, not its index, so it holds in a sorted list too.
        const auto pos = static_cast<SHORT>(SendDlgItemMessageW(d, kPosition, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        Preview(d, kPreviewPosition, 0, pos);
        // A new base position starts without offsets. SetNumber keeps NumberChanged out, so the
        // entry, the bars and the preview are set by the lines that follow.
        SetNumber(d, kXEdit, 0);
        SetNumber(d, kYEdit, 0);
        e.offsetX = e.offsetY = 0;
        SetBar(d, kXBar, -1000, 1000, 0);
        SetBar(d, kYBar, -1000, 1000, 0);
        Preview(d, kPreviewOffsets, 1, Offsets(d));
        e.basePosition = pos;
        if (pos == 7) {
          e.trim = 0;
          for (int t = kTrimNone; t <= kTrimLast; ++t) CheckDlgButton(d, t, t == kTrimNone ? BST_CHECKED : BST_UNCHECKED);
        }
        // Reads the entry's items to decide on the trim radios, and turns offsets and trims off
        // together for position 7.
        EnableOffsets(d, pos != 7);
      }
      return;
    case kFont: ChooseFont(d); return;
    case kColor:
      if (ChooseWatermarkColor(d, r.iniFile, r.colorSection, &e)) Preview(d, kPreviewColor, 1, std::min<DWORD>(e.color, 0xFFFFFF));
      return;
    case kOffsetsZero:
      SetNumber(d, kYEdit, 0);
      SetDlgItemInt(d, kXEdit, 0, TRUE);
      e.offsetY = 0;
      // Runs once more after `offsetY` is zero: the notice from setting X still saw the old Y, so
      // only this call gives the radios and the preview two zero offsets.
      NumberChanged(d, kXEdit);
      return;
    case IDOK:
      ReadFields(d);
      EndDialog(d, IDOK);
      return;
    case IDCANCEL: EndDialog(d, IDCANCEL); return;
    case 50:
      if (r.helpFile && *r.helpFile) HtmlHelpW(d, r.helpFile, HH_HELP_CONTEXT, 5760);
      return;
    default:
      if (id >= kTrimNone && id <= kTrimLast) {
        e.trim = static_cast<SHORT>(id - kTrimNone);
        Preview(d, kPreviewTrim, 1, e.trim);
      } else if (id >= kItemFirst && id <= kItemLast) {
        ToggleItem(d, id);
      }
      return;
  }
}

}  // namespace

INT_PTR CALLBACK WatermarkEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<WatermarkEditRequest*>(lparam);
      if (!request || !request->entry) return TRUE;  // no state: OK and Cancel only end it
      // Owned by the window and freed in WM_DESTROY. It must be in place before FillControls,
      // which reaches the entry through it.
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(new Open{request}));
      SetDialogTitle(dialog, 10400, request->strings);
      SetFontOnDialog(dialog, request->font);
      FillControls(dialog);
      // Comes after FillControls, which enables some of these controls itself.
      if (!request->mayChange)
        for (int id : {916, 1013, 1016, 1019, 1034, 1037, 1011, 1018, 1014, 1017, 2721, 2722, 1012, 1015, 1033, 1036})
          Enable(dialog, id, false);
      return TRUE;
    }
    case WM_COMMAND:
      // Without state there is no entry to work on; the dialog can still be closed.
      if (!Of(dialog)) {
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      Command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU: {
      // Pairs of control id and help topic, closed by a zero pair.
      static const ContextHelpId kHelp[] = {
          {2716, 5770}, {1011, 5770}, {1012, 5780}, {1013, 5780}, {1014, 5780}, {1015, 5790}, {1016, 5790},
          {1017, 5790}, {1019, 5810}, {1018, 5800}, {912, 5710},  {1020, 5820}, {1021, 5820}, {1022, 5820},
          {1023, 5820}, {1024, 5820}, {1030, 5830}, {1031, 5830}, {1032, 5830}, {1033, 5830}, {1034, 5830},
          {1035, 5830}, {1036, 5830}, {1037, 5830}, {1038, 5830}, {1040, 5831}, {1041, 5831}, {1042, 5831},
          {1043, 5831}, {1044, 5831}, {50, 5640},   {0, 0}};
      if (!Of(dialog)) return FALSE;
      ShowContextHelpPopup(HelpTarget(message, wparam, lparam), kHelp, Of(dialog)->r->helpFile);
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (Of(dialog)) Scrolled(dialog, wparam, reinterpret_cast<HWND>(lparam));
      return TRUE;
    case WM_DESTROY:
      delete Of(dialog);
      // Cleared so that messages arriving after WM_DESTROY find no state instead of a freed one.
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}
