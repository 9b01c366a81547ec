/*
 * Runs a modal dialog directly on the working DEVMODE, with a copy of fields taken at the start
 * for Cancel. PaperFeedDlgProc creates the Context, Command sends clicks and selections to their
 * handlers, and the handlers that need the option check build an OptionChoice and offer it. After
 * an accepted offer most of them call RefreshPaperFeedDialog, which sets the controls from the
 * DEVMODE again. Some values, such as the output paper's size and its envelope bit, are settled in
 * OnOk.
 */
#include "driver/pcl/ui/paper_feed.h"

#include <cstring>
#include <memory>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/long_paper_list.h"
#include "driver/common/dialogs/user_paper_dialog.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/page_helpers.h"
#include "driver/pcl/ui/paper_lists.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/user_paper_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"

namespace {

constexpr int kFitToPage = 611, kCoverPrint = 621, kAutoTray = 631, kSizeCheck = 632, kMpTrayManual = 641,
              kLongEdge = 642, kMpTraySizeCheck = 653, kUserPapers = 650, kLongPapers = 651, kDefaults = 20, kHelpButton = 50;
constexpr WORD kChangePaper = 1, kChangeFeed = 9, kChangeCoverPrint = 17, kChangeCoverTray = 18,
               kChangeCoverMedia = 19;

const ItemText kLabels[] = {{610, 4800}, {611, 4801}, {612, 5307}, {620, 4400},  {621, 4213},   {622, 2317},
                            {624, 2306}, {630, 7821}, {631, 4002}, {632, 7808},  {652, 2320},   {653, 7820},
                            {640, 10900}, {641, 10901}, {642, 2313}, {650, 10003}, {651, 10006}, {20, 2207},
                            {50, 2209},  {IDOK, 2210}, {IDCANCEL, 2211}, {0xFFFFFFFFu, 0}};

const ContextHelpId kHelp[] = {{610, 5570}, {611, 5570}, {612, 5570}, {613, 5570}, {620, 5650}, {621, 5650},
                               {622, 5040}, {623, 5040}, {624, 5050}, {625, 5050}, {630, 5600}, {631, 5590},
                               {632, 5600}, {652, 5590}, {653, 5600}, {640, 5620}, {641, 5620}, {642, 5610},
                               {650, 5630}, {651, 5630}, {20, 5020},  {50, 5640},  {0, 0}};

// What Cancel puts back: the start of the private part and the fields the
// dialog and the checks it runs may change.
struct CancelCopy {
  BYTE privateStart[200];
  SHORT coverPrint, autoTray, mpTrayIsManual, coverSource, coverThickness, mptSizeCheck;
  WORD installedOptions, paperFeed;
  SHORT source, paper, width, length, duplex, outputBin;
  BYTE mediaType;
  DWORD finishing;
  BYTE finishingBytes[4];
};
// Byte offsets into DriverDevmode. With the array sizes above, the raw copies cover bytes 220 to
// 419 and 1750 to 1753, so they depend on the record's layout staying as it is.
constexpr size_t kPrivateStart = 220, kFinishingBytes = 1750;

// One per open dialog, allocated in WM_INITDIALOG, held in DWLP_USER and deleted in WM_DESTROY.
// The state is borrowed from the sheet; the copy belongs to the dialog.
struct Context {
  UiState* state;
  CancelCopy copy;
};

CancelCopy TakeCopy(const DriverDevmode& dm) {
  CancelCopy c{};
  std::memcpy(c.privateStart, reinterpret_cast<const BYTE*>(&dm) + kPrivateStart, sizeof c.privateStart);
  c.coverPrint = dm.coverPrint.get();
  c.autoTray = dm.autoTray.get();
  c.mpTrayIsManual = dm.mpTrayIsManual.get();
  c.coverSource = dm.coverSource.get();
  c.coverThickness = dm.coverThickness.get();
  c.mptSizeCheck = dm.mptSizeCheck.get();
  c.installedOptions = dm.installedOptions.get();
  c.paperFeed = dm.paperFeed.get();
  c.source = dm.pub.dmDefaultSource.get();
  c.paper = dm.pub.dmPaperSize.get();
  c.width = dm.pub.dmPaperWidth.get();
  c.length = dm.pub.dmPaperLength.get();
  c.duplex = dm.pub.dmDuplex.get();
  c.outputBin = dm.outputBin.get();
  c.mediaType = dm.mediaType;
  c.finishing = dm.finishing.get();
  std::memcpy(c.finishingBytes, reinterpret_cast<const BYTE*>(&dm) + kFinishingBytes, sizeof c.finishingBytes);
  return c;
}

// The mirror of TakeCopy: a field added to one must be added to the other. Raw bytes and named
// fields come from the same moment, so where they overlap the order of writing does not matter.
void PutBack(DriverDevmode& dm, const CancelCopy& c) {
  std::memcpy(reinterpret_cast<BYTE*>(&dm) + kPrivateStart, c.privateStart, sizeof c.privateStart);
  dm.coverPrint.set(c.coverPrint);
  dm.autoTray.set(c.autoTray);
  dm.mpTrayIsManual.set(c.mpTrayIsManual);
  dm.coverSource.set(c.coverSource);
  dm.coverThickness.set(c.coverThickness);
  dm.mptSizeCheck.set(c.mptSizeCheck);
  dm.installedOptions.set(c.installedOptions);
  dm.paperFeed.set(c.paperFeed);
  dm.pub.dmDefaultSource.set(c.source);
  dm.pub.dmPaperSize.set(c.paper);
  dm.pub.dmPaperWidth.set(c.width);
  dm.pub.dmPaperLength.set(c.length);
  dm.pub.dmDuplex.set(c.duplex);
  dm.outputBin.set(c.outputBin);
  dm.mediaType = c.mediaType;
  dm.finishing.set(c.finishing);
  std::memcpy(reinterpret_cast<BYTE*>(&dm) + kFinishingBytes, c.finishingBytes, sizeof c.finishingBytes);
}

// Null until WM_INITDIALOG has stored the context and again after WM_DESTROY, which is why the
// dialog procedure tests it before handling a command.
Context* ContextOf(HWND dialog) { return reinterpret_cast<Context*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

bool DocumentIsLongPaper(UiState* s) {
  return IsLongPaper(&s->caps, static_cast<WORD>(s->working->pub.dmPaperSize.get())) != 0;
}

// Hiding alone would leave the control's keyboard mnemonic working, so a hidden control is
// disabled as well.
void Show(HWND dialog, int id, bool shown) {
  ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE);
  EnableWindow(GetDlgItem(dialog, id), shown ? TRUE : FALSE);
}

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The list is filled even when it is about to be hidden, because FillFitPaperCombo also replaces a
// stored output paper that the model does not offer.
void RefreshFitPaperCombo(HWND dialog, UiState* s) {
  FillFitPaperCombo(dialog, s);
  const bool shown = !DocumentIsLongPaper(s);
  Show(dialog, 612, shown);
  Show(dialog, kFitPaperList, shown);
}

void ShowCoverPrintControls(HWND dialog, UiState* s) {
  const bool shown = s->working->coverPrint.get() != 0;
  // Relies on the cover sheet controls having consecutive ids, 622 to 625.
  for (int id = 622; id <= 625; ++id) Show(dialog, id, shown);
}

// The source and media ids of the cover lists' selections.
WORD CoverTrayOfList(HWND dialog, UiState* s) {
  // Without a selection the stored cover tray is returned, so OnOk writes back the same value when
  // FillPaperSourceCombo found no matching entry.
  const LRESULT data = SelectedItemData(dialog, kCoverTrayList);
  return data < 0 ? static_cast<WORD>(s->working->coverSource.get()) : SourceIdOfItem(s, data);
}
WORD CoverMediaOfList(HWND dialog, UiState* s) {
  const LRESULT k = SelectedItemData(dialog, kCoverMediaList);
  // The item data is a position in visibleMedia, not a media id. With visibleMedia holding rows 0,
  // 2 and 3, data 1 means row 2, whose id is returned. The range test keeps a missing selection
  // (-1) or a position past the end from indexing the array.
  if (k < 0 || k >= s->visibleMediaCount) return static_cast<WORD>(s->working->coverThickness.get());
  return GetMediaTypeId(&s->caps, s->visibleMedia[k]);
}

// The check of the paper feed settings: the output paper row of `paper`
// (the fit-to-page paper when fit to page is on).
OptionChoice FeedChoice(UiState* s, WORD fitPaper) {
  OptionChoice c = CurrentOptionChoice(s);
  // CurrentOptionChoice uses the stored fitPaperId. The row is worked out again from the argument
  // so that a paper just picked in the list is judged before it is stored.
  c.paperRow = GetOutputPaperRow(s, static_cast<WORD>(s->working->pub.dmPaperSize.get()), fitPaper);
  return c;
}

// A refused change leaves the DEVMODE exactly as before it began.
bool Offer(HWND dialog, UiState* s, WORD code, WORD value, const OptionChoice& c) {
  // The whole record is copied because the check may alter other settings while it resolves a
  // conflict. On acceptance those alterations stay, and the caller stores its own value
  // afterwards.
  const DriverDevmode before = *s->working;
  if (OfferChange(dialog, s, code, value, c)) return true;
  *s->working = before;
  return false;
}

// The flag is flipped before the choice is built, because the output paper row depends on it. The
// copy must be taken before the flip, so this uses OfferChange with its own copy; Offer would save
// the flipped flag and a refusal could not undo it.
void OnFitToPage(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  const DriverDevmode before = dm;
  // The XOR touches bit 0 alone: 0x10 becomes 0x11, so the envelope bit set by OnOk survives.
  // Turned on, the output paper is offered; turned off, the document paper is.
  dm.fitFlags.set(dm.fitFlags.get() ^ 1);
  const bool on = dm.fitFlags.get() & 1;
  const WORD output = static_cast<WORD>(on ? dm.fitPaperId.get() : dm.pub.dmPaperSize.get());
  if (OfferChange(dialog, s, kChangePaper, output, FeedChoice(s, static_cast<WORD>(dm.fitPaperId.get())))) {
    RefreshSetupPageCombos(dialog, s, kFitToPage);
    RefreshPaperFeedDialog(dialog, s);
  } else {
    dm = before;
  }
  // Read back from the DEVMODE after either outcome, so a refused click shows the old state again.
  Check(dialog, kFitToPage, dm.fitFlags.get() & 1);
  RefreshFitPaperCombo(dialog, s);
}

void OnFitPaper(HWND dialog, UiState* s) {
  const LRESULT id = SelectedItemData(dialog, kFitPaperList);
  if (id < 0) return;
  const WORD paper = static_cast<WORD>(id);
  if (Offer(dialog, s, kChangePaper, paper, FeedChoice(s, paper))) {
    // Stored after acceptance, when the check has finished with the old value. The matching width
    // and length follow in OnOk.
    s->working->fitPaperId.set(paper);
    RefreshPaperFeedDialog(dialog, s);
  } else {
    // The combo already shows the refused paper; filling it again selects the stored one.
    FillFitPaperCombo(dialog, s);
  }
}

void OnCoverPrint(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  const DriverDevmode before = dm;
  dm.coverPrint.set(dm.coverPrint.get() ? 0 : 1);
  ShowCoverPrintControls(dialog, s);
  Check(dialog, kCoverPrint, dm.coverPrint.get());
  // Turning the cover sheet off needs no check. Turning it on does, with the cover's tray and
  // media put in place of the document's.
  if (!dm.coverPrint.get()) return;
  const WORD tray = CoverTrayOfList(dialog, s);
  OptionChoice c = FeedChoice(s, static_cast<WORD>(dm.fitPaperId.get()));
  c.tray = tray;
  c.media = CoverMediaOfList(dialog, s);
  if (OfferChange(dialog, s, kChangeCoverPrint, tray, c)) {
    RefreshPaperFeedDialog(dialog, s);
  } else {
    dm = before;
    ShowCoverPrintControls(dialog, s);
    // This branch is reached when the click turned the option on, so the restored state is off.
    Check(dialog, kCoverPrint, false);
  }
}

void OnCoverTray(HWND dialog, UiState* s) {
  const WORD tray = CoverTrayOfList(dialog, s);
  OptionChoice c = FeedChoice(s, static_cast<WORD>(s->working->fitPaperId.get()));
  c.tray = tray;
  c.media = CoverMediaOfList(dialog, s);
  if (Offer(dialog, s, kChangeCoverTray, tray, c)) {
    // The value read before the check is stored, not the list's selection after it. The refresh
    // that follows selects its entry from this field.
    s->working->coverSource.set(static_cast<SHORT>(tray));
    RefreshPaperFeedDialog(dialog, s);
  } else {
    FillPaperSourceCombo(dialog, s, 1);
  }
}

// Envelope models take only envelopes with a special media.
bool EnvelopeMediaAllowed(HWND dialog, UiState* s, LONG outputRow) {
  const WORD id = GetPaperSizeId(&s->caps, outputRow);
  if (id == 73 || id == 74 || id == 91 || id == 271) return true;
  ShowPageWarning(dialog, s, 4122);
  return false;
}

void OnCoverMedia(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  const DriverDevmode before = dm;
  WORD media = CoverMediaOfList(dialog, s);
  s->changedSetting = MAKELONG(kChangeCoverMedia, media);
  OptionChoice c = FeedChoice(s, static_cast<WORD>(dm.fitPaperId.get()));
  // On an envelope-mode model, an output paper outside the accepted ids brings the warning but
  // does not end the change. Media 0 is offered instead, and the document's own media is set to 0
  // with it, which stays if the offer is accepted.
  if ((s->caps.flags.get() & kCapEnvMode) && !EnvelopeMediaAllowed(dialog, s, c.paperRow)) {
    dm.mediaType = 0;
    media = 0;
  }
  c.tray = CoverTrayOfList(dialog, s);
  c.media = media;
  if (OfferChange(dialog, s, kChangeCoverMedia, media, c)) {
    dm.coverThickness.set(static_cast<SHORT>(media));
    RefreshPaperFeedDialog(dialog, s);
  } else {
    // The document's media goes back with the rest.
    dm = before;
    FillMediaTypeCombo(dialog, s, 1);
  }
}

void OnLongEdge(HWND dialog, UiState* s) {
  // Bit 0x2 is long-edge feed and bit 0x1 the size check, both in the same word: with the size
  // check on, 0x1 becomes 0x3. The candidate stays out of the DEVMODE until it is accepted.
  const WORD candidate = s->working->paperFeed.get() ^ 0x2;
  OptionChoice c = FeedChoice(s, static_cast<WORD>(s->working->fitPaperId.get()));
  c.feedBits = candidate;
  if (Offer(dialog, s, kChangeFeed, candidate, c)) s->working->paperFeed.set(candidate);
  Check(dialog, kLongEdge, s->working->paperFeed.get() & 0x2);
}

void OnDefaults(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  // The document paper's own row: fit to page does not count here.
  const DWORD fit = dm.fitFlags.get();
  dm.fitFlags.set(fit & ~1u);
  OptionChoice c = CurrentOptionChoice(s);
  // The flags go back before Offer takes its copy; otherwise a refusal would restore a record with
  // fit to page switched off.
  dm.fitFlags.set(fit);
  if (!Offer(dialog, s, kChangePaper, static_cast<WORD>(dm.pub.dmPaperSize.get()), c)) return;
  // The defaults are written after the check of the document paper has passed, so a refusal leaves
  // the dialog's settings alone.
  ResetPaperFeedDefaults(s, kModelDefaultsSource);
  RefreshPaperFeedDialog(dialog, s);
}

// The output paper's size in 0.1 mm: the custom size, the model row, or
// the user's (long) paper record.
void OutputPaperSize(UiState* s, WORD paper, WORD size[2]) {
  const DriverDevmode& dm = *s->working;
  if (paper == 256 || paper == 263 || paper == 264) {
    size[0] = static_cast<WORD>(dm.customWidth.get());
    size[1] = static_cast<WORD>(dm.customLength.get());
  } else if (paper < kFirstUserPaperId) {
    GetPaperDimensions(&s->caps, FindPaperSizeIndex(&s->caps, paper), size);
  } else {
    // Ids from kFirstUserPaperId up belong to either the user papers or the long papers, and the
    // id does not tell which here, so both lists are asked. Query 5 delivers width and length.
    QueryUserPaperList(&s->caps, 5 | kQueryNoFilter, size, paper, s->strings);
    QueryLongPaperList(&s->caps, 5 | kQueryNoFilter, size, paper);
  }
}

// The custom size's envelope flag, a word the record names only by offset.
bool CustomIsEnvelope(const DriverDevmode& dm) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&dm) + 464;
  // A nonzero value in either byte counts, so the test needs no aligned read and no byte order.
  return (p[0] | p[1]) != 0;
}

