/*
 * Runs three nested dialogs on the one watermark list of the sheet state: the list, the editor of
 * a watermark, and its font. Work passes through the list's edit() record: a selection is copied
 * into it, the editor's controls and the preview use it, and the list dialog stores it with Add or
 * Replace when the editor ends with 1. The Font dialog has working values of its own and copies
 * them to edit() on OK. SavePsWatermarkList later applies and frees the list. Writes to fields are
 * fenced by g_writing, since they raise the same notifications as typing.
 */
#include "psplugin/ui/ps_watermark_dialogs.h"

#include <algorithm>
#include <string>

#include "driver/common/dialogs/watermark_store.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/format.h"
#include "platform/strings/locale.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/ps_watermark_list.h"
#include "psplugin/ui/ps_watermark_preview.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/ui/sheet_dialog.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_messages.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

// Position, size and style names are runs of consecutive string ids, indexed by adding the list
// row: 8054-8060 for the 7 positions, 8061-8076 for the 16 sizes, 8077-8080 for the 4 styles. The
// runs touch, so none can grow without moving the next.
constexpr UINT kNoneText = 8050, kDefaultFace = 8052, kCustomColorSection = 8053, kPositionNames = 8054,
               kSizeNames = 8061, kStyleNames = 8077, kListFull = 10040, kWarning = 10041;
constexpr LCID kJapanese = 0x0411;
// Entry k is the size taken when row k of the size list is chosen, and the row's text is string
// kSizeNames + k. Both must keep the same order: row 5 is size 14.
constexpr DWORD kFontSizes[16] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The colour chooser's custom colours, process-wide.
DWORD g_customColors[16] = {0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0,
                            0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0};
// The Font dialog's working values, on its window (GWLP_USERDATA: the frame
// keeps the sheet state in DWLP_USER) so that each Font dialog has its own.
struct FontWork {
  DWORD fontNumber, size, weight;
  BYTE italic;
};
// Without a record on the window, as before InitFont and after WM_DESTROY, the caller gets a
// shared fallback record instead of a null reference.
FontWork& FontOf(HWND dialog) {
  static FontWork none{};
  auto* work = reinterpret_cast<FontWork*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  return work ? *work : none;
}
// Set while a dialog writes its own fields; held only within one call, never
// across messages, so one flag serves every dialog.
bool g_writing = false;

std::u16string Text(UINT id) {
  WCHAR text[600] = {};
  LoadStringByLanguage(UiState().pluginModule, id, text, 600);
  return text;
}

PsOemDevmode* PartOf(const PsUiSheetState& s) {
  return s.init ? static_cast<PsOemDevmode*>(s.init->pOEMDM) : nullptr;
}

void Changed(HWND dialog) { SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0); }

bool Has(HWND dialog, int id) { return GetDlgItem(dialog, id) != nullptr; }

void PutText(HWND dialog, int id, const std::u16string& text) {
  if (!Has(dialog, id)) return;
  // The old value is put back rather than false: ReadEditControls reaches this through
  // ReadAdjustment with the flag already set, and clearing it would let its remaining field writes
  // re-enter EditCommand.
  const bool was = g_writing;
  g_writing = true;
  SetDlgItemTextW(dialog, id, text.c_str());
  g_writing = was;
}

void PutNumber(HWND dialog, int id, LONG value) { PutText(dialog, id, ze::FormatW(u"%ld", static_cast<long>(value))); }

std::u16string FieldText(HWND dialog, int id, int capacity) {
  std::u16string text(static_cast<size_t>(capacity) + 1, u'\0');
  text.resize(static_cast<size_t>(GetDlgItemTextW(dialog, id, text.data(), capacity + 1)));
  return text;
}

void CopyText(WCHAR* out, size_t capacity, const std::u16string& text) {
  // One place is kept for the terminator and longer text is cut. The capacity must be at least 1,
  // since 0 - 1 wraps to a huge count.
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = u'\0';
}

