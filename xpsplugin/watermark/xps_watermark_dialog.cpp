/*
 * Runs a sheet's watermark list dialog on top of the shared procedure WatermarkDlg, and shows an
 * entry in the preview control. XpsWatermarkDlgProc makes a ListRun at WM_INITDIALOG, fills its
 * request and passes on the messages it does not handle itself; the shared code calls back through
 * the functions in that request with the ListRun as context. Those callbacks work on the sheet's
 * device-mode part, and the two reset commands load the list again from the INI.
 */
#include "xpsplugin/watermark/xps_watermark_dialog.h"

#include <cstring>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/watermark_dialog.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/language.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/printer_dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/property_sheet.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/settings/xps_page_defaults.h"
#include "xpsplugin/watermark/xps_watermarks.h"

namespace {

// A control and the string resource that labels it.
struct ItemText {
  int item;
  UINT text;
};
const ItemText kListTexts[] = {{910, 10406}, {913, 2701}, {914, 2718}, {915, 2719}, {916, 2716},
                               {20, 2207},   {50, 2209},  {IDOK, 2210}, {IDCANCEL, 2211}};
// The pair of zeros ends the table, as ShowContextHelpPopup is given no count.
const ContextHelpId kListHelp[] = {{910, 5180}, {911, 5180}, {1010, 5180}, {912, 5181}, {913, 5182}, {914, 5183},
                                   {915, 5184}, {916, 5185}, {20, 5027},   {50, 5047},  {IDOK, 5011}, {IDCANCEL, 5012},
                                   {0, 0}};

void SetTexts(HWND dialog, HMODULE strings, const ItemText* table, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    WCHAR text[128] = {};
    // A string that cannot be loaded leaves the control with the text it already has.
    if (LoadResString(strings, table[i].text, text, 128) > 0) SetDlgItemTextW(dialog, table[i].item, text);
  }
}

// Null for a missing sheet or one without psParam, and pOEMDM may itself be null, so callers test
// the result.
OemDevmodePart* PartOf(const XpsSheetState* s) {
  return s && s->psParam ? static_cast<OemDevmodePart*>(s->psParam->pOEMDM) : nullptr;
}
DEVMODEW* PublicOf(const XpsSheetState* s) { return s && s->psParam ? s->psParam->pPublicDM : nullptr; }

// Keeps the low 16 bits of each value, so Pack(10, -20) is 0xFFEC000A. The casts through WORD stop
// the sign bits of a negative lo from filling the high half.
LPARAM Pack(LONG lo, LONG hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16));
}

// The position counts within the model's own papers, and the number found there picks a row of the
// table shared by the models. Both are checked, so a negative result from a paper lookup gives
// null.
const PaperRow* PaperRowAt(const XpsModelCaps* caps, LONG position) {
  if (!caps || position < 0 || position >= caps->papers.count.get() || position >= LONG(kMaxPapers)) return nullptr;
  const DWORD row = caps->papers.rows[position].get();
  return row < static_cast<DWORD>(kMaxPapers) ? &XpsPaperRows()[row] : nullptr;
}

