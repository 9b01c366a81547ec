/*
 * Adjusts the working DEVMODE when a long paper becomes the document paper. TakeStoredLongPaper
 * looks the paper up, copies its record into the lpUi fields and the public paper size, then runs
 * the copies rule and the quality rule, which can also be called on their own. Both rules warn
 * first and then change the setting themselves, so the user is told but not asked.
 */
#include "driver/pcl/ui/long_paper_rules.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/core/user_papers.h"
#include "platform/ui/message_box.h"

namespace {

constexpr LONG kUserUnits = 50000;  // a dots field that defers to the user-unit value

// The converters round the magnitude and put the sign back here, so a negative position rounds
// exactly like a positive one.
LONG Signed(LONG v, LONG magnitude) { return v < 0 ? -magnitude : magnitude; }
// Thousandths of an inch to dots at 600 per inch: 8500 gives 5100.
LONG InchToDots(LONG v) { return Signed(v, (std::labs(v) * 6000 + 5000) / 10000); }
LONG HundredthMmToDots(LONG v) { return Signed(v, (std::labs(v) * 6000 + 12700) / 25400); }
LONG DotsToTenthMm(LONG v) { return (v * 2540 + 3000) / 6000; }

void Warn(HWND owner, UiState* s, std::initializer_list<UINT> texts) {
  std::u16string text;
  for (UINT id : texts) {
    WCHAR part[512] = {};
    LoadResString(s->strings, id, part, 512);
    text += part;
  }
  WCHAR caption[128] = {};
  LoadResString(s->strings, 3801, caption, 128);
  MessageBoxW(owner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
}

bool Collated(const DriverDevmode& dm) {
  return ((dm.detailBits.get() & kDetailAppCollate) ? dm.pub.dmCollate.get() : dm.driverCollate.get()) == 1;
}

// A model without defaults forces nothing. The answer depends on the collate setting at the moment
// of the call.
bool CutForced(UiState* s) {
  WCHAR model[33];
  s->working->modelName.copy(model, 33);
  const ModelDefaults* d = GetModelDefaults(model);
  return d && d->UDSLP_Cut_Disabled.get() == 1 && !Collated(*s->working);
}

}  // namespace

bool ApplyLongPaperCopiesRule(HWND owner, UiState* s, LONG marginDots, LONG lengthTenthMm) {
  DEVMODEW& pub = s->working->pub;
  // The margin counts towards the length. 120 dots are 51, so a 460 paper is judged as 511 and
  // takes copies in fives: 10 stays, 12 becomes 1. From 2540 up no count is refused.
  const LONG length = DotsToTenthMm(marginDots) + lengthTenthMm;
  const SHORT copies = pub.dmCopies.get();
  if (copies <= 1) return false;
  const bool refused = (length < 508 && copies % 20) || (length >= 508 && length < 1270 && copies % 5) ||
                       (length >= 1270 && length < 2540 && copies % 2);
  if (!refused) return false;
  Warn(owner, s, {11950, 11958});
  pub.dmCopies.set(1);
  return true;
}

void ApplyLongPaperQualityRule(HWND owner, UiState* s) {
  DriverDevmode& dm = *s->working;
  const SHORT q = dm.pub.dmPrintQuality.get();
  if (q != -4 && q != -3) return;
  Warn(owner, s, {11957});
  dm.pub.dmPrintQuality.set(-2);
  dm.uiQuality.set(-2);
}

void TakeStoredLongPaper(HWND owner, UiState* s, WORD id) {
  DriverDevmode& dm = *s->working;
  WORD words[64] = {};
  const bool found = QueryLongPaperList(&s->caps, 7 | kQueryNoFilter, words, id) != 0xFFFF;
  if (found) {
    LongPaperRecord r{};
    std::memcpy(&r, words, sizeof r);
    dm.pub.dmPaperWidth.set(static_cast<SHORT>(r.field1to7[0].get()));
    dm.pub.dmPaperLength.set(static_cast<SHORT>(r.field1to7[1].get()));
    const bool inch = r.field1to7[3].get() != 0;
    dm.lpUiPrintMode.set(static_cast<SHORT>(r.field1to7[4].get()));
    dm.lpUiAdjustMode.set(static_cast<SHORT>(r.field1to7[5].get()));
    dm.lpUiCut.set(CutForced(s) ? 1 : static_cast<SHORT>(r.field1to7[6].get()));
    const LONG start = r.field8.get();
    const LONG cutAt = static_cast<LONG>(r.field9.get());
    const auto toDots = [inch](LONG v) { return inch ? InchToDots(v) : HundredthMmToDots(v); };
    // The start field alone decides for both positions: at 50000 start and cut come from the
    // user-unit fields, otherwise both are taken as dots.
    dm.lpUiStart.set(start == kUserUnits ? toDots(r.field11.get()) : start);
    dm.lpUiCutAt.set(start == kUserUnits ? toDots(static_cast<LONG>(r.field12.get())) : cutAt);
    dm.lpUiMargin.set(r.field10.get());
    dm.lpUiWidthInch.set(static_cast<SHORT>(r.field13to17[1].get()));
    dm.lpUiLengthInch.set(r.field13to17[2].get());
    dm.lpUiCutOnFly.set(static_cast<SHORT>(r.field13to17[3].get()));
    dm.lpUiCutMode.set(static_cast<SHORT>(r.field13to17[4].get()));
  }
  // A paper that is not found keeps the old lpUi values and counts with length 0, yet still
  // becomes the document paper below.
  ApplyLongPaperCopiesRule(owner, s, dm.lpUiMargin.get(), found ? dm.pub.dmPaperLength.get() : 0);
  ApplyLongPaperQualityRule(owner, s);
  dm.pub.dmPaperSize.set(static_cast<SHORT>(id));
  dm.paper264Option.set(0);
  dm.longPaperFlags.set(dm.longPaperFlags.get() | 1);
}