// The edit buffer holds the selected entry, its text empty for None.
void EditFromSelection(PsWatermarkList& list) {
  list.edit() = list.entry(list.selection());
  // Entry 0 is None. Its other fields serve as the starting values of a new watermark, but its
  // display text must not become watermark text.
  if (list.selection() == 0) list.edit().text[0] = u'\0';
}

// Paints at once, straight onto the control, after a change. The WM_DRAWITEM branch in DialogProc
// draws from the same edit() record when the system asks for a repaint.
void RedrawPreview(HWND dialog, const PsUiSheetState& s) {
  HWND control = GetDlgItem(dialog, kWatermarkPreview);
  if (!control || !s.watermarks) return;
  RECT r{};
  GetClientRect(control, &r);
  HDC dc = GetDC(control);
  PaintPsWatermarkPreview(UiState().pluginModule, dc, r.right - r.left, r.bottom - r.top, s.watermarks->edit(),
                          s.init ? s.init->pPublicDM : nullptr, s.watermarks->fontFile);
  ReleaseDC(control, dc);
}

void UpdateButtons(HWND dialog, const PsWatermarkList& list) {
  for (int id : {kWmDelete, kWmEdit})
    if (Has(dialog, id)) EnableWindow(GetDlgItem(dialog, id), list.selection() != 0);
}

// Serves both the list dialog and the editor; the Has tests and PutText skip the controls a dialog
// lacks. In the editor the text must be written before the bars are moved: the bar messages end in
// ReadEditControls, which copies the text field back into edit(), the very record being shown.
void ShowInControls(HWND dialog, const PsUiSheetState& s) {
  const PsWatermarkList& list = *s.watermarks;
  const PsWatermarkRecord& w = list.edit();
  if (Has(dialog, kWmList)) {
    SendDlgItemMessageW(dialog, kWmList, LB_RESETCONTENT, 0, 0);
    // count() leaves out None, hence the <=: three watermarks give four rows. A row's position is
    // its entry number, which WatermarksCommand relies on.
    for (DWORD i = 0; i <= list.count(); ++i)
      SendDlgItemMessageW(dialog, kWmList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.entry(i).text));
    SendDlgItemMessageW(dialog, kWmList, LB_SETCURSEL, list.selection(), 0);
  }
  PutText(dialog, kWmText, list.selection() == 0 ? u"" : w.text);
  if (Has(dialog, kWmSizeBar))
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, w.size), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kWmSizeBar)));
  // The dialog is sent the message a drag of the bar would cause, so that Scrolled writes the
  // number field too. The value travels in the high word: -45 goes as 65491 and DialogProc turns
  // it back through SHORT.
  if (Has(dialog, kWmAngleBar))
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(w.angle)),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kWmAngleBar)));
  if (Has(dialog, kWmFirstPageOnly)) CheckDlgButton(dialog, kWmFirstPageOnly, w.firstPageOnly ? BST_CHECKED : BST_UNCHECKED);
  PutNumber(dialog, kWmX, w.adjustX);
  PutNumber(dialog, kWmY, w.adjustY);
  if (Has(dialog, kWmPosition)) SendDlgItemMessageW(dialog, kWmPosition, CB_SETCURSEL, w.position, 0);
  // The four radio buttons have consecutive ids and the style is the offset from the first. A
  // stored style above 3 shows as the last button.
  if (Has(dialog, kWmFrameFirst)) CheckRadioButton(dialog, kWmFrameFirst, kWmFrameFirst + 3, kWmFrameFirst + std::min<int>(w.frameStyle, 3));
  if (Has(dialog, kWmBackground)) CheckDlgButton(dialog, kWmBackground, w.background ? BST_CHECKED : BST_UNCHECKED);
  RedrawPreview(dialog, s);
}

// ---- the Watermarks dialog ----------------------------------------------

