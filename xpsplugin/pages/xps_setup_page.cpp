/*
 * Runs the printer setup page of the XPS property sheet: paper, source, media, layout, duplex,
 * orientation, colour and saved settings. WM_COMMAND goes through OnCommand to a handler. For
 * paper, source, media and duplex, and for some layout choices, the handler copies the current
 * options into an XpsCombination, puts the new value in it and asks XpsCheckChange before storing
 * it. The public DEVMODEW and the OemDevmodePart hold the truth, and the controls are refilled
 * from them by RefreshSetupPage, both after a change and when the page is activated. The media
 * combo also depends on a list in XpsSheetState, which BuildMediaTypeList must build before
 * FillMediaTypeCombo reads it.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "driver/core/language.h"
#include "platform/base/little_endian.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/controls/xps_dialog_functions.h"
#include "xpsplugin/controls/xps_layout_refresh.h"
#include "xpsplugin/controls/xps_printer_picture.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/settings/xps_support_link.h"
#include "xpsplugin/pages/xps_page_layout.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_pages.h"
#include "xpsplugin/settings/xps_conflicts.h"
#include "xpsplugin/settings/xps_driver_settings.h"
#include "xpsplugin/settings/xps_duplex_notice.h"
#include "xpsplugin/settings/xps_page_defaults.h"

namespace {

// kPortrait and kLandscape must stay neighbours with nothing else between them, because
// CheckRadioButton clears the whole id range between the two. The reversed boxes at 233 and 234
// lie outside that range and so keep their own check state.
enum : int {
  kPaperCombo = 112,
  kSourceCombo = 114,
  kMediaCombo = 116,
  kPaperFeedButton = 117,
  kLayoutCombo = 121,
  kLayoutButton = 122,
  kDuplexCombo = 131,
  kDuplexPicture = 132,
  kDuplexHelp = 133,
  kSettingCombo = 141,
  kSaveSetting = 142,
  kDeleteSetting = 143,
  kPrinterPicture = 150,
  kMonoBox = 160,
  kPortrait = 231,
  kLandscape = 232,
  kLandscapeReversed = 233,
  kPortraitReversed = 234,
  kOrientationPicture = 235,
  kFinishingCombo = 245,
  kAbout = 442,
  kLogo = 60,
  kLink = 70,
  kDefaults = 20,
};
// Reason codes for XpsCheckChange, which stores them in the low 16 bits of lastChange.
constexpr WORD kChangeMedia = 3, kChangeDuplex = 4, kChangeBooklet = 6, kChangePoster = 11, kChangeNup = 18;
// Messages for the page's picture controls. kSetPicture takes the module in wParam and the bitmap
// id in lParam, and kSelectRegion takes a source combo index in wParam.
constexpr UINT kSetPicture = 1025, kPictureMode = 1027, kSelectRegion = 1028;
// Tested against a paper row's source mask. While a finisher is installed, a row with none of
// these bits is neither listed nor kept.
constexpr DWORD kFinisherPaperMask = 0xE0000;
constexpr SHORT kMediaNeverListed = 18;
// Bit of installedOptions. It enables the duplex controls and also decides whether the booklet
// entry is listed.
constexpr WORD kDuplexUnit = 0x8;

const XpsItemText kLabels[] = {{110, 2300}, {111, 2319}, {113, 2317}, {115, 2306}, {117, 9700}, {230, 2302},
                               {231, 2303}, {232, 2304}, {233, 7707}, {234, 2305}, {120, 5300}, {122, 5315},
                               {130, 4222}, {133, 4240}, {140, 9601}, {142, 9602}, {143, 9603}, {144, 9607},
                               {160, 6551}, {442, 7700}, {20, 2207},  {-1, 0}};
const ContextHelpId kHelp[] = {
    {110, 5020}, {111, 5020}, {112, 5020}, {113, 5021}, {114, 5021}, {115, 5022}, {116, 5022}, {117, 5030}, {150, 5021},
    {230, 5162}, {231, 5162}, {232, 5162}, {233, 5162}, {234, 5162}, {235, 5162}, {120, 5032}, {121, 5032}, {122, 5031},
    {130, 5025}, {131, 5025}, {132, 5025}, {133, 5025}, {140, 5026}, {141, 5026}, {142, 5026}, {143, 5026}, {144, 5026},
    {160, 5034}, {30, 5028},  {31, 5028},  {33, 5028},  {442, 5311}, {60, 5010},  {70, 5075},  {20, 5027},  {0, 0}};
// The controls a read-only sheet disables.
const int kEditControls[] = {111, 112, 113, 114, 115, 116, 117, 121, 122, 131, 132, 141, 142,
                             143, 160, 231, 232, 233, 234, 235, 150, 30,  31,  20,  21};

// The layout entries: item data, then the N-up grid it stands for.
struct LayoutEntry {
  int data, multipage, pages, columns, rows;
};
// OnLayoutChanged indexes this table with the item data, so row i must carry data i. Rows 3 to 8
// are the ones it reads, and in them multipage is data - 2, which LayoutEntryData relies on to get
// back to the entry.
constexpr LayoutEntry kLayouts[] = {{0, 0, 1, 1, 1}, {1, -1, 0, 0, 0}, {2, -1, 0, 0, 0},
                                    {3, 1, 2, 1, 2}, {4, 2, 4, 2, 2},  {5, 3, 6, 2, 3},
                                    {6, 4, 8, 2, 4}, {7, 5, 9, 3, 3},  {8, 6, 16, 4, 4}};

const XpsModelCaps* Caps(const XpsSheetState* s) { return &s->modelCaps; }

bool FinisherInstalled(const XpsSheetState* s) { return (s->modelCaps.finisherType.get() & kFinisherInstalled) != 0; }

// A paper the page can keep: a row of the model's list (one the finisher
// takes while it is installed), or a user paper.
bool PaperUsable(const XpsSheetState* s, LONG id) {
  // The lookup gives a model row, -1 for an unknown id or -2 for a user paper. User papers count
  // from id 356 up, so -2 with a lower id is refused. The finisher mask applies to model rows
  // alone, since a user paper has no row to read it from.
  const LONG row = XpsFindPaperSizeIndex(Caps(s), id);
  if (row == -1 || (row == -2 && id < 356)) return false;
  if (row >= 0 && FinisherInstalled(s) && !(XpsGetPaperSourceMask(Caps(s), row) & kFinisherPaperMask)) return false;
  return true;
}

void SetPaperFields(DEVMODEW* pub) {
  // Size 256 is DMPAPER_USER, where length and width carry the real size. For other sizes the two
  // flags are cleared, because a set flag would let the stored measurements override the paper id.
  DWORD fields = pub->dmFields.get();
  if (pub->dmPaperSize.get() == 256)
    fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  else
    fields &= ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH);
  pub->dmFields.set(fields);
}

void SetPicture(HWND page, int id, const XpsSheetState* s, WORD bitmap) {
  SendDlgItemMessageW(page, id, kSetPicture, reinterpret_cast<WPARAM>(s->dialogModule), bitmap);
}

void AfterPaperChange(HWND page, XpsSheetState* s) {
  // Also used after media and orientation changes. The settings combo is touched only when the
  // saved setting covers paper information, as otherwise these changes do not make it differ.
  if (XpsDriverSettingHasPaperInfo(s)) XpsSelectCurrentSettingEntry(page, s);
  XpsMarkPageChanged(page);
}

// Finishing combo 245 of the job option page, when this window holds one.
void FillFinishingCombo(HWND page, XpsSheetState* s) {
  // RefreshSetupPage does not fill this combo, and OnLayoutChanged calls here without knowing
  // whether the window has it, so a missing control ends the call quietly.
  if (!GetDlgItem(page, kFinishingCombo)) return;
  const WORD type = s->modelCaps.finisherType.get();
  // Bit 0x4 wins over 0x2. With type 0x4, p is 0x1000000 and the entries are 0, 1, 0x1000001,
  // 0x1000000 and 0x2000000. Values built on p meet the 0x1110000 mask in FillDuplexCombo and p *
  // 2 meets the 0x2220000 mask, so a change to this layout must be made there too.
  const DWORD p = (type & 0x4) ? 0x1000000 : (type & 0x2) ? 0x100000 : 0x10000;
  const DWORD data[] = {0, 1, p + 1, p, p * 2};
  XpsResetCombo(page, kFinishingCombo);
  for (int i = 0; i < 5; ++i)
    XpsAddComboItem(page, kFinishingCombo, XpsString(s, 5400 + static_cast<UINT>(i)), data[i]);
  XpsSelectComboData(page, kFinishingCombo, XpsPart(s)->finishingOption.get());
}

void ShowDuplexControls(HWND page, XpsSheetState* s, bool show) {
  // Without the unit the duplex controls stay visible but disabled. The help button depends on
  // neither the unit nor the right to edit.
  const bool unit = (XpsPart(s)->installedOptions.get() & kDuplexUnit) != 0;
  for (int id : {130, static_cast<int>(kDuplexCombo), static_cast<int>(kDuplexPicture)}) {
    ShowWindow(GetDlgItem(page, id), show ? SW_SHOW : SW_HIDE);
    XpsEnableItem(page, id, show && unit && s->canEdit);
  }
  XpsShowItem(page, kDuplexHelp, show && XpsPart(s)->dwFinishingMode.get() != 2);
}

void UpdateDuplexControls(HWND page, XpsSheetState* s) {
  // Booklet (1) and poster (2) fix the sides themselves, so the duplex choice is hidden for them
  // even when the model can do duplex.
  const LONG mode = XpsPart(s)->dwFinishingMode.get();
  ShowDuplexControls(page, s, (s->modelCaps.flags.get() & kCapDuplex) && mode != 1 && mode != 2);
}

void FillDuplexCombo(HWND page, XpsSheetState* s) {
  const DWORD f = XpsPart(s)->finishingOption.get();
  // A finishing position can rule out one binding edge. For example 0x100001 meets the first mask,
  // so item 3 is left out and items 1 and 2 remain. If both masks match, the first one decides.
  const bool noShort = (f & 0x1110000) != 0, noLong = !noShort && (f & 0x2220000);
  XpsResetCombo(page, kDuplexCombo);
  // The item data are the dmDuplex values: 1 simplex, 2 long edge, 3 short edge.
  XpsAddComboItem(page, kDuplexCombo, XpsString(s, 4700), 1);
  if (!noLong) XpsAddComboItem(page, kDuplexCombo, XpsString(s, 4701), 2);
  if (!noShort) XpsAddComboItem(page, kDuplexCombo, XpsString(s, 4702), 3);
  if (XpsSelectComboData(page, kDuplexCombo, XpsPublic(s)->dmDuplex.get()) < 0)
    SendDlgItemMessageW(page, kDuplexCombo, CB_SETCURSEL, 0, 0);
  // The pictures for duplex values 1 to 3 are bitmaps 120 to 122.
  SetPicture(page, kDuplexPicture, s, static_cast<WORD>(119 + XpsPublic(s)->dmDuplex.get()));
}

int LayoutEntryData(const OemDevmodePart* p) {
  const LONG mode = p->dwFinishingMode.get(), multipage = p->multipage.get();
  // N-up is stored as mode 0 plus a multipage number, while the combo has one number for both.
  // Mode 0 with multipage 3 gives entry 5, the 2 by 3 grid. Modes 1 and 2 are returned as they
  // are, whatever multipage holds.
  if (mode == 0 && multipage != 0) return multipage + 2;
  return mode;
}

void FillLayoutCombo(HWND page, XpsSheetState* s) {
  const bool booklet = (XpsPart(s)->installedOptions.get() & kDuplexUnit) != 0;
  XpsResetCombo(page, kLayoutCombo);
  // Booklet needs the duplex unit. A stored booklet mode on a printer without it finds no entry,
  // and the combo then shows the first one.
  for (const LayoutEntry& e : kLayouts)
    if (e.data != 1 || booklet)
      XpsAddComboItem(page, kLayoutCombo, XpsString(s, 4600 + static_cast<UINT>(e.data)), e.data);
  if (XpsSelectComboData(page, kLayoutCombo, LayoutEntryData(XpsPart(s))) < 0)
    SendDlgItemMessageW(page, kLayoutCombo, CB_SETCURSEL, 0, 0);
}

void UpdateDeleteSettingButton(HWND page, XpsSheetState* s) {
  // Entries 0 and 1 cannot be deleted: RefreshSetupPage uses 1 for options that no longer match a
  // saved setting, and the saved ones start at 2. The combo is set again here so that it agrees
  // with settingIndex after a save or delete that was called off.
  const SHORT index = XpsPart(s)->settingIndex.get();
  SendDlgItemMessageW(page, kSettingCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  XpsEnableItem(page, kDeleteSetting, index >= 2 && s->canEdit);
}

// The picture of the installed options (the manual feed's outline when it
// feeds, unless the model keeps its one outline), then the region of the
// chosen source.
void ShowPrinterPicture(HWND page, XpsSheetState* s) {
  const WORD option = XpsPart(s)->sourceOption.get();
  const SHORT source = XpsPublic(s)->dmDefaultSource.get();
  // Bit 8 is added for sources 4 and 257 unless option bit 0x100 is set. Option 0x2 with source 4
  // gives 0xA. XpsPrinterPictureState follows the same rule, so the two must be changed together.
  const int state = option | (!(option & 0x100) && (source == 4 || source == 257) ? 8 : 0);
  SetPrinterPictureRegions(page, state, s);
  // Regions are numbered like the source combo's items, so the combo has to be filled and selected
  // before this call. A click on the picture sends the same index back to OnCommand.
  SendDlgItemMessageW(page, kPrinterPicture, kSelectRegion,
                      static_cast<WPARAM>(SendDlgItemMessageW(page, kSourceCombo, CB_GETCURSEL, 0, 0)), 0);
}

void SelectLayoutEntry(HWND page, int data) {
  if (XpsSelectComboData(page, kLayoutCombo, data) < 0) SendDlgItemMessageW(page, kLayoutCombo, CB_SETCURSEL, 0, 0);
}

// ---- commands -------------------------------------------------------------

void OnLayoutChanged(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  const auto d = static_cast<int>(XpsSelectedData(page, kLayoutCombo));
  // Turns away CB_ERR (-1) when nothing is selected, and keeps the later kLayouts index in range.
  if (d < 0 || d > 8) return;
  XpsCombination c = XpsCurrentCombination(s);
  int result = d;
  // Booklet and poster are checked before anything is stored. On refusal the combo goes back to
  // the entry that matches the unchanged fields.
  if (d == 2 || d == 1) {
    c.layout = d;
    if (XpsCheckChange(page, s, d == 2 ? kChangePoster : kChangeBooklet, d, c) == 1) {
      p->dwFinishingMode.set(d);
      if (d == 1) ShowManualDuplexNotice(page, s, XpsPublic(s)->dmDefaultSource.get(), p->manualDuplex.get());
      FillFinishingCombo(page, s);
      XpsSelectCurrentSettingEntry(page, s);
    } else {
      SelectLayoutEntry(page, LayoutEntryData(p));
    }
    if (d == 1) XpsUpdateSettingsSummary(page, s, 7);
    // Yields 1 or 2 after acceptance and the old mode after refusal, so the grid copy further down
    // is skipped for these two choices.
    result = p->dwFinishingMode.get();
  } else if (d > 2 && p->manualDuplex.get()) {
    // A refused grid leaves all five N-up fields as they were.
    const LONG before[] = {p->dwFinishingMode.get(), p->multipage.get(), p->pagesPerSheet.get(), p->nupColumns.get(),
                           p->nupRows.get()};
    // With manual duplex on, the grid is written provisionally before the check: entry 5 gives
    // mode 5 and multipage 3 with a 1 by 1 grid. The final values come from kLayouts after
    // acceptance.
    p->dwFinishingMode.set(d);
    p->multipage.set(d - 2);
    p->pagesPerSheet.set(1);
    p->nupColumns.set(1);
    p->nupRows.set(1);
    c.layout = d;
    if (XpsCheckChange(page, s, kChangeNup, d, c) == 1) {
      XpsSelectCurrentSettingEntry(page, s);
    } else {
      // The fields must be back in place before LayoutEntryData reads them to choose the combo
      // entry.
      p->dwFinishingMode.set(before[0]);
      p->multipage.set(before[1]);
      p->pagesPerSheet.set(before[2]);
      p->nupColumns.set(before[3]);
      p->nupRows.set(before[4]);
      SelectLayoutEntry(page, LayoutEntryData(p));
      // A result of -1 keeps the restored fields from being overwritten by the table row below.
      result = -1;
    }
  } else {
    // Reached for plain layout, and for a grid while manual duplex is off. Neither is checked for
    // conflicts.
    p->pagesPerSheet.set(1);
    p->nupColumns.set(1);
    p->nupRows.set(1);
    p->multipage.set(d > 2 ? d - 2 : 0);
    p->dwFinishingMode.set(d);
    XpsSelectCurrentSettingEntry(page, s);
  }
  // A grid ends as mode 0 plus its numbers. Entry 6 stores multipage 4, 8 pages, 2 columns and 4
  // rows.
  if (result > 2) {
    const LayoutEntry& e = kLayouts[result];
    p->dwFinishingMode.set(0);
    p->multipage.set(e.multipage);
    p->pagesPerSheet.set(e.pages);
    p->nupColumns.set(e.columns);
    p->nupRows.set(e.rows);
  }
  UpdateDuplexControls(page, s);
  // Booklet and the other layouts each remember their own binding edge and width. The working pair
  // is reloaded from the matching copy before the preview is drawn, so switching to booklet and
  // back does not lose the earlier binding.
  if (p->dwFinishingMode.get() == 1) {
    p->bandArea.set(p->bandAreaBooklet.get());
    p->bandWidth.set(p->bandWidthBooklet.get());
  } else {
    p->bandArea.set(p->bandAreaNup.get());
    p->bandWidth.set(p->bandWidthNup.get());
  }
  RefreshSetupPage(page, s, 0);
  XpsRefreshLayoutPreview(page, s);
  XpsMarkPageChanged(page);
}

// The binding edge that goes with a duplex mode (0x11 left, 0x12 top,
// 0x13 right, 0x14 bottom): a wide user or custom paper turns the rule.
SHORT BindingForDuplex(const DEVMODEW* pub, SHORT binding, SHORT duplex) {
  // An edge is changed only when it clashes with the duplex mode. On ordinary paper, long edge
  // with 0x12 becomes 0x11, while 0x13 is kept as it already is a side edge. On custom paper 2970
  // wide and 2100 long the rule turns, so long edge with 0x11 becomes 0x12. Simplex returns the
  // binding untouched.
  const SHORT paper = pub->dmPaperSize.get();
  const bool wide = (paper > 355 || paper == 256) && pub->dmPaperLength.get() < pub->dmPaperWidth.get();
  const bool sideEdge = binding == 0x11 || binding == 0x13, endEdge = binding == 0x12 || binding == 0x14;
  if (wide) {
    if (duplex == 2 && sideEdge) return 0x12;
    if (duplex == 3 && endEdge) return 0x11;
  } else {
    if (duplex == 2 && endEdge) return 0x11;
    if (duplex == 3 && sideEdge) return 0x12;
  }
  return binding;
}

void OnDuplexChanged(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  const LONG_PTR c = XpsSelectedData(page, kDuplexCombo);
  if (c < 1 || c > 3) return;
  XpsCombination combination = XpsCurrentCombination(s);
  combination.duplex = static_cast<SHORT>(c);
  if (XpsCheckChange(page, s, kChangeDuplex, static_cast<LONG>(c), combination) == 1) {
    pub->dmDuplex.set(static_cast<SHORT>(c));
    const LONG mode = p->dwFinishingMode.get();
    // The notice flag is set for manual duplex when paper must be printed on both sides: always in
    // booklet mode, and in mode 0 only for a choice other than simplex.
    ShowManualDuplexNotice(page, s, pub->dmDefaultSource.get(),
                           p->manualDuplex.get() && (mode == 1 || (mode == 0 && c != 1)));
    SetPicture(page, kDuplexPicture, s, static_cast<WORD>(119 + c));
    const SHORT binding = BindingForDuplex(pub, p->bandArea.get(), static_cast<SHORT>(c));
    p->bandArea.set(binding);
    // OnLayoutChanged reloads bandArea from this copy, so writing the working value alone would
    // lose the new edge at the next layout change.
    p->bandAreaNup.set(binding);
    XpsSelectCurrentSettingEntry(page, s);
    RefreshSetupPage(page, s, 0);
  } else {
    // Nothing was stored on refusal, so the combo is put back to the dmDuplex still in force.
    if (XpsSelectComboData(page, kDuplexCombo, pub->dmDuplex.get()) < 0)
      SendDlgItemMessageW(page, kDuplexCombo, CB_SETCURSEL, 0, 0);
    XpsUpdateSettingsSummary(page, s, 7);
  }
  XpsRefreshLayoutPreview(page, s);
  XpsMarkPageChanged(page);
}

void OnPaperChanged(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  const LONG_PTR b = XpsSelectedData(page, kPaperCombo);
  // Only ids the page listed come this far: a user paper or a model row.
  if (b < 1 || b > 0x7FFF) return;
  // The check sees the new paper in a copy. The DEVMODE keeps the old paper until the answer is 1.
  XpsCombination c = XpsCurrentCombination(s);
  c.paper = static_cast<LONG>(b);
  if (XpsCheckChange(page, s, kChangePaper, static_cast<LONG>(b), c) == 1) {
    LONG row = XpsFindPaperSizeIndex(Caps(s), static_cast<LONG>(b));
    // A user paper's size comes from its own record, and userDefPaper takes the record's envelope
    // value, which RememberLandscapeChoice reads later. If the record cannot be read, width,
    // length and userDefPaper keep their old values.
    if (row == -2) {
      XpsUserPaperRow record{};
      if (XpsQueryUserPaperList(Caps(s), 7, &record, static_cast<LONG>(b)) != -1) {
        p->userDefPaper.set(record.envelope.get());
        pub->dmPaperWidth.set(record.width.get());
        pub->dmPaperLength.set(record.height.get());
      }
    } else {
      if (row < 0) row = static_cast<LONG>(s->modelCaps.papers.defaultIndex.get());
      WORD pair[2] = {};
      XpsGetPaperDimensions(Caps(s), row, pair);
      pub->dmPaperWidth.set(static_cast<SHORT>(pair[0]));
      pub->dmPaperLength.set(static_cast<SHORT>(pair[1]));
      p->userDefPaper.set(0);
    }
    // Must precede the refresh, because FillPaperSizeCombo selects its entry from dmPaperSize.
    pub->dmPaperSize.set(static_cast<SHORT>(b));
    RefreshSetupPage(page, s, 0);
    XpsSelectPaperSourceComboItem(page, s, kSourceCombo, pub->dmDefaultSource.get());
    FillMediaTypeCombo(page, s, 0);
    if (XpsDriverSettingHasPaperInfo(s)) XpsSelectCurrentSettingEntry(page, s);
  } else {
    // Refilling selects the stored paper again, which undoes the user's selection on screen.
    FillPaperSizeCombo(page, s);
  }
  // Runs after both branches because refilling the combo can itself replace an unusable paper with
  // the default. The field flags must follow the paper that is finally stored.
  SetPaperFields(pub);
  FillOutputPaperCombo(page, s);
  XpsMarkPageChanged(page);
  XpsRefreshLayoutPreview(page, s);
  XpsShowPaperSizeSummary(page, s);
  XpsUpdateSettingsSummary(page, s, 6);
}

void OnSourceChanged(HWND page, XpsSheetState* s, LONG_PTR data, bool fromPicture) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  const SHORT b = XpsSourceIdOfData(s, data);
  const SHORT before = pub->dmDefaultSource.get();
  // Clicking the tray already in use does nothing. A selection made in the combo goes on to the
  // check even when the source is the same.
  if (fromPicture && b == before) return;
  XpsCombination c = XpsCurrentCombination(s);
  c.source = b;
  if (XpsCheckChange(page, s, kChangeSource, b, c) == 1) {
    const LONG mode = p->dwFinishingMode.get();
    // The new source is passed directly because it is not stored until the next statement.
    ShowManualDuplexNotice(page, s, b, p->manualDuplex.get() && (mode == 1 || (mode == 0 && pub->dmDuplex.get() != 1)));
    pub->dmDefaultSource.set(b);
    XpsRefreshSetupPageCombos(page, s, fromPicture ? kPrinterPicture : kSourceCombo);
    RefreshSetupPage(page, s, 0);
    if (XpsDriverSettingHasPaperInfo(s)) XpsSelectCurrentSettingEntry(page, s);
  } else {
    XpsSelectPaperSourceComboItem(page, s, kSourceCombo, before);
  }
  ShowPrinterPicture(page, s);
  // The page is marked changed only when the stored source really moved, so a refused choice does
  // not enable Apply.
  if (pub->dmDefaultSource.get() != before) {
    XpsMarkPageChanged(page);
    if (!fromPicture) XpsRefreshLayoutPreview(page, s);
  }
  // A click on the picture moves the keyboard focus to the combo that shows the same choice.
  if (fromPicture) SetFocus(GetDlgItem(page, kSourceCombo));
}

void OnMediaChanged(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  const LONG_PTR data = XpsSelectedData(page, kMediaCombo);
  // The data is a position in the listed media, not a model row, so it is bounded by
  // listedMediaCount. This also drops CB_ERR.
  if (data < 0 || data >= s->listedMediaCount) return;
  const SHORT e = XpsMediaIdOfData(s, data);
  XpsCombination c = XpsCurrentCombination(s);
  c.media = e;
  if (XpsCheckChange(page, s, kChangeMedia, e, c) == 1) {
    p->mediaType.set(static_cast<WORD>(e));
    XpsRefreshSetupPageCombos(page, s, kMediaCombo);
    RefreshSetupPage(page, s, 0);
    AfterPaperChange(page, s);
  } else {
    FillMediaTypeCombo(page, s, 0);
  }
}

// Where a landscape choice is remembered: the paper class of the paper printed.
void RememberLandscapeChoice(XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  // With fit to page on, the output paper decides, since that is the sheet that gets printed on.
  const bool fit = (p->fitPageFlags.get() & 0x1) != 0;
  const LONG paper = fit ? p->fitPaperSize.get() : XpsPublic(s)->dmPaperSize.get();
  const LONG row = XpsFindPaperSizeIndex(Caps(s), paper);
  LONG c;
  // These sizes have no model row with flags to read, so flags are made up: 7 contains bit 0x2 and
  // 1 does not. That bit is what picks the half of the value below.
  if (paper == 256 || paper == 263 || paper == 264 || row == -2) {
    const bool flag = fit ? (p->fitPageFlags.get() & 0x10) != 0 : p->userDefPaper.get() != 0;
    c = flag ? 7 : 1;
  } else {
    c = XpsGetPaperFlags(Caps(s), row);
  }
  // landscapeNormalByPaper holds two choices, one in each of its low half-bytes: bits 4 to 7 for
  // papers with flag 0x2 and bits 0 to 3 for the rest. Storing 0 into 0x11 gives 0x01 for a
  // flagged paper and 0x10 for another, so the other class keeps its choice.
  const WORD value = static_cast<WORD>(p->landscapeNormal.get() & 0xF);
  WORD by = p->landscapeNormalByPaper.get();
  by = (c & 0x2) ? static_cast<WORD>((by & ~0xF0) | (value << 4)) : static_cast<WORD>((by & ~0xF) | value);
  p->landscapeNormalByPaper.set(by);
}

void OnDefaults(HWND page, XpsSheetState* s) {
  const LONG paper = XpsDefaultPaperId(Caps(s));
  XpsCombination c = XpsCurrentCombination(s);
  c.paper = paper;
  c.fitPaper = paper;
  // An index of -1 means the default source is in the list of extra sources, not in the main one.
  const LONG standard = s->modelCaps.sources.defaultIndex.get();
  c.source = standard == -1 ? XpsGetExtraPaperSourceId(Caps(s), s->modelCaps.extraSources.defaultIndex.get())
                            : XpsGetPaperSourceId(Caps(s), standard);
  c.media = 0;
  // The default paper, source and media are checked together before the reset. A refusal leaves
  // the DEVMODE and the page as they were.
  if (XpsCheckChange(page, s, kChangePaper, paper, c) != 1) return;
  XpsResetSetupPageDefaults(s, 0);
  RefreshSetupPage(page, s, 0);
  if (XpsPart(s)->settingIndex.get() != 0) XpsSelectCurrentSettingEntry(page, s);
  XpsMarkPageChanged(page);
}

void OnCommand(HWND page, XpsSheetState* s, int id, int code, LPARAM lParam) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  // Filling a combo from code does not send CBN_SELCHANGE, so the handlers run for the user's own
  // selections and the refreshes cannot call them again.
  const bool selection = code == CBN_SELCHANGE;
  switch (id) {
    case kLayoutCombo:
      if (selection) OnLayoutChanged(page, s);
      return;
    case kDuplexCombo:
      if (selection) OnDuplexChanged(page, s);
      return;
    case kPaperCombo:
      if (selection) OnPaperChanged(page, s);
      return;
    case kSourceCombo:
      if (selection) OnSourceChanged(page, s, XpsSelectedData(page, kSourceCombo), false);
      return;
    case kPrinterPicture: {
      // The picture reports the combo index of the tray clicked.
      const LRESULT n = SendDlgItemMessageW(page, kSourceCombo, CB_GETCOUNT, 0, 0);
      // If the combo is missing or empty, the count is 0 or less and every index is turned away.
      if (lParam < 0 || lParam >= n) return;
      OnSourceChanged(page, s, SendDlgItemMessageW(page, kSourceCombo, CB_GETITEMDATA, static_cast<WPARAM>(lParam), 0),
                      true);
      return;
    }
    case kMediaCombo:
      if (selection) OnMediaChanged(page, s);
      return;
    case kPaperFeedButton:
      if (ResDialogBox(s->dialogModule, 600, page, XpsPaperFeedDlgProc, reinterpret_cast<LPARAM>(s)) == IDOK) {
        RefreshSetupPage(page, s, 0);
        AfterPaperChange(page, s);
      }
      return;
    case kLayoutButton:
      if (XpsRunPageLayoutDialog(page, s) != IDOK) return;
      // The dialog may have picked another grid. In mode 0 the combo entry is worked out again
      // from multipage.
      if (p->dwFinishingMode.get() == 0) SelectLayoutEntry(page, LayoutEntryData(p));
      XpsRefreshLayoutPreview(page, s);
      XpsSelectCurrentSettingEntry(page, s);
      XpsMarkPageChanged(page);
      return;
    case kSettingCombo:
      if (!selection) return;
      // Passing 1 keeps the refresh from rebuilding the settings combo and judging the selection
      // again just after the setting has been applied.
      if (XpsOnDriverSettingSelected(page, s)) RefreshSetupPage(page, s, 1);
      UpdateDeleteSettingButton(page, s);
      return;
    case kSaveSetting:
      XpsSaveDriverSettingAs(page, s);
      UpdateDeleteSettingButton(page, s);
      return;
    case kDeleteSetting:
      XpsDeleteDriverSetting(page, s);
      UpdateDeleteSettingButton(page, s);
      // The delete button may just have been disabled, and a disabled control that holds the focus
      // leaves the keyboard without a target.
      SetFocus(GetDlgItem(page, kSaveSetting));
      return;
    case kMonoBox:
      // colorMode and dmColor change together: 0 goes with DMCOLOR_MONOCHROME (1) and 1 with
      // DMCOLOR_COLOR (2). Going back to colour takes the process from effectiveColorProcess,
      // because colorProcess was zeroed for mono.
      if (p->colorMode.get() == 1) {
        pub->dmColor.set(1);
        p->colorMode.set(0);
        p->colorProcess.set(0);
      } else {
        pub->dmColor.set(2);
        p->colorMode.set(1);
        p->colorProcess.set(p->effectiveColorProcess.get());
      }
      RefreshSetupPage(page, s, 0);
      XpsSelectCurrentSettingEntry(page, s);
      XpsMarkPageChanged(page);
      return;
    case kPortrait:
    case kLandscape: {
      const SHORT o = id == kPortrait ? 1 : 2;
      // Choosing the orientation already in force returns early, so the page is not marked changed
      // for nothing.
      if (pub->dmOrientation.get() == o) return;
      CheckRadioButton(page, kPortrait, kLandscape, id);
      pub->dmOrientation.set(o);
      UpdateXpsOrientationPicture(page, s);
      XpsRefreshLayoutPreview(page, s);
      AfterPaperChange(page, s);
      return;
    }
    case kLandscapeReversed:
      p->landscapeNormal.set(p->landscapeNormal.get() ? 0 : 1);
      // The box is the reverse of the field: it is checked when landscapeNormal is 0.
      // RefreshSetupPage shows it by the same rule.
      XpsCheck(page, kLandscapeReversed, p->landscapeNormal.get() == 0);
      RememberLandscapeChoice(s);
      UpdateXpsOrientationPicture(page, s);
      XpsRefreshLayoutPreview(page, s);
      AfterPaperChange(page, s);
      return;
    case kPortraitReversed:
      p->portDirect.set(p->portDirect.get() ? 0 : 1);
      XpsCheck(page, kPortraitReversed, p->portDirect.get() == 1);
      UpdateXpsOrientationPicture(page, s);
      XpsRefreshLayoutPreview(page, s);
      AfterPaperChange(page, s);
      return;
    case kDuplexHelp:
      XpsOpenHelp(s, 5033);
      return;
    case kAbout:
      ResDialogBox(s->dialogModule, 1800, page, XpsAboutDlgProc, reinterpret_cast<LPARAM>(s));
      return;
    case kLogo:
    case kLink:
      // The logo opens the support link in any case, while the link control does so only while it
      // is enabled.
      if (id == kLogo || IsWindowEnabled(GetDlgItem(page, kLink)))
        OpenSupportLink(page, s->psParam->hPrinter, s->modelName);
      return;
    case kDefaults:
      OnDefaults(page, s);
      return;
    default:
      return;
  }
}

}  // namespace

XpsCombination XpsCurrentCombination(const XpsSheetState* s) {
  const OemDevmodePart* p = XpsPart(s);
  const DEVMODEW* pub = XpsPublic(s);
  const LONG mode = p->dwFinishingMode.get();
  // The values are matched to XpsCombination's members by position, so a member added or moved
  // there needs the same change here. Handlers take this snapshot and overwrite only what the user
  // is proposing.
  return {pub->dmPaperSize.get(),     p->fitPaperSize.get(),
          pub->dmDefaultSource.get(), static_cast<SHORT>(p->mediaType.get()),
          pub->dmDuplex.get(),        p->outputBin.get(),
          static_cast<int>(mode),     p->installedOptions.get(),
          p->paperCheckFlags.get(),   p->finishingOption.get()};
}

INT_PTR XpsCheckChange(HWND page, XpsSheetState* s, WORD code, LONG value, const XpsCombination& c) {
  // Packs the proposed value above the 16-bit code: duplex 3 with code 4 gives 0x30004. The cast
  // to DWORD stops a negative value from spreading its sign into the top 16 bits. Callers treat a
  // result of 1 as permission and anything else as refusal.
  s->lastChange = (static_cast<ULONGLONG>(static_cast<DWORD>(value) & 0xFFFFFFFFu) << 16) | code;
  return CheckOptionConflicts(page, s, GetCheckedPaperRow(s, c.paper, c.fitPaper), c.source, c.media, c.duplex, c.bin,
                              c.layout, c.installed, c.feedBits, c.finishing);
}

SHORT XpsSourceIdOfData(const XpsSheetState* s, LONG_PTR data) {
  // Takes item data as FillPaperSourceCombo stored it: a row of the model's sources, or 256 plus
  // the row of an extra source.
  return XpsGetPaperSourceId(&s->modelCaps, static_cast<LONG>(data));
}

SHORT XpsMediaIdOfData(const XpsSheetState* s, LONG_PTR data) {
  if (data < 0 || data >= s->listedMediaCount) return 0;
  // Goes from combo position to model row to media id. Returns 0 when the position is out of range
  // or the row is not found.
  const MediaRow* row = XpsGetMediaRow(&s->modelCaps, s->listedMediaIndexes[data]);
  return row ? static_cast<SHORT>(row->mediaId.get()) : 0;
}

WORD XpsPrinterPictureState(const XpsSheetState* s) {
  const WORD option = XpsPart(s)->sourceOption.get();
  const SHORT source = XpsPublic(s)->dmDefaultSource.get();
  return (!(option & 0x100) && (source == 4 || source == 257)) ? static_cast<WORD>(option | 0x8) : option;
}

void UpdateXpsOrientationPicture(HWND page, XpsSheetState* s) {
  const OemDevmodePart* p = XpsPart(s);
  const WORD bitmap = XpsPublic(s)->dmOrientation.get() == 1 ? (p->portDirect.get() ? 133 : 130)
                                                             : (p->landscapeNormal.get() == 1 ? 131 : 132);
  SetPicture(page, kOrientationPicture, s, bitmap);
}

int FillPaperSizeCombo(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  const XpsModelCaps* caps = Caps(s);
  // Filling the combo can change the DEVMODE. A paper that is no longer usable, for example after
  // a finisher was installed, is replaced by the model's default with its size, and the custom
  // size flags are cleared. Callers should read dmPaperSize again afterwards.
  if (!PaperUsable(s, pub->dmPaperSize.get())) {
    const LONG row = static_cast<LONG>(caps->papers.defaultIndex.get());
    WORD pair[2] = {};
    XpsGetPaperDimensions(caps, row, pair);
    pub->dmPaperSize.set(static_cast<SHORT>(XpsDefaultPaperId(caps)));
    pub->dmPaperWidth.set(static_cast<SHORT>(pair[0]));
    pub->dmPaperLength.set(static_cast<SHORT>(pair[1]));
    pub->dmFields.set(pub->dmFields.get() & ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH));
  }
  XpsResetCombo(page, kPaperCombo);
  const LONG rows = caps->papers.count.get();
  for (LONG i = 0; i < rows; ++i) {
    const WORD id = XpsGetPaperSizeId(caps, i);
    // Rows without an id, id 264 and rows with flag 0x1 are left out.
    if (id == 0 || id == 264 || (XpsGetPaperFlags(caps, i) & 0x1)) continue;
    if (FinisherInstalled(s) && !(XpsGetPaperSourceMask(caps, i) & kFinisherPaperMask)) continue;
    WCHAR name[64] = {};
    XpsFormatPaperSizeName(caps, i, name, nullptr, static_cast<WORD>(p->customWidth.get()),
                           static_cast<WORD>(p->customLength.get()), p->dispType.get());
    name[63] = 0;
    XpsAddComboItem(page, kPaperCombo, name, id);
  }
  const LONG users = XpsQueryUserPaperList(caps, 1 | kXpsQueryNoFilter, nullptr, 0);
  if (users > 0) {
    // One query gives the count and a second fills the records. Each takes 130 bytes: a 2-byte id,
    // then 64 UTF-16 units of name.
    std::string rowsOut(static_cast<size_t>(users) * 130, '\0');
    XpsQueryUserPaperList(caps, 4 | kXpsQueryNoFilter, rowsOut.data(), 0);
    for (LONG i = 0; i < users; ++i) {
      const BYTE* r = reinterpret_cast<const BYTE*>(rowsOut.data()) + i * 130;
      WCHAR name[64] = {};
      // Copies 63 units so that the last stays zero and ends the name even if the record's own
      // name is full. LoadLe reads by byte position, so the record needs no alignment.
      for (int k = 0; k < 63; ++k) name[k] = static_cast<WCHAR>(ze::LoadLe<uint16_t>(r + 2 + 2 * k));
      XpsAddComboItem(page, kPaperCombo, name, ze::LoadLe<int16_t>(r));
    }
  }
  const int at = XpsSelectComboData(page, kPaperCombo, pub->dmPaperSize.get());
  if (at < 0) SendDlgItemMessageW(page, kPaperCombo, CB_SETCURSEL, 0, 0);
  return at < 0 ? 0 : at;
}

int FillPaperSourceCombo(HWND dialog, XpsSheetState* s, int kind) {
  const XpsModelCaps* caps = Caps(s);
  const WORD option = XpsPart(s)->sourceOption.get();
  // Kind 0 serves the setup page and its default source. Other kinds fill combo 623 and select the
  // cover's source.
  const int combo = kind == 0 ? kSourceCombo : 623;
  XpsResetCombo(dialog, combo);
  auto listed = [&](SHORT id) {
    if (id == 258) return (option & 0x100) != 0;
    // The low byte of the option counts the installed trays. With 2 there, ids 259 and 260 are
    // listed and 261 and 262 are not.
    if (id >= 259 && id <= 262) return (option & 0xFF) > static_cast<WORD>(id - 259);
    return true;
  };
  const LONG count = caps->sources.count.get();
  // Id 7 (DMBIN_AUTO) is put first on the setup page, wherever the model lists it. The main loop
  // skips it, so it is not added twice, and the cover combo goes without it.
  if (kind == 0)
    for (LONG i = 0; i < count; ++i)
      if (XpsGetPaperSourceId(caps, i) == 7) {
        WCHAR name[64] = {};
        XpsGetPaperSourceName(caps, i, name, sizeof name);
        XpsAddComboItem(dialog, combo, name, i);
      }
  for (LONG i = 0; i < count; ++i) {
    const SHORT id = XpsGetPaperSourceId(caps, i);
    if (id == 7 || !listed(id)) continue;
    WCHAR name[64] = {};
    XpsGetPaperSourceName(caps, i, name, sizeof name);
    XpsAddComboItem(dialog, combo, name, i);
  }
  for (LONG i = 0; i < caps->extraSources.count.get(); ++i) {
    WCHAR name[64] = {};
    XpsGetExtraPaperSourceName(caps, i, name, sizeof name);
    // The offset of 256 keeps extra sources apart from model rows in the item data, which
    // XpsSourceIdOfData hands on to the lookup.
    XpsAddComboItem(dialog, combo, name, 256 + i);
  }
  const SHORT selected = kind == 0 ? XpsPublic(s)->dmDefaultSource.get() : XpsPart(s)->coverSource.get();
  return XpsSelectPaperSourceComboItem(dialog, s, combo, selected);
}

int XpsSelectPaperSourceComboItem(HWND dialog, XpsSheetState* s, int combo, SHORT source) {
  const auto n = static_cast<int>(SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0));
  int found = 0;
  // Searches from the end, so the last of several items with the same source id is chosen. Without
  // a match the first item is selected, and an empty combo is left alone with 0 returned.
  for (int i = n - 1; i >= 0; --i)
    if (XpsSourceIdOfData(s, SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == source) {
      found = i;
      break;
    }
  if (n > 0) SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  return found;
}

void BuildMediaTypeList(XpsSheetState* s) {
  const IndexList& media = s->modelCaps.media;
  const LONG defaultIndex = media.defaultIndex.get();
  s->listedMedia = s->listedMediaIndexes;
  s->listedMediaCount = 0;
  s->defaultMediaPosition = 0;
  // Reads at most 32 rows, so listedMediaCount cannot go past 32.
  const LONG count = std::min<LONG>(media.count.get(), 32);
  for (LONG j = 0; j < count; ++j) {
    // Set before the row can be skipped. If the default row itself is not listed, the position is
    // that of the next listed row. With row 1 skipped and row 2 the default, the position is 1.
    if (j == defaultIndex) s->defaultMediaPosition = s->listedMediaCount;
    const MediaRow* row = XpsGetMediaRow(&s->modelCaps, j);
    if (!row || row->mediaId.get() == kMediaNeverListed) continue;
    s->listedMediaIndexes[s->listedMediaCount++] = j;
  }
}

void FillMediaTypeCombo(HWND dialog, XpsSheetState* s, int cover) {
  const int combo = cover ? 625 : kMediaCombo;
  const LONG id = cover ? XpsPart(s)->coverPrintThick.get() : XpsPart(s)->mediaType.get();
  LONG index = XpsFindMediaTypeIndex(Caps(s), id);
  // An unknown media id falls back to the model's default row. If the row found is not in the
  // list, the default position is kept.
  if (index < 0) index = s->modelCaps.media.defaultIndex.get();
  LONG position = s->defaultMediaPosition;
  for (WORD k = 0; k < s->listedMediaCount; ++k)
    if (s->listedMediaIndexes[k] == index) position = k;
  XpsResetCombo(dialog, combo);
  for (WORD k = 0; k < s->listedMediaCount; ++k) {
    const MediaRow* row = XpsGetMediaRow(Caps(s), s->listedMediaIndexes[k]);
    // A row that cannot be read still adds an empty entry, which keeps combo indexes equal to list
    // positions. The selection below and OnMediaChanged both depend on that.
    XpsAddComboItem(dialog, combo, row ? XpsString(s, row->nameId.get()) : std::u16string(), k);
  }
  SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

void XpsRefreshSetupPageCombos(HWND page, XpsSheetState* s, int changed) {
  // The control the user has just changed is passed in and left alone, while the others are set
  // again from the stored options. A click on the printer picture counts as a change of source.
  if (changed != kPaperCombo && changed != 613) {
    if (XpsPart(s)->fitPageFlags.get() & 0x1)
      FillOutputPaperCombo(page, s);
    else
      FillPaperSizeCombo(page, s);
  }
  if (changed != kSourceCombo && changed != kPrinterPicture)
    XpsSelectPaperSourceComboItem(page, s, kSourceCombo, XpsPublic(s)->dmDefaultSource.get());
  if (changed != kMediaCombo) FillMediaTypeCombo(page, s, 0);
}

void RefreshSetupPage(HWND page, XpsSheetState* s, int keepSettingsCombo) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  CheckRadioButton(page, kPortrait, kLandscape, pub->dmOrientation.get() == 1 ? kPortrait : kLandscape);
  UpdateXpsOrientationPicture(page, s);
  XpsCheck(page, kLandscapeReversed, p->landscapeNormal.get() == 0);
  XpsCheck(page, kPortraitReversed, p->portDirect.get() == 1);
  // A value of 1 means a setting has just been chosen, so its combo and index are kept as they
  // are.
  if (keepSettingsCombo != 1) {
    XpsFillDriverSettingCombo(page, s);
    // The saved file is loaded before the comparison, which then moves the index to 1 if the
    // current options differ from it. The name is read only after that, so it belongs to the final
    // index.
    if (p->settingIndex.get() > 1) XpsLoadDriverSettingFile(s);
    if (IsXpsDriverSettingChanged(s)) p->settingIndex.set(1);
    SendDlgItemMessageW(page, kSettingCombo, CB_SETCURSEL, static_cast<WPARAM>(p->settingIndex.get()), 0);
    WCHAR name[64] = {};
    SendDlgItemMessageW(page, kSettingCombo, CB_GETLBTEXT, static_cast<WPARAM>(p->settingIndex.get()),
                        reinterpret_cast<LPARAM>(name));
    p->settingName.set(name, 31);
  }
  UpdateDeleteSettingButton(page, s);
  // Paper is filled first because it may correct dmPaperSize. The source combo must follow before
  // the printer picture, which takes its region from the combo's selection.
  FillPaperSizeCombo(page, s);
  FillPaperSourceCombo(page, s, 0);
  ShowPrinterPicture(page, s);
  // The list must be rebuilt before the combo is filled, as the combo takes its rows, order and
  // default position from it.
  BuildMediaTypeList(s);
  FillMediaTypeCombo(page, s, 0);
  FillLayoutCombo(page, s);
  UpdateDuplexControls(page, s);
  FillDuplexCombo(page, s);
  XpsCheck(page, kMonoBox, p->colorMode.get() == 0);
  if (p->monoSetupDialog.get() == 0) XpsShowItem(page, kMonoBox, false);
  SendDlgItemMessageW(page, kLogo, kPictureMode, 1, 0);
  SetPicture(page, kLogo, s, XpsReadCapabilityInt(s->psParam->hPrinter, s->modelName, u"NewLogo") == 1 ? 331 : 330);
  XpsRefreshLayoutPreview(page, s);
  XpsShowPaperSizeSummary(page, s);
  XpsShowCoverPrintSummary(page, s);
  XpsUpdateSettingsSummary(page, s, 6);
}

INT_PTR CALLBACK XpsSetupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    XpsInitPage(page, lParam, kLabels);
    return TRUE;
  }
  XpsSheetState* s = XpsSheetOf(page);
  // The handlers use these pointers without testing them, so messages that arrive before the sheet
  // is ready stop here.
  if (!s || !s->psParam || !s->psParam->pOEMDM || !s->psParam->pPublicDM) return FALSE;
  // Messages between linked pages are answered first, and their result is returned in place of the
  // page's own handling.
  if (INT_PTR linked = 0; XpsPageLinkMessage(page, message, wParam, lParam, &linked)) return linked;
  switch (message) {
    case WM_CHILDACTIVATE:
      // The page is filled on activation and not in WM_INITDIALOG, so options changed on another
      // page show up here. The step that disables the edit controls comes second, because the
      // refresh enables some controls itself.
      RefreshSetupPage(page, s, 0);
      XpsFinishActivation(page, s, kEditControls, std::size(kEditControls));
      return TRUE;
    case WM_NOTIFY:
      return XpsPageNotify(page, s, reinterpret_cast<const NMHDR*>(lParam), 5029);
    case WM_HELP:
    case WM_CONTEXTMENU:
      return XpsPageHelp(s, message, wParam, lParam, kHelp) ? TRUE : FALSE;
    case WM_COMMAND:
      // lParam is passed on because the printer picture uses it for the index of the tray clicked,
      // not for a window handle.
      OnCommand(page, s, LOWORD(wParam), HIWORD(wParam), lParam);
      return TRUE;
    default:
      return FALSE;
  }
}
