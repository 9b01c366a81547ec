#include "xpsplugin/settings/xps_conflict_dialog.h"

#include "xpsplugin/devmode/xps_devmode_model.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/sheet/xps_sheet.h"

namespace {

// The proposals of the open dialog (one dialog at a time, on the sheet's thread).
XpsConflictProposals g_open;

bool FixedPaperRange(WORD v) { return v <= 255 || (v >= 257 && v <= 262) || (v >= 265 && v <= 355); }

OemDevmodePart* Part(XpsSheetState* s) { return static_cast<OemDevmodePart*>(s->psParam->pOEMDM); }

}  // namespace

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
  const bool source7 = s && xpsdm::InSourceList(&s->modelCaps, false, 7);
  if (has(0)) {
    if (notC({1})) P(0);
    if (notC({2, 14})) {
      if (source7 && FixedPaperRange(v) && !has(41))
        P(3);
      else
        P(2);
    }
  }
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
    if (notC({2, 10, 14})) P(12);
  }
  if (has(19)) {
    if (notC({9})) P(11);
    if (notC({5})) P(6);
  }
  if (has(18)) {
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
    if (notC({11})) P(7);
  }
  if (has(25)) {
    if (notC({11})) P(7);
    if (notC({10})) P(12);
  }
  if (has(26)) P(1);
  if (has(27)) {
    if (notC({12})) Q(2);
    if (notC({13})) Q(3);
  }
  if (has(32)) {
    if (notC({1})) P(0);
    if (notC({14, 16})) Q(FixedPaperRange(v) ? 9 : 8);
  }
  if (has(34)) {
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

void XpsApplyConflictProposals(XpsSheetState* s, const XpsConflictProposals& r) {
  if (!s || !s->psParam || !s->psParam->pOEMDM || !s->psParam->pPublicDM) return;
  OemDevmodePart& m = *Part(s);
  DEVMODEW& d = *s->psParam->pPublicDM;
  const XpsModelCaps* caps = &s->modelCaps;
  auto P = [&](int n) { return (r.p >> n) & 1; };
  auto Q = [&](int n) { return (r.q >> n) & 1; };
  const bool fit = m.fitPageFlags.get() & 1;
  if (P(0) || P(14)) {
    const LONG paper = P(0) ? XpsDefaultPaperId(caps) : 8;
    WORD size[2] = {};
    const LONG at = XpsFindPaperSizeIndex(caps, paper);
    XpsGetPaperDimensions(caps, at < 0 ? -1 : at, size);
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
  if (P(1)) {
    m.fitPageFlags.set(m.fitPageFlags.get() | 1);
    const LONG f = XpsResolveFitPaperId(caps, m.fitPaperSize.get());
    if (f != m.fitPaperSize.get()) {
      m.fitPaperSize.set(f);
      m.fitPageFlags.set(m.fitPageFlags.get() & ~0x10u);
      const LONG at = XpsFindPaperSizeIndex(caps, f);
      WORD pair[2] = {};
      if (at >= 0 && XpsGetPaperOrientedSize(caps, at, 1, pair)) {
        const LONG h = pair[1] + (f == 9 ? 1 : 0);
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
    m.outputBin.set(finisher ? (m.outputBin.get() == 17 ? 0 : 17) : 1);
  }
  if (P(13)) m.outputBin.set(18);
  if (P(10)) m.outputBin.set(0);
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
      g_open = {};
      if (s)
        g_open = XpsDeriveConflictProposals(s, s->conflictMask, static_cast<WORD>(s->lastChange & 0xFFFF),
                                            static_cast<WORD>((s->lastChange >> 16) & 0xFFFF));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        XpsApplyConflictProposals(reinterpret_cast<XpsSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER)), g_open);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}