std::u16string WatermarkFontFile(const PsUiSheetState& s) {
  if (!s.pluginIniPath) return {};
  WCHAR name[MAX_PATH + 1] = {};
  GetPrivateProfileStringW(u"DependentFiles", u"WMFONT", u"", name, MAX_PATH + 1, s.pluginIniPath);
  WCHAR path[MAX_PATH + 1] = {};
  DWORD capacity = sizeof path;
  // Each failure gives an empty path: no entry in the INI, a name the check rejects, or no driver
  // path. The name is checked before it becomes part of a path. The capacity is in bytes, not
  // characters.
  if (!name[0] || !ze::files::IsSafeFileName(name) || !BuildDriverFilePath(path, &capacity, name)) return {};
  return path;
}

void OpenList(PsUiSheetState& s) {
  const std::u16string font_file = WatermarkFontFile(s);
  // The list outlives the dialog, until it is saved or freed. A later opening only refreshes the
  // font file and calls Open again, with a zeroed part when the sheet has no devmode part.
  if (!s.watermarks) {
    PsWatermarkRecord none{};
    SetDefaultPsWatermark(none, DefaultPsWatermarkFontNumber(font_file, GetThreadLocale()), Text(kNoneText),
                          Text(kDefaultFace));
    s.watermarks = new PsWatermarkList(s.pluginIniPath ? s.pluginIniPath : u"", none);
  }
  s.watermarks->fontFile = font_file;
  static const PsOemDevmode kNoPart{};
  const PsOemDevmode* part = PartOf(s);
  s.watermarks->Open(part ? *part : kNoPart);
}

INT_PTR RunEdit(HWND dialog, PsUiSheetState& s) {
  return DialogBoxByLanguage(kWatermarkEditDialog, dialog, PsWatermarkEditDlgProc, reinterpret_cast<LPARAM>(&s));
}

bool WatermarksCommand(HWND dialog, PsUiSheetState& s, int id, UINT code) {
  PsWatermarkList& list = *s.watermarks;
  switch (id) {
    case kWmList: {
      if (code != LBN_SELCHANGE) return false;
      const LRESULT at = SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0);
      // A negative result means no row is selected and counts as None. This is the one case that
      // goes on to the shared tail below the switch.
      list.select(at < 0 ? 0 : static_cast<DWORD>(at));
      break;
    }
    case kWmNew: {
      if (list.count() >= kMaxPsWatermarks) {
        ShowResourceMessage(dialog, kListFull, kWarning, MB_ICONWARNING);
        return true;
      }
      const DWORD remembered = list.selection();
      // The editor starts from None: InitEdit copies the selected entry, and ReadEditControls
      // falls back to it for numbers it cannot read. The remembered selection comes back when the
      // editor is cancelled or Add refuses the record.
      list.select(0);
      EditFromSelection(list);
      if (RunEdit(dialog, s) == 1 && list.Add(list.edit())) {
        list.select(list.count());
        ShowInControls(dialog, s);
        Changed(dialog);
      } else {
        list.select(remembered);
        EditFromSelection(list);
      }
      UpdateButtons(dialog, list);
      return true;
    }
    case kWmEdit:
      if (list.selection() == 0) return true;
      if (RunEdit(dialog, s) == 1) {
        list.Replace(list.selection(), list.edit());
        ShowInControls(dialog, s);
        Changed(dialog);
      } else {
        // The editor writes into edit() while it is open, so after a cancel the entry is copied
        // again to drop those changes.
        EditFromSelection(list);
      }
      return true;
    case kWmDelete:
      if (list.selection() == 0) return true;
      list.Remove(list.selection());
      list.select(0);
      EditFromSelection(list);
      ShowInControls(dialog, s);
      Changed(dialog);
      UpdateButtons(dialog, list);
      // UpdateButtons has just disabled Delete, as None is now selected. The focus moves on
      // because a disabled button cannot take keyboard input.
      SetFocus(GetDlgItem(dialog, kWmNew));
      return true;
    // Flipped in the entry, from which edit() is refilled, and copied to edit(), from which the
    // preview is painted. The xor relies on the flag being 0 or 1.
    case kWmFirstPageOnly: list.entry(list.selection()).firstPageOnly ^= 1; list.edit().firstPageOnly = list.entry(list.selection()).firstPageOnly; UpdateButtons(dialog, list); return true;
    case kWmBackground: list.entry(list.selection()).background ^= 1; list.edit().background = list.entry(list.selection()).background; UpdateButtons(dialog, list); return true;
    case IDOK:
      if (PsOemDevmode* part = PartOf(s)) list.Accept(*part);
      EndDialog(dialog, 1);
      return true;
    case IDCANCEL:
      list.Cancel();
      EndDialog(dialog, 0);
      return true;
    default: return false;
  }
  EditFromSelection(list);
  ShowInControls(dialog, s);
  UpdateButtons(dialog, list);
  Changed(dialog);
  return true;
}

