/*
 * Brings the selections for output bin, staple, punch and bind position into agreement with the
 * paper, layout and installed units. ReadFinishingInputs gathers the inputs; ApplyFinishingRules
 * reduces paper, layout, orientation and duplex to a class from 0 to 7, and that class decides
 * which bind positions may stay. The paper size and layout signature kept in the PsOemDevmode
 * carry over between calls, so a change in either first resets bind, staple and punch.
 */
#include "psplugin/ui/finishing_rules.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr BYTE kBooklet = 6;
constexpr DWORD kLayoutOffset = 356;

bool Turned(BYTE layout) { return layout == 1 || layout == 3; }

bool OneOf(const std::string& paper, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (paper == n) return true;
  return false;
}

bool Present(const PsUiSheetState& s, int entry) { return s.itemIndex[entry] != kNoItem; }

}  // namespace

// Class 0 stands for papers without finishing. For the large and legal papers the class depends on
// whether turning and orientation agree: A3 in portrait with layout 0 gives 6, in landscape 7.
int FinishingPaperClass(const std::string& paper, BYTE layout, bool portrait) {
  const bool booklet = layout == kBooklet, turned = Turned(layout);
  if (OneOf(paper, {"Letter", "A4"})) return booklet ? 4 : 5;
  if (paper == "B5") return booklet ? 0 : 1;
  if (OneOf(paper, {"A3", "B4", "Tabloid"})) {
    if (booklet) return 4;
    return turned == portrait ? 7 : 6;
  }
  if (OneOf(paper, {"FanFoldGermanLegal", "ZELegal", "Legal", "Executive"})) {
    if (booklet) return 0;
    return turned == portrait ? 3 : 2;
  }
  return 0;
}

int FinishingClass(int paper_class, const std::string& duplex) {
  // One-sided printing moves classes 4 to 7 down to 0 to 3, so A4 goes from 5 to 1 and an A4
  // booklet from 4 to 0. An empty duplex text counts as two-sided.
  return duplex == "None" && paper_class > 3 ? paper_class - 4 : paper_class;
}

bool IsPunchAvailable(int unit, const std::string& paper, BYTE layout, bool portrait, LONG bind) {
  if (layout == kBooklet) return false;
  auto a4_rule = [&] {
    // Portrait A4 with an unturned layout accepts bind 2 but not 0 or 1; turning either the layout
    // or the page reverses that.
    const bool edge = portrait != Turned(layout);
    return edge ? bind != 0 && bind != 1 : bind == 0 || bind == 1;
  };
  switch (unit) {
    case 2:
    case 4:
      return OneOf(paper, {"A3", "A4", "B5", "B4", "Letter", "FanFoldGermanLegal", "ZELegal", "Legal", "Executive",
                           "Tabloid"});
    case 1:
      if (paper == "A4") return a4_rule();
      return OneOf(paper, {"A3", "Tabloid", "Letter", "FanFoldGermanLegal", "ZELegal", "Legal"});
    case 3:
      if (paper == "A4") return a4_rule();
      return paper == "A3";
    default: return false;
  }
}

BYTE LayoutSignature(BYTE layout, LONG orientation_sel, int unit) {
  // Layout codes up to 7 fill the low three bits, the unit the next three, the orientation the top
  // two. Layout 6, unit 2 and selection 1 give 6 + 16 + 128 = 150.
  int signature = layout + unit * 8;
  if (orientation_sel == 1) signature += 0x80;
  if (orientation_sel == 2) signature += 0x40;
  return static_cast<BYTE>(signature);
}

void ApplyFinishingRules(PsUiSheetState& s, const FinishingInputs& in, PsOemDevmode& part) {
  LONG& bin = s.itemSel[kMapOutputBin];
  LONG& staple = s.itemSel[kMapStaple];
  LONG& punch = s.itemSel[kMapPunch];
  LONG& bind = s.itemSel[kMapBindPosition];
  if (Present(s, kMapOutputBin)) {
    if (in.finisher && bin == 1) bin = 0;
    if (!in.finisher && (bin == 2 || bin == 3)) bin = 0;
  }
  const int t = FinishingClass(FinishingPaperClass(in.paper, in.layout, in.portrait), in.duplex);
  const bool punchable = IsPunchAvailable(in.punchUnit, in.paper, in.layout, in.portrait, bind);
  // A missing orientation item, or an index beyond the sheet's items, counts as selection 0.
  const LONG orientation_sel = Present(s, kMapOrientation) && s.param && s.itemIndex[kMapOrientation] < s.param->cDrvOptItems
                                   ? s.param->pDrvOptItems[s.itemIndex[kMapOrientation]].Sel
                                   : 0;
  const BYTE signature = LayoutSignature(in.layout, orientation_sel, in.punchUnit);
  auto reset = [&] {
    bind = 2;
    staple = 0;
    punch = 0;
  };
  // Must precede the class rules, which correct the reset bind where it does not fit: one-sided
  // portrait A3 is class 2, so the 2 set here becomes 0.
  if (part.lastPaperSize.get() != in.paperSize) {
    part.lastPaperSize.set(in.paperSize);
    reset();
  }
  if (part.lastLayoutCode != signature) {
    part.lastLayoutCode = signature;
    reset();
  }
  if (Present(s, kMapBindPosition)) {
    switch (t) {
      // Bind 4 stays possible here only for a booklet without a punch unit and with an orientation
      // selection other than 1 or 2; unit 1 already makes the signature 14.
      case 0: bind = signature == 6 ? 4 : 2; break;
      case 1: if (bind == 4) bind = 2; break;
      case 2: if (bind == 2 || bind == 3 || bind == 4) bind = 0; break;
      case 3: if (bind == 0 || bind == 1 || bind == 4) bind = 2; break;
      case 4: bind = 4; break;
      case 6: if (bind == 2 || bind == 3) bind = 0; break;
      case 7: if (bind == 0 || bind == 1) bind = 2; break;
      default: break;
    }
  }
  if (Present(s, kMapStaple) && t == 0) staple = 0;
  // Comes after the switch because bind position 4, which the switch may just have set, rules out
  // punching.
  if (Present(s, kMapPunch) && (t == 0 || bind == 4 || !punchable)) punch = 0;
}

FinishingInputs ReadFinishingInputs(const PsUiSheetState& s, const DEVMODEW* dm, DWORD dm_bytes) {
  FinishingInputs in;
  in.paper = DriverFeature(s, "PageSize");
  in.duplex = DriverFeature(s, "Duplex");
  const std::string unit = DriverFeature(s, "ZEPunchUnit");
  // Type3 gives 3; None, Type5 or an empty text leaves 0, for which IsPunchAvailable answers
  // false.
  if (unit.size() == 5 && unit.compare(0, 4, "Type") == 0 && unit[4] >= '1' && unit[4] <= '4') in.punchUnit = unit[4] - '0';
  in.finisher = DriverFeature(s, "ZEFinisher") == "True";
  if (dm) {
    in.portrait = dm->dmOrientation.get() == 1;
    in.paperSize = static_cast<SHORT>(dm->dmPaperSize.get());
    // The byte is read only if the DEVMODE has at least 357 bytes; otherwise the layout stays 0.
    if (dm_bytes > kLayoutOffset) in.layout = reinterpret_cast<const BYTE*>(dm)[kLayoutOffset];
  }
  return in;
}
