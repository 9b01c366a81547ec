/*
 * Small helpers over dialog controls, shared by the Strata pages, and the path by which a change
 * is checked: a caller takes StrataCurrentProposal, replaces a value and passes it to StrataOffer,
 * which runs the option constraints against the sheet state.
 */
#include "driver/strata/ui/page_controls.h"

#include "driver/strata/modeldata/strata_resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"

void StrataSetItemTexts(HWND dialog, const StrataItemText* table, HMODULE strings) {
  for (; table && table->item != -1; ++table) {
    WCHAR text[256] = {};
    // An item absent from this dialog is skipped, and one whose string does not load keeps its
    // present text.
    if (GetDlgItem(dialog, table->item) && StrataLoadResString(strings, table->text, text, 256) > 0)
      SetDlgItemTextW(dialog, table->item, text);
  }
}

std::u16string StrataString(const StrataUiState* s, UINT id, int chars) {
  // `chars` leaves out the terminator: 128 makes a buffer of 129. A failed load gives an empty
  // string.
  std::u16string text(static_cast<size_t>(chars) + 1, u'\0');
  const int n = StrataLoadResString(s->modules.strings, id, text.data(), chars + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

void StrataShowItem(HWND dialog, int id, bool shown) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return;
  ShowWindow(item, shown ? SW_SHOW : SW_HIDE);
  // Hiding alone is not enough, as a hidden control can still react to its mnemonic key.
  EnableWindow(item, shown ? TRUE : FALSE);
}

void StrataCheckItem(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

LRESULT StrataSelectedData(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  return at < 0 ? -1 : SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

LRESULT StrataSelectData(HWND dialog, int id, LRESULT data) {
  const LRESULT n = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  // Without a match the old selection stays.
  return -1;
}

void StrataNotifyPageChanged(HWND page) {
  if (HWND sheet = GetParent(page)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

StrataProposal StrataCurrentProposal(const StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  // The values follow the field order of StrataProposal; `output` is fitPaperSize and `feed` is
  // paperCheckFlags.
  return {dm.pub.dmPaperSize.get(),     dm.fitPaperSize.get(),    dm.pub.dmDefaultSource.get(),
          dm.mediaType.get(),           dm.pub.dmDuplex.get(),    dm.dwFinishingMode.get(),
          dm.installedOptions.get(),    dm.paperCheckFlags.get()};
}

bool StrataOffer(HWND page, StrataUiState* s, WORD kind, DWORD detail, const StrataProposal& p) {
  // Detail goes in the high word, kind in the low one: detail 3 and kind 5 give 0x30005.
  s->changeCode = (detail << 16) | kind;
  const StrataDevmode& dm = *s->working;
  const LONG row = StrataGetOutputPaperRow(s, p.paper, p.output);
  return StrataEvaluateOptionConstraints(page, s, row, p.source, p.media, p.duplex, dm.outputBin.get(), p.layout,
                                         p.installed, p.feed, dm.finishingOption.get()) == 1;
}