// ---- the Watermark edit dialog ------------------------------------------

// The digits (and a '-' first) of an adjustment field into `value`,
// clamped; the field rewritten, the caret after what was kept when it held
// anything else. An empty field, or a sign alone, leaves the value.
void ReadAdjustment(HWND dialog, int field, int spin, LONG& value) {
  const std::u16string text = FieldText(dialog, field, 11);
  if (text.empty()) return;
  std::u16string kept;
  bool invalid = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((text[i] >= u'0' && text[i] <= u'9') || (text[i] == u'-' && i == 0))
      kept.push_back(text[i]);
    else
      invalid = true;
  }
  // A sign alone is a number still being typed.
  if (kept == u"-" && !invalid) return;
  long number = 0;
  bool negative = false;
  for (char16_t c : kept) {
    // The cap keeps number * 10 from overflowing on a long run of digits and still lies beyond the
    // clamp. "12a5" gives 125 with the caret after the third digit, and "99999" gives 1000.
    if (c == u'-') negative = true;
    else number = std::min(number * 10 + (c - u'0'), 100000L);
  }
  value = static_cast<LONG>(std::clamp(negative ? -number : number, -1000L, 1000L));
  SendDlgItemMessageW(dialog, spin, UDM_SETPOS32, 0, value);
  // Rewritten only when the text differs, because setting the text moves the caret: "250" is left
  // alone, "007" becomes "7".
  if (ze::FormatW(u"%ld", static_cast<long>(value)) != text) PutNumber(dialog, field, value);
  if (invalid) SendDlgItemMessageW(dialog, field, EM_SETSEL, kept.size(), static_cast<LPARAM>(kept.size()));
}

void ReadEditControls(HWND dialog, PsUiSheetState& s) {
  // A call that arrives while fields are being written would read a half-updated dialog. As the
  // flag is known to be clear past this test, it can simply be reset to false at the end.
  if (g_writing) return;
  g_writing = true;
  PsWatermarkList& list = *s.watermarks;
  PsWatermarkRecord& w = list.edit();
  CopyText(w.text, kPsWatermarkTextChars + 1, FieldText(dialog, kWmText, kPsWatermarkTextChars));
  BOOL ok = FALSE;
  const UINT size = GetDlgItemInt(dialog, kWmSize, &ok, FALSE);
  // An empty or unreadable size or angle takes the selected entry's value, not the last one typed.
  // This also keeps the angle right while the editor opens and the size bar's message gets here
  // before the angle field is filled.
  w.size = ok ? size : list.entry(list.selection()).size;
  const INT angle = static_cast<INT>(GetDlgItemInt(dialog, kWmAngle, &ok, TRUE));
  w.angle = ok ? static_cast<SHORT>(angle) : list.entry(list.selection()).angle;
  ReadAdjustment(dialog, kWmX, kWmXSpin, w.adjustX);
  ReadAdjustment(dialog, kWmY, kWmYSpin, w.adjustY);
  g_writing = false;
}

void EnableOk(HWND dialog, const PsWatermarkList& list) {
  EnableWindow(GetDlgItem(dialog, IDOK), list.edit().text[0] != 0);
}