// Settles what the handlers left open: the output paper with its size and envelope bit, and the
// cover tray and media as the lists show them. This happens whether or not fit to page or the
// cover sheet is on, so the stored values are complete when either is switched on later.
void OnOk(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  const LRESULT data = SelectedItemData(dialog, kFitPaperList);
  const WORD paper = data < 0 ? DefaultPaperId(s) : static_cast<WORD>(data);
  dm.fitPaperId.set(paper);
  // Starts from the stored size, so a lookup that writes nothing keeps it.
  WORD size[2] = {static_cast<WORD>(dm.fitPaperWidth.get()), static_cast<WORD>(dm.fitPaperLength.get())};
  OutputPaperSize(s, paper, size);
  // Sizes are kept in signed fields and read back as WORD. A length of 33000 (3.3 m) is stored as
  // -32536 and the cast returns 33000.
  dm.fitPaperWidth.set(static_cast<SHORT>(size[0]));
  dm.fitPaperLength.set(static_cast<SHORT>(size[1]));
  const bool envelope = paper == 256 ? CustomIsEnvelope(dm) : IsEnvelopePaper(&s->caps, paper, FALSE) != 0;
  // Bit 0x10 follows the output paper and leaves bit 0, fit to page, as it is: 0x01 with an
  // envelope becomes 0x11, and with another paper goes back to 0x01.
  dm.fitFlags.set(envelope ? (dm.fitFlags.get() | 0x10) : (dm.fitFlags.get() & ~0x10u));
  MarkDriverSettingModified(dialog, s);
  dm.coverSource.set(static_cast<SHORT>(CoverTrayOfList(dialog, s)));
  dm.coverThickness.set(static_cast<SHORT>(CoverMediaOfList(dialog, s)));
  EndDialog(dialog, IDOK);
}