// The sheet in points as the page is oriented, and the printable area's
// and placement area's margins.
void SendPaper(HWND preview, const XpsSheetState* s) {
  const DEVMODEW* dm = PublicOf(s);
  if (!dm) return;
  const XpsModelCaps* caps = &s->modelCaps;
  const LONG paper = dm->dmPaperSize.get();
  const LONG at = XpsFindPaperSizeIndex(caps, paper);
  LONG w = 0, h = 0;
  // These three sizes, and any size without a row in the table, take their measures from the
  // DEVMODEW fields instead.
  const PaperRow* row = (paper == 256 || paper == 263 || paper == 264 || at == -2) ? nullptr : PaperRowAt(caps, at);
  if (row) {
    // The table counts 300 units to the inch and the result is in points, 72 to the inch, with the
    // fraction dropped.
    w = row->width.get() * 72 / 300;
    h = row->height.get() * 72 / 300;
  } else {
    // These fields are in tenths of a millimetre, 254 to the inch: A4 at 2100 by 2970 gives 595 by
    // 841 points.
    w = dm->dmPaperWidth.get() * 72 / 254;
    h = dm->dmPaperLength.get() * 72 / 254;
  }
  const bool landscape = dm->dmOrientation.get() == 2;
  SendMessageW(preview, kWmpPaper, 1, landscape ? Pack(h, w) : Pack(w, h));
  LONG position = XpsFindPaperSizeIndex(caps, paper > 356 ? 256 : paper);
  // A paper the model does not list takes the margins of the model's default paper. The sheet size
  // sent above is not affected.
  if (position < 0 || position >= caps->papers.count.get()) position = static_cast<LONG>(caps->papers.defaultIndex.get());
  LONG mx = 0, my = 0;
  if (const PaperRow* r = PaperRowAt(caps, position)) {
    const PrintableArea& a = dm->dmOrientation.get() == 1 ? r->portrait : r->landscape;
    mx = a.marginX.get() * 72 / 300;
    my = a.marginY.get() * 72 / 300;
  }
  SendMessageW(preview, kWmpClipMargins, 1, landscape ? Pack(my, mx) : Pack(mx, my));
  LONG px = 0, py = 0;
  if (const XpsModelDefaults* d = XpsGetModelDefaults(s->modelName)) {
    // Without a named value the margin is 118 units, which is 28 points. Unlike the two pairs
    // above, this one is not swapped for landscape.
    px = XpsNamedDefault(*d, u"UDWM_XOffset", 118) * 72 / 300;
    py = XpsNamedDefault(*d, u"UDWM_YOffset", 118) * 72 / 300;
  }
  SendMessageW(preview, kWmpPlaceMargins, 1, Pack(px, py));
}

// The font of the entry: the LOGFONTW the preview draws with.
LOGFONTW EntryFont(HWND dialog, const WatermarkListEntry& e) {
  LOGFONTW f{};
  HDC dc = GetDC(dialog);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(dialog, dc);
  // A negative height asks for the character height without internal leading. Adding 36 before
  // dividing by 72 rounds to the nearest pixel: size 50 at 96 dpi is (4800 + 36) / 72 = 67.
  f.lfHeight = -static_cast<LONG>((static_cast<long long>(dpi > 0 ? dpi : 96) * e.size + 36) / 72);
  f.lfWeight = e.weight;
  f.lfItalic = e.italic;
  f.lfCharSet = e.charSet;
  // The entry's whole array is copied, so it must not be larger than the 32 characters of
  // lfFaceName. The last one is then set to null in case the name had no end.
  std::memcpy(f.lfFaceName, e.faceName, sizeof e.faceName);
  f.lfFaceName[31] = 0;
  return f;
}

}  // namespace

void XpsShowWatermarkInfoItemsText(HWND dialog, const XpsSheetState* s, const WatermarkListEntry& e) {
  // Four consecutive strings name the items, one run for character sets from 128 up and one for
  // those below. With charSet 1, bits 0 to 2 load strings 1711, 1712 and 1713, joined by spaces.
  const UINT first = e.charSet >= 128 ? 1707 : 1711;
  std::u16string joined;
  for (int bit = 0; bit < 4; ++bit) {
    if (!(e.infoItems & (1u << bit))) continue;
    WCHAR name[64] = {};
    LoadResString(s ? s->stringModule : nullptr, first + static_cast<UINT>(bit), name, 64);
    if (!joined.empty()) joined += u' ';
    joined += name;
  }
  // 63 characters is also the most that an entry's own text holds.
  if (joined.size() > 63) joined.resize(63);
  SendDlgItemMessageW(dialog, kWatermarkPreviewItem, kWmpText, 1, reinterpret_cast<LPARAM>(joined.c_str()));
}