void CommonTail(HWND dialog, PsUiSheetState& s) {
  ReadEditControls(dialog, s);
  RedrawPreview(dialog, s);
  UpdateButtons(dialog, *s.watermarks);
}

void InitEdit(HWND dialog, PsUiSheetState& s) {
  SendDlgItemMessageW(dialog, kWmText, EM_LIMITTEXT, kPsWatermarkTextChars, 0);
  SetScrollRange(GetDlgItem(dialog, kWmSizeBar), SB_CTL, 1, 600, FALSE);
  SetScrollRange(GetDlgItem(dialog, kWmAngleBar), SB_CTL, -180, 180, FALSE);
  // Five characters hold "-1000", the longest value within the spin range set below, which is the
  // range ReadAdjustment clamps to.
  SendDlgItemMessageW(dialog, kWmX, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessageW(dialog, kWmY, EM_LIMITTEXT, 5, 0);
  for (int spin : {kWmXSpin, kWmYSpin}) SendDlgItemMessageW(dialog, spin, UDM_SETRANGE32, static_cast<WPARAM>(-1000), 1000);
  SendDlgItemMessageW(dialog, kWmPosition, CB_RESETCONTENT, 0, 0);
  for (int p = 0; p < 7; ++p) {
    SendDlgItemMessageW(dialog, kWmPosition, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(kPositionNames + p).c_str()));
    SendDlgItemMessageW(dialog, kWmPosition, CB_SETITEMDATA, static_cast<WPARAM>(p), p);
  }
  // Must come before ShowInControls, which shows what edit() holds.
  EditFromSelection(*s.watermarks);
}

void Scrolled(HWND dialog, PsUiSheetState& s, HWND bar, int code, int thumb) {
  const bool size = bar == GetDlgItem(dialog, kWmSizeBar);
  if (!size && bar != GetDlgItem(dialog, kWmAngleBar)) return;
  int pos = GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= 10; break;
    case SB_PAGERIGHT: pos += 10; break;
    // Only a drag brings its own position; line and page steps count from where the bar stands. A
    // page right from size 595 gives 605, which is then clamped to 600.
    case SB_THUMBTRACK: pos = thumb; break;
    default: break;
  }
  pos = size ? std::clamp(pos, 1, 600) : std::clamp(pos, -180, 180);
  // Written before CommonTail, which takes size and angle from the number fields and not from the
  // bars.
  PutNumber(dialog, size ? kWmSize : kWmAngle, pos);
  if (code != SB_ENDSCROLL) SetScrollPos(bar, SB_CTL, pos, TRUE);
  CommonTail(dialog, s);
}

void ChooseWatermarkColor(HWND dialog, PsUiSheetState& s) {
  const std::u16string section = Text(kCustomColorSection);
  const std::u16string ini = s.pluginIniPath ? s.pluginIniPath : u"";
  // Loaded for each use of the chooser and saved afterwards even when it was cancelled; only the
  // watermark's own colour depends on OK.
  LoadCustomColors(ini, section, g_customColors);
  CHOOSECOLORW choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = dialog;
  choice.rgbResult = s.watermarks->edit().color;
  choice.lpCustColors = reinterpret_cast<COLORREF*>(g_customColors);
  choice.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (ChooseColorW(&choice)) s.watermarks->edit().color = choice.rgbResult;
  SaveCustomColors(ini, section, g_customColors);
}

