#include "driver/core/devmode_valid.h"

#include "driver/core/model_layout.h"

void ClampImageMode(DriverDevmode& d) {
  WORD v = d.imageMode.get();
  WORD low = v & 0xFF, high = v >> 8;
  if (low > 3) low = 1;
  if (high > 5 && high < 0xFD) high = 0xFD;
  d.imageMode.set(static_cast<WORD>((high << 8) | low));
}

void ClampSelector462(DriverDevmode& d) {
  WORD v = d.selector462.get();
  WORD low = v & 0xFF, high = v >> 8;
  if (low > 3) low = 1;
  if (high != 0x01) high = 0;
  d.selector462.set(static_cast<WORD>((high << 8) | low));
}

void ClampTrueBlackSave(DriverDevmode& d) {
  if (d.trueBlackSave.get() > 3) d.trueBlackSave.set(d.trueBlackSave.get() & 3);
}

void ClampBlackRgb(DriverDevmode& d) {
  for (int i = 0; i < 6; ++i)
    if (d.blackRgb[i].get() > 0xFFFFFF) d.blackRgb[i].set(i < 2 ? 0x151515 : 0x0A0A0A);
}

void ClampScale(ze::LeI16& scale) {
  if (scale.get() <= 0) scale.set(100);
  if (scale.get() > 400) scale.set(400);
}

void ClampScale(ze::LeI32& scale) {
  if (scale.get() <= 0) scale.set(100);
  if (scale.get() > 400) scale.set(400);
}

DWORD BitsPerPelOfQuality(DWORD capsFlags, SHORT uiQuality) {
  if (uiQuality != -4) return 1;
  return (capsFlags & kCapShortMenu) && (capsFlags & kCapTrue1200) ? 4 : 5;
}

void ClampImageThinning(DriverDevmode& d) { ClampRange(d.imageThinning, 33, 100, 100); }

void ClampLongPaperCutAt(DriverDevmode& d) {
  if (d.longPaperCutAt.get() != kLongPaperUserUnits) ClampRange(d.longPaperCutAt, 0, 32767, 0);
}

void ClampCodePrintType(DriverDevmode& d) { ClampRange(d.codePrintType, 0, 1, 0); }