void XpsShowWatermarkInPreview(HWND dialog, const XpsSheetState* s, const WatermarkListEntry& e) {
  HWND preview = GetDlgItem(dialog, kWatermarkPreviewItem);
  if (!preview) return;
  SendMessageW(preview, kWmpOffsets, 0, Pack(e.offsetX, e.offsetY));
  SendMessageW(preview, kWmpSize, 0, e.size);
  SendMessageW(preview, kWmpText, 0, reinterpret_cast<LPARAM>(e.text));
  SendMessageW(preview, kWmpColour, 0, static_cast<LPARAM>(e.color));
  SendMessageW(preview, kWmpPlacement, 0, static_cast<LPARAM>(e.basePosition));
  SendMessageW(preview, kWmpFrame, 0, static_cast<LPARAM>(e.trim));
  // Entries hold angles from -180 to 180 while the preview gets 0 to 359, so -45 is sent as 315.
  SendMessageW(preview, kWmpAngle, 0, e.angle < 0 ? e.angle + 360 : e.angle);
  // Sent after the entry's own text, so the joined item names are the last text the preview gets
  // for such an entry.
  if (e.infoItems) XpsShowWatermarkInfoItemsText(dialog, s, e);
  const LOGFONTW font = EntryFont(dialog, e);
  SendMessageW(preview, kWmpFont, 0, reinterpret_cast<LPARAM>(&font));
  // Without a sheet the preview gets the entry alone, with no paper, margins or module.
  if (s) {
    SendPaper(preview, s);
    SendMessageW(preview, kWmpModule, reinterpret_cast<WPARAM>(s->dialogModule), 0);
  }
}

namespace {

// What one list dialog keeps on its window (GWLP_USERDATA: the shared
// dialog keeps its own in DWLP_USER) from WM_INITDIALOG to WM_DESTROY: its
// sheet and the request the shared dialog runs on, the request's context.
// Another sheet's dialog opened over it leaves it its own.
struct ListRun {
  XpsSheetState* state = nullptr;
  HWND dialog = nullptr;
  WatermarkDialogRequest request;
};
// Null until WM_INITDIALOG has stored the run and again after WM_DESTROY; a dialog gets messages
// such as WM_SETFONT before the first of these.
ListRun* RunOf(HWND dialog) { return reinterpret_cast<ListRun*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }
const ListRun& RunIn(void* context) { return *static_cast<const ListRun*>(context); }

WORD PartFlags(const XpsSheetState* s) {
  const OemDevmodePart* p = PartOf(s);
  return p ? p->watermarkFlags.get() : 0;
}

void Apply(void* context, const WatermarkListEntry& e, bool) {
  const ListRun& run = RunIn(context);
  XpsShowWatermarkInPreview(run.dialog, run.state, e);
  // The entry goes straight into the device-mode part; on a sheet without one, only the preview
  // changes.
  if (OemDevmodePart* p = PartOf(run.state)) XpsCopyWatermarkToPart(*p, e);
}

WORD Flags(void* context) { return PartFlags(RunIn(context).state); }
void SetFlags(void* context, WORD flags) {
  if (OemDevmodePart* p = PartOf(RunIn(context).state)) p->watermarkFlags.set(flags);
}
void PageChanged(HWND dialog, void*) {
  // The dialog's parent is the property page and the page's parent is the property sheet, which
  // takes PSM_CHANGED with the page that changed.
  if (HWND page = GetParent(dialog)) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}
bool Edit(HWND owner, void* context, WatermarkListEntry* entry) {
  return XpsRunWatermarkEditDialog(owner, RunIn(context).state, entry);
}

// The request refers to the sheet's own list and to the run itself, so the sheet must outlive the
// dialog and the run must stay at its address.
void BuildRequest(ListRun& run) {
  XpsSheetState* s = run.state;
  WatermarkDialogRequest& r = run.request;
  r.table = XpsWatermarkTable(s);
  r.list = &s->watermarkList;
  r.strings = s->stringModule;
  r.font = reinterpret_cast<WPARAM>(s->dialogFont);
  r.mayChange = s->canEdit != 0;
  r.context = &run;
  r.apply = Apply;
  r.flags = Flags;
  r.setFlags = SetFlags;
  if (const OemDevmodePart* p = PartOf(s)) {
    WCHAR named[21] = {};
    p->watermarkName.copy(named, 21);
    r.namedId = named;
  }
  r.edit = Edit;
  r.pageChanged = PageChanged;
}

// The list loaded again from the INI and the dialog filled from it with
// line 0 chosen, as after the user chose it.
void Reset(HWND dialog) {
  XpsSheetState* s = RunOf(dialog)->state;
  // Emptied first, so that entries from before the reset do not stay beside those loaded next.
  if (s->watermarkList.count) HandleListClear(&s->watermarkList);
  XpsLoadWatermarkList(s);
  SendDlgItemMessageW(dialog, kWatermarkList, LB_RESETCONTENT, 0, 0);
  WCHAR none[64] = {};
  LoadResString(s->stringModule, 1702, none, 64);
  if (HandleListBeginIteration(&s->watermarkList)) {
    for (void* p = HandleListFirst(&s->watermarkList); p; p = HandleListNext(&s->watermarkList)) {
      const auto* e = static_cast<const WatermarkListEntry*>(p);
      // The entry without a key is shown by string 1702 in place of its text. Lines are added in
      // list order, so a line's number is also its entry's position.
      SendDlgItemMessageW(dialog, kWatermarkList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->id[0] ? e->text : none));
    }
    HandleListEndIteration(&s->watermarkList);
  }
  SendDlgItemMessageW(dialog, kWatermarkList, LB_SETCURSEL, 0, 0);
  CheckDlgButton(dialog, kWatermarkFirstPage, (PartFlags(s) & 0x2) ? BST_CHECKED : BST_UNCHECKED);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the notice is passed by hand; without it the shared
  // dialog would not learn of the new selection.
  WatermarkDlg(dialog, WM_COMMAND, MAKEWPARAM(kWatermarkList, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, kWatermarkList)));
}

}  // namespace