bool EditCommand(HWND dialog, PsUiSheetState& s, int id, UINT code) {
  PsWatermarkList& list = *s.watermarks;
  // Notifications caused by the dialog's own field writes end here. OK and Cancel pass, so the
  // dialog can still be closed.
  if (g_writing && id != IDOK && id != IDCANCEL) return true;
  switch (id) {
    case kWmText:
      // The input method stays attached only under the Japanese locale. The number fields below
      // drop it under each locale.
      if (GetThreadLocale() != kJapanese) ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
      if (code == EN_UPDATE) {
        ReadEditControls(dialog, s);
        RedrawPreview(dialog, s);
        UpdateButtons(dialog, list);
        EnableOk(dialog, list);
      }
      return true;
    case kWmSize:
    case kWmAngle: {
      ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
      const bool size = id == kWmSize;
      NumericEditGuard(dialog, code, id, size ? 72 : 45, size ? 1 : -180, size ? 600 : 180, list.numberText,
                       size ? FALSE : TRUE);
      if (code == EN_CHANGE) {
        BOOL ok = FALSE;
        const INT value = static_cast<INT>(GetDlgItemInt(dialog, id, &ok, size ? FALSE : TRUE));
        // The bar is set directly and not through WM_HSCROLL, because Scrolled would rewrite the
        // field the user is typing in.
        if (ok) SetScrollPos(GetDlgItem(dialog, size ? kWmSizeBar : kWmAngleBar), SB_CTL, value, TRUE);
      }
      CommonTail(dialog, s);
      return true;
    }
    case kWmX:
    case kWmY:
      ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
      CommonTail(dialog, s);
      return true;
    case kWmPosition: {
      if (code != CBN_SELCHANGE) return false;
      const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
      if (at < 0) return true;
      list.edit().position = static_cast<WORD>(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
      // The offsets belonged to the old position. The fields are zeroed along with the record,
      // since CommonTail would otherwise read the old numbers back.
      list.edit().adjustX = list.edit().adjustY = 0;
      PutNumber(dialog, kWmX, 0);
      PutNumber(dialog, kWmY, 0);
      CommonTail(dialog, s);
      return true;
    }
    case kWmFontButton:
      if (DialogBoxByLanguage(kWatermarkFontDialog, dialog, PsWatermarkFontDlgProc, reinterpret_cast<LPARAM>(&s)) == 1) {
        // The Font dialog has changed edit().size, but the size field still shows the old number,
        // which CommonTail would read back over it. The message brings bar and field up to date
        // first.
        SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, list.edit().size),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, kWmSizeBar)));
        CommonTail(dialog, s);
      }
      return true;
    case kWmColorButton:
      ChooseWatermarkColor(dialog, s);
      CommonTail(dialog, s);
      return true;
    case IDOK:
      ResolvePsWatermarkFont(list.fontFile, list.edit());
      EndDialog(dialog, 1);
      return true;
    case IDCANCEL: EndDialog(dialog, 2); return true;
    default:
      if (id >= kWmFrameFirst && id <= kWmFrameFirst + 3) {
        list.edit().frameStyle = static_cast<WORD>(id - kWmFrameFirst);
        ReadEditControls(dialog, s);
        RedrawPreview(dialog, s);
        return true;
      }
      return false;
  }
}

// ---- the Font dialog ------------------------------------------------------

void FillPrinterFontList(HWND dialog, const PsWatermarkList& list) {
  SendDlgItemMessageW(dialog, kWmFontList, LB_RESETCONTENT, 0, 0);
  const std::vector<std::u16string> names = PsWatermarkFontNames(list.fontFile, GetThreadLocale());
  for (size_t n = 0; n < names.size(); ++n) {
    SendDlgItemMessageW(dialog, kWmFontList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[n].c_str()));
    SendDlgItemMessageW(dialog, kWmFontList, LB_SETITEMDATA, n, static_cast<LPARAM>(n));
  }
  const FontWork& font = FontOf(dialog);
  SendDlgItemMessageW(dialog, kWmFontList, LB_SETCURSEL, font.fontNumber, 0);
  // fontNumber counts from 0 like the list rows, while the font entry is asked for with 1 added:
  // row 0 shows the name of entry 1.
  PutText(dialog, kWmFontName, PsWatermarkFontEntry(list.fontFile, font.fontNumber + 1)[0]);
}

void TakeFontWork(HWND dialog, const PsWatermarkRecord& w) {
  FontOf(dialog) = {w.fontNumber, w.size, w.weight, w.italic};
}

