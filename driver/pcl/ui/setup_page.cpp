// The setup page (template 100): paper, source (also by the printer
// picture), media, layout, orientation, duplex, colour or mono and the saved
// settings. Every change is offered to the option check first; a refused one
// leaves the working DEVMODE exactly as it was before the change began.

#include <cstring>

#include "driver/common/dialogs/context_help.h"
#include "driver/pcl/ui/about_box.h"
#include "driver/common/dialogs/free_size.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/duplex_tray.h"
#include "driver/pcl/ui/layout_dialogs.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/page_helpers.h"
#include "driver/pcl/ui/long_paper_dialog.h"
#include "driver/pcl/ui/setup_finishing.h"
#include "driver/pcl/ui/long_paper_rules.h"
#include "driver/pcl/ui/paper_feed.h"
#include "driver/pcl/ui/paper_lists.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/setup_page.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "driver/pcl/ui/summaries.h"
#include "driver/pcl/ui/tab_link.h"
#include "driver/core/cap_ini.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr int kPaperFeedButton = 117, kLayoutButton = 122, kAboutButton = 442, kLayoutCombo = 121, kDuplexCombo = 131, kDuplexPicture = 132;
constexpr int kSettingCombo = 141, kSaveSetting = 142, kDeleteSetting = 143, kPicture = 150;
constexpr int kMono = 160, kOption161 = 161, kOption162 = 162;
constexpr int kPortrait = 231, kLandscape = 232, kLandscapeDirection = 233, kPortraitRotated = 234;
constexpr int kOrientationPicture = 235, kDefaultButton = 20, kDuplexHelp = 133;
// Messages of the picture controls.
constexpr UINT kSetBitmap = 1025, kSelectRegion = 1028;

// Change codes of the option check's record.
constexpr WORD kChangePaper = 1, kChangeSource = 2, kChangeMedia = 3, kChangeDuplex = 4, kChangeBooklet = 6,
               kChangePoster = 12, kChangeOrientation = 13, kChangeLayout = 14;

// Words of the private part the record names only by offset.
WORD Get16(const DriverDevmode& d, size_t at) {
  // The word is put together byte by byte, low byte first, so the offset may be odd and the result
  // does not depend on the alignment of the field.
  const BYTE* p = reinterpret_cast<const BYTE*>(&d) + at;
  return static_cast<WORD>(p[0] | (p[1] << 8));
}
// Stores in the byte order that Get16 reads, so the two must stay a pair.
void Set16(DriverDevmode& d, size_t at, WORD v) {
  BYTE* p = reinterpret_cast<BYTE*>(&d) + at;
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
DWORD Get32(const DriverDevmode& d, size_t at) { return Get16(d, at) | (static_cast<DWORD>(Get16(d, at + 2)) << 16); }
void Set32(DriverDevmode& d, size_t at, DWORD v) {
  Set16(d, at, static_cast<WORD>(v));
  Set16(d, at + 2, static_cast<WORD>(v >> 16));
}
// These are byte offsets from the start of DriverDevmode, with the public part included. A field
// inserted before one of them would shift what it addresses without any compile error.
constexpr size_t kOrientationMode = 442, kCustomIsEnvelope = 464, kShowMonoOnSetup = 2804, kColorDetailSavedB = 2806,
                 kColorDetailSavedA = 2808, kSetupOption161 = 4360, kLongPaperMediaLocked = 4384,
                 kSetupOption162 = 4386, kFinishPosition = 1751;

const ItemText kLabels[] = {{110, 2300}, {111, 2319}, {113, 2317}, {115, 2306}, {117, 9700}, {120, 5300},
                            {122, 5315}, {130, 4222}, {133, 4240}, {140, 9601}, {142, 9602}, {143, 9603},
                            {144, 9607}, {160, 6551}, {161, 6556}, {162, 6557}, {230, 2302}, {231, 2303},
                            {232, 2304}, {233, 7707}, {234, 2305}, {20, 2207}, {442, 7700}, {0xFFFFFFFFu, 0}};

// Several controls share a topic, so a right click on a label and on its list opens the same help:
// 110, 111 and 112 all lead to 5030.
const ContextHelpId kHelp[] = {{110, 5030}, {111, 5030}, {112, 5030}, {113, 5040}, {114, 5040}, {115, 5050},
                               {116, 5050}, {117, 5060}, {120, 5070}, {121, 5070}, {122, 5080}, {130, 5090},
                               {131, 5090}, {132, 5090}, {133, 5090}, {140, 5100}, {141, 5100}, {142, 5100},
                               {143, 5100}, {150, 5040}, {160, 5071}, {161, 5072}, {162, 5111}, {230, 5170},
                               {231, 5170}, {232, 5170}, {233, 5170}, {234, 5170}, {235, 5170}, {30, 5110},
                               {31, 5110}, {33, 5110}, {20, 5020}, {60, 5010}, {70, 5075}, {442, 5420},
                               {0, 0}};

// The help button opens its own topic 5091 when clicked, while context help on the same control
// uses 5090 from the table above.
const ContextHelpId kDuplexHelpTopic[] = {{kDuplexHelp, 5091}, {0, 0}};

// Pages per sheet, rows and columns of the layout entries 0..8.
// Columns and rows of the grid on the page as oriented (two pages: one
// column of two, on a sheet turned for them), as the defaults have them.
struct Grid {
  LONG pages, columns, rows;
};
// The index is the item data of the layout list. Entries 0 to 2 are one page per sheet; entry 5 is
// six pages in 2 columns and 3 rows. In each row pages equals columns times rows.
constexpr Grid kGrids[9] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 1, 2}, {4, 2, 2},
                            {6, 2, 3}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}};