INT_PTR CALLBACK XpsWatermarkDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  ListRun* run = RunOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = reinterpret_cast<XpsSheetState*>(lparam);
      // With no sheet no run is made, and the commands and help below find run null.
      if (!s) return WatermarkDlg(dialog, message, wparam, 0);
      run = new ListRun{s, dialog, {}};
      HoldWindowRequest(dialog, run);
      // itemSize is zero until the list has been set up. A list already in memory is kept as it
      // is, with changes not yet saved.
      if (!s->watermarkList.itemSize) XpsLoadWatermarkList(s);
      BuildRequest(*run);
      SetTexts(dialog, s->stringModule, kListTexts, sizeof kListTexts / sizeof kListTexts[0]);
      // The shared procedure expects its request in lparam, not the sheet this dialog was opened
      // with.
      return WatermarkDlg(dialog, message, wparam, reinterpret_cast<LPARAM>(&run->request));
    }
    case WM_DESTROY: {
      // The shared procedure goes first because its request lies inside the run, which is let go
      // right after.
      const INT_PTR result = WatermarkDlg(dialog, message, wparam, lparam);
      HoldWindowRequest<ListRun>(dialog, nullptr);
      return result;
    }
    case WM_COMMAND:
      if (!run) break;
      switch (LOWORD(wparam)) {
        case 20:
          // The defaults must be restored before Reset, which fills the dialog from what the INI
          // and the part hold by then. Command 21 follows the same order for all pages.
          XpsResetWatermarkDefaults(run->state, 0);
          Reset(dialog);
          return TRUE;
        case 21:
          XpsResetAllPagesToDefaults(run->state);
          Reset(dialog);
          return TRUE;
        case 50: {
          // With no help file the button does nothing, but the command still counts as handled.
          if (run->state->helpFile[0]) HtmlHelpW(dialog, run->state->helpFile, HH_HELP_CONTEXT, 5170);
          return TRUE;
        }
        default: break;
      }
      break;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (run) {
        const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
        // WM_CONTEXTMENU names the window in wparam and has screen coordinates in lparam, so info
        // is read for WM_HELP only. A WM_HELP without a HELPINFO falls back to the dialog itself.
        HWND control = message == WM_CONTEXTMENU ? reinterpret_cast<HWND>(wparam)
                       : info                    ? static_cast<HWND>(info->hItemHandle)
                                                 : dialog;
        ShowContextHelpPopup(control, kListHelp, run->state->helpFile);
      }
      return TRUE;
    default: break;
  }
  return WatermarkDlg(dialog, message, wparam, lparam);
}

// True only when the dialog ends with IDOK; a null sheet, a cancel or a dialog that could not be
// opened all give false.
bool XpsRunWatermarkDialog(HWND owner, XpsSheetState* s) {
  if (!s) return false;
  return ResDialogBox(s->dialogModule, 901, owner, XpsWatermarkDlgProc, reinterpret_cast<LPARAM>(s)) == IDOK;
}
