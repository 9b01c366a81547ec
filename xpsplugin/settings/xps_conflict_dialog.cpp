/*
 * Runs the dialog that offers to change the settings in conflict with the one just changed. On
 * opening, XpsDeriveConflictProposals turns the sheet's conflict mask and last change into two bit
 * sets, p and q, and FillRows shows them as rows of setting, current and proposed value. The sets
 * stay with the window until it is destroyed; OK hands them to XpsApplyConflictProposals, which
 * writes into the sheet's public DEVMODE and private part, while Cancel writes nothing. The bit
 * numbers are an agreement between these three functions, so a change to one has to be carried
 * through the others.
 */
#include "xpsplugin/settings/xps_conflict_dialog.h"

#include <string>

#include "platform/module/resource.h"
#include "platform/ui/list_view.h"
#include "xpsplugin/devmode/xps_devmode_model.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

// The dialog's proposals, on its window (GWLP_USERDATA: DWLP_USER holds the
// sheet) from WM_INITDIALOG to WM_DESTROY, so that two sheets' dialogs live
// at once apart.
XpsConflictProposals* ProposalsOf(HWND dialog) {
  return reinterpret_cast<XpsConflictProposals*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}
// Takes ownership of p and deletes what the window held before. On first use that is null, which
// delete ignores; passing null frees the last set.
void HoldProposals(HWND dialog, XpsConflictProposals* p) {
  delete reinterpret_cast<XpsConflictProposals*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p)));
}

// True for 0 to 255, 257 to 262 and 265 to 355; thus 256, 263, 264 and ids from 356 up fall
// outside.
bool FixedPaperRange(WORD v) { return v <= 255 || (v >= 257 && v <= 262) || (v >= 265 && v <= 355); }

// Follows psParam without a check, so callers must have made sure of it first.
OemDevmodePart* Part(XpsSheetState* s) { return static_cast<OemDevmodePart*>(s->psParam->pOEMDM); }

constexpr int kChangeList = 2212;
// The list's width in pixels (the template's; nothing here measures it).
constexpr int kListWidth = 300;

// Gives an empty string when there is no module or no such text, so callers can use the result
// without a test.
std::u16string Str(const XpsSheetState* s, UINT id) {
  WCHAR text[256] = {};
  if (s->stringModule) LoadStringW(s->stringModule, id, text, 256);
  return text;
}

// Ids from 512 up are looked for in the extra source list, lower ones in the normal list. At most
// 64 rows are searched, and an id that isn't found gives an empty name.
std::u16string SourceName(const XpsSheetState* s, SHORT id) {
  const XpsModelCaps* caps = &s->modelCaps;
  WCHAR name[64] = {};
  const bool extra = id >= 512;
  const LONG n = std::min<LONG>(extra ? caps->extraSources.count.get() : caps->sources.count.get(), 64);
  for (LONG i = 0; i < n; ++i) {
    // The two lists have their own accessors, and the index counts from 0 in each.
    if ((extra ? XpsGetExtraPaperSourceId(caps, i) : XpsGetPaperSourceId(caps, i)) != id) continue;
    if (extra)
      XpsGetExtraPaperSourceName(caps, i, name, sizeof name);
    else
      XpsGetPaperSourceName(caps, i, name, sizeof name);
    break;
  }
  return name;
}

std::u16string MediaName(const XpsSheetState* s, SHORT id) {
  const LONG at = XpsFindMediaTypeIndex(&s->modelCaps, id);
  const MediaRow* r = at < 0 ? nullptr : XpsGetMediaRow(&s->modelCaps, at);
  return r ? Str(s, r->nameId.get()) : std::u16string();
}

// An id that isn't in the model's table is passed on as index -1. The custom width and length come
// from the current settings, since a custom paper has no size of its own in the table.
std::u16string PaperName(XpsSheetState* s, LONG id) {
  const OemDevmodePart& m = *Part(s);
  WCHAR name[64] = {};
  const LONG at = XpsFindPaperSizeIndex(&s->modelCaps, id);
  XpsFormatPaperSizeName(&s->modelCaps, at < 0 ? -1 : at, name, nullptr, static_cast<WORD>(m.customWidth.get()),
                         static_cast<WORD>(m.customLength.get()), m.dispType.get() != 0);
  return name;
}

