/*
 * Runs the page layout dialog, which sets several pages per sheet, a booklet or a poster, and the
 * custom poster dialog it opens. Most controls write straight into the working DEVMODE through a
 * Fields view; the sheet's callbacks then mark the change and redraw the preview. Because of this,
 * OK has little left to store, and Cancel copies back a snapshot taken once the dialog was set up.
 * Gutter settings are kept per layout type and again as the ones in force, so a change writes
 * both. The exported functions supply the unit conversion, gutter choices and item drawing that
 * the dialog uses.
 */
#include "driver/common/dialogs/page_layout.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "platform/base/little_endian.h"
#include "platform/memory/memory.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/spin.h"

namespace {

HGDIOBJ Obj(void* handle) { return static_cast<HGDIOBJ>(handle); }

// The layout block, from its first byte; alike in every family.
constexpr size_t kLayoutType = 0, kPagesPerSheet = 4, kColumns = 8, kRows = 12, kOrder = 16, kBorder = 20,
                 kNupIndex = 24, kSignature = 32, kBookletFlags = 36, kPosterSheets = 68, kPosterColumns = 72,
                 kPosterRows = 76, kPosterFlags = 80, kMarkColour = 84, kOverlap = 88, kPosterIndex = 92;
// The snapshot starts at the layout block and reaches past its last field used here, at 92. The
// gutter words lie elsewhere and need their own: six words of two bytes.
constexpr size_t kSnapshotBytes = 200, kGutterBytes = 12;
// Offsets of dmOrientation and dmDuplex in the public DEVMODE, not in the layout block.
constexpr size_t kOrientation = 76, kDuplex = 94;

enum : int {
  kPreview = 30, kPaperSummary = 31, kNupLabel = 120, kPosterLabel = 2742, kPagesCombo = 721, kBorderLabel = 722,
  kBorderCombo = 723, kOrderLabel = 724, kPortraitLabel = 725, kLandscapeLabel = 726, kPortraitOrder = 727,
  kLandscapeOrder = 728, kGutterLabel = 729, kGutterCombo = 730, kSignatureCombo = 742, kTwoUp = 744,
  kRightToLeft = 745, kBookletGutter = 746, kOption2746 = 2746, kOption2747 = 2747, kGutterEdit = 750,
  kGutterSpin = 751, kGutterUnit = 752, kPosterCombo = 761, kCustomPoster = 762, kMarks = 763, kMarkColourButton = 764,
  kOverlapBox = 765, kOverlapEdit = 766, kOverlapSpin = 767, kOverlapUnit = 768, kOption2682 = 2682,
  kDefaults = 21, kHelp = 50, kSettingCombo = 141,
  // Custom poster.
  kAutomatic = 811, kPortraitDirection = 812, kLandscapeDirection = 813, kPosterColumnsCombo = 822,
  kPosterRowsCombo = 824,
};

struct Grid {
  LONG pages, columns, rows;
};
// Indexed by the position in the pages combo: entry 3 is six pages in 2 columns and 3 rows.
// OnCommand swaps columns and rows where the sheet counts as landscape.
constexpr Grid kGrids[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}};
// Runs parallel to the poster combo. The last entry, -1, goes with the custom choice, whose
// columns and rows come from the other dialog.
constexpr LONG kPosterSheetCounts[] = {2, 4, 9, -1};

// Goes through DWORD and back, so negative values such as a signature of -1 survive the round
// trip.
LONG I32(const BYTE* dm, size_t at) { return static_cast<LONG>(ze::LoadLe<DWORD>(dm + at)); }
void SetI32(BYTE* dm, size_t at, LONG v) { ze::StoreLe<DWORD>(dm + at, static_cast<DWORD>(v)); }
SHORT I16(const BYTE* dm, size_t at) { return static_cast<SHORT>(ze::LoadLe<WORD>(dm + at)); }
// Only the low 16 bits are stored, so callers have to pass values that fit in a word.
void SetI16(BYTE* dm, size_t at, LONG v) { ze::StoreLe<WORD>(dm + at, static_cast<WORD>(v)); }

// What the dialogs read and write: the layout block (at `block`) and the
// table's words in `bytes`, the orientation and duplex in the public
// DEVMODE `pub`, which is `bytes` itself where the family keeps one buffer.
struct Fields {
  BYTE* bytes;
  const BYTE* pub;
  size_t block;
  LONG L(size_t k) const { return I32(bytes, block + k); }
  // The setters are const because they write through `bytes` and leave the view itself unchanged;
  // a copy of the view reaches the same DEVMODE.
  void SetL(size_t k, LONG v) const { SetI32(bytes, block + k, v); }
  SHORT W(size_t at) const { return I16(bytes, at); }
  void SetW(size_t at, LONG v) const { SetI16(bytes, at, v); }
  LONG D(size_t at) const { return I32(bytes, at); }
  SHORT P(size_t at) const { return I16(pub, at); }
};
Fields FieldsOf(const PageLayoutTable& t, const BYTE* devmode, const BYTE* publicDevmode) {
  // The views only write through pages and dialogs that were handed the
  // working DEVMODE; the look-ups below take it const.
  BYTE* bytes = const_cast<BYTE*>(devmode);
  return {bytes, publicDevmode ? publicDevmode : bytes, t.layoutBlock};
}
Fields FieldsOf(const PageLayoutRequest& r) { return FieldsOf(*r.table, r.devmode, r.publicDevmode); }

// The gutter words, from the table's first.
enum GutterWord { kInForce, kNupSetting, kBookletSetting, kWidthInForce, kNupWidth, kBookletWidth };
// Positions come first, widths after them, each in the order in force, n-up, booklet.
// kWidthInForce is 3 and so lies 6 bytes after the first word.
size_t Gutter(const PageLayoutTable& t, GutterWord w) { return t.gutterWords + 2 * static_cast<size_t>(w); }

// Layout type 0 is n-up, 1 booklet and 2 poster.
bool IsBooklet(const Fields& f) { return f.L(kLayoutType) == 1; }

// One run of the layout dialog: its request, the cancel snapshot and the
// remembered edit texts. Each run keeps its own (at DWLP_USER, freed at
// WM_DESTROY), so two sheets of one process never see each other's
// half-typed values.
struct LayoutRun {
  PageLayoutRequest* r = nullptr;
  BYTE snapshot[kSnapshotBytes] = {};
  BYTE gutterSnapshot[kGutterBytes] = {};
  // The text last shown or handled in each edit. OnMeasurementEdit does nothing while the edit
  // still holds it.
  WCHAR gutterText[20] = {};
  WCHAR overlapText[20] = {};
};

// One run of the custom poster dialog and what it opened with.
struct PosterRun {
  PageLayoutRequest* r = nullptr;
  // `columns` and `rows` are combo positions from 0, one less than the stored counts.
  LONG flags = 0, columns = 0, rows = 0;
};

void Mark(HWND d, PageLayoutRequest* r) {
  if (r->mark) r->mark(d, r->context);
}
void Preview(HWND d, PageLayoutRequest* r) {
  if (r->preview) r->preview(d, r->context);
}