// The user paper list; what it leaves is stored at once (Cancel of this
// dialog does not take it back).
void OnUserPapers(HWND dialog, UiState* s) {
  const DriverDevmode& dm = *s->working;
  PaperListResult result;
  BeginPaperListResult(s, false, result);
  UserPaperRequest q;
  q.caps = &s->caps;
  q.strings = s->strings;
  q.font = s->dialogFont;
  q.maxPapers = static_cast<WORD>(dm.customSizeMax.get());
  q.width = dm.pub.dmPaperWidth.get();
  q.height = dm.pub.dmPaperLength.get();
  q.unit = dm.letterCountry.get() ? 1 : 0;
  // Request and result live on this stack frame, which holds because ResDialogBox returns after
  // the dialog has ended.
  q.result = &result;
  if (ResDialogBox(s->dialogs, 2000, dialog, DialogDm_UdefPaper, reinterpret_cast<LPARAM>(&q)) != IDOK) return;
  StoreUserPaperList(dialog, s, result);
  // Entries of the output paper list begin with the document paper's name, so an edited user paper
  // shows up there after a refresh.
  RefreshPaperFeedDialog(dialog, s);
}

// The long paper list, stored the same way.
void OnLongPapers(HWND dialog, UiState* s) {
  const DriverDevmode& dm = *s->working;
  PaperListResult result;
  BeginPaperListResult(s, true, result);
  WCHAR model[33] = {};
  dm.modelName.copy(model, 33);
  LongPaperRequest q;
  q.caps = &s->caps;
  q.defaults = GetModelDefaults(model);
  q.strings = s->strings;
  q.font = s->dialogFont;
  // The collate setting has two homes: kDetailAppCollate selects the public dmCollate field,
  // otherwise the driver's own field counts. The value 1 means collated.
  q.collated = ((dm.detailBits.get() & kDetailAppCollate) ? dm.pub.dmCollate.get() : dm.driverCollate.get()) == 1;
  q.defaultUnit = dm.letterCountry.get() ? 1 : 0;
  q.documentWidth = dm.longPaperWidth.get();
  q.result = &result;
  if (ResDialogBox(s->dialogs, 3100, dialog, LongPaperListDlgProc, reinterpret_cast<LPARAM>(&q)) != IDOK) return;
  StoreLongPaperList(dialog, s, result);
  RefreshPaperFeedDialog(dialog, s);
}