UINT DuplexText(SHORT d) { return d == 2 ? 4701 : d == 3 ? 4702 : 4700; }
UINT BinText(SHORT b) { return b == 1 ? 4501 : b == 17 ? 4502 : b == 18 ? 4503 : 4500; }
// The same three kinds come in three positions: 0x10000, 0x100000 and 0x1000000 share one text, as
// do their doubles, and the same values with the low bit set share another. Any other value gets
// the text 5400.
UINT FinishingText(DWORD f) {
  if (f == 1) return 5401;
  if (f == 0x10000 || f == 0x100000 || f == 0x1000000) return 5403;
  if (f == 0x10001 || f == 0x100001 || f == 0x1000001) return 5402;
  if (f == 0x20000 || f == 0x200000 || f == 0x2000000) return 5404;
  return 5400;
}
// Modes 1 and 2 have texts of their own and win over the N-up index. Otherwise the index is added
// to 4602, so index 3 gives 4605.
UINT LayoutText(const OemDevmodePart& m) {
  const LONG mode = m.dwFinishingMode.get();
  return mode == 2 ? 4602 : mode == 1 ? 4601 : static_cast<UINT>(4602 + m.multipage.get());
}

// The name of the setting a code stands for.
UINT ChangedSettingName(WORD c) {
  switch (c) {
    case 1: return 9204; case 2: return 9205; case 3: return 9206; case 4: return 9207; case 5: return 9208;
    case 6: case 11: case 18: return 9209;
    case 7: return 9210; case 8: return 9211; case 9: case 17: return 9212; case 10: return 9213;
    case 12: return 9214; case 13: return 9215; case 14: return 9218; case 15: return 9219; case 16: return 9217;
    default: return 0;
  }
}

// Reads the settings as they are now, so it has to run before the proposals are applied; otherwise
// the current column would show the new values.
void FillRows(HWND dialog, XpsSheetState* s, const XpsConflictProposals& r, WORD value) {
  const OemDevmodePart& m = *Part(s);
  const DEVMODEW& d = *s->psParam->pPublicDM;
  const XpsModelCaps* caps = &s->modelCaps;
  auto P = [&](int n) { return (r.p >> n) & 1; };
  auto Q = [&](int n) { return (r.q >> n) & 1; };
  int row = 0;
  auto add = [&](UINT setting, const std::u16string& current, const std::u16string& proposed) {
    // The ids are -1 because the texts are already made up here; only the setting's name is passed
    // as a string id.
    XpsAddChangeListRow(dialog, s, row++, setting, -1, current.c_str(), -1, proposed.c_str());
  };
  if (P(0) || P(1)) {
    // With mask bit 26 the paper is taken from the value of the last change, otherwise from the
    // DEVMODE.
    const LONG paper = (s->conflictMask >> 26) & 1 ? value : d.dmPaperSize.get();
    const bool fit = m.fitPageFlags.get() & 1;
    // With fit-to-page the row shows both papers, as "page -> output". If only the proposal turns
    // fitting on, the current column keeps the plain paper name and just the proposed one gets the
    // arrow.
    const std::u16string lead = fit || P(1) ? PaperName(s, paper) + u" -> " : u"";
    const std::u16string current = fit ? lead + PaperName(s, m.fitPaperSize.get()) : PaperName(s, paper);
    const std::u16string proposed = P(1) ? lead + PaperName(s, XpsResolveFitPaperId(caps, m.fitPaperSize.get()))
                                         : lead + PaperName(s, XpsDefaultPaperId(caps));
    add(9204, current, proposed);
  }
  if (P(2)) add(9205, SourceName(s, d.dmDefaultSource.get()), SourceName(s, 4));
  if (P(3)) add(9205, SourceName(s, d.dmDefaultSource.get()), SourceName(s, 7));
  if (P(4)) add(9206, MediaName(s, static_cast<SHORT>(m.mediaType.get())), MediaName(s, 0));
  if (Q(8) || Q(9)) add(9218, SourceName(s, m.coverSource.get()), SourceName(s, 4));
  if (Q(10)) add(9219, MediaName(s, m.coverPrintThick.get()), MediaName(s, 0));
  if (P(5)) add(9207, Str(s, DuplexText(d.dmDuplex.get())), Str(s, 4700));
  if (P(6)) {
    const bool finisher = m.installedOptions.get() & 1;
    // These are the texts for the bins that applying P6 sets: with a finisher, 17 goes to 0 and
    // any other bin to 17; without one the bin becomes 1.
    const UINT to = finisher ? (m.outputBin.get() == 17 ? 4500 : 4502) : 4501;
    add(9208, Str(s, BinText(m.outputBin.get())), Str(s, to));
  }
  if (P(13)) add(9208, Str(s, BinText(m.outputBin.get())), Str(s, 4503));
  if (P(7)) add(9209, Str(s, LayoutText(m)), Str(s, 4600));
  if (P(8)) add(9210, Str(s, 8001), Str(s, 8000));
  if (P(9)) add(9211, Str(s, 5901), Str(s, 5904));
  if (P(10)) add(9208, Str(s, BinText(m.outputBin.get())), Str(s, 4500));
  if (P(11)) {
    const bool on = m.paperCheckFlags.get() & 0x2;
    // The proposal flips the flag, so the two texts swap places according to its present state.
    add(9212, Str(s, on ? 9300 : 9301), Str(s, on ? 9301 : 9300));
  }
  if (P(12)) add(9213, Str(s, FinishingText(m.finishingOption.get())), Str(s, 5400));
  if (P(14)) add(9204, PaperName(s, d.dmPaperSize.get()), PaperName(s, 8));
  if (Q(2)) add(9214, Str(s, 9300), Str(s, 9301));
  if (Q(3)) add(9215, Str(s, 9300), Str(s, 9301));
}

}  // namespace