// A control that the dialog's template lacks is skipped, so one list of ids can serve templates
// that differ.
void Show(HWND d, std::initializer_list<int> ids, bool show, bool enable) {
  for (int id : ids) {
    HWND w = GetDlgItem(d, id);
    if (!w) continue;
    ShowWindow(w, show ? SW_SHOW : SW_HIDE);
    EnableWindow(w, enable ? TRUE : FALSE);
  }
}
void Enable(HWND d, std::initializer_list<int> ids, bool enable) {
  for (int id : ids)
    if (HWND w = GetDlgItem(d, id)) EnableWindow(w, enable ? TRUE : FALSE);
}

void AddComboItem(HWND d, int id, LPCWSTR text, LONG data) {
  // The returned position is used because a sorted combo need not put the new text last; a
  // negative result is an error and leaves nothing to attach data to.
  const LRESULT at = SendDlgItemMessageW(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (at >= 0) SendDlgItemMessageW(d, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}
// `count` strings from `first`, item data from `values` or the position.
void FillStrings(HWND d, int id, HMODULE strings, UINT first, int count, const LONG* values = nullptr) {
  // Emptying the combo also drops its selection, so each caller has to select again after filling.
  SendDlgItemMessageW(d, id, CB_RESETCONTENT, 0, 0);
  for (int k = 0; k < count; ++k) {
    WCHAR text[128] = {};
    LoadResString(strings, first + static_cast<UINT>(k), text, 128);
    AddComboItem(d, id, text, values ? values[k] : k);
  }
}
// The entry whose item data is `value`; 0 when none.
int IndexOfData(HWND d, int id, LONG value) {
  const LRESULT n = SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < n; ++k)
    if (static_cast<LONG>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, static_cast<WPARAM>(k), 0)) == value)
      return static_cast<int>(k);
  // A stored value with no entry therefore shows the first entry; the DEVMODE keeps what it had.
  return 0;
}
LONG SelectedData(HWND d, int id) {
  const LRESULT at = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
  // -1 stands for no selection, and the callers treat it on their own terms.
  return at < 0 ? -1 : static_cast<LONG>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}
