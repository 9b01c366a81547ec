/*
 * Runs the paper feed dialog, which edits the sheet's DEVMODE directly while it is open. Opening
 * it saves a copy of the settings, then fills the controls; Cancel writes that copy back, and OK
 * completes the derived values before closing. A change that may conflict is first put into an
 * XpsCombination and passed to XpsCheckChange, and only the answer 1 lets it stand. After an
 * accepted change the controls are mostly refilled from the DEVMODE, so the stored values, not the
 * controls, are the reference.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/pages/xps_pages.h"
#include "xpsplugin/settings/xps_conflicts.h"
#include "xpsplugin/settings/xps_page_defaults.h"

namespace {

enum : int {
  kFitBox = 611,
  kOutputPaper = 613,
  kCoverBox = 621,
  kCoverSource = 623,
  kCoverMedia = 625,
  kAutoTray = 631,
  kMediaCheck = 632,
  kSizeCheck = 635,
  kMptGroup = 640,
  kMptManual = 641,
  kLongEdgeFeed = 642,
  kMptCheck = 643,
  kNotice = 650,
  kDefaults = 20,
  kHelpButton = 50,
};
// The low word of the change reported to the option check; the value goes into the high word.
// Cover source 4, for example, is reported as (4 << 16) | 14 = 0x4000E.
constexpr WORD kChangeLongEdgeFeed = 9, kChangeCoverSource = 14, kChangeCoverMedia = 15, kChangeCoverOn = 16;
// Bytes copied from dwFinishingMode onwards. Save and restore must use the same length, and
// savedLayoutBlock must have room for it.
constexpr size_t kLayoutBlock = 200;
constexpr DWORD kFinisherPaperMask = 0xE0000;

const XpsItemText kLabels[] = {{610, 4800},  {611, 4801},  {612, 5307}, {620, 4400},  {621, 4213},  {622, 2317},
                               {624, 2306},  {634, 4802},  {631, 4002}, {633, 4804},  {632, 7808},  {635, 4803},
                               {640, 10900}, {641, 10901}, {642, 2313}, {643, 10902}, {650, 10003}, {20, 2207},
                               {50, 2209},   {1, 2210},    {2, 2211},   {-1, 0}};
const ContextHelpId kHelp[] = {
    {610, 5040}, {611, 5040}, {612, 5040}, {613, 5040}, {620, 5048}, {621, 5048}, {622, 5021}, {623, 5021}, {624, 5022},
    {625, 5022}, {634, 5042}, {631, 5042}, {633, 5043}, {632, 5043}, {635, 5043}, {640, 5045}, {641, 5045}, {642, 5044},
    {643, 5049}, {650, 5046}, {20, 5027},  {50, 5047},  {1, 5011},   {2, 5012},   {0, 0}};

BYTE* LayoutBlock(OemDevmodePart* p) { return reinterpret_cast<BYTE*>(p) + offsetof(OemDevmodePart, dwFinishingMode); }

// The values are given by position, so their order must follow the fields of XpsSavedPaperFeed.
// Some, such as dmPaperSize and dmDuplex, are not set by a handler here, but a change made to them
// while the dialog is open is taken back too.
void SaveForCancel(XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  const DEVMODEW* pub = XpsPublic(s);
  std::memcpy(s->savedLayoutBlock, LayoutBlock(p), kLayoutBlock);
  s->savedPaperFeed = {p->coverPrint.get(),      p->coverSource.get(),       p->coverPrintThick.get(),
                       p->autoTray.get(),        p->installedOptions.get(),  p->mpfIsManual.get(),
                       p->paperCheckFlags.get(), pub->dmDefaultSource.get(), pub->dmPaperSize.get(),
                       pub->dmPaperWidth.get(),  pub->dmPaperLength.get(),   pub->dmDuplex.get(),
                       p->mediaType.get()};
}

// Undoes only what SaveForCancel copied: a new setting outside the layout block needs an entry in
// both functions.
void RestoreOnCancel(XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  const XpsSavedPaperFeed& f = s->savedPaperFeed;
  std::memcpy(LayoutBlock(p), s->savedLayoutBlock, kLayoutBlock);
  p->coverPrint.set(f.coverPrint);
  p->coverSource.set(f.coverSource);
  p->coverPrintThick.set(f.coverPrintThick);
  p->autoTray.set(f.autoTray);
  p->installedOptions.set(f.installedOptions);
  p->mpfIsManual.set(f.mpfIsManual);
  p->paperCheckFlags.set(f.paperCheckFlags);
  pub->dmDefaultSource.set(f.defaultSource);
  pub->dmPaperSize.set(f.paperSize);
  pub->dmPaperWidth.set(f.paperWidth);
  pub->dmPaperLength.set(f.paperLength);
  pub->dmDuplex.set(f.duplex);
  p->mediaType.set(f.mediaType);
}

bool HasFlag(const XpsSheetState* s, DWORD flag) { return (s->modelCaps.flags.get() & flag) != 0; }

void ShowCoverPrintControls(HWND dialog, XpsSheetState* s) {
  const bool on = XpsPart(s)->coverPrint.get() != 0;
  // The cover controls are addressed as an unbroken id range, here and in the cover box handler.
  for (int id = 622; id <= 625; ++id) XpsShowItem(dialog, id, on);
}

SHORT CoverSourceId(HWND dialog, XpsSheetState* s) {
  const LONG_PTR data = XpsSelectedData(dialog, kCoverSource);
  // With nothing selected the stored source stands in, so the option check still gets a real
  // value. CoverMediaId does the same for the media.
  return data < 0 ? XpsPart(s)->coverSource.get() : XpsSourceIdOfData(s, data);
}
SHORT CoverMediaId(HWND dialog, XpsSheetState* s) {
  const LONG_PTR data = XpsSelectedData(dialog, kCoverMedia);
  return data < 0 ? XpsPart(s)->coverPrintThick.get() : XpsMediaIdOfData(s, data);
}

// Filling can also write: FillOutputPaperCombo replaces an output paper that cannot be used.
void RefreshPaperFeedDlg(HWND dialog, XpsSheetState* s) {
  const OemDevmodePart* p = XpsPart(s);
  const WORD checks = p->paperCheckFlags.get();
  XpsCheck(dialog, kFitBox, p->fitPageFlags.get() & 0x1);
  FillOutputPaperCombo(dialog, s);
  XpsCheck(dialog, kCoverBox, p->coverPrint.get() != 0);
  ShowCoverPrintControls(dialog, s);
  FillPaperSourceCombo(dialog, s, 1);
  // Has to precede the media combo, whose item data are positions in the list built here.
  BuildMediaTypeList(s);
  FillMediaTypeCombo(dialog, s, 1);
  XpsCheck(dialog, kAutoTray, p->autoTray.get() != 0);
  XpsCheck(dialog, kMediaCheck, checks & 0x1);
  XpsCheck(dialog, kSizeCheck, checks & 0x8);
  XpsCheck(dialog, kMptCheck, checks & 0x4);
  const bool a3 = HasFlag(s, kCapA3Printer);
  XpsCheck(dialog, kLongEdgeFeed, a3 && (checks & 0x2));
  XpsShowItem(dialog, kLongEdgeFeed, a3);
  XpsCheck(dialog, kMptManual, p->mpfIsManual.get() != 0);
  // Must stay after the long-edge box has been shown for an A3 model, because it hides that box
  // again.
  if (HasFlag(s, kXpsCapMptIsManual))
    for (int id : {static_cast<int>(kMptGroup), static_cast<int>(kMptManual), static_cast<int>(kLongEdgeFeed)})
      XpsShowItem(dialog, id, false);
}

// The value the fit-to-page change reports: the paper that will be printed on.
LONG FitChangeValue(const XpsSheetState* s, DWORD flags) {
  return (flags & 0x1) ? XpsPart(s)->fitPaperSize.get() : XpsPublic(s)->dmPaperSize.get();
}

void OnCommand(HWND dialog, XpsSheetState* s, int id, int code) {
  OemDevmodePart* p = XpsPart(s);
  const bool selection = code == CBN_SELCHANGE;
  switch (id) {
    case kFitBox: {
      const DWORD flags = p->fitPageFlags.get() ^ 0x1;
      XpsCombination c = XpsCurrentCombination(s);
      c.fitPaper = p->fitPaperSize.get();
      // Stored ahead of the check, unlike the other checked settings, so a refusal has to flip the
      // bit back. Flags 0x11, for example, become 0x10 here and 0x11 again in the else branch.
      p->fitPageFlags.set(flags);
      if (XpsCheckChange(dialog, s, kChangePaper, FitChangeValue(s, flags), c) == 1) {
        XpsRefreshSetupPageCombos(dialog, s, kFitBox);
        RefreshPaperFeedDlg(dialog, s);
      } else {
        p->fitPageFlags.set(flags ^ 0x1);
      }
      XpsCheck(dialog, kFitBox, p->fitPageFlags.get() & 0x1);
      return;
    }
    case kOutputPaper: {
      if (!selection) return;
      const LONG_PTR b = XpsSelectedData(dialog, kOutputPaper);
      // Drops the -1 of an empty selection and keeps the id within 15 bits, so that it still fits
      // as a positive value once shifted into the high word of the change.
      if (b < 1 || b > 0x7FFF) return;
      XpsCombination c = XpsCurrentCombination(s);
      c.fitPaper = static_cast<LONG>(b);
      if (XpsCheckChange(dialog, s, kChangePaper, static_cast<LONG>(b), c) == 1) {
        p->fitPaperSize.set(static_cast<LONG>(b));
        RefreshPaperFeedDlg(dialog, s);
      } else {
        // Selects the stored paper again, since the combo still shows the refused one.
        FillOutputPaperCombo(dialog, s);
      }
      return;
    }
    case kCoverBox: {
      // The new state is the opposite of what the box shows and is set by hand. Switching off
      // needs no option check; switching on is stored only after one.
      const bool on = XpsChecked(dialog, kCoverBox) ? false : true;
      XpsCheck(dialog, kCoverBox, on);
      if (!on) {
        p->coverPrint.set(0);
        ShowCoverPrintControls(dialog, s);
        return;
      }
      for (int i = 622; i <= 625; ++i) XpsShowItem(dialog, i, true);
      const SHORT source = CoverSourceId(dialog, s);
      XpsCombination c = XpsCurrentCombination(s);
      c.source = source;
      // The combination carries the cover's source and media in place of the document's, so the
      // check judges the cover sheet.
      c.media = CoverMediaId(dialog, s);
      if (XpsCheckChange(dialog, s, kChangeCoverOn, source, c) == 1) {
        p->coverPrint.set(1);
        RefreshPaperFeedDlg(dialog, s);
      } else {
        for (int i = 622; i <= 625; ++i) XpsShowItem(dialog, i, false);
        XpsCheck(dialog, kCoverBox, false);
      }
      return;
    }
    case kCoverSource: {
      if (!selection) return;
      const LONG_PTR data = XpsSelectedData(dialog, kCoverSource);
      if (data < 0) return;
      const SHORT source = XpsSourceIdOfData(s, data);
      XpsCombination c = XpsCurrentCombination(s);
      c.source = source;
      c.media = CoverMediaId(dialog, s);
      if (XpsCheckChange(dialog, s, kChangeCoverSource, source, c) == 1) {
        p->coverSource.set(source);
        RefreshPaperFeedDlg(dialog, s);
      } else {
        FillPaperSourceCombo(dialog, s, 1);
      }
      return;
    }
    case kCoverMedia: {
      if (!selection) return;
      const LONG_PTR data = XpsSelectedData(dialog, kCoverMedia);
      // The data is a position among the listed media, so it must lie below the current count
      // before it is turned into a media id.
      if (data < 0 || data >= s->listedMediaCount) return;
      const SHORT media = XpsMediaIdOfData(s, data);
      XpsCombination c = XpsCurrentCombination(s);
      c.source = CoverSourceId(dialog, s);
      c.media = media;
      if (XpsCheckChange(dialog, s, kChangeCoverMedia, media, c) == 1) {
        p->coverPrintThick.set(media);
        RefreshPaperFeedDlg(dialog, s);
      } else {
        FillMediaTypeCombo(dialog, s, 1);
      }
      return;
    }
    case kLongEdgeFeed: {
      const WORD b = p->paperCheckFlags.get() ^ 0x2;
      XpsCombination c = XpsCurrentCombination(s);
      // The whole flag word goes into the combination, with only the long-edge bit turned: 0x5
      // becomes 0x7, and the other checks keep their bits.
      c.feedBits = b;
      if (XpsCheckChange(dialog, s, kChangeLongEdgeFeed, b, c) == 1) {
        p->paperCheckFlags.set(b);
        // The conflict dialog may have switched cover printing off.
        ShowCoverPrintControls(dialog, s);
        XpsCheck(dialog, kCoverBox, p->coverPrint.get() != 0);
      }
      XpsCheck(dialog, kLongEdgeFeed, p->paperCheckFlags.get() & 0x2);
      return;
    }
    case kAutoTray:
      p->autoTray.set(p->autoTray.get() ? 0 : 1);
      XpsCheck(dialog, kAutoTray, p->autoTray.get() != 0);
      return;
    case kMptManual:
      p->mpfIsManual.set(p->mpfIsManual.get() ? 0 : 1);
      XpsCheck(dialog, kMptManual, p->mpfIsManual.get() != 0);
      return;
    case kMediaCheck:
    case kSizeCheck:
    case kMptCheck: {
      // Each box owns one bit, and XOR leaves the others alone: with flags 0x5, the size check
      // gives 0xD.
      const WORD bit = id == kMediaCheck ? 0x1 : id == kSizeCheck ? 0x8 : 0x4;
      p->paperCheckFlags.set(p->paperCheckFlags.get() ^ bit);
      XpsCheck(dialog, id, p->paperCheckFlags.get() & bit);
      return;
    }
    case kDefaults:
      // The copy saved at opening is not renewed, so Cancel after this still goes back to the
      // settings from before the dialog.
      XpsResetPaperFeedDefaults(s, 0);
      RefreshPaperFeedDlg(dialog, s);
      return;
    case kHelpButton:
      XpsOpenHelp(s, 5023);
      return;
    case IDOK: {
      const LONG_PTR selected = XpsSelectedData(dialog, kOutputPaper);
      const LONG b = selected > 0 && selected <= 0x7FFF ? static_cast<LONG>(selected) : p->fitPaperSize.get();
      SHORT width = 0, length = 0;
      // The size comes from one of three places. Ids 256, 263 and 264 use the custom size, other
      // ids below 356 the model's paper table, and ids from 356 the user paper list. A user paper
      // that is not found there leaves 0 by 0.
      if (b == 256 || b == 263 || b == 264) {
        width = p->customWidth.get();
        length = p->customLength.get();
      } else if (b < 356) {
        WORD pair[2] = {};
        XpsGetPaperDimensions(&s->modelCaps, XpsFindPaperSizeIndex(&s->modelCaps, b), pair);
        width = static_cast<SHORT>(pair[0]);
        length = static_cast<SHORT>(pair[1]);
      } else {
        XpsUserPaperRow record{};
        if (XpsQueryUserPaperList(&s->modelCaps, 7, &record, b) != -1) {
          width = record.width.get();
          length = record.height.get();
        }
      }
      p->fitPaperSize.set(b);
      p->fitPaperWidth.set(width);
      p->fitPaperLength.set(length);
      // Bit 0x10 is rebuilt from the paper on each OK. Flags 0x11 with a paper that is no envelope
      // become 0x1; with an envelope they stay 0x11.
      const DWORD flags = p->fitPageFlags.get() & ~0x10u;
      p->fitPageFlags.set(XpsIsEnvelopePaper(&s->modelCaps, b, p->paperKind.get()) ? flags | 0x10u : flags);
      p->settingIndex.set(1);
      // Taken from the combos once more, because a refill may show a selection that no handler has
      // stored.
      p->coverSource.set(CoverSourceId(dialog, s));
      p->coverPrintThick.set(CoverMediaId(dialog, s));
      EndDialog(dialog, IDOK);
      return;
    }
    case IDCANCEL:
      RestoreOnCancel(s);
      EndDialog(dialog, IDCANCEL);
      return;
    default:
      return;
  }
}

}  // namespace

void FillOutputPaperCombo(HWND dialog, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  const XpsModelCaps* caps = &s->modelCaps;
  const bool finisher = (caps->finisherType.get() & kFinisherInstalled) != 0;
  const LONG fit = p->fitPaperSize.get();
  const LONG fitRow = XpsFindPaperSizeIndex(caps, fit);
  // Row -2 marks an id looked up in the user paper list, which is accepted only from 356 up: 400
  // with row -2 passes, 300 does not. With a finisher, a table paper also needs one of the source
  // bits 17 to 19.
  const bool unusable = fitRow == -1 || (fitRow == -2 && fit < 356) ||
                        (fitRow >= 0 && finisher && !(XpsGetPaperSourceMask(caps, fitRow) & kFinisherPaperMask));
  auto takeDefault = [&]() {
    WORD pair[2] = {};
    XpsGetPaperDimensions(caps, static_cast<LONG>(caps->papers.defaultIndex.get()), pair);
    p->fitPaperSize.set(XpsDefaultPaperId(caps));
    p->fitPaperWidth.set(static_cast<SHORT>(pair[0]));
    p->fitPaperLength.set(static_cast<SHORT>(pair[1]));
  };
  if (unusable) takeDefault();
  // The stored paper is corrected before this test, so the call has an effect even in a window
  // without the combo.
  if (!GetDlgItem(dialog, kOutputPaper)) return;

  // "<document paper> -> <output paper>" for every paper it can be fitted to.
  const LONG document = XpsPublic(s)->dmPaperSize.get();
  LONG docRow = XpsFindPaperSizeIndex(caps, document);
  WCHAR name[64] = {};
  if (docRow == -2) {
    BYTE text[32] = {};
    XpsQueryUserPaperList(caps, 14, text, document);
    // Reads 15 little-endian words from the 32-byte buffer, word k at byte 2 * k. The rest of name
    // stays zero and ends the text.
    for (int k = 0; k < 15; ++k) name[k] = static_cast<WCHAR>(ze::LoadLe<uint16_t>(text + 2 * k));
  } else {
    if (docRow < 0) docRow = static_cast<LONG>(caps->papers.defaultIndex.get());
    XpsLoadPaperSizeName(s->stringModule, caps, docRow, name, sizeof name);
  }
  const std::u16string prefix = std::u16string(name) + u" -> ";
  XpsResetCombo(dialog, kOutputPaper);
  for (LONG i = 0; i < caps->papers.count.get(); ++i) {
    const DWORD mask = XpsGetPaperSourceMask(caps, i);
    const WORD id = XpsGetPaperSizeId(caps, i);
    if (finisher && !(mask & kFinisherPaperMask)) continue;
    // Id 0 could not be chosen anyway, as the selection handler accepts ids from 1 only.
    if ((mask & 0x200) || id == 0 || id == 264 || (XpsGetPaperFlags(caps, i) & 0x1)) continue;
    WCHAR paper[64] = {};
    XpsLoadPaperSizeName(s->stringModule, caps, i, paper, sizeof paper);
    std::u16string text = prefix + paper;
    // Cuts the joined text to 63 characters; a long document paper name therefore shortens the
    // output paper's name, not its own.
    text.resize(std::min<size_t>(text.size(), 63));
    XpsAddComboItem(dialog, kOutputPaper, text, id);
  }
  // No listed row may carry the stored id, in which case the model's default is stored. If that
  // was filtered out too, the first entry is shown while the default stays stored, until OK stores
  // the entry shown.
  if (XpsSelectComboData(dialog, kOutputPaper, p->fitPaperSize.get()) < 0) {
    takeDefault();
    if (XpsSelectComboData(dialog, kOutputPaper, p->fitPaperSize.get()) < 0)
      SendDlgItemMessageW(dialog, kOutputPaper, CB_SETCURSEL, 0, 0);
  }
}

INT_PTR CALLBACK XpsPaperFeedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    XpsSheetState* s = XpsInitDialog(dialog, lParam, kLabels);
    if (!s || !s->psParam->pOEMDM || !s->psParam->pPublicDM) return TRUE;
    SetWindowTextW(dialog, XpsString(s, 9701).c_str());
    // Must come before the refresh, which may already change the output paper; the copy has to
    // hold the settings as they were on entry.
    SaveForCancel(s);
    RefreshPaperFeedDlg(dialog, s);
    ShowWindow(GetDlgItem(dialog, kNotice), SW_HIDE);
    return TRUE;
  }
  XpsSheetState* s = XpsSheetOf(dialog);
  if (!s || !s->psParam || !s->psParam->pOEMDM || !s->psParam->pPublicDM) {
    // Without usable settings the dialog can still be closed; nothing is stored or restored then.
    // Messages that arrive before WM_INITDIALOG also end up here, as no state is attached yet.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
      EndDialog(dialog, LOWORD(wParam));
    return FALSE;
  }
  switch (message) {
    case WM_CONTEXTMENU:
      XpsContextHelp(reinterpret_cast<HWND>(wParam), s, kHelp);
      return FALSE;
    case WM_COMMAND:
      OnCommand(dialog, s, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}