void InitFont(HWND dialog, const PsWatermarkList& list) {
  // The record must be on the window before TakeFontWork, which would otherwise write into the
  // shared fallback. The call returns the previous pointer, which is freed; deleting null does
  // nothing.
  delete reinterpret_cast<FontWork*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new FontWork{})));
  TakeFontWork(dialog, list.edit());
  const FontWork& font = FontOf(dialog);
  SendDlgItemMessageW(dialog, kWmStyleName, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessageW(dialog, kWmSizeField, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessageW(dialog, kWmFontName, EM_LIMITTEXT, 30, 0);
  FillPrinterFontList(dialog, list);
  for (int k = 0; k < 4; ++k) {
    SendDlgItemMessageW(dialog, kWmStyleList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(kStyleNames + k).c_str()));
    SendDlgItemMessageW(dialog, kWmStyleList, LB_SETITEMDATA, static_cast<WPARAM>(k), k);
  }
  // A style row is 2 for weight 700 plus 1 for italic, so both together are row 3. FontCommand
  // reverses this with k >= 2 and k & 1.
  const int style = (font.weight == 700 ? 2 : 0) + (font.italic ? 1 : 0);
  SendDlgItemMessageW(dialog, kWmStyleList, LB_SETCURSEL, static_cast<WPARAM>(style), 0);
  PutText(dialog, kWmStyleName, Text(kStyleNames + style));
  for (int k = 0; k < 16; ++k) {
    SendDlgItemMessageW(dialog, kWmSizeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(kSizeNames + k).c_str()));
    SendDlgItemMessageW(dialog, kWmSizeList, LB_SETITEMDATA, static_cast<WPARAM>(k), k);
  }
  SendDlgItemMessageW(dialog, kWmSizeList, LB_SETCURSEL, static_cast<WPARAM>(FontSizeToListIndex(font.size)), 0);
  PutNumber(dialog, kWmSizeField, static_cast<LONG>(font.size));
}

LRESULT ChosenData(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0);
  // -1 sets "no row selected" apart from item data 0, which the first row has.
  return at < 0 ? -1 : SendDlgItemMessageW(dialog, id, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

bool FontCommand(HWND dialog, PsUiSheetState& s, int id, UINT code) {
  PsWatermarkList& list = *s.watermarks;
  FontWork& font = FontOf(dialog);
  switch (id) {
    case kWmFontList: {
      if (code != LBN_SELCHANGE) return false;
      const LRESULT data = ChosenData(dialog, id);
      if (data < 0) return true;
      font.fontNumber = static_cast<BYTE>(data);
      // The refill also selects the row again and writes the chosen font's name into the name
      // field.
      FillPrinterFontList(dialog, list);
      return true;
    }
    case kWmStyleList: {
      if (code != LBN_SELCHANGE) return false;
      const LRESULT k = ChosenData(dialog, id);
      if (k < 0 || k > 3) return true;
      font.weight = k >= 2 ? 700 : 400;
      font.italic = static_cast<BYTE>(k & 1);
      PutText(dialog, kWmStyleName, Text(kStyleNames + static_cast<UINT>(k)));
      return true;
    }
    case kWmSizeList: {
      if (code != LBN_SELCHANGE) return false;
      const LRESULT k = ChosenData(dialog, id);
      if (k < 0 || k > 15) return true;
      font.size = kFontSizes[k];
      PutNumber(dialog, kWmSizeField, static_cast<LONG>(font.size));
      return true;
    }
    case kWmSizeField: {
      ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
      if (g_writing) return true;
      BOOL ok = FALSE;
      const UINT typed = GetDlgItemInt(dialog, id, &ok, FALSE);
      // An empty field counts as 0 and becomes 1, and 700 becomes 600. The field is not rewritten,
      // so a number can be typed digit by digit.
      font.size = std::clamp<DWORD>(ok ? typed : 0, 1, 600);
      const int index = FontSizeToListIndex(font.size);
      // A size that is not in the table, such as 13, gives 255, which is turned into -1 to clear
      // the list selection.
      SendDlgItemMessageW(dialog, kWmSizeList, LB_SETCURSEL, index == 255 ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(index), 0);
      return true;
    }
    case IDOK: {
      PsWatermarkRecord& w = list.edit();
      // The choice reaches edit() only here, so a cancel has nothing to undo in the watermark.
      w.size = font.size, w.fontNumber = font.fontNumber, w.weight = font.weight, w.italic = font.italic;
      EndDialog(dialog, 1);
      return true;
    }
    case IDCANCEL:
      TakeFontWork(dialog, list.edit());
      EndDialog(dialog, 2);
      return true;
    default: return false;
  }
}

// The common frame of the three dialogs, which differ in their init and command handlers; preview
// drawing and scrolling are the same. The handlers use s.watermarks without a test, and the
// predicate passed here tells SheetDialogProc whether it exists.
template <typename Init, typename Command>
INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, Init init, Command command) {
  return SheetDialogProc(
      dialog, message, wparam, lparam, [](const PsUiSheetState& s) { return s.watermarks != nullptr; }, init,
      command, [](HWND d, PsUiSheetState& s, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        if (m == WM_DRAWITEM) {
          const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
          if (!item || item->CtlID != kWatermarkPreview) return FALSE;
          PaintPsWatermarkPreview(UiState().pluginModule, item->hDC, item->rcItem.right - item->rcItem.left,
                                  item->rcItem.bottom - item->rcItem.top, s.watermarks->edit(),
                                  s.init ? s.init->pPublicDM : nullptr, s.watermarks->fontFile);
          return TRUE;
        }
        // lparam is 0 for a window's own scroll bars; Scrolled needs the handle of a bar control
        // to tell size from angle.
        if ((m != WM_HSCROLL && m != WM_VSCROLL) || !l) return FALSE;
        Scrolled(d, s, reinterpret_cast<HWND>(l), LOWORD(w), static_cast<SHORT>(HIWORD(w)));
        return TRUE;
      });
}

}  // namespace

