// The conflict dialog of the Strata sheet (template 2200): why the change is
// refused, and a row for each setting the proposal would change with its
// current and proposed value; OK applies the proposal to the working
// DEVMODE.

#include <string>

#include "driver/common/dialogs/change_list.h"
#include "driver/common/dialogs/conflict_dialog.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/language.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/option_constraints.h"
#include "driver/strata/ui/summaries.h"
#include "platform/ui/controls.h"

namespace {

// One dialog's sheet and the actions worked out when it opened, the shared
// procedure's state, held by the dialog's window: another sheet's dialog
// opened over it leaves it the actions its OK applies.
struct Conflict {
  // Borrowed from the caller of the dialog, which has to keep it alive until the dialog closes.
  StrataUiState* s = nullptr;
  // Filled when the dialog is set up and read again on OK, so what is applied is what the rows
  // showed.
  StrataConflictActions actions{};
};
const StrataUiState* SheetOf(const void* c) { return static_cast<const Conflict*>(c)->s; }

std::u16string String(const StrataUiState* s, UINT id) {
  // Starts zeroed, so a string that is not loaded reads as empty text.
  WCHAR text[256] = {};
  StrataLoadResString(s->modules.strings, id, text, 256);
  return text;
}

// Maps a change code to the text of the setting concerned. AddRows uses ids from the same range as
// row labels, so the two have to stay in step. Some codes share a text, such as 6 and 11, and an
// unknown code is treated like 1.
UINT ChangeText(WORD kind) {
  switch (kind) {
    case 1: return 9204;
    case 2: return 9205;
    case 3: return 9206;
    case 4: return 9207;
    case 5: return 9208;
    case 6: case 11: return 9209;
    case 7: return 9210;
    case 8: return 9211;
    case 9: case 17: return 9212;
    case 10: return 9213;
    case 12: return 9214;
    case 13: return 9215;
    case 14: return 9222;
    case 15: return 9223;
    case 16: return 9221;
    default: return 9204;
  }
}

std::u16string SourceName(const StrataUiState* s, LONG sourceId) {
  const WORD row = StrataFindPaperSourceIndex(&s->caps, sourceId);
  WCHAR name[40] = {};
  // Has to come before the range test: 0xFFFF is also above 256 and would otherwise end up at
  // extra row 31.
  if (row == 0xFFFF) return {};
  // Indexes from 256 up mean the extra sources, so 258 is extra row 2. The remainder keeps the
  // index within 0 to 31 in both tables.
  if (row >= 256) StrataExtraSourceRowAt(s->caps.extraSources.rows[(row - 256) % 32].get()).name.copy(name, 40);
  else StrataSourceRowAt(s->caps.sources.rows[row % 32].get()).name.copy(name, 40);
  return name;
}

std::u16string MediaName(const StrataUiState* s, LONG mediaId) {
  const LONG index = StrataFindMediaTypeIndex(&s->caps, mediaId);
  return index < 0 ? std::u16string() : String(s, StrataGetMediaTypeNameId(&s->caps, index));
}

UINT OutputText(SHORT output) {
  return output == 1 ? 4501 : output == 17 ? 4502 : output == 18 ? 4503 : 4500;
}

// The three high-digit positions of a code share a text: 0x10000, 0x100000 and 0x1000000 give
// 5403, and with the lowest bit added 5402. Anything unlisted falls to 5400, which is also the
// text AddRows proposes.
UINT FinishingText(DWORD code) {
  switch (code) {
    case 1: return 5401;
    case 0x10000: case 0x100000: case 0x1000000: return 5403;
    case 0x10001: case 0x100001: case 0x1000001: return 5402;
    case 0x20000: case 0x200000: case 0x2000000: return 5404;
    default: return 5400;
  }
}

// The paper texts: the current paper (C1), the default row's (C2) and A3
// (C3), each "paper -> output paper" under fit to page.
struct PaperTexts {
  std::u16string current, fallback, a3;
};
PaperTexts PaperTextsOf(const StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  const LONG paper = dm.pub.dmPaperSize.get();
  const LONG defaultPaper = StrataGetPaperSizeId(&s->caps, static_cast<LONG>(s->caps.papers.defaultIndex.get()));
  // Under fit to page the part before the arrow is the same in all three texts; only the output
  // paper after it differs between current and proposed.
  if (dm.fitPageFlags.get() & 0x1) {
    const std::u16string from = StrataPaperName(s, paper, false) + u" -> ";
    return {from + StrataPaperName(s, dm.fitPaperSize.get(), false), from + StrataPaperName(s, defaultPaper, false),
            from + u"A3"};
  }
  return {StrataPaperName(s, paper, true), StrataPaperName(s, defaultPaper, true), String(s, 325)};
}

// Translates the bits of the two action words into rows, in the fixed order of the tests below. It
// changes no setting: StrataApplyConflictActions carries out the same actions on OK, so a new bit
// needs a matching row here or the user is not told of it.
void AddRows(HWND d, const StrataUiState* s, const StrataConflictActions& a) {
  const StrataDevmode& dm = *s->working;
  const DWORD X = a.x, Y = a.y;
  HMODULE strings = s->modules.strings;
  int row = 0;
  // Two ways to fill a row: this one passes finished texts with -1 in place of the ids, the next
  // passes string ids with null texts. Both advance the shared row counter, so rows stay
  // consecutive whichever tests apply.
  auto texts = [&](UINT setting, const std::u16string& current, const std::u16string& proposed) {
    AddChangeListRow(d, strings, row++, setting, -1, current.c_str(), -1, proposed.c_str());
  };
  auto ids = [&](UINT setting, UINT current, UINT proposed) {
    AddChangeListRow(d, strings, row++, setting, static_cast<int>(current), nullptr, static_cast<int>(proposed), nullptr);
  };
  // Built only when one of the two paper rows will be shown, since it takes several name lookups.
  const PaperTexts paper = (X & (0x1 | 0x4000)) ? PaperTextsOf(s) : PaperTexts{};
  const std::u16string source = SourceName(s, dm.pub.dmDefaultSource.get()), cover = SourceName(s, dm.coverSource.get());
  const bool defaultMedia = s->caps.media.defaultIndex.get() != 0;
  const SHORT output = dm.outputBin.get();
  const bool feed = (dm.paperCheckFlags.get() & 0x2) != 0;
  if (X & 0x1) texts(9204, paper.current, paper.fallback);
  if (X & 0x4) texts(9205, source, SourceName(s, 4));
  if (X & 0x8) texts(9205, source, SourceName(s, defaultMedia ? 4 : 7));
  if (X & 0x10) texts(9206, MediaName(s, dm.mediaType.get()), MediaName(s, 0));
  if (Y & 0x40) texts(9222, cover, SourceName(s, 4));
  if (Y & 0x80) {
    texts(9222, cover, SourceName(s, 4));
    // The media row is left to the next test when bit 0x100 is set too, so it does not appear
    // twice.
    if (!defaultMedia && !(Y & 0x100)) texts(9223, MediaName(s, dm.coverPrintThick.get()), MediaName(s, 0));
  }
  if (Y & 0x100) texts(9223, MediaName(s, dm.coverPrintThick.get()), MediaName(s, 0));
  if (X & 0x20) ids(9207, dm.pub.dmDuplex.get() == 2 ? 4701 : dm.pub.dmDuplex.get() == 3 ? 4702 : 4700, 4700);
  // With bit 0 of the installed options set, the proposal moves away from the current output: 17,
  // shown as 4502, is offered 4500, and any other output is offered 4502. Without that bit it is
  // 4501.
  if (X & 0x40)
    ids(9208, OutputText(output), (dm.installedOptions.get() & 0x1) ? (output == 17 ? 4500 : 4502) : 4501);
  if (X & 0x2000) ids(9208, OutputText(output), 4503);
  if (X & 0x80) ids(9209, dm.dwFinishingMode.get() == 2 ? 4602 : 4601, 4600);
  if (X & 0x400) ids(9208, OutputText(output), 4500);
  // Proposes the opposite of the current state, so the two ids swap places. The rows for the Y
  // bits below have fixed ids on both sides instead.
  if (X & 0x800) ids(9212, feed ? 9300 : 9301, feed ? 9301 : 9300);
  if (X & 0x1000) ids(9213, FinishingText(dm.finishingOption.get()), 5400);
  if (X & 0x4000) texts(9204, paper.current, paper.a3);
  if (Y & 0x4) ids(9214, 9300, 9301);
  if (Y & 0x8) ids(9215, 9300, 9301);
  if (Y & 0x10) ids(9221, 9300, 9301);
  if (Y & 0x20) ids(9212, 9301, 9300);
}

}  // namespace