INT_PTR Command(HWND dialog, Context* x, int id, int code) {
  UiState* s = x->state;
  DriverDevmode& dm = *s->working;
  if (code == CBN_SELCHANGE) {
    if (id == kFitPaperList) OnFitPaper(dialog, s);
    else if (id == kCoverTrayList) OnCoverTray(dialog, s);
    else if (id == kCoverMediaList) OnCoverMedia(dialog, s);
    return TRUE;
  }
  // Esc also arrives as IDCANCEL with code 0, the value of BN_CLICKED, so it takes the same path
  // as the Cancel button and restores the copy.
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kFitToPage: OnFitToPage(dialog, s); return TRUE;
    case kCoverPrint: OnCoverPrint(dialog, s); return TRUE;
    case kAutoTray:
      // The tray switches and size checks change the DEVMODE without being offered to the option
      // check; Cancel still takes them back, as TakeCopy holds their fields.
      dm.autoTray.set(dm.autoTray.get() ? 0 : 1);
      Check(dialog, id, dm.autoTray.get());
      return TRUE;
    case kMpTrayManual:
      dm.mpTrayIsManual.set(dm.mpTrayIsManual.get() ? 0 : 1);
      Check(dialog, id, dm.mpTrayIsManual.get());
      return TRUE;
    case kSizeCheck:
      // Flips bit 0x1 alone, since the same word carries long-edge feed in bit 0x2.
      dm.paperFeed.set(dm.paperFeed.get() ^ 0x1);
      Check(dialog, id, dm.paperFeed.get() & 0x1);
      return TRUE;
    case kMpTraySizeCheck:
      // Toggles between 0 and 1, and so expects the field to hold one of the two.
      dm.mptSizeCheck.set(static_cast<SHORT>(1 - dm.mptSizeCheck.get()));
      Check(dialog, id, dm.mptSizeCheck.get());
      return TRUE;
    case kLongEdge: OnLongEdge(dialog, s); return TRUE;
    case kDefaults: OnDefaults(dialog, s); return TRUE;
    case kUserPapers: OnUserPapers(dialog, s); return TRUE;
    case kLongPapers: OnLongPapers(dialog, s); return TRUE;
    case kHelpButton: HtmlHelpW(dialog, SheetHelpFile(), HH_HELP_CONTEXT, 5530); return TRUE;
    case IDOK: OnOk(dialog, s); return TRUE;
    case IDCANCEL:
      PutBack(dm, x->copy);
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// May be called from within a handler: setting check marks and combo selections by message raises
// no BN_CLICKED or CBN_SELCHANGE, so it does not lead back into Command. It can write to the
// DEVMODE as well, through the list filling and the long paper restrictions.
void RefreshPaperFeedDialog(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  Check(dialog, kFitToPage, dm.fitFlags.get() & 1);
  RefreshFitPaperCombo(dialog, s);
  Check(dialog, kCoverPrint, dm.coverPrint.get());
  ShowCoverPrintControls(dialog, s);
  FillPaperSourceCombo(dialog, s, 1);
  FillMediaTypeCombo(dialog, s, 1);
  Check(dialog, kAutoTray, dm.autoTray.get());
  Check(dialog, kSizeCheck, dm.paperFeed.get() & 0x1);
  Check(dialog, kMpTraySizeCheck, dm.mptSizeCheck.get());
  Check(dialog, kMpTrayManual, dm.mpTrayIsManual.get());
  const DWORD caps = s->caps.flags.get();
  const bool longEdge = (caps & kCapA3Printer) && !(caps & kCapShortMenu);
  Show(dialog, kLongEdge, longEdge);
  if (longEdge) Check(dialog, kLongEdge, dm.paperFeed.get() & 0x2);
  const bool longPaper = DocumentIsLongPaper(s);
  // The restrictions can change the DEVMODE after the controls were set above, so the fit-to-page
  // box and its list are set once more below.
  if (longPaper) ApplyLongPaperRestrictions(&dm, &s->caps);
  for (int id : {kFitToPage, 612, kFitPaperList}) EnableWindow(GetDlgItem(dialog, id), longPaper ? FALSE : TRUE);
  Check(dialog, kFitToPage, dm.fitFlags.get() & 1);
  FillFitPaperCombo(dialog, s);
}

INT_PTR CALLBACK PaperFeedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Context* x = ContextOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = reinterpret_cast<UiState*>(lparam);
      if (!s || !s->working) return FALSE;
      // The copy has to be taken before the first refresh, which may already change the DEVMODE;
      // taken later, Cancel would keep those changes.
      x = new Context{s, TakeCopy(*s->working)};
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(x));
      WCHAR title[128] = {};
      LoadResString(s->strings, 9701, title, 128);
      SetWindowTextW(dialog, title);
      SetDialogFont(dialog, s->dialogFont);
      SetDlgItemTextsFromTable(dialog, kLabels, s->strings);
      RefreshPaperFeedDialog(dialog, s);
      return TRUE;
    }
    case WM_COMMAND: return x ? Command(dialog, x, LOWORD(wparam), HIWORD(wparam)) : FALSE;
    case WM_HELP: {
      const auto* h = reinterpret_cast<const HELPINFO*>(lparam);
      if (h) ShowContextHelpPopup(static_cast<HWND>(h->hItemHandle), kHelp, SheetHelpFile());
      return TRUE;
    }
    case WM_CONTEXTMENU: ShowContextHelpPopup(reinterpret_cast<HWND>(wparam), kHelp, SheetHelpFile()); return TRUE;
    case WM_DESTROY:
      delete x;
      // Messages such as WM_NCDESTROY still follow, and the zero keeps them from finding the
      // deleted context.
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}