bool HasDuplexUnit(const UiState* s) { return s->working->installedOptions.get() & kOptDuplexUnit; }

// A change to a paper field marks the setting as modified only when the setting includes paper.
// IsDriverSettingChanged follows the same rule by taking the reference's paper fields.
void MarkWhenPaper(HWND page, UiState* s) {
  if (DriverSettingHasPaperInfo(s)) MarkDriverSettingModified(page, s);
}

void Summaries(HWND page, UiState* s, DWORD sections) {
  UpdateLayoutPreview(page, s);
  ShowPaperSizeSummary(page, s);
  ShowCoverPrintSummary(page, s);
  ShowSettingsSummary(page, s, sections);
}

// The setting index is used directly as the list position, so the list must stay in index order.
// Entries 0 and 1 cannot be deleted.
void SelectDriverSettingEntry(HWND page, UiState* s) {
  const SHORT index = s->working->driverSettingIndex.get();
  SendDlgItemMessageW(page, kSettingCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  EnableWindow(GetDlgItem(page, kDeleteSetting), index >= 2 ? TRUE : FALSE);
}

// Long paper takes neither a layout nor duplex, and its media list may be locked too. The lock
// word is ignored for other papers, so a value left in it does no harm.
void ApplyLongPaperPageState(HWND page, UiState* s) {
  const bool longPaper = IsLongPaper(&s->caps, static_cast<WORD>(s->working->pub.dmPaperSize.get()));
  for (int id : {120, 121, 122}) EnableWindow(GetDlgItem(page, id), longPaper ? FALSE : TRUE);
  EnableWindow(GetDlgItem(page, kDuplexCombo), !longPaper && HasDuplexUnit(s) ? TRUE : FALSE);
  EnableWindow(GetDlgItem(page, kMediaList),
               longPaper && Get16(*s->working, kLongPaperMediaLocked) ? FALSE : TRUE);
}

void FillLayoutTypeCombo(HWND page, UiState* s) {
  const DriverDevmode& dm = *s->working;
  SendDlgItemMessageW(page, kLayoutCombo, CB_RESETCONTENT, 0, 0);
  LONG wanted = dm.layoutMode.get();
  // The stored index counts from the two-page layout, whose list entry is 3. Six pages are stored
  // as 3 and become entry 5 here; OnLayoutChosen does the reverse.
  if (wanted == 0 && dm.nupIndex.get() != 0) wanted = dm.nupIndex.get() + 2;
  for (LONG e = 0; e <= 8; ++e) {
    // Leaving out the booklet moves the later entries up, so a position is not a layout number.
    // The number travels as item data instead.
    if (e == 1 && !HasDuplexUnit(s)) continue;
    WCHAR text[128] = {};
    LoadResString(s->strings, static_cast<UINT>(4600 + e), text, 128);
    const LRESULT at = SendDlgItemMessageW(page, kLayoutCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageW(page, kLayoutCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), e);
    if (e == wanted) SendDlgItemMessageW(page, kLayoutCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

void ShowDuplexControls(HWND page, UiState* s) {
  const LONG layout = s->working->layoutMode.get();
  // Booklet and poster settle the use of the sheet sides themselves, so the duplex controls are
  // hidden, not merely disabled.
  const bool shown = layout != 1 && layout != 2;
  for (int id = 130; id <= 133; ++id) {
    ShowWindow(GetDlgItem(page, id), shown ? SW_SHOW : SW_HIDE);
    // The help button 133 stays usable without a duplex unit.
    if (id <= 132) EnableWindow(GetDlgItem(page, id), HasDuplexUnit(s) ? TRUE : FALSE);
  }
}

void ShowDuplexPicture(HWND page, UiState* s) {
  const SHORT duplex = s->working->pub.dmDuplex.get();
  // Duplex 1, 2 and 3 show bitmaps 120, 121 and 122; a value of 0 or less is shown like 1.
  SendDlgItemMessageW(page, kDuplexPicture, kSetBitmap, reinterpret_cast<WPARAM>(s->dialogs),
                      duplex <= 0 ? 120 : 119 + duplex);
}

void ShowOrientationPicture(HWND page, UiState* s) {
  const DriverDevmode& dm = *s->working;
  const bool landscape = dm.pub.dmOrientation.get() != 1;
  const LPARAM bitmap = landscape ? (dm.landscapeDirection.get() == 1 ? 131 : 132)
                                  : (dm.portraitDirection.get() ? 133 : 130);
  SendDlgItemMessageW(page, kOrientationPicture, kSetBitmap, reinterpret_cast<WPARAM>(s->dialogs), bitmap);
}

// The picture's regions follow the source list; its selection the list's.
void ShowPrinterPicture(HWND page, UiState* s) {
  // Without a selection CB_GETCURSEL is negative, and region 0 is shown.
  const LRESULT at = SendDlgItemMessageW(page, kSourceList, CB_GETCURSEL, 0, 0);
  SendDlgItemMessageW(page, kPicture, kSelectRegion, static_cast<WPARAM>(at < 0 ? 0 : at), 0);
}

// Brings the controls back in line with the working DEVMODE, so handlers store their values before
// calling it. With keepSetting the entries of the settings list stay, and just its selection is
// set again. The DEVMODE can change here too: the duplex list, the punch reconciliation and the
// job type rule all write to it.
void RefreshSetupPage(HWND page, UiState* s, bool keepSetting) {
  DriverDevmode& dm = *s->working;
  if (!keepSetting) FillDriverSettingCombo(page, s);
  SelectDriverSettingEntry(page, s);
  ApplyLongPaperPageState(page, s);
  SendDlgItemMessageW(page, kPaperSizeList, CB_SETCURSEL, static_cast<WPARAM>(FillPaperSizeCombo(page, s)), 0);
  FillPaperSourceCombo(page, s, 0);
  // The picture takes its region from the selection of the source list, so the list has to be
  // filled first.
  ShowPrinterPicture(page, s);
  // The media list is filled after the visible rows are rebuilt, because OnMediaChosen uses an
  // entry's data as an index into visibleMedia.
  BuildVisibleMediaList(s);
  FillMediaTypeCombo(page, s, 0);
  FillLayoutTypeCombo(page, s);
  ShowDuplexControls(page, s);
  CheckDlgButton(page, kPortrait, dm.pub.dmOrientation.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kLandscape, dm.pub.dmOrientation.get() == 1 ? BST_UNCHECKED : BST_CHECKED);
  ShowOrientationPicture(page, s);
  CheckDlgButton(page, kLandscapeDirection, dm.landscapeDirection.get() == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kPortraitRotated, dm.portraitDirection.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
  FillDuplexCombo(page, s);
  const bool colour = dm.colorOutput.get() != 0;
  const bool monoShown = Get16(dm, kShowMonoOnSetup) != 0;
  ShowWindow(GetDlgItem(page, kMono), monoShown ? SW_SHOW : SW_HIDE);
  const DWORD flags = s->caps.flags.get();
  // A model limited to monochrome or to colour shows the box, but the user cannot switch it.
  EnableWindow(GetDlgItem(page, kMono), monoShown && !(flags & (kCapMonochrome | kCapColorOnly)) ? TRUE : FALSE);
  CheckDlgButton(page, kMono, monoShown && !colour ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(page, kOption162), colour ? TRUE : FALSE);
  // Without colour the box is cleared and disabled, but its stored word is kept and shows again
  // once colour returns.
  CheckDlgButton(page, kOption162, colour && Get16(dm, kSetupOption162) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kOption161, Get32(dm, kSetupOption161) ? BST_CHECKED : BST_UNCHECKED);
  ShowTabLink(page, s);
  // The punch bits are settled before the summaries are drawn, since the finishing word may change
  // here.
  ReconcileSetupPunch(s);
  Summaries(page, s, 6);
  // A stored job needs the hard disk.
  if (!(dm.installedOptions.get() & kOptHardDisk) && dm.jobType.get() == 2) {
    // The stored job type goes together with bit 0x4 of its options; the other option bits stay.
    dm.jobType.set(0);
    dm.jobOptions.set(dm.jobOptions.get() & ~0x4u);
  }
  // The second call is needed because ShowDuplexControls enables the duplex list whenever there is
  // a duplex unit. Without it the list would stay enabled for long paper.
  ApplyLongPaperPageState(page, s);
}

// Booklet and poster need the spooler's own processing.
bool PrintsDirect(UiState* s) {
  DWORD needed = 0;
  // The first call just asks for the size: PRINTER_INFO_2 is followed by its strings, so its
  // length varies. If either call fails, the printer counts as not direct and the layout change
  // goes on to the option check.
  GetPrinterW(s->printer, 2, nullptr, 0, &needed);
  if (!needed) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(s->printer, 2, buffer.data(), needed, &needed)) return false;
  const DWORD a = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Attributes;
  return (a & (PRINTER_ATTRIBUTE_DIRECT | PRINTER_ATTRIBUTE_RAW_ONLY)) != 0;
}

// On envelope models an envelope-only paper change clears the media: the
// warning names the paper (code 1) or the media (otherwise).
bool EnvelopePaperAllowed(HWND page, UiState* s, LONG outputRow) {
  const WORD id = GetPaperSizeId(&s->caps, outputRow);
  if (id == 73 || id == 74 || id == 91 || id == 271) return true;
  // The caller has to set changedSetting first, since its low word picks the warning.
  // OnPaperChosen and OnMediaChosen both do so just before the check.
  ShowPageWarning(page, s, LOWORD(s->changedSetting) == kChangePaper ? 4121 : 4122);
  return false;
}

void PaperSizeBits(UiState* s) {
  DEVMODEW& pub = s->working->pub;
  const DWORD bits = DM_PAPERLENGTH | DM_PAPERWIDTH;
  // The two bits tell readers of the DEVMODE that its length and width override the paper id. They
  // are set for paper 256 and cleared for the rest, although the size fields themselves are filled
  // for other papers as well.
  pub.dmFields.set(pub.dmPaperSize.get() == 256 ? (pub.dmFields.get() | bits) : (pub.dmFields.get() & ~bits));
}

// The custom size dialog; false when cancelled.
bool AskCustomSize(HWND page, UiState* s, WORD paper) {
  DriverDevmode& dm = *s->working;
  FreeSizeRequest r{};
  r.width = dm.customWidth.get();
  r.height = dm.customLength.get();
  r.envelope = static_cast<SHORT>(Get16(dm, kCustomIsEnvelope));
  r.unit = dm.letterCountry.get();
  r.limits = GetCustomSizeLimits(&s->caps);
  WORD size[2] = {};
  // The dialog's default size is that of the model's default paper, not of the paper being chosen.
  GetPaperDimensions(&s->caps, static_cast<LONG>(s->caps.papers.defaultIndex.get()), size);
  r.defaultWidth = static_cast<SHORT>(size[0]);
  r.defaultHeight = static_cast<SHORT>(size[1]);
  r.widerThanLong = (s->caps.flags.get() & kCapWideUserDefinePaper) != 0;
  r.strings = s->strings;
  r.font = s->dialogFont;
  // Template 1901 is used for paper 256 on models that also list paper 264; other cases get 1900.
  const WORD templateId = paper == 256 && FindPaperSizeIndex(&s->caps, 264) >= 0 ? 1901 : 1900;
  // The dialog works on the request alone, and the DEVMODE is written after IDOK. A cancel
  // therefore leaves nothing for this function to undo.
  if (ResDialogBox(s->dialogs, templateId, page, DialogDm_FreeSize, reinterpret_cast<LPARAM>(&r)) != IDOK) return false;
  dm.customWidth.set(r.width);
  dm.customLength.set(r.height);
  Set16(dm, kCustomIsEnvelope, static_cast<WORD>(r.envelope));
  // The envelope mark is kept in two places. EffectivePaperIsEnvelope reads the word at the offset
  // for the custom papers and paper264Option for user papers.
  dm.paper264Option.set(r.envelope);
  dm.letterCountry.set(r.unit);
  dm.pub.dmPaperSize.set(static_cast<SHORT>(paper));
  dm.pub.dmPaperWidth.set(r.width);
  dm.pub.dmPaperLength.set(r.height);
  return true;
}

// Offers the paper first, then completes it by its kind: custom size, user paper, stored long
// paper, long paper dialog or an ordinary row. Each branch decides whether `stands` remains true,
// and a single restore below serves all refusals.
void OnPaperChosen(HWND page, UiState* s, WORD paper) {
  DriverDevmode& dm = *s->working;
  // The whole DEVMODE is copied because the steps below touch many fields; one assignment then
  // undoes them all.
  const DriverDevmode before = dm;
  s->changedSetting = MAKELONG(kChangePaper, paper);
  OptionChoice c = CurrentOptionChoice(s);
  // The row is that of the output paper, so the paper id for fitting goes into the lookup as well.
  c.paperRow = GetOutputPaperRow(s, paper, static_cast<WORD>(dm.fitPaperId.get()));
  if ((s->caps.flags.get() & kCapEnvMode) && !EnvelopePaperAllowed(page, s, c.paperRow)) {
    // The media is cleared both in the DEVMODE and in the proposal, so the check does not judge
    // the new paper against the old media. A refusal brings the old media back.
    dm.mediaType = 0;
    c.media = 0;
  }
  bool stands = OfferChange(page, s, kChangePaper, paper, c);
  if (stands) {
    dm.longPaperFlags.set(dm.longPaperFlags.get() & ~1);
    dm.manualDuplex.set(0);
    if (paper == 256 || paper == 263 || paper == 264) {
      // Cancelled: the paper stays; confirmed: checked again with its size.
      stands = AskCustomSize(page, s, paper) && OfferChange(page, s, kChangePaper, paper, CurrentOptionChoice(s));
    } else if (paper >= kFirstUserPaperId && paper < kFirstLongPaperId) {
      WORD envelope = 0, size[2] = {};
      QueryUserPaperList(&s->caps, 9 | kQueryNoFilter, &envelope, paper, s->strings);
      QueryUserPaperList(&s->caps, 5 | kQueryNoFilter, size, paper, s->strings);
      dm.paper264Option.set(static_cast<SHORT>(envelope));
      dm.pub.dmPaperSize.set(static_cast<SHORT>(paper));
      dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
      // The paper is offered a second time now that its id and size are in the DEVMODE.
      stands = OfferChange(page, s, kChangePaper, paper, CurrentOptionChoice(s));
    } else if (paper >= kFirstLongPaperId) {
      // A stored long paper gets no second check here, so the first answer stands.
      TakeStoredLongPaper(page, s, paper);
    } else if (paper == 278) {
      // Confirmed settings make the long paper the document paper; a cancel keeps the paper as it was.
      stands = ResDialogBox(s->dialogs, 3000, page, LongPaperSettingsDlgProc, reinterpret_cast<LPARAM>(s)) == IDOK;
      if (stands) TakeDialogLongPaper(page, s);
    } else {
      WORD size[2] = {};
      GetPaperDimensions(&s->caps, FindPaperSizeIndex(&s->caps, paper), size);
      dm.pub.dmPaperSize.set(static_cast<SHORT>(paper));
      dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
      dm.paper264Option.set(0);
    }
  }
  if (!stands) {
    dm = before;
    // The list already shows the refused paper, so it is refilled to select the old one. The early
    // return also skips the change notice.
    SendDlgItemMessageW(page, kPaperSizeList, CB_SETCURSEL, static_cast<WPARAM>(FillPaperSizeCombo(page, s)), 0);
    return;
  }
  RefreshSetupPage(page, s, true);
  MarkWhenPaper(page, s);
  // The size bits depend on the final paper id, so they are set after the change has been
  // accepted.
  PaperSizeBits(s);
  ApplyLongPaperPageState(page, s);
  FillFitPaperCombo(page, s);
  NotifyPageChanged(page);
  Summaries(page, s, 6);
}

// A source from list 114 (by its entry) or the picture: true when it stands.
bool OnSourceChosen(HWND page, UiState* s, LRESULT entry) {
  DriverDevmode& dm = *s->working;
  const LONG_PTR data = SendDlgItemMessageW(page, kSourceList, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0);
  // CB_GETITEMDATA gives CB_ERR, which is -1, for an entry that does not exist.
  if (data < 0) return false;
  const WORD source = SourceIdOfItem(s, data);
  const DriverDevmode before = dm;
  OptionChoice c = CurrentOptionChoice(s);
  // The new source goes into the proposal first; the DEVMODE gets it after the check has passed.
  c.tray = source;
  if (!OfferChange(page, s, kChangeSource, source, c)) {
    dm = before;
    SelectPaperSourceComboItem(page, s, static_cast<WORD>(dm.pub.dmDefaultSource.get()));
    return false;
  }
  // The question is given the old manual duplex value, so it must come before the reset on the
  // next line.
  AskDuplexTrayIfNeeded(page, s, source, dm.manualDuplex.get());
  dm.manualDuplex.set(0);
  dm.pub.dmDefaultSource.set(static_cast<SHORT>(source));
  RefreshSetupPageCombos(page, s, kSourceList);
  RefreshSetupPage(page, s, true);
  MarkWhenPaper(page, s);
  // The result tells the picture handler whether to move the list to the clicked entry. Sending
  // the change notice is left to the caller.
  return true;
}

void OnMediaChosen(HWND page, UiState* s, LRESULT position) {
  DriverDevmode& dm = *s->working;
  // The position comes from the item data and indexes visibleMedia. A list without a selection
  // gives a negative value, which is dropped here.
  if (position < 0 || position >= s->visibleMediaCount) return;
  WORD media = GetMediaTypeId(&s->caps, s->visibleMedia[position]);
  const DriverDevmode before = dm;
  s->changedSetting = MAKELONG(kChangeMedia, media);
  OptionChoice c = CurrentOptionChoice(s);
  if ((s->caps.flags.get() & kCapEnvMode) && !EnvelopePaperAllowed(page, s, c.paperRow)) {
    dm.mediaType = 0;
    // The choice is not dropped after the warning: the change is still offered, now with media 0.
    media = 0;
  }
  c.media = media;
  if (OfferChange(page, s, kChangeMedia, media, c)) {
    dm.mediaType = static_cast<BYTE>(media);
    dm.manualDuplex.set(0);
    RefreshSetupPageCombos(page, s, kMediaList);
    RefreshSetupPage(page, s, true);
    MarkWhenPaper(page, s);
  } else {
    dm = before;
    FillMediaTypeCombo(page, s, 0);
  }
  NotifyPageChanged(page);
}

void ReselectLayout(HWND page, UiState* s) {
  FillLayoutTypeCombo(page, s);
  ShowSettingsSummary(page, s, 7);
}

// Booklet and poster are stored as a layout mode, the others as a grid with a page index. The two
// paths also differ in order: the first offers the change and then writes it, the second writes
// the grid and then offers it. Both restore the copy on a refusal.
void OnLayoutChosen(HWND page, UiState* s, LONG entry) {
  DriverDevmode& dm = *s->working;
  if (entry < 0 || entry > 8) return;
  const DriverDevmode before = dm;
  OptionChoice c = CurrentOptionChoice(s);
  c.layout = entry;
  if (entry == 1 || entry == 2) {
    if (PrintsDirect(s)) {
      ShowPageWarning(page, s, 4117);
      ReselectLayout(page, s);
      return;
    }
    if (!OfferChange(page, s, entry == 2 ? kChangePoster : kChangeBooklet, static_cast<WORD>(entry), c)) {
      dm = before;
      ReselectLayout(page, s);
      return;
    }
    // A booklet always asks as for two-sided printing, whatever dmDuplex holds; a poster does not
    // ask.
    if (entry == 1) AskDuplexTrayIfNeeded(page, s, static_cast<WORD>(dm.pub.dmDefaultSource.get()), 1);
    dm.layoutMode.set(entry);
    // Finish position 5 does not go with a poster, so the field and list 247 are both put back to
    // 0. The grid branch does the same for more than one page per sheet.
    if (entry == 2 && dm.finishPosition == 5) {
      SendDlgItemMessageW(page, 247, CB_SETCURSEL, 0, 0);
      dm.finishPosition = 0;
    }
    // The layout decides what finishing is possible, so list 245 is refilled; a page without that
    // list is left alone.
    SendDlgItemMessageW(page, 245, CB_SETCURSEL, static_cast<WPARAM>(FillFinishingCombo(page, s)), 0);
    MarkDriverSettingModified(page, s);
    ShowSettingsSummary(page, s, 7);
  } else {
    const Grid& g = kGrids[entry];
    // The grid is already in the DEVMODE when the change is offered, so a refusal must restore the
    // copy. The layout mode holds the entry number only for the time of the check.
    dm.pagesPerSheet.set(g.pages);
    dm.nupRows.set(g.rows);
    dm.nupColumns.set(g.columns);
    dm.nupIndex.set(entry);
    dm.layoutMode.set(entry);
    if (!OfferChange(page, s, kChangeLayout, static_cast<WORD>(entry), c)) {
      dm = before;
      FillLayoutTypeCombo(page, s);
      return;
    }
    MarkDriverSettingModified(page, s);
    if (dm.finishPosition == 5 && dm.pagesPerSheet.get() != 1) {
      SendDlgItemMessageW(page, 247, CB_SETCURSEL, 0, 0);
      dm.finishPosition = 0;
    }
    // Layout modes 1 and 2 mean booklet and poster, so an accepted grid goes back to mode 0 and is
    // kept in nupIndex. Entry 6 is stored as 4, and entry 0 as 0.
    dm.layoutMode.set(0);
    dm.nupIndex.set(entry >= 3 ? entry - 2 : 0);
  }
  dm.manualDuplex.set(0);
  ShowDuplexControls(page, s);
  RefreshSetupPage(page, s, true);
  UpdateLayoutPreview(page, s);
  NotifyPageChanged(page);
}

void OnDuplexChosen(HWND page, UiState* s, LONG_PTR duplex) {
  DriverDevmode& dm = *s->working;
  // The item data is the dmDuplex value itself, 1 to 3; an empty selection is negative and ends
  // here.
  if (duplex < 1 || duplex > 3) return;
  const DriverDevmode before = dm;
  OptionChoice c = CurrentOptionChoice(s);
  c.duplex = static_cast<SHORT>(duplex);
  if (OfferChange(page, s, kChangeDuplex, static_cast<WORD>(duplex), c)) {
    // The last argument is true for both two-sided values, so one-sided printing asks for no
    // duplex tray.
    AskDuplexTrayIfNeeded(page, s, static_cast<WORD>(dm.pub.dmDefaultSource.get()), duplex != 1);
    dm.pub.dmDuplex.set(static_cast<SHORT>(duplex));
    ShowDuplexPicture(page, s);
    // The binding edge follows the duplex direction.
    for (ze::LeI16* edge : {&dm.bandArea, &dm.bandAreaNup}) {
      // Edges 17 and 19 are kept for duplex 2, and 18 and 20 for duplex 3. An edge of 20 becomes
      // 17 when duplex 2 is chosen, while 19 stays. The margins for single pages and for several
      // pages per sheet are both adjusted.
      if (duplex == 2 && (edge->get() == 18 || edge->get() == 20)) edge->set(17);
      if (duplex == 3 && (edge->get() == 17 || edge->get() == 19)) edge->set(18);
    }
    MarkDriverSettingModified(page, s);
    RefreshSetupPage(page, s, true);
  } else {
    dm = before;
    FillDuplexCombo(page, s);
    ShowSettingsSummary(page, s, 7);
  }
  UpdateLayoutPreview(page, s);
  NotifyPageChanged(page);
}

void OnOrientationChosen(HWND page, UiState* s, int id) {
  DriverDevmode& dm = *s->working;
  const SHORT orientation = id == kPortrait ? 1 : 2;
  // A click on the orientation already in force ends here, so it neither marks the setting nor
  // reports a change.
  if (dm.pub.dmOrientation.get() == orientation) return;
  const DriverDevmode before = dm;
  CheckDlgButton(page, kPortrait, orientation == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kLandscape, orientation == 1 ? BST_UNCHECKED : BST_CHECKED);
  dm.pub.dmOrientation.set(orientation);
  // A mode word of 0 or 1 does not follow the orientation and stays. From 2 up it becomes 2 for
  // portrait and 3 for landscape.
  if (Get16(dm, kOrientationMode) >= 2) Set16(dm, kOrientationMode, orientation == 1 ? 2 : 3);
  // The new orientation is already in the DEVMODE, so CurrentOptionChoice describes the wanted
  // state and no value goes along with the change code.
  if (OfferChange(page, s, kChangeOrientation, 0, CurrentOptionChoice(s))) {
    MarkDriverSettingModified(page, s);
    ShowDuplexPicture(page, s);
  } else {
    // The mode word goes back with the orientation.
    dm = before;
    CheckDlgButton(page, kPortrait, dm.pub.dmOrientation.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, kLandscape, dm.pub.dmOrientation.get() == 1 ? BST_UNCHECKED : BST_CHECKED);
  }
  UpdateLayoutPreview(page, s);
  ShowOrientationPicture(page, s);
  NotifyPageChanged(page);
}

// The paper the orientation applies to counts as an envelope class paper.
bool EffectivePaperIsEnvelope(UiState* s) {
  const DriverDevmode& dm = *s->working;
  // With fitting on, the paper that is printed on decides, not the document's paper.
  const WORD paper = static_cast<WORD>((dm.fitFlags.get() & 1) ? dm.fitPaperId.get() : dm.pub.dmPaperSize.get());
  if (paper == 256 || paper == 263 || paper == 264) return Get16(dm, kCustomIsEnvelope) != 0;
  if (paper >= kFirstUserPaperId) return dm.paper264Option.get() != 0;
  const LONG row = FindPaperSizeIndex(&s->caps, paper);
  // A paper without a row counts as no envelope.
  return row >= 0 && (GetPaperSizeFlags(&s->caps, row) & 0x2);
}

// Switches both the public colour field, where 1 is monochrome and 2 is colour, and the driver's
// own words. A colour output other than 1 is taken as off, so the click turns colour on.
void OnMono(HWND page, UiState* s) {
  DriverDevmode& dm = *s->working;
  if (dm.colorOutput.get() == 1) {
    dm.pub.dmColor.set(1);
    dm.colorOutput.set(0);
    dm.colorMode.set(1);
    dm.colorTab.set(0);
  } else {
    dm.pub.dmColor.set(2);
    dm.colorOutput.set(1);
    // Going to monochrome overwrites the mode and tab, so the way back takes them from the two
    // saved words.
    dm.colorMode.set(static_cast<SHORT>(Get16(dm, kColorDetailSavedB)));
    dm.colorTab.set(static_cast<SHORT>(Get16(dm, kColorDetailSavedA)));
  }
  RefreshSetupPage(page, s, true);
  MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

// Checks the default paper, its source and no media together as one paper change before anything
// is reset. The other parts of the proposal still come from the current settings.
void OnDefault(HWND page, UiState* s) {
  const WORD paper = DefaultPaperId(s);
  OptionChoice c = CurrentOptionChoice(s);
  c.paperRow = GetOutputPaperRow(s, paper, static_cast<WORD>(s->working->fitPaperId.get()));
  const LONG sourceRow = s->caps.sources.defaultIndex.get();
  // A source row of -1 marks a default from the extra list, the same mark that Snapshot writes.
  c.tray = sourceRow == -1 ? GetExtraPaperSourceId(&s->caps, -1) : GetPaperSourceId(&s->caps, sourceRow);
  c.media = 0;
  const DriverDevmode before = *s->working;
  if (!OfferChange(page, s, kChangePaper, paper, c)) {
    *s->working = before;
    return;
  }
  ResetSetupPageDefaults(s, 0);
  RefreshSetupPage(page, s, true);
  // Setting 0 is the model's own defaults, so returning to them does not mark it as modified.
  if (s->working->driverSettingIndex.get() != 0) MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

// The first switch handles the lists, the picture and the help button, and the second handles
// plain clicks. A list notice other than a new selection still returns TRUE, so it never reaches
// the second switch.
INT_PTR SetupCommand(HWND page, UiState* s, int id, int code, LPARAM lparam) {
  DriverDevmode& dm = *s->working;
  const bool selected = code == CBN_SELCHANGE;
  switch (id) {
    case kPaperSizeList:
      if (selected) {
        const LRESULT paper = SelectedItemData(page, id);
        if (paper >= 0) OnPaperChosen(page, s, static_cast<WORD>(paper));
      }
      return TRUE;
    case kSourceList:
      if (selected) {
        // OnSourceChosen sends no change notice, so the source before and after is compared here.
        // A refused or identical choice then causes none.
        const SHORT was = dm.pub.dmDefaultSource.get();
        const LRESULT at = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
        if (at >= 0) OnSourceChosen(page, s, at);
        ShowPrinterPicture(page, s);
        if (dm.pub.dmDefaultSource.get() != was) {
          NotifyPageChanged(page);
          UpdateLayoutPreview(page, s);
        }
      }
      return TRUE;
    case kPicture: {
      // The region number is an index of list 114.
      const SHORT was = dm.pub.dmDefaultSource.get();
      const LRESULT n = SendDlgItemMessageW(page, kSourceList, CB_GETCOUNT, 0, 0);
      // The clicked region must be an existing list entry with another source than the current
      // one. A click on the current source is therefore not offered to the option check.
      if (lparam >= 0 && lparam < n &&
          SourceIdOfItem(s, SendDlgItemMessageW(page, kSourceList, CB_GETITEMDATA, static_cast<WPARAM>(lparam), 0)) !=
              static_cast<WORD>(was)) {
        if (OnSourceChosen(page, s, lparam)) SendDlgItemMessageW(page, kSourceList, CB_SETCURSEL, static_cast<WPARAM>(lparam), 0);
        ShowPrinterPicture(page, s);
        if (dm.pub.dmDefaultSource.get() != was) NotifyPageChanged(page);
      }
      // The focus goes to the source list even when the click changed nothing.
      SetFocus(GetDlgItem(page, kSourceList));
      return TRUE;
    }
    case kMediaList:
      if (selected) OnMediaChosen(page, s, SelectedItemData(page, id));
      return TRUE;
    case kLayoutCombo:
      if (selected) OnLayoutChosen(page, s, static_cast<LONG>(SelectedItemData(page, id)));
      return TRUE;
    case kDuplexCombo:
      if (selected) OnDuplexChosen(page, s, SelectedItemData(page, id));
      return TRUE;
    case kSettingCombo:
      if (selected) {
        const BOOL loaded = OnDriverSettingSelected(page, s);
        // The list has already moved to the user's choice, so the selection is set again from the
        // stored index, which also covers a setting that did not load.
        SelectDriverSettingEntry(page, s);
        if (loaded) RefreshSetupPage(page, s, true);
      }
      return TRUE;
    case kDuplexHelp:
      ShowContextHelpPopup(GetDlgItem(page, kDuplexHelp), kDuplexHelpTopic, SheetHelpFile());
      return TRUE;
    default: break;
  }
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kSaveSetting:
      SaveDriverSettingAs(page, s);
      SelectDriverSettingEntry(page, s);
      return TRUE;
    case kDeleteSetting:
      DeleteDriverSetting(page, s);
      SelectDriverSettingEntry(page, s);
      // Selecting the entry may have just disabled the delete button, and a disabled control must
      // not keep the keyboard focus.
      SetFocus(GetDlgItem(page, kSaveSetting));
      return TRUE;
    case kPortrait:
    case kLandscape: OnOrientationChosen(page, s, id); return TRUE;
    case kLandscapeDirection: {
      const SHORT v = dm.landscapeDirection.get() ? 0 : 1;
      dm.landscapeDirection.set(v);
      CheckDlgButton(page, id, v == 0 ? BST_CHECKED : BST_UNCHECKED);
      const int shift = EffectivePaperIsEnvelope(s) ? 4 : 0;
      const WORD byPaper = static_cast<WORD>(dm.one806.get());
      // The direction is remembered per paper class: bits 0 to 3 for ordinary papers and bits 4 to
      // 7 for envelopes. With 0x0001 stored and an envelope switched to direction 1, the word
      // becomes 0x0011, so the ordinary direction is kept.
      dm.one806.set(static_cast<SHORT>((byPaper & ~(0xF << shift)) | (v << shift)));
      ShowOrientationPicture(page, s);
      MarkWhenPaper(page, s);
      NotifyPageChanged(page);
      return TRUE;
    }
    case kPortraitRotated:
      dm.portraitDirection.set(dm.portraitDirection.get() ? 0 : 1);
      CheckDlgButton(page, id, dm.portraitDirection.get() ? BST_CHECKED : BST_UNCHECKED);
      ShowOrientationPicture(page, s);
      MarkWhenPaper(page, s);
      NotifyPageChanged(page);
      return TRUE;
    case kMono: OnMono(page, s); return TRUE;
    case kOption161:
    case kOption162:
      // The two options differ in width, so the first needs the 32-bit helpers and the second the
      // 16-bit ones.
      if (id == kOption161) Set32(dm, kSetupOption161, Get32(dm, kSetupOption161) ? 0 : 1);
      else Set16(dm, kSetupOption162, Get16(dm, kSetupOption162) ? 0 : 1);
      RefreshSetupPage(page, s, true);
      MarkDriverSettingModified(page, s);
      NotifyPageChanged(page);
      return TRUE;
    case kDefaultButton: OnDefault(page, s); return TRUE;
    case kAboutButton:
      ResDialogBox(s->dialogs, 1800, page, AboutDlgProc, reinterpret_cast<LPARAM>(s));
      return TRUE;
    case kLayoutButton:
      // The page is refreshed and the change reported after IDOK alone.
      if (RunPageLayoutDialog(page, s) == IDOK) {
        RefreshSetupPage(page, s, true);
        NotifyPageChanged(page);
      }
      return TRUE;
    case kPaperFeedButton:
      if (ResDialogBox(s->dialogs, 600, page, PaperFeedDlgProc, reinterpret_cast<LPARAM>(s)) == IDOK) {
        RefreshSetupPage(page, s, true);
        NotifyPageChanged(page);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Fills the list with the duplex values that the finishing allows. It may also change dmDuplex, so
// a caller should not rely on a value read before the call.
void FillDuplexCombo(HWND page, UiState* s) {
  DriverDevmode& dm = *s->working;
  SendDlgItemMessageW(page, kDuplexCombo, CB_RESETCONTENT, 0, 0);
  const LONG pages = dm.pagesPerSheet.get();
  const bool sideways = pages == 2 || pages == 6 || pages == 8;
  // Two, six and eight pages have unequal columns and rows, so the sheet is turned for them.
  // Portrait with two pages per sheet therefore counts as landscape here.
  const bool portrait = (dm.pub.dmOrientation.get() == 1) != sideways;
  const DWORD f = dm.finishing.get();
  int leftOut = -1;
  // The number is that of the entry, one less than its duplex value. These finishing bits leave
  // out duplex 3 on an upright sheet and duplex 2 on a turned one; the bits tested next do the
  // opposite.
  if (f & (0x200000 | 0x400000 | 0x200 | 0x400)) leftOut = portrait ? 2 : 1;
  else if (f & 0x100100) leftOut = portrait ? 1 : 2;
  // If the current value is the one left out, it changes to the other two-sided value, so the
  // setting stays two-sided and the list has an entry to select.
  if (leftOut >= 0 && dm.pub.dmDuplex.get() == leftOut + 1) dm.pub.dmDuplex.set(dm.pub.dmDuplex.get() == 2 ? 3 : 2);
  for (int e = 0; e < 3; ++e) {
    if (e == leftOut) continue;
    WCHAR text[128] = {};
    LoadResString(s->strings, static_cast<UINT>(4700 + e), text, 128);
    const LRESULT at = SendDlgItemMessageW(page, kDuplexCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The duplex value is kept as item data because positions shift: with entry 1 left out, duplex
    // 3 stands at position 1.
    SendDlgItemMessageW(page, kDuplexCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), e + 1);
    if (dm.pub.dmDuplex.get() == e + 1) SendDlgItemMessageW(page, kDuplexCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  ShowDuplexPicture(page, s);
}

INT_PTR CALLBACK SetupDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  UiState* s = PageState(page);
  INT_PTR linkResult = 0;
  // The tab link sees each message first and may answer it. The state can still be null here,
  // before WM_INITDIALOG has attached it, so later uses test it.
  if (s && AnswerTabLink(page, s, message, wparam, lparam, &linkResult)) return linkResult;
  switch (message) {
    case WM_INITDIALOG:
      if ((s = AttachPageState(page, lparam))) {
        SetDlgItemTextsFromTable(page, kLabels, s->strings);
        // This is the one refresh that also fills the settings list; the others keep its entries.
        RefreshSetupPage(page, s, false);
        // The controls are disabled after the refresh, because the refresh itself enables several
        // of them.
        if (!s->mayChange)
          for (int id : {111, 112, 113, 114, 115, 116, 117, 121, 231, 232, 233, 234, 235, 122, 131, 132, 133, 141,
                         142, 143, 160, 161, 150, 30, 31, 20, 21})
            EnableWindow(GetDlgItem(page, id), FALSE);
      }
      // FALSE tells the dialog manager not to set the default focus.
      return FALSE;
    case WM_COMMAND: return s ? SetupCommand(page, s, LOWORD(wparam), HIWORD(wparam), lparam) : FALSE;
    case WM_NCPAINT:
    case WM_QUERYNEWPALETTE: return ForwardPaletteMessage(page, message, 150);
    case WM_HELP: {
      const auto* h = reinterpret_cast<const HELPINFO*>(lparam);
      if (h) ShowContextHelpPopup(static_cast<HWND>(h->hItemHandle), kHelp, SheetHelpFile());
      return TRUE;
    }
    case WM_CONTEXTMENU:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(wparam)) != 60)
        ShowContextHelpPopup(reinterpret_cast<HWND>(wparam), kHelp, SheetHelpFile());
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      // The refresh picks up changes made to the working DEVMODE while another page was active.
      // The notice then still goes on to AnswerPageNotify below.
      if (s && n && n->code == PSN_SETACTIVE) RefreshSetupPage(page, s, true);
      if (s && n && n->code == PSN_HELP) {
        HtmlHelpW(n->hwndFrom, GetDriverHelpFile(s->printer), HH_HELP_CONTEXT, 5550);
        return TRUE;
      }
      // The link font is also released when the page is left; the refresh on PSN_SETACTIVE calls
      // ShowTabLink again.
      if (n && (n->code == PSN_APPLY || n->code == PSN_RESET || n->code == PSN_KILLACTIVE)) DeleteTabLinkFont();
      return AnswerPageNotify(page, s, lparam, true);
    }
    default: return FALSE;
  }
}