// Matches exact sizes only: 14 gives 5, while 13 gives 255, which lies outside the 16 rows.
int FontSizeToListIndex(DWORD size) {
  for (int k = 0; k < 16; ++k)
    if (kFontSizes[k] == size) return k;
  return 255;
}

INT_PTR CALLBACK PsWatermarksDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return DialogProc(
      dialog, message, wparam, lparam,
      [](HWND d, PsUiSheetState& s) {
        // Comes first, as it creates the list the next two calls use.
        OpenList(s);
        ShowInControls(d, s);
        UpdateButtons(d, *s.watermarks);
      },
      WatermarksCommand);
}

INT_PTR CALLBACK PsWatermarkEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return DialogProc(
      dialog, message, wparam, lparam,
      [](HWND d, PsUiSheetState& s) {
        InitEdit(d, s);
        ShowInControls(d, s);
        UpdateButtons(d, *s.watermarks);
        EnableOk(d, *s.watermarks);
      },
      EditCommand);
}

INT_PTR CALLBACK PsWatermarkFontDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Storing 0 returns the old pointer, so the record is freed once and a later FontOf finds the
  // fallback, not freed memory.
  if (message == WM_DESTROY)
    delete reinterpret_cast<FontWork*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, 0));
  return DialogProc(
      dialog, message, wparam, lparam, [](HWND d, PsUiSheetState& s) { InitFont(d, *s.watermarks); }, FontCommand);
}

void SavePsWatermarkList(PsUiSheetState& s) {
  // A list that exists but is not loaded is neither applied nor freed here; FreePsWatermarkList
  // releases it.
  if (!s.watermarks || !s.watermarks->loaded()) return;
  s.watermarks->Apply();
  FreePsWatermarkList(s);
}

void FreePsWatermarkList(PsUiSheetState& s) {
  delete s.watermarks;
  // The null makes the next OpenList build a new list and makes a second free do nothing.
  s.watermarks = nullptr;
}