void XpsInitChangeListColumns(HWND dialog, XpsSheetState* s) {
  WCHAR heading[64] = {};
  LVCOLUMNW probe{LVCF_TEXT, 0, 0, heading, 64, 0};
  // A first column that already has a heading means the list is set up, so a second call adds no
  // columns.
  if (SendDlgItemMessageW(dialog, kChangeList, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&probe)) && heading[0])
    return;
  // Of the 300 pixels the columns get 120, 90 and 86. The last one takes the rest less 4, so the
  // total of 296 stays inside the list.
  const int widths[3] = {kListWidth * 2 / 5, kListWidth * 3 / 10, kListWidth - 4 - kListWidth * 2 / 5 - kListWidth * 3 / 10};
  for (int i = 0; i < 3; ++i) {
    std::u16string text = Str(s, 9201 + i);
    LVCOLUMNW c{LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM, 0, widths[i], text.data(), 0, i};
    SendDlgItemMessageW(dialog, kChangeList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
}

// An id of -1 means that the text passed beside it is used, and a null text becomes an empty cell.
// Otherwise the id is looked up in the string module and the text is ignored.
void XpsAddChangeListRow(HWND dialog, XpsSheetState* s, int row, UINT setting, int currentId, LPCWSTR current,
                         int proposedId, LPCWSTR proposed) {
  std::u16string texts[3] = {Str(s, setting), currentId == -1 ? (current ? current : u"") : Str(s, currentId),
                             proposedId == -1 ? (proposed ? proposed : u"") : Str(s, proposedId)};
  LVITEMW item{LVIF_TEXT, row, 0, 0, 0, texts[0].data(), 0, 0, 0};
  const LRESULT at = SendDlgItemMessageW(dialog, kChangeList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (at < 0) return;
  // Only column 0 can be filled by the insert. The other two are set at the index the list
  // returned, which need not be the row asked for.
  for (int i = 1; i < 3; ++i) {
    LVITEMW sub{LVIF_TEXT, static_cast<int>(at), i, 0, 0, texts[i].data(), 0, 0, 0};
    SendDlgItemMessageW(dialog, kChangeList, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  }
}

// Every mask bit stands for a clash between settings, and the answer is to propose changing those
// the user did not just touch. c is the code of the last change and v its value. With bit 5 set, c
// = 2 leaves the source alone and proposes only P4, the media type; c = 3 proposes only P2, the
// source; an unrelated code proposes both. Several bits may ask for the same proposal, which is
// harmless because they are or-ed together. Nothing is changed in the sheet.
XpsConflictProposals XpsDeriveConflictProposals(const XpsSheetState* s, ULONGLONG mask, WORD c, WORD v) {
  XpsConflictProposals r;
  auto P = [&](int n) { r.p |= 1u << n; };
  auto Q = [&](int n) { r.q |= 1u << n; };
  auto has = [&](int bit) { return (mask >> bit) & 1; };
  auto notC = [&](std::initializer_list<WORD> codes) {
    for (WORD x : codes)
      if (c == x) return false;
    return true;
  };
  // P5 / P6 / P7 for the duplex, bin and layout bit of a group (2-4, 6-8, 9-11).
  auto unitFor = [&](int offset) {
    if (offset == 0 && notC({4})) P(5);
    if (offset == 1 && notC({5})) P(6);
    if (offset == 2 && notC({6})) P(7);
  };
  // A null sheet counts as having no source 7, so the proposal for bit 0 then falls to source 4.
  const bool source7 = s && xpsdm::InSourceList(&s->modelCaps, false, 7);
  if (has(0)) {
    if (notC({1})) P(0);
    // Codes 2 and 14 both count as a change of source, so neither leads to a proposal that would
    // undo it.
    if (notC({2, 14})) {
      // Source 7 is proposed only if the model lists it, the changed value is in the fixed paper
      // range and bit 41 is clear. A value of 9 can lead to P3, while 256 leads to P2.
      if (source7 && FixedPaperRange(v) && !has(41))
        P(3);
      else
        P(2);
    }
  }
  // Bits 2 to 4, 6 to 8 and 9 to 11 set paper, source and media type in turn against duplex, bin
  // and layout. In bit 7 with c = 5 the bin was just changed, so only P3 remains; with c = 2 only
  // P6 does.
  for (int b = 2; b <= 4; ++b)
    if (has(b)) {
      if (notC({1})) P(0);
      unitFor(b - 2);
    }
  if (has(5)) {
    if (notC({2, 14})) P(2);
    if (notC({3, 15})) P(4);
  }
  for (int b = 6; b <= 8; ++b)
    if (has(b)) {
      if (notC({2, 14})) P(3);
      unitFor(b - 6);
    }
  for (int b = 9; b <= 11; ++b)
    if (has(b)) {
      if (notC({3, 15})) P(4);
      unitFor(b - 9);
    }
  // Bits 26 and 31 keep their rows though no check of this module sets
  // them; no row follows bits 33 and 39, which the cover pass can set.
  if (has(31)) {
    if (notC({8})) P(9);
    if (notC({7})) P(8);
  }
  if (has(15)) {
    if (notC({1})) P(0);
    if (notC({10})) P(12);
  }
  // This clash proposes the specific paper 8 through P14, where the others ask for the model's
  // default paper through P0.
  if (has(20)) {
    if (notC({1})) P(14);
    if (notC({10})) P(12);
  }
  if (has(16)) {
    if (notC({3, 15})) P(4);
    if (notC({10})) P(12);
  }
  if (has(17)) {
    if (notC({9})) P(11);
    // A change of source (2 or 14) suppresses the finishing proposal as well, so only P11 is left
    // in that case.
    if (notC({2, 10, 14})) P(12);
  }
  if (has(19)) {
    if (notC({9})) P(11);
    if (notC({5})) P(6);
  }
  if (has(18)) {
    // The value of the change picks the bin: 1 or 2 proposes bin 18, anything else the choice made
    // from the finisher.
    if (notC({5})) P((v == 1 || v == 2) ? 13 : 6);
    if (notC({10})) P(12);
  }
  if (has(21)) {
    if (notC({6})) P(7);
    if (notC({10})) P(12);
  }
  if (has(22)) {
    if (notC({1})) P(0);
    if (notC({5})) P(10);
  }
  if (has(23)) {
    if (notC({1})) P(0);
    // Here and for bit 25 the layout is spared for code 11, where the groups above spare it for
    // code 6.
    if (notC({11})) P(7);
  }
  if (has(25)) {
    if (notC({11})) P(7);
    if (notC({10})) P(12);
  }
  // Unlike the other proposals, P1 does not depend on which setting was changed.
  if (has(26)) P(1);
  if (has(27)) {
    if (notC({12})) Q(2);
    if (notC({13})) Q(3);
  }
  if (has(32)) {
    if (notC({1})) P(0);
    // A paper in the fixed range gets Q9, which resets the cover's source and media type together;
    // others get Q8, the source alone.
    if (notC({14, 16})) Q(FixedPaperRange(v) ? 9 : 8);
  }
  if (has(34)) {
    // Code 16 counts as a change of either cover setting, so it holds back both cover proposals
    // here.
    if (notC({14, 16})) Q(8);
    if (notC({15, 16})) Q(10);
  }
  if (has(35)) {
    if (notC({14, 16})) Q(9);
    if (notC({4})) P(5);
  }
  if (has(36)) {
    if (notC({14, 16})) Q(9);
    if (notC({6})) P(7);
  }
  if (has(37)) {
    if (notC({15, 16})) Q(10);
    if (notC({4})) P(5);
  }
  if (has(38)) {
    if (notC({15, 16})) Q(10);
    if (notC({6})) P(7);
  }
  return r;
}

// Carries out the proposals in a fixed order, and where two touch the same field the later one
// stands: with P2 and P3 both set the source ends up as 7. Without a complete sheet nothing is
// written.
void XpsApplyConflictProposals(XpsSheetState* s, const XpsConflictProposals& r) {
  if (!s || !s->psParam || !s->psParam->pOEMDM || !s->psParam->pPublicDM) return;
  OemDevmodePart& m = *Part(s);
  DEVMODEW& d = *s->psParam->pPublicDM;
  const XpsModelCaps* caps = &s->modelCaps;
  auto P = [&](int n) { return (r.p >> n) & 1; };
  auto Q = [&](int n) { return (r.q >> n) & 1; };
  // Read once, before P1 can set the bit, so P0 and P14 are directed by the state the user saw.
  const bool fit = m.fitPageFlags.get() & 1;
  if (P(0) || P(14)) {
    const LONG paper = P(0) ? XpsDefaultPaperId(caps) : 8;
    WORD size[2] = {};
    const LONG at = XpsFindPaperSizeIndex(caps, paper);
    XpsGetPaperDimensions(caps, at < 0 ? -1 : at, size);
    // With fit-to-page on, the output paper changes and the page size stays; otherwise the page
    // size itself is replaced. Id, width and length are set together so that they keep describing
    // the same paper.
    if (fit) {
      m.fitPaperSize.set(paper);
      m.fitPaperWidth.set(static_cast<SHORT>(size[0]));
      m.fitPaperLength.set(static_cast<SHORT>(size[1]));
    } else {
      d.dmPaperSize.set(static_cast<SHORT>(paper));
      d.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      d.dmPaperLength.set(static_cast<SHORT>(size[1]));
    }
  }
  // Runs after P0, so the output paper resolved here may be the one that was just written.
  if (P(1)) {
    m.fitPageFlags.set(m.fitPageFlags.get() | 1);
    const LONG f = XpsResolveFitPaperId(caps, m.fitPaperSize.get());
    // If the resolved paper is the same, only the fit bit changes and the stored size remains.
    if (f != m.fitPaperSize.get()) {
      m.fitPaperSize.set(f);
      m.fitPageFlags.set(m.fitPageFlags.get() & ~0x10u);
      const LONG at = XpsFindPaperSizeIndex(caps, f);
      WORD pair[2] = {};
      if (at >= 0 && XpsGetPaperSheetSize(caps, at, pair)) {
        // The length of paper 9 is raised by one unit before scaling. It can decide the result:
        // 3507 gives 2969, while 3508 gives 2970.
        const LONG h = pair[1] + (f == 9 ? 1 : 0);
        // 127/150 equals 254/300, which turns 1/300 inch into tenths of a millimetre, and the
        // added 75 rounds to the nearest. A width of 2480 gives 315035 / 150, or 2100.
        m.fitPaperWidth.set(static_cast<SHORT>((pair[0] * 127 + 75) / 150));
        m.fitPaperLength.set(static_cast<SHORT>((h * 127 + 75) / 150));
      }
    }
  }
  if (P(2)) d.dmDefaultSource.set(4);
  if (P(3)) d.dmDefaultSource.set(7);
  if (P(4)) m.mediaType.set(0);
  if (P(5)) d.dmDuplex.set(1);
  if (P(6)) {
    const bool finisher = m.installedOptions.get() & 1;
    // Has to match the choice in FillRows, or the list would promise a different bin from the one
    // set.
    m.outputBin.set(finisher ? (m.outputBin.get() == 17 ? 0 : 17) : 1);
  }
  if (P(13)) m.outputBin.set(18);
  if (P(10)) m.outputBin.set(0);
  // Clearing the layout resets the grid fields with it, since page count, columns, rows and index
  // have to agree. It also turns duplex off.
  if (P(7)) {
    m.dwFinishingMode.set(0);
    m.pagesPerSheet.set(1);
    m.nupColumns.set(1);
    m.nupRows.set(1);
    m.multipage.set(0);
    d.dmDuplex.set(1);
  }
  if (P(8)) {
    const SHORT q = XpsGetDefaultPrintQuality(caps);
    if (q < 0) {
      m.qualityIndex.set(-4);
    } else if (q == 600) {
      // A default of 600 sets both quality fields; a negative one gives -4, and everything else is
      // treated as 1200.
      m.qualityIndex.set(600);
      m.uiQuality.set(-4);
    } else {
      m.qualityIndex.set(1200);
    }
  }
  if (P(9)) {
    m.colorMode.set(1);
    m.colorProcess.set(3);
  }
  // This is a toggle, not a fixed value: applying the same proposals twice would bring the old
  // flag back.
  if (P(11)) m.paperCheckFlags.set(m.paperCheckFlags.get() ^ 0x2);
  if (P(12)) m.finishingOption.set(0);
  if (Q(2)) m.colorDensity.set(0);
  if (Q(3)) m.superColor.set(0);
  if (Q(8)) m.coverSource.set(4);
  if (Q(9)) {
    m.coverSource.set(4);
    m.coverPrintThick.set(0);
  }
  if (Q(10)) m.coverPrintThick.set(0);
}

INT_PTR CALLBACK XpsSettingConflictDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = reinterpret_cast<XpsSheetState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      auto* proposals = new XpsConflictProposals{};
      // The window owns an empty set even before the sheet is checked, so OK always finds one and
      // then applies nothing.
      HoldProposals(dialog, proposals);
      if (!s || !s->psParam || !s->psParam->pOEMDM || !s->psParam->pPublicDM) return TRUE;
      // The last change packs its code in the low word and the value in the high word: 0x00090001
      // is code 1 with value 9.
      const WORD code = static_cast<WORD>(s->lastChange & 0xFFFF);
      const WORD value = static_cast<WORD>((s->lastChange >> 16) & 0xFFFF);
      *proposals = XpsDeriveConflictProposals(s, s->conflictMask, code, value);
      SetWindowTextW(dialog, Str(s, 3801).c_str());
      SetDlgItemTextW(dialog, IDOK, Str(s, 2210).c_str());
      SetDlgItemTextW(dialog, IDCANCEL, Str(s, 2211).c_str());
      // The changed setting's name in the text 9200 ("... %s ...").
      const std::u16string format = Str(s, 9200);
      const UINT nameId = ChangedSettingName(code);
      const std::u16string name = nameId ? Str(s, nameId) : u"";
      std::u16string text = format;
      // The name is spliced in by hand, so the loaded text is never used as a format string.
      // Without a "%s" it is shown as it is.
      if (const size_t at = format.find(u"%s"); at != std::u16string::npos) text = format.substr(0, at) + name + format.substr(at + 2);
      SetDlgItemTextW(dialog, 2211, text.c_str());
      // The warning picture: the bitmap control takes a module and a bitmap id.
      SendDlgItemMessageW(dialog, 2210, WM_USER + 1, reinterpret_cast<WPARAM>(s->dialogModule), 294);
      XpsInitChangeListColumns(dialog, s);
      FillRows(dialog, s, *proposals, value);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Uses the set worked out when the dialog opened, so OK applies what the rows showed even
        // if the sheet's mask has changed since.
        if (const XpsConflictProposals* proposals = ProposalsOf(dialog))
          XpsApplyConflictProposals(reinterpret_cast<XpsSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER)), *proposals);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    // Frees the set however the dialog was closed. This comes after EndDialog, so the OK branch
    // can still read it.
    case WM_DESTROY: HoldProposals(dialog, nullptr); return FALSE;
    default: return FALSE;
  }
}
