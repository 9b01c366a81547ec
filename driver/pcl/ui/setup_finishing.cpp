/*
 * Keeps the punch bits of the finishing word in line with the punch unit, paper and layout, and
 * fills the finishing list. ReconcileSetupPunch looks up the stored hole choice in
 * SetupPunchChoices and writes the DEVMODE; FillFinishingCombo reads it to find the entry to
 * select.
 */
#include "driver/pcl/ui/setup_finishing.h"

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/finisher.h"
#include "platform/ui/controls.h"

namespace {

constexpr DWORD kPunchBits = 0x70000;
constexpr int kFinishingList = 245;

// The row whose source mask rules the punch: the paper's own, else the custom size's.
LONG DocumentRow(const UiState* s) {
  const LONG row = FindPaperSizeIndex(&s->caps, static_cast<WORD>(s->working->pub.dmPaperSize.get()));
  return row > 0 ? row : FindPaperSizeIndex(&s->caps, 256);
}

}  // namespace

std::vector<DWORD> SetupPunchChoices(BYTE punchUnit, DWORD sourceMask) {
  const BYTE u = punchUnit & 0x1F;
  // Three choices need both unit bit 1 or 2 and a paper that allows them.
  if ((u & 0x6) && (sourceMask & kMaskTwoPunch)) return {0, 0x10000, 0x20000};
  return {0, (u & 0x1) ? 0x10000u : 0x40000u};
}

void ReconcileSetupPunch(UiState* s) {
  DriverDevmode& dm = *s->working;
  const std::vector<DWORD> choices = SetupPunchChoices(dm.punchUnit, GetPaperSourceMask(&s->caps, DocumentRow(s)));
  // punchHoles is an index: 2 in the three-entry list gives 0x20000, and one past the end gives no
  // punch.
  const DWORD punch = dm.punchHoles < choices.size() ? choices[dm.punchHoles] : 0;
  DWORD finishing = (dm.finishing.get() & ~kPunchBits) | punch;
  const bool usable = (dm.punchUnit & 0x1F) != 0 && dm.layoutMode.get() != 1;
  if (punch == 0 || !usable) finishing &= 0xFFFF;
  dm.finishing.set(finishing);
}

int FillFinishingCombo(HWND page, UiState* s) {
  HWND list = GetDlgItem(page, kFinishingList);
  if (!list) return 0;
  const WORD type = s->caps.finisherType.get();
  const DWORD x = (type & 0x18) ? 0x240000u : (type & 0x4) ? 0x220000u : 0x210000u;
  // Type 0x4 yields 0, 1, 0x220001, 0x220000 and 0x120000.
  const DWORD values[5] = {0, 1, x + 1, x, x - 0x100000};
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  int wanted = 0;
  for (int k = 0; k < 5; ++k) {
    WCHAR text[80] = {};
    LoadResString(s->strings, static_cast<UINT>(5400 + k), text, 80);
    const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(values[k]));
    if (values[k] == s->working->finishing.get()) wanted = static_cast<int>(at);
  }
  return wanted;
}