INT_PTR CALLBACK StrataSettingConflictDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  static const ConflictDialogFamily kStrata = {
      [](const void* c) { return SheetOf(c)->working != nullptr; },
      [](const void* c) { return SheetOf(c)->modules.strings; },
      [](const void* c) { return SheetOf(c)->modules.dialogs; },
      // The sheet's font: the dialog's owner is a page of the sheet.
      [](HWND dialog, const void*) {
        // The first GetParent yields the page that owns the dialog, the second the sheet around
        // it. Opening the dialog from another kind of window would break this.
        HWND sheet = GetParent(GetParent(dialog));
        return sheet ? static_cast<WPARAM>(SendMessageW(sheet, WM_GETFONT, 0, 0)) : WPARAM{0};
      },
      [](const void* c, UINT id) { return String(SheetOf(c), id); },
      [](const void*) { return UINT{9200}; },
      [](const void* c) { return ChangeText(static_cast<WORD>(SheetOf(c)->changeCode & 0xFFFF)); },
      [](HWND dialog, void* c) {
        Conflict& k = *static_cast<Conflict*>(c);
        // The actions are stored before the rows are built from them, and the OK callback below
        // uses the stored copy without working them out again.
        k.actions = StrataConflictActionsOf(k.s);
        AddRows(dialog, k.s, k.actions);
      },
      [](void* c) { StrataApplyConflictActions(static_cast<Conflict*>(c)->s, static_cast<Conflict*>(c)->actions); },
  };
  // The Conflict is made from the sheet pointer in lparam; a null pointer makes none.
  return ForwardWithRequest<Conflict>(
      dialog, message, wparam, lparam,
      [](HWND d, UINT m, WPARAM w, LPARAM l) { return ConflictDialogProc(kStrata, d, m, w, l); },
      [](LPARAM l) { return l ? new Conflict{reinterpret_cast<StrataUiState*>(l)} : nullptr; });
}

int StrataRunConflictDialog(HWND page, StrataUiState* s) {
  if (!s || !s->modules.dialogs) return IDCANCEL;
  const INT_PTR answer =
      ResDialogBox(s->modules.dialogs, 2200, page, StrataSettingConflictDlgProc, reinterpret_cast<LPARAM>(s));
  // Any answer but IDOK, including a failure to open the dialog, counts as a refusal, so callers
  // have only two cases to handle.
  return answer == IDOK ? IDOK : IDCANCEL;
}