void Select(HWND d, int id, int index) { SendDlgItemMessageW(d, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

// The stored value shown; remembered first, so that the edit's own
// notification of the new text stores nothing (a value shown in inches
// does not always read back as the same tenths of a millimetre).
void ShowMeasurement(HWND d, int edit, int unitLabel, LONG tenthMm, LONG unit, LPWSTR kept) {
  // Millimetres are shown with one decimal, inches with two: a stored 254 is 25.4 mm, or 100
  // hundredths of an inch.
  WCHAR text[20] = {};
  FormatFixedPoint(text, static_cast<DWORD>(TenthMmToUnit(tenthMm, unit)), unit ? 2 : 1);
  std::memcpy(kept, text, sizeof text);
  SetDlgItemTextW(d, edit, text);
  SetDlgItemTextW(d, unitLabel, unit ? u"inch" : u"mm");
  SendDlgItemMessageW(d, edit, EM_LIMITTEXT, 10, 0);
}


void EnableGutterWidthControls(HWND d, bool on) { Enable(d, {kGutterEdit, kGutterSpin, kGutterUnit}, on); }
void EnablePosterOverlapControls(HWND d, bool on) { Enable(d, {kOverlapEdit, kOverlapSpin, kOverlapUnit}, on); }
void EnableNupBorderControls(HWND d, bool on) { Enable(d, {kBorderLabel, kBorderCombo}, on); }

// Judged by the filled combo and not by the DEVMODE, so FillNupOrderCombos has to run before
// ShowNupOrderControls.
bool TwoUpOrders(HWND d) { return SendDlgItemMessageW(d, kLandscapeOrder, CB_GETCOUNT, 0, 0) == 1; }

void ShowNupOrderControls(HWND d, bool show) {
  Show(d, {kOrderLabel, kPortraitLabel, kPortraitOrder, kLandscapeLabel, kLandscapeOrder}, show, show);
  // Two pages per sheet have one landscape order only.
  if (show && TwoUpOrders(d)) Enable(d, {kLandscapeLabel, kLandscapeOrder}, false);
}

// The order field holds two choices: the portrait one in bits 0-3, the landscape one in bits
// 16-19. 0x00040002 selects the entry with data 2 in the portrait combo and the one with data 4 in
// the landscape combo. The item data are these bit values, not positions.
void FillNupOrderCombos(HWND d, PageLayoutRequest* r) {
  const Fields f = FieldsOf(*r);
  const DWORD order = static_cast<DWORD>(f.L(kOrder));
  if (f.L(kPagesPerSheet) == 2) {
    static constexpr LONG kPortrait[] = {1, 4}, kLandscape[] = {2};
    FillStrings(d, kPortraitOrder, r->strings, 5600, 2, kPortrait);
    // Two pages have just two portrait orders, so the four values fold into them: 1 and 2 show the
    // first entry, 4 and 8 the second.
    Select(d, kPortraitOrder, (order & 0x3) ? 0 : 1);
    FillStrings(d, kLandscapeOrder, r->strings, 5700, 1, kLandscape);
    Select(d, kLandscapeOrder, 0);
    return;
  }
  static constexpr LONG kOrders[] = {1, 2, 4, 8};
  FillStrings(d, kPortraitOrder, r->strings, 5600, 4, kOrders);
  Select(d, kPortraitOrder, IndexOfData(d, kPortraitOrder, static_cast<LONG>(order & 0xF)));
  FillStrings(d, kLandscapeOrder, r->strings, 5700, 4, kOrders);
  Select(d, kLandscapeOrder, IndexOfData(d, kLandscapeOrder, static_cast<LONG>((order >> 16) & 0xF)));
}

void ShowNupControls(HWND d, PageLayoutRequest* r, bool show) {
  const Fields f = FieldsOf(*r);
  Show(d, {2743, 720, kPagesCombo, kBorderLabel, kBorderCombo, kGutterLabel, kGutterCombo}, show, show);
  // A single page per sheet has neither border nor order. Show has just enabled the border
  // controls along with the rest, so they are disabled again here.
  if (show && f.L(kNupIndex) == 0) {
    EnableNupBorderControls(d, false);
    ShowNupOrderControls(d, false);
    return;
  }
  EnableNupBorderControls(d, show);
  FillNupOrderCombos(d, r);
  ShowNupOrderControls(d, show);
}
void ShowBookletControls(HWND d, bool show) {
  Show(d, {740, 2744, 2745, 741, kSignatureCombo, 743, kRightToLeft, kOption2746, kOption2747, kTwoUp, kBookletGutter},
       show, show);
}
void ShowPosterControls(HWND d, bool show) {
  Show(d, {760, 761, 762, 763, 764, 765, 766, 767, 768}, show, show);
}
// Changes visibility only. Whether the width can be edited depends on the chosen gutter, which
// EnableGutterWidthControls handles; using Show here would overwrite that state.
void ShowGutterControls(HWND d, bool show) {
  for (int id : {250, 251, 252, 253, int(kGutterEdit), int(kGutterSpin), int(kGutterUnit)})
    if (HWND w = GetDlgItem(d, id)) ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

void ShowLayoutTypeControls(HWND d, PageLayoutRequest* r) {
  const Fields f = FieldsOf(*r);
  const LONG type = f.L(kLayoutType);
  const bool poster = type == 2;
  if (HWND w = GetDlgItem(d, kNupLabel)) ShowWindow(w, poster ? SW_HIDE : SW_SHOW);
  if (HWND w = GetDlgItem(d, kPosterLabel)) ShowWindow(w, poster ? SW_SHOW : SW_HIDE);
  ShowNupControls(d, r, type == 0);
  ShowBookletControls(d, type == 1);
  ShowPosterControls(d, poster);
  ShowGutterControls(d, !poster);
}

// Flag 0x20 chooses between two sets of five texts, so the combo is filled again whenever that
// flag changes. Entries 1 to 4 stand for the same stored number; anything else, such as -1, shows
// entry 0.
void FillSignatureCombo(HWND d, PageLayoutRequest* r) {
  const Fields f = FieldsOf(*r);
  FillStrings(d, kSignatureCombo, r->strings, (f.L(kBookletFlags) & 0x20) ? 4905 : 4900, 5);
  const LONG s = f.L(kSignature);
  Select(d, kSignatureCombo, s < 0 || s > 4 ? 0 : static_cast<int>(s));
}

void CheckFlag(HWND d, int id, DWORD word, DWORD bit) { CheckDlgButton(d, id, (word & bit) ? BST_CHECKED : BST_UNCHECKED); }

// Fills the whole dialog from the DEVMODE, both on opening and after the defaults were restored.
// The printer check comes first because it can turn a booklet into n-up, and the title, the
// visible groups and the gutter all follow from the type. If the attributes cannot be read, the
// booklet stays.
BOOL InitLayoutRun(HWND d, LayoutRun* run) {
  PageLayoutRequest* r = run->r;
  const PageLayoutTable& t = *r->table;
  const Fields f = FieldsOf(*r);
  if (r->settings) r->settings(d, r->context);
  // A direct or raw-only printer cannot collect a booklet's pages.
  DWORD attributes = 0;
  if (IsBooklet(f) && r->printerAttributes && r->printerAttributes(r->printer, &attributes) &&
      (attributes & (PRINTER_ATTRIBUTE_DIRECT | PRINTER_ATTRIBUTE_RAW_ONLY)))
    f.SetL(kLayoutType, 0);
  SetDialogTitle(d, 4600 + static_cast<UINT>(std::clamp<LONG>(f.L(kLayoutType), 0, 2)), r->strings);
  ShowLayoutTypeControls(d, r);

  const bool booklet = IsBooklet(f);
  // The word in force takes over the setting of the current layout type before the combo is
  // filled, because FillGutterPositionCombo reads only the word in force. The width further down
  // is handled alike.
  f.SetW(Gutter(t, kInForce), f.W(Gutter(t, booklet ? kBookletSetting : kNupSetting)));
  const int gutter = FillGutterPositionCombo(d, t, r->devmode, r->strings, r->publicDevmode);
  Select(d, kGutterCombo, gutter);
  CheckDlgButton(d, kBookletGutter, gutter ? BST_CHECKED : BST_UNCHECKED);
  f.SetW(Gutter(t, kWidthInForce), f.W(Gutter(t, booklet ? kBookletWidth : kNupWidth)));
  ShowMeasurement(d, kGutterEdit, kGutterUnit, f.W(Gutter(t, kWidthInForce)), r->unit, run->gutterText);
  EnableGutterWidthControls(d, gutter != 0);
  SetDirectionOnly(d, kGutterSpin);
  SetDirectionOnly(d, kOverlapSpin);

  FillStrings(d, kPagesCombo, r->strings, 5200, 7);
  Select(d, kPagesCombo, static_cast<int>(f.L(kNupIndex)));
  FillStrings(d, kBorderCombo, r->strings, 1100, 6);
  Select(d, kBorderCombo, static_cast<int>(f.L(kBorder)));
  FillNupOrderCombos(d, r);
  ShowLayoutTypeControls(d, r);

  FillSignatureCombo(d, r);
  const DWORD flags = static_cast<DWORD>(f.L(kBookletFlags));
  CheckFlag(d, kRightToLeft, flags, 0x2);
  CheckFlag(d, kOption2746, flags, 0x1);
  CheckFlag(d, kOption2747, flags, 0x10);
  CheckFlag(d, kTwoUp, flags, 0x20);
  // An offset of 0 in the table means that the family has no such option.
  if (t.option2682) CheckDlgButton(d, kOption2682, f.W(t.option2682) ? BST_CHECKED : BST_UNCHECKED);

  FillStrings(d, kPosterCombo, r->strings, 10501, 4);
  Select(d, kPosterCombo, static_cast<int>(f.L(kPosterIndex)));
  // The button for the custom poster works only with entry 3, the custom one.
  Enable(d, {kCustomPoster}, f.L(kPosterIndex) == 3);
  const DWORD poster = static_cast<DWORD>(f.L(kPosterFlags));
  CheckFlag(d, kMarks, poster, 0x4);
  Enable(d, {kMarkColourButton}, (poster & 0x4) != 0);
  CheckFlag(d, kOverlapBox, poster, 0x8);
  EnablePosterOverlapControls(d, (poster & 0x8) != 0);
  ShowMeasurement(d, kOverlapEdit, kOverlapUnit, f.L(kOverlap), r->unit, run->overlapText);

  Preview(d, r);
  if (r->summaries) r->summaries(d, r->context);
  return TRUE;
}

// A measurement edit typed into: the value stored at once, clamped.
void OnMeasurementEdit(HWND d, LayoutRun* run, int id, int code) {
  PageLayoutRequest* r = run->r;
  // Detaches the input method, so that keys reach the edit as plain characters without a
  // composition.
  ImmAssociateContext(GetDlgItem(d, id), nullptr);
  const bool gutter = id == kGutterEdit;
  LPWSTR kept = gutter ? run->gutterText : run->overlapText;
  WCHAR text[20] = {};
  GetDlgItemTextW(d, id, text, 20);
  if (code == EN_SETFOCUS) {
    std::memcpy(kept, text, sizeof text);
    return;
  }
  // EN_UPDATE comes with each change of the text, and a text set by ShowMeasurement raises it as
  // well. That one equals the remembered text and ends here, before a rounded inch value can
  // replace the stored one.
  if ((code != EN_KILLFOCUS && code != EN_UPDATE) || !std::char_traits<char16_t>::compare(text, kept, 20)) return;
  std::memcpy(kept, text, sizeof text);
  const PageLayoutTable& t = *r->table;
  const Fields f = FieldsOf(*r);
  LONG value = 0;
  // The result is ignored on purpose of the flow: while typing, a value that is too large is
  // stored as the maximum, and the message about it waits for OnOk.
  ReadMeasurement(text, r->unit, gutter ? kMaxGutterWidth : kMaxOverlapWidth, &value);
  const LONG stored = gutter ? f.W(Gutter(t, kWidthInForce)) : f.L(kOverlap);
  if (value != stored) Mark(d, r);
  NotifyParentChanged(d);
  if (gutter) {
    f.SetW(Gutter(t, kWidthInForce), value);
    // The layout type's own width is written too; otherwise the next InitLayoutRun would copy the
    // old one back into force.
    f.SetW(Gutter(t, IsBooklet(f) ? kBookletWidth : kNupWidth), value);
  } else {
    f.SetL(kOverlap, value);
  }
  Preview(d, r);
}

// An arrow of the up-down beside a measurement edit: one unit shown up or
// down, wrapping at the ends.
void OnMeasurementSpin(HWND d, PageLayoutRequest* r, HWND control, int code, int position) {
  int edit = 0;
  LONG maximum = 0;
  // WM_VSCROLL names its control by window handle and not by id, so the two up-downs are told
  // apart this way.
  if (control == GetDlgItem(d, kGutterSpin)) edit = kGutterEdit, maximum = kMaxGutterWidth;
  else if (control == GetDlgItem(d, kOverlapSpin)) edit = kOverlapEdit, maximum = kMaxOverlapWidth;
  else return;
  int step = 0;
  // Position 0 counts as up and any other position as down; codes such as SB_ENDSCROLL give no
  // step.
  if (code == SB_LINEUP || code == SB_PAGEUP || (code == SB_THUMBPOSITION && position == 0)) step = 1;
  else if (code == SB_LINEDOWN || code == SB_PAGEDOWN || code == SB_THUMBPOSITION) step = -1;
  if (!step) return;
  WCHAR text[20] = {};
  GetDlgItemTextW(d, edit, text, 20);
  DWORD shown = 0;
  ParseFixedPointW(text, r->unit ? 2 : 1, &shown);
  const LONG top = UnitLimit(maximum, r->unit);
  LONG v = std::min(static_cast<LONG>(std::min<DWORD>(shown, 0x7FFFFFFF)), top);
  // Works in the unit shown. With an overlap limit of 200, shown as 0.79 inch, up from 0.79 gives
  // 0.00 and down from 0.00 gives 0.79. A larger typed number was cut to the limit above, so up
  // from it gives 0.00 too.
  v = step > 0 ? (v >= top ? 0 : v + 1) : (v <= 0 ? top : v - 1);
  WCHAR out[32] = {};
  FormatFixedPoint(out, static_cast<DWORD>(v), r->unit ? 2 : 1);
  // Nothing is stored here: the new text raises the edit's notification, and OnMeasurementEdit
  // stores, marks and previews it.
  SetDlgItemTextW(d, edit, out);
}

DWORD HelpTopic(const PageLayoutTable& t, LONG type) {
  return type == 1 ? t.helpBooklet : type == 2 ? t.helpPoster : t.helpNup;
}

void OpenHelp(HWND d, PageLayoutRequest* r, DWORD topic) {
  if (r->helpFile && *r->helpFile) HtmlHelpW(d, r->helpFile, HH_HELP_CONTEXT, topic);
}

// An edit the user did not type into keeps the stored value: the one it
// shows may read back a little different in inches.
bool ReadEdit(HWND d, int id, LONG unit, LONG maximum, LONG stored, LONG* value) {
  if (!SendDlgItemMessageW(d, id, EM_GETMODIFY, 0, 0)) {
    *value = std::clamp<LONG>(stored, 0, maximum);
    return true;
  }
  WCHAR text[20] = {};
  GetDlgItemTextW(d, id, text, 20);
  return ReadMeasurement(text, unit, maximum, value);
}

// Reads both edits before writing either. The first one refused gets the message and the focus,
// and the false result keeps the dialog open.
bool OnOk(HWND d, PageLayoutRequest* r) {
  const PageLayoutTable& t = *r->table;
  const Fields f = FieldsOf(*r);
  LONG gutter = 0, overlap = 0;
  if (!ReadEdit(d, kGutterEdit, r->unit, kMaxGutterWidth, f.W(Gutter(t, kWidthInForce)), &gutter)) {
    ShowNumberRangeError(d, r->strings, 4302, kMaxGutterWidth, r->unit);
    SetFocus(GetDlgItem(d, kGutterEdit));
    return false;
  }
  if (!ReadEdit(d, kOverlapEdit, r->unit, kMaxOverlapWidth, f.L(kOverlap), &overlap)) {
    ShowNumberRangeError(d, r->strings, 4316, kMaxOverlapWidth, r->unit);
    SetFocus(GetDlgItem(d, kOverlapEdit));
    return false;
  }
  f.SetW(Gutter(t, kWidthInForce), gutter);
  f.SetW(Gutter(t, IsBooklet(f) ? kBookletWidth : kNupWidth), gutter);
  f.SetL(kOverlap, overlap);
  return true;
}

// The stored word decides, and the check box is set from it afterwards, so the two cannot drift
// apart. Flipping 0x4 in 0xC leaves 0x8 and a cleared box.
void ToggleFlag(HWND d, const Fields& f, size_t at, int id, DWORD bit) {
  const DWORD v = static_cast<DWORD>(f.L(at)) ^ bit;
  f.SetL(at, static_cast<LONG>(v));
  CheckFlag(d, id, v, bit);
}

// Each case writes its setting and notes in `then` what has to follow, which happens once at the
// end. False hands the message back unhandled, as for combo notifications other than a changed
// selection.
bool OnCommand(HWND d, LayoutRun* run, int id, int code) {
  PageLayoutRequest* r = run->r;
  const PageLayoutTable& t = *r->table;
  const Fields f = FieldsOf(*r);
  // Within this function kPreview is the bit 2 and hides the control id of the same name.
  enum Then { kNothing = 0, kMark = 1, kPreview = 2, kNotify = 4 };
  int then = kNothing;
  const bool select = code == CBN_SELCHANGE;
  switch (id) {
    case kPagesCombo: {
      if (!select) return false;
      const LONG index = SelectedData(d, kPagesCombo);
      f.SetL(kNupIndex, index);
      const Grid g = index >= 0 && index < 7 ? kGrids[index] : Grid{1, 1, 1};
      f.SetL(kPagesPerSheet, g.pages);
      // Six pages are 2 by 3 on an upright sheet; where the family's callback reports a landscape
      // shape they become 3 by 2.
      const bool turn = t.landscapeShaped && t.landscapeShaped(f.pub, true);
      f.SetL(kColumns, turn ? g.rows : g.columns);
      f.SetL(kRows, turn ? g.columns : g.rows);
      EnableNupBorderControls(d, index != 0);
      // Filled before the controls are shown, since the number of landscape entries decides
      // whether that combo is enabled.
      if (index != 0) FillNupOrderCombos(d, r);
      ShowNupOrderControls(d, index != 0);
      // The edge names depend on whether the grid is square, so a new page count can rename them
      // and the list is built again.
      Select(d, kGutterCombo, FillGutterPositionCombo(d, t, r->devmode, r->strings, r->publicDevmode));
      then = kMark | kPreview | kNotify;
      break;
    }
    case kBorderCombo:
      if (!select) return false;
      f.SetL(kBorder, static_cast<LONG>(SendDlgItemMessageW(d, kBorderCombo, CB_GETCURSEL, 0, 0)));
      then = kMark | kNotify;
      break;
    case kPortraitOrder:
    case kLandscapeOrder: {
      if (!select) return false;
      const DWORD order = static_cast<DWORD>(f.L(kOrder));
      const DWORD value = static_cast<DWORD>(SelectedData(d, id)) & 0xF;
      // Replaces one half and keeps the other: choosing landscape order 4 with 0x00020001 stored
      // gives 0x00040001.
      f.SetL(kOrder, static_cast<LONG>(id == kPortraitOrder ? (order & 0xF0000) | value : (order & 0xF) | (value << 16)));
      then = kMark | kPreview | kNotify;
      break;
    }
    case kGutterCombo: {
      if (!select) return false;
      const LONG edge = SelectedData(d, kGutterCombo);
      const WORD nup = static_cast<WORD>(f.W(Gutter(t, kNupSetting)));
      // Bit 0x10 turns the gutter on and the low four bits name the edge. Choosing none turns 0x13
      // into 0x03, so the edge is remembered while off; choosing edge 3 gives 0x13.
      const WORD v = edge <= 0 ? (nup & 0xF) : edge == 5 ? ((nup & 0xF) | 0x10) : static_cast<WORD>(edge | 0x10);
      f.SetW(Gutter(t, kNupSetting), v);
      EnableGutterWidthControls(d, edge > 0);
      f.SetW(Gutter(t, kInForce), v);
      then = kMark | kPreview | kNotify;
      break;
    }
    case kBookletGutter: {
      const bool on = IsDlgButtonChecked(d, kBookletGutter) == BST_CHECKED;
      // A booklet's gutter has no choice of edge, so the word is just the bit 0x10 or 0.
      f.SetW(Gutter(t, kBookletSetting), on ? 0x10 : 0);
      EnableGutterWidthControls(d, on);
      f.SetW(Gutter(t, kInForce), on ? 0x10 : 0);
      then = kMark | kPreview | kNotify;
      break;
    }
    case kSignatureCombo: {
      if (!select) return false;
      const LONG item = SelectedData(d, kSignatureCombo);
      // Entry 0, and equally no selection, is stored as -1; FillSignatureCombo turns that back
      // into entry 0.
      f.SetL(kSignature, item <= 0 ? -1 : item);
      then = kMark | kPreview | kNotify;
      break;
    }
    case kTwoUp:
      ToggleFlag(d, f, kBookletFlags, kTwoUp, 0x20);
      FillSignatureCombo(d, r);
      then = kMark | kPreview | kNotify;
      break;
    case kRightToLeft:
      ToggleFlag(d, f, kBookletFlags, kRightToLeft, 0x2);
      then = kMark | kPreview | kNotify;
      break;
    case kOption2746:
      ToggleFlag(d, f, kBookletFlags, kOption2746, 0x1);
      then = kMark | kNotify;
      break;
    case kOption2747:
      ToggleFlag(d, f, kBookletFlags, kOption2747, 0x10);
      then = kMark | kNotify;
      break;
    case kPosterCombo: {
      if (!select) return false;
      // The clamp turns a missing selection (-1) into entry 0 and keeps the index within the table
      // of sheet counts. Entry 1 stores 4 sheets.
      const LONG item = std::clamp<LONG>(SelectedData(d, kPosterCombo), 0, 3);
      f.SetL(kPosterIndex, item);
      f.SetL(kPosterSheets, kPosterSheetCounts[item]);
      Enable(d, {kCustomPoster}, item == 3);
      then = kMark | kPreview | kNotify;
      break;
    }
    case kCustomPoster:
      // The other dialog works on the same request. On Cancel it has already put its fields back,
      // so there is nothing to mark or notify.
      if (ResDialogBox(r->dialogs, 800, d, CustomPosterDlgProc, reinterpret_cast<LPARAM>(r)) != 1) return true;
      then = kMark | kPreview | kNotify;
      break;
    case kMarks:
      ToggleFlag(d, f, kPosterFlags, kMarks, 0x4);
      Enable(d, {kMarkColourButton}, (f.L(kPosterFlags) & 0x4) != 0);
      then = kMark | kPreview | kNotify;
      break;
    case kMarkColourButton: {
      CHOOSECOLORW c{};
      // The size of CHOOSECOLORW in a 64-bit process.
      c.lStructSize = 72;
      c.hwndOwner = d;
      c.rgbResult = static_cast<COLORREF>(f.L(kMarkColour));
      c.lpCustColors = r->customColours;
      c.Flags = 3;  // CC_RGBINIT | CC_FULLOPEN
      // The field is written only after OK in the colour dialog; until then the choice lives in
      // `c`.
      if (ChooseColorW(&c) != 1) return true;
      f.SetL(kMarkColour, static_cast<LONG>(c.rgbResult));
      then = kMark | kNotify;
      break;
    }
    case kOverlapBox:
      ToggleFlag(d, f, kPosterFlags, kOverlapBox, 0x8);
      EnablePosterOverlapControls(d, (f.L(kPosterFlags) & 0x8) != 0);
      then = kMark | kPreview | kNotify;
      break;
    case kOption2682:
      if (!t.option2682) return false;
      f.SetW(t.option2682, f.W(t.option2682) ? 0 : 1);
      CheckDlgButton(d, kOption2682, f.W(t.option2682) ? BST_CHECKED : BST_UNCHECKED);
      then = kNotify;
      break;
    case kDefaults:
      if (r->defaults) r->defaults(d, r->context);
      // Reads every control again from the changed DEVMODE. The snapshots are not taken anew, so
      // Cancel still returns to the state the dialog opened with.
      InitLayoutRun(d, run);
      then = kNotify;
      break;
    case kHelp: OpenHelp(d, r, HelpTopic(t, f.L(kLayoutType))); return true;
    case kGutterEdit:
    case kOverlapEdit: OnMeasurementEdit(d, run, id, code); return true;
    case IDOK:
      if (OnOk(d, r)) EndDialog(d, IDOK);
      return true;
    case IDCANCEL:
      // The block and the gutter words were changed while the user worked, so both copies have to
      // go back before the dialog closes.
      std::memcpy(f.bytes + f.block, run->snapshot, kSnapshotBytes);
      std::memcpy(f.bytes + t.gutterWords, run->gutterSnapshot, kGutterBytes);
      EndDialog(d, IDCANCEL);
      return true;
    default: return false;
  }
  if (then & kMark) Mark(d, r);
  if (then & kPreview) Preview(d, r);
  if (then & kNotify) NotifyParentChanged(d);
  return true;
}

bool AnswerContextHelp(HWND d, PageLayoutRequest* r, UINT message, WPARAM wparam, LPARAM lparam,
                       const ContextHelpId* table) {
  (void)d;
  // With `answersF1` off, F1 is left unhandled here, while WM_CONTEXTMENU is still answered.
  if (message == WM_HELP && !r->table->answersF1) return false;
  ShowContextHelpPopup(HelpTarget(message, wparam, lparam), table, r->helpFile);
  return true;
}

template <typename Run>
Run* RunOf(HWND d) {
  // Null before WM_INITDIALOG has stored the run and again after WM_DESTROY; messages do arrive at
  // both times, so the dialog procedures test for it.
  return reinterpret_cast<Run*>(GetWindowLongPtrW(d, DWLP_USER));
}

void EnablePosterOptionRadios(HWND d, bool automatic) { Enable(d, {kPortraitDirection, kLandscapeDirection}, !automatic); }

// The clamps only choose which entry is shown. A count outside 1 to 4 stays in the DEVMODE until
// the user picks another.
void InitCustomPosterDlg(HWND d, const PosterRun* run) {
  PageLayoutRequest* r = run->r;
  const Fields f = FieldsOf(*r);
  const DWORD flags = static_cast<DWORD>(f.L(kPosterFlags));
  CheckFlag(d, kAutomatic, flags, 0x1);
  EnablePosterOptionRadios(d, (flags & 0x1) != 0);
  CheckRadioButton(d, kPortraitDirection, kLandscapeDirection, (flags & 0x2) ? kPortraitDirection : kLandscapeDirection);
  FillStrings(d, kPosterColumnsCombo, r->strings, 10700, 4);
  Select(d, kPosterColumnsCombo, static_cast<int>(std::clamp<LONG>(run->columns, 0, 3)));
  FillStrings(d, kPosterRowsCombo, r->strings, 10700, 4);
  Select(d, kPosterRowsCombo, static_cast<int>(std::clamp<LONG>(run->rows, 0, 3)));
  Preview(d, r);
}

// The colours of an owner-drawn entry: the highlight when selected, grey
// text when the combo is disabled.
void ItemColours(const DRAWITEMSTRUCT* item, COLORREF* back, COLORREF* fore) {
  const bool selected = item->itemState & ODS_SELECTED;
  *back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  *fore = GetSysColor(selected                          ? COLOR_HIGHLIGHTTEXT
                      : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                         : COLOR_WINDOWTEXT);
}

}  // namespace

// False when the printer's information cannot be had, and `attributes` is then left as it was.
bool ReadPrinterAttributes(HANDLE printer, DWORD* attributes) {
  const ze::GlobalBlock info(AllocPrinterInfo(printer, 2));
  if (!info) return false;
  *attributes = static_cast<const PRINTER_INFO_2W*>(GlobalLock(info.get()))->Attributes;
  GlobalUnlock(info.get());
  return true;
}

// The inch unit is a hundredth, and adding half the divisor rounds to the nearest. A stored 100
// (10 mm) becomes 39, and 39 read back gives 99, which is why untouched edits are not read again.
LONG TenthMmToUnit(LONG tenthMm, LONG unit) { return unit ? (tenthMm * 1000 + 1270) / 2540 : tenthMm; }
LONG UnitToTenthMm(LONG value, LONG unit) { return unit ? (value * 2540 + 500) / 1000 : value; }

LONG UnitLimit(LONG maximum, LONG unit) {
  // The shown form of the maximum; reading it back may give a little more,
  // which the store clamps (0.79 in of a 200 overlap reads 201).
  return TenthMmToUnit(maximum, unit);
}

bool ReadMeasurement(LPCWSTR text, LONG unit, LONG maximum, LONG* tenthMm) {
  DWORD v = 0;
  const bool parsed = ParseFixedPointW(text, unit ? 2 : 1, &v) == 0;
  const LONG shown = static_cast<LONG>(std::min<DWORD>(v, 0x7FFFFF));
  *tenthMm = std::clamp<LONG>(UnitToTenthMm(shown, unit), 0, maximum);
  return parsed && shown <= UnitLimit(maximum, unit);
}

// The string for an edge as the user sees the sheet. Edges 1 to 4 are renamed through one of four
// rows, while 0 and 5 keep their place in each row.
UINT GutterEdgeLabel(const PageLayoutTable& t, const BYTE* devmode, int edge, const BYTE* publicDevmode) {
  const Fields f = FieldsOf(t, devmode, publicDevmode);
  static constexpr int kTables[4][6] = {
      {0, 1, 2, 3, 4, 5},  // A
      {0, 2, 3, 4, 1, 5},  // B
      {0, 4, 1, 2, 3, 5},  // C
      {0, 3, 4, 1, 2, 5},  // D
  };
  const bool square = f.L(kColumns) == f.L(kRows);
  const bool landscape = f.P(kOrientation) == DMORIENT_LANDSCAPE;
  // True when exactly one holds: the grid is not square, or the paper is landscape. Two pages on
  // portrait paper (1 by 2) are turned, and with a landscape direction of 1 row B makes edge 1 the
  // string 5102. Four pages (2 by 2) on portrait paper are not turned; with a portrait direction
  // of 0, row A gives 5101.
  const bool turned = !square != landscape;
  const int table = turned ? (f.W(t.landscapeDirection) == 1 ? 1 : 2) : (f.W(t.portraitDirection) ? 3 : 0);
  return 5100 + static_cast<UINT>(kTables[table][std::clamp(edge, 0, 5)]);
}

// Lists the gutter choices that the job's settings leave open. Item 0, no gutter, is never
// removed; a booklet adds at most item 5, and other layouts at most the edges 1 to 4. Long-edge
// duplex on an unswapped sheet removes 2 and 4, so an unrestricted n-up job offers 0, 1 and 3.
std::vector<int> GutterPositionItems(const PageLayoutTable& t, const BYTE* devmode, const BYTE* publicDevmode) {
  const Fields f = FieldsOf(t, devmode, publicDevmode);
  const bool booklet = IsBooklet(f);
  bool removed[6] = {};
  const SHORT duplex = f.P(kDuplex);
  const bool swapped = t.landscapeShaped && t.landscapeShaped(f.pub, false);
  // Short-edge binding loses the edges across the short side, long-edge
  // binding those along it.
  if (duplex == DMDUP_HORIZONTAL) removed[swapped ? 2 : 1] = removed[swapped ? 4 : 3] = true;
  if (duplex == DMDUP_VERTICAL) removed[swapped ? 1 : 2] = removed[swapped ? 3 : 4] = true;
  if (booklet) removed[1] = removed[2] = removed[3] = removed[4] = true;
  else removed[5] = true;
  const DWORD restrictions = static_cast<DWORD>(f.D(t.restrictions));
  // The first restriction leaves edge 1 and the second edge 2, each unless duplex has removed it;
  // with both bits set the first one counts.
  if (restrictions & t.restrictRight) removed[2] = removed[3] = removed[4] = true;
  else if (restrictions & t.restrictLeft) removed[1] = removed[3] = removed[4] = true;
  std::vector<int> items;
  for (int e = 0; e <= 5; ++e)
    if (!removed[e]) items.push_back(e);
  return items;
}

// Returns the position to select and leaves selecting to the caller. A word in force of 0x13 means
// edge 3; in a list of 0, 1 and 3 that is position 2. An edge the list no longer offers gives
// position 0, and the stored word is not changed.
int FillGutterPositionCombo(HWND d, const PageLayoutTable& t, const BYTE* devmode, HMODULE strings,
                            const BYTE* publicDevmode) {
  const Fields f = FieldsOf(t, devmode, publicDevmode);
  const WORD inForce = static_cast<WORD>(f.W(Gutter(t, kInForce)));
  // Without bit 0x10 the gutter is off, whatever edge the low bits still remember. A booklet has
  // the single item 5.
  const int current = !(inForce & 0x10) ? 0 : IsBooklet(f) ? 5 : (inForce & 0xF);
  SendDlgItemMessageW(d, kGutterCombo, CB_RESETCONTENT, 0, 0);
  int chosen = 0, index = 0;
  for (int e : GutterPositionItems(t, devmode, publicDevmode)) {
    WCHAR text[128] = {};
    LoadResString(strings, GutterEdgeLabel(t, devmode, e, publicDevmode), text, 128);
    AddComboItem(d, kGutterCombo, text, e);
    if (e == current) chosen = index;
    ++index;
  }
  return chosen;
}

// Draws entry 0 as its text and the others as a sample of the line, across the middle of the item.
BOOL DrawBorderStyleItem(const DRAWITEMSTRUCT* item) {
  if (!item || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return TRUE;
  HDC dc = item->hDC;
  // Colours, background mode and pen are changed below; the DC belongs to the combo and has to go
  // back as it came.
  const int saved = SaveDC(dc);
  COLORREF back = 0, fore = 0;
  ItemColours(item, &back, &fore);
  const RECT& rc = item->rcItem;
  if (item->itemData == 0) {
    WCHAR text[128] = {};
    // The buffer matches FillStrings, which loads each text into 128 characters.
    SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    SetBkColor(dc, back);
    SetTextColor(dc, fore);
    // ETO_OPAQUE also paints the whole item in the background colour, so this branch needs no
    // brush.
    ExtTextOutW(dc, rc.left + 4, rc.top + 2, ETO_OPAQUE, &rc, text,
                static_cast<UINT>(std::char_traits<char16_t>::length(text)), nullptr);
  } else {
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &rc, brush);
    DeleteObject(Obj(brush));
    static constexpr int kStyles[] = {PS_SOLID, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    // Item data beyond the table is drawn as a solid line.
    const int style = item->itemData < 6 ? kStyles[item->itemData] : PS_SOLID;
    HPEN pen = CreatePen(style, 1, fore);
    HGDIOBJ old = SelectObject(dc, Obj(pen));
    // Keeps the gaps of dashed and dotted pens in the item's own background, which matters when it
    // is highlighted.
    SetBkMode(dc, TRANSPARENT);
    const int y = rc.top + (rc.bottom - rc.top) / 2;
    MoveToEx(dc, rc.left + 4, y, nullptr);
    LineTo(dc, rc.right - 4, y);
    // A pen must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(Obj(pen));
  }
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
  RestoreDC(dc, saved);
  return TRUE;
}

// Draws the order of the pages as one line with an arrow head: four points visit the corners in
// reading order and three more form the head. With two pages it is a single straight arrow, five
// points in all.
BOOL DrawNupOrderItem(const DRAWITEMSTRUCT* item, LONG pagesPerSheet) {
  if (!item || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return TRUE;
  HDC dc = item->hDC;
  const int saved = SaveDC(dc);
  COLORREF back = 0, fore = 0;
  ItemColours(item, &back, &fore);
  const RECT& rc = item->rcItem;
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &rc, brush);
  DeleteObject(Obj(brush));
  HPEN pen = CreatePen(PS_SOLID, 1, fore);
  HGDIOBJ old = SelectObject(dc, Obj(pen));
  SetBkMode(dc, TRANSPARENT);
  // Leaves 8 pixels at either side and about a quarter of the height above and below. In an item
  // from 0 to 20, `q` is 5 and the line runs between 5 and 13, with its middle at 9.
  const int xl = rc.left + 8, xr = rc.right - 8, q = (rc.bottom - rc.top) / 4;
  const int yt = rc.top + q, yb = rc.bottom - q - 2, ym = (yt + yb) / 2, xm = (xl + xr) / 2;
  const ULONG_PTR v = item->itemData;
  // Room for the longest path; `set` does not check, so a longer one needs a larger array.
  POINT p[7];
  int n = 7;
  auto set = [&](std::initializer_list<POINT> points) {
    n = 0;
    for (const POINT& pt : points) p[n++] = pt;
  };
  if (pagesPerSheet == 2 && item->CtlID == kPortraitOrder && (v == 4 || v == 8))
    set({{xr, ym}, {xl, ym}, {xl + 2, ym - 2}, {xl + 2, ym + 2}, {xl, ym}});
  else if (pagesPerSheet == 2 && item->CtlID == kPortraitOrder)
    set({{xl, ym}, {xr, ym}, {xr - 2, ym - 2}, {xr - 2, ym + 2}, {xr, ym}});
  else if (pagesPerSheet == 2)
    set({{xm, yt}, {xm, yb}, {xm - 2, yb - 2}, {xm + 2, yb - 2}, {xm, yb}});
  else if (v == 2)
    set({{xl, yt}, {xl, yb}, {xr, yt}, {xr, yb}, {xr - 2, yb - 2}, {xr + 2, yb - 2}, {xr, yb}});
  else if (v == 4)
    set({{xr, yt}, {xl, yt}, {xr, yb}, {xl, yb}, {xl + 2, yb - 2}, {xl + 2, yb + 2}, {xl, yb}});
  else if (v == 8)
    set({{xr, yt}, {xr, yb}, {xl, yt}, {xl, yb}, {xl - 2, yb - 2}, {xl + 2, yb - 2}, {xl, yb}});
  else
    set({{xl, yt}, {xr, yt}, {xl, yb}, {xr, yb}, {xr - 2, yb - 2}, {xr - 2, yb + 2}, {xr, yb}});
  Polyline(dc, p, n);
  SelectObject(dc, old);
  DeleteObject(Obj(pen));
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
  RestoreDC(dc, saved);
  return TRUE;
}

// Names the field and the range from 0 to the maximum, both written as the edit shows them: 200
// appears as 20.0 in millimetres or 0.79 in inches.
void ShowNumberRangeError(HWND d, HMODULE strings, UINT fieldName, LONG maximum, LONG unit) {
  const int decimals = unit ? 2 : 1;
  WCHAR low[32] = {}, high[32] = {};
  FormatFixedPoint(low, 0, decimals);
  FormatFixedPoint(high, static_cast<DWORD>(UnitLimit(maximum, unit)), decimals);
  WCHAR format[256] = {}, field[128] = {}, caption[128] = {};
  if (LoadResString(strings, 3804, format, 256) > 0) {
    LoadResString(strings, fieldName, field, 128);
  } else {
    // Used when the string cannot be loaded. Like the resource, it has to take three strings in
    // the order field, lowest, highest.
    StringCchCopyW(format, 256, u"Number Error\n %s%s -- %s");
  }
  LoadResString(strings, 3801, caption, 128);
  const std::u16string text = ze::FormatW(format, field, low, high);
  MessageBoxW(d, text.c_str(), caption, MB_OK | MB_ICONWARNING);
}

BOOL InitPageLayoutDlg(HWND d, PageLayoutRequest* r) {
  // Through the open dialog's own run, so its remembered texts follow.
  if (LayoutRun* run = RunOf<LayoutRun>(d); run && run->r == r) return InitLayoutRun(d, run);
  // Without a matching run the controls are filled just the same, but the remembered texts end
  // with this call.
  LayoutRun once;
  once.r = r;
  return InitLayoutRun(d, &once);
}

// Owns the run from WM_INITDIALOG to WM_DESTROY. If the request lacks its table or DEVMODE, no run
// is made and the later messages are left unhandled.
INT_PTR CALLBACK PageLayoutDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  LayoutRun* run = RunOf<LayoutRun>(d);
  PageLayoutRequest* r = run ? run->r : nullptr;
  switch (message) {
    case WM_INITDIALOG: {
      r = reinterpret_cast<PageLayoutRequest*>(lparam);
      if (!r || !r->table || !r->devmode) return TRUE;
      run = new LayoutRun;
      run->r = r;
      // Set before the controls are filled: the edits' notifications then find the run, and the
      // texts remembered in it stop them from storing anything.
      SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
      SetFontOnDialog(d, r->font);
      SetDialogTexts(d,
                     {{710, 5316},   {120, 5300},   {2742, 5300}, {720, 5301},  {722, 2312},  {724, 5500},  {725, 5501},
                      {726, 5502},   {2744, 5302},  {741, 5303},  {745, 5304},  {2747, 5305}, {2746, 5306}, {744, 5314},
                      {760, 10500},  {762, 10505},  {763, 10506}, {764, 10507}, {765, 10508}, {250, 5308},  {729, 5309},
                      {746, 5309},   {251, 2515},   {240, 5310},  {243, 5311},  {241, 5312},  {130, 4222},  {2748, 5313},
                      {140, 9601},   {142, 9602},   {143, 9603},  {21, 2208},   {20, 2207},   {50, 2209},   {2, 2211},
                      {1, 2210}},
                     r->strings);
      const Fields f = FieldsOf(*r);
      // Items 729 and 746 share one text; only the layout's own shows it.
      SetDlgItemTextW(d, IsBooklet(f) ? kGutterLabel : kBookletGutter, u"");
      InitLayoutRun(d, run);
      // Taken after the set-up, so that Cancel returns to the values the dialog showed first,
      // including a booklet changed to n-up and the gutter words brought into force.
      std::memcpy(run->snapshot, f.bytes + f.block, kSnapshotBytes);
      std::memcpy(run->gutterSnapshot, f.bytes + r->table->gutterWords, kGutterBytes);
      return FALSE;
    }
    case WM_DESTROY:
      // Cleared before the delete, so that a message arriving later finds no run instead of a
      // freed one.
      SetWindowLongPtrW(d, DWLP_USER, 0);
      delete run;
      return FALSE;
    case WM_COMMAND:
      if (!r) return FALSE;
      return OnCommand(d, run, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    case WM_VSCROLL:
      if (!r) return FALSE;
      OnMeasurementSpin(d, r, reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      return TRUE;
    // Only the border combo and the two order combos are drawn here; the page count decides which
    // arrows the order entries get.
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!r || !item) return FALSE;
      if (item->CtlID == kBorderCombo) return DrawBorderStyleItem(item);
      if (item->CtlID == kPortraitOrder || item->CtlID == kLandscapeOrder)
        return DrawNupOrderItem(item, FieldsOf(*r).L(kPagesPerSheet));
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return r && AnswerContextHelp(d, r, message, wparam, lparam, r->table->layoutHelp) ? TRUE : FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CustomPosterDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  PosterRun* run = RunOf<PosterRun>(d);
  PageLayoutRequest* r = run ? run->r : nullptr;
  switch (message) {
    case WM_INITDIALOG: {
      r = reinterpret_cast<PageLayoutRequest*>(lparam);
      if (!r || !r->table || !r->devmode) return TRUE;
      const Fields f = FieldsOf(*r);
      // Keeps the opening values without clamping, so Cancel restores exactly what was stored: 3
      // columns are held as 2 and written back as 3.
      run = new PosterRun{r, f.L(kPosterFlags), f.L(kPosterColumns) - 1, f.L(kPosterRows) - 1};
      SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
      SetDialogTitle(d, 10600, r->strings);
      SetFontOnDialog(d, r->font);
      SetDialogTexts(d,
                     {{810, 10601}, {811, 10607}, {812, 10602}, {813, 10603}, {820, 10604}, {821, 10605}, {823, 10606},
                      {50, 2209}, {2, 2211}, {1, 2210}},
                     r->strings);
      InitCustomPosterDlg(d, run);
      return TRUE;
    }
    case WM_DESTROY:
      SetWindowLongPtrW(d, DWLP_USER, 0);
      delete run;
      return FALSE;
    case WM_COMMAND: {
      if (!r) return FALSE;
      const Fields f = FieldsOf(*r);
      const int id = LOWORD(wparam);
      const bool select = HIWORD(wparam) == CBN_SELCHANGE;
      switch (id) {
        case kAutomatic:
          ToggleFlag(d, f, kPosterFlags, kAutomatic, 0x1);
          EnablePosterOptionRadios(d, (f.L(kPosterFlags) & 0x1) != 0);
          break;
        // The two radio buttons set or clear the bit and do not flip it, so clicking the chosen
        // one again changes nothing.
        case kPortraitDirection: f.SetL(kPosterFlags, f.L(kPosterFlags) | 0x2); break;
        case kLandscapeDirection: f.SetL(kPosterFlags, f.L(kPosterFlags) & ~0x2); break;
        case kPosterColumnsCombo:
          // A combo also reports focus and drop-down events; only a changed selection is stored.
          if (!select) return FALSE;
          f.SetL(kPosterColumns, SelectedData(d, id) + 1);
          break;
        case kPosterRowsCombo:
          if (!select) return FALSE;
          f.SetL(kPosterRows, SelectedData(d, id) + 1);
          break;
        // The choices are already in the DEVMODE. The layout dialog sees IDOK as the result and
        // then marks the change.
        case IDOK: EndDialog(d, IDOK); return TRUE;
        case IDCANCEL:
          // Puts back just the three fields this dialog can change; the rest of the layout keeps
          // the user's earlier choices.
          f.SetL(kPosterFlags, run->flags);
          f.SetL(kPosterColumns, run->columns + 1);
          f.SetL(kPosterRows, run->rows + 1);
          EndDialog(d, IDCANCEL);
          return TRUE;
        case kHelp: OpenHelp(d, r, r->table->helpCustomPoster); return TRUE;
        default: return FALSE;
      }
      // Reached by the cases that changed a field, so the preview follows each choice while the
      // dialog is still open.
      Preview(d, r);
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: {
      if (!r) return FALSE;
      ShowContextHelpPopup(HelpTarget(message, wparam, lparam), r->table->posterHelp, r->helpFile);
      return TRUE;
    }
    default: return FALSE;
  }
}
