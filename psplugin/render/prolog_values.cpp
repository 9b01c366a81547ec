/*
 * Writes job settings as PostScript "globaldict /key value put" lines. Both public writers send
 * their values through PutValue, WriteDuplexCorrection by way of WriteSide for each side of the
 * sheet. Numbers are formatted with integer arithmetic, so the decimal sign is a point in any
 * locale.
 */
#include "psplugin/render/prolog_values.h"

#include <cstdlib>

#include "platform/strings/format.h"

namespace {

constexpr std::string_view kPut = " put \r\n\n";

void PutValue(PsOutput& out, const std::string& key, const std::string& value, bool& ok) {
  // The write stands before "&& ok", so later texts still go out after one has failed, while ok
  // stays false.
  ok = WritePsText(out, "globaldict /" + key + " " + value) && ok;
  ok = WritePsText(out, kPut) && ok;
}

std::string FormatScale(int v) {
  // For example, 10050 gives "1.0050".
  return ze::FormatA("%d.%04d", v / 10000, v - 10000 * (v / 10000));
}

// An offset in tenths of a millimetre as points, rounded at the third decimal.
int OffsetPoints(int v, bool negate) {
  // The result is in thousandths of a point: v = 10, one millimetre, gives 720 / 0.254 = 2834.6.
  // Adding 5, truncating and dividing by 10 gives 283, which FormatHundredths prints as "2.83".
  double points = (negate ? -72.0 : 72.0) * v / 0.254;
  const bool up = negate ? v <= 0 : v > 0;
  return static_cast<int>(points + (up ? 5 : -5)) / 10;
}

void WriteSide(PsOutput& out, const PsOemDevmode& dm, int i, const char* side, bool& ok) {
  const std::string s(side);
  PutValue(out, "ZE@_ScaleX" + s, FormatScale(dm.scaleX[i].get()), ok);
  PutValue(out, "ZE@_ScaleY" + s, FormatScale(dm.scaleY[i].get()), ok);
  PutValue(out, "ZE@_OffsetX" + s, FormatHundredths(OffsetPoints(dm.offsetX[i].get(), false)), ok);
  PutValue(out, "ZE@_OffsetY" + s, FormatHundredths(OffsetPoints(dm.offsetY[i].get(), true)), ok);
  PutValue(out, "ZE@_Skew" + s, FormatHundredths(-dm.skew[i].get()), ok);
}

}  // namespace

std::string FormatHundredths(int n) {
  // The sign is written separately because -5 / 100 is 0 and would lose it; -5 comes out as
  // "-0.05".
  const int magnitude = std::abs(n);
  return ze::FormatA("%s%d.%02d", n < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

int GetNupCount(int nup_index) {
  static constexpr int kPages[] = {1, 2, 4, 6, 9, 16, 2};
  return nup_index >= 1 && nup_index <= 6 ? kPages[nup_index] : 1;
}

bool WriteGlobalDictValues(PsOutput& out, const PsOemDevmode& dm, const DEVMODEW& public_dm, bool card_active) {
  bool ok = true;
  PutValue(out, "ZE@NupNumber", std::to_string(GetNupCount(dm.nupIndex)), ok);
  PutValue(out, "ZE@Orientation", std::to_string(dm.orientationIndex), ok);
  PutValue(out, "ZE@ColorMono", std::to_string(public_dm.dmColor.get()), ok);
  if (card_active) PutValue(out, "ZE@ICCARD", "true ", ok);  // two blanks before put, as printers read it
  return ok;
}

void WriteDuplexCorrection(PsOutput& out, const PsOemDevmode& dm, const DEVMODEW& public_dm) {
  if (dm.positionAdjust.get() != 1 || public_dm.dmDisplayFlags.get() != 1) return;
  const int duplex = public_dm.dmDuplex.get();
  // Selects the adjustment set: entry 0 for one-sided, 1 and 2 for front and back with duplex 2, 3
  // and 4 with duplex 3.
  const int i = duplex == 2 ? 1 : duplex == 3 ? 3 : 0;
  bool ok = true;
  WriteSide(out, dm, i, "Front", ok);
  if (duplex != 1) WriteSide(out, dm, i + 1, "Back", ok);
  // kPsMediaOverride looks this key up: true makes it alternate front and back corrections by page
  // count, false uses the front one throughout.
  PutValue(out, "ZE@_Duplex_Correction", duplex != 1 ? "true" : "false", ok);
}
