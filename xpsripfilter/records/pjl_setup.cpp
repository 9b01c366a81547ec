/*
 * Turns a filled PjlPageSetup into the text of a page's SET lines, ending with the switch into the
 * page language. A static table supplies the paper words and says whether size lines are needed,
 * and two separate mappings turn the paper source into a feed tray and into a media tray number.
 * PjlPageSetupLines puts these together in one fixed order, with a Strata and a PCL branch at the
 * end. Nothing here keeps state between calls.
 */
#include "xpsripfilter/records/pjl_setup.h"

#include <cstdio>
#include <iterator>

namespace zepxps {

namespace {

// One table for both roads. The graphics driver alone sends 82, 263, 264 and
// 272-274 (the filters' tickets name none of them); it measures 263 and 264
// as custom sizes and prints 272-274 as listed papers.
constexpr PjlPaper kPapers[] = {
    {9, "A4\n", "A4LONGEDGE\n", false, false},
    {11, "A5\n", "A5\n", false, false},
    {70, "A6\n", "A6\n", false, false},
    {13, "B5\n", "B5LONGEDGE\n", false, false},
    {263, "CUSTOM\n", "CUSTOM\n", true, false},
    {1, "LETTER\n", "LETTERLONGEDGE\n", false, false},
    {5, "LEGAL\n", "LEGAL\n", false, false},
    {14, "LEGAL13\n", "LEGAL13\n", false, false},
    {7, "EXECUTIVE\n", "EXECUTIVE\n", false, false},
    {43, "JPOST\n", "JPOST\n", false, false},
    {82, "JPOSTD\n", "JPOSTD\n", false, false},
    {69, "JPOSTD\n", "JPOSTD\n", false, false},
    {73, "ENVELOPE1\n", "ENVELOPE1\n", false, false},
    {74, "ENVELOPE2\n", "ENVELOPE2\n", false, false},
    {91, "ENVELOPE3\n", "ENVELOPE3\n", false, false},
    {264, "ENVELOPECUSTOM\n", "ENVELOPECUSTOM\n", true, false},
    {27, "DL\n", "DL\n", false, false},
    {28, "C5\n", "C5\n", false, false},
    {20, "COM10\n", "COM10\n", false, false},
    {37, "MONARCH\n", "MONARCH\n", false, false},
    {256, "CUSTOM\n", "CUSTOM\n", true, false},
    {19, "COM9\n", "COM9\n", false, false},
    {30, "C4\n", "C4\n", false, false},
    {266, "A3NOBI\n", "A3NOBI\n", false, false},
    {8, "A3\n", "A3\n", false, false},
    {12, "B4\n", "B4\n", false, false},
    {267, "A3WIDE\n", "A3WIDE\n", false, false},
    {268, "LEGAL135\n", "LEGAL135\n", false, false},
    {3, "TABLOID\n", "TABLOID\n", false, false},
    {269, "TABLOIDEXTRA\n", "TABLOIDEXTRA\n", false, false},
    {270, "INDEXCARD\n", "INDEXCARD\n", false, false},
    {271, "ENVELOPE4\n", "ENVELOPE4\n", false, false},
    {272, "CUSTOM\n", "CUSTOM\n", false, false},
    {273, "CUSTOM\n", "CUSTOM\n", false, false},
    {274, "CUSTOM\n", "CUSTOM\n", false, false},
    {259, "ENVELOPE8\n", "ENVELOPE8\n", false, false},
    {275, "CUSTOM\n", "CUSTOM\n", true, true},
    {276, "CUSTOM\n", "CUSTOM\n", true, true},
    {277, "CUSTOM\n", "CUSTOM\n", true, true},
    {278, "SIXTEENK184X260\n", "SIXTEENK184X260\n", false, false},
    {279, "SIXTEENK195X270\n", "SIXTEENK195X270\n", false, false},
    {280, "ROC16K\n", "ROC16K\n", false, false},
};

const char* OnOff(bool on) { return on ? "ON\n" : "OFF\n"; }

// The feed tray of a source; null for sources without one.
const char* FeedTray(WORD source, bool lowerBinsFeedTray2) {
  // These names follow another numbering than PjlMediaTrayOfSource: source 259 feeds from TRAY2
  // while its media lines name tray 3.
  switch (source) {
    case 1: return "TRAY1\n";
    case 2:
    case 258: return lowerBinsFeedTray2 ? "TRAY2\n" : nullptr;
    case 259: return "TRAY2\n";
    case 260: return "TRAY3\n";
    case 261: return "TRAY4\n";
    case 262: return "TRAY5\n";
    case 4:
    case 257: return "FRONTTRAY\n";
    default: return nullptr;
  }
}

void Number(std::string& s, const char* head, DWORD value) {
  // The longest DWORD has ten digits, so with line feed and terminator 12 of the 16 bytes are
  // used.
  char text[16];
  std::snprintf(text, sizeof text, "%u\n", value);
  s.append(head).append(text);
}

// The word brings its own line feed: tray 3 with "HEAVY\n" appends the head, then "3=HEAVY" and
// the line end.
void TrayLine(std::string& s, const char* head, int tray, const char* word) {
  char text[16];
  std::snprintf(text, sizeof text, "%d=", tray);
  s.append(head).append(text).append(word);
}

std::string Inches(LONG tenths, bool leadingZero) {
  const DWORD v = static_cast<DWORD>(tenths);
  char text[24];
  // 5 tenths become ".5", or "0.5" with the leading zero; 35 become "3.5" either way.
  if (v < 10 && !leadingZero)
    std::snprintf(text, sizeof text, ".%u\n", v);
  else
    std::snprintf(text, sizeof text, "%u.%u\n", v / 10, v % 10);
  return text;
}

void Signed(std::string& s, const char* head, LONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d\n", static_cast<int>(value));
  s.append(head).append(text);
}

}  // namespace

const PjlPaper* FindPjlPaper(WORD code) {
  // The first match wins, so a code listed twice would use its upper row. The pointer leads into
  // the static table and stays valid for the whole run.
  for (const PjlPaper& row : kPapers)
    if (row.code == code) return &row;
  return nullptr;
}

// Relies on the A4 row staying first in the table.
const PjlPaper& PjlA4Paper() { return kPapers[0]; }
// The result is dereferenced untested, so the row with code 256 must stay in the table.
const PjlPaper& PjlCustomPaper() { return *FindPjlPaper(256); }

int PjlMediaTrayOfSource(WORD source) {
  switch (source) {
    case 4:
    case 257: return 1;
    case 1: return 2;
    case 259: return 3;
    case 258: return 4;
    case 260: return 5;
    case 261: return 6;
    case 262: return 7;
    default: return 0;
  }
}

bool PjlFrontTray(WORD source) { return source == 4 || source == 257; }

std::string PjlPageSetupLines(const PjlPageSetup& s) {
  const bool strata = s.language == PjlLanguage::kStrata;
  // A setup without a paper is written as the custom size of row 256.
  const PjlPaper& paper = s.paper ? *s.paper : PjlCustomPaper();
  const bool front = PjlFrontTray(s.source);
  std::string t;
  if (s.sizeCheck) {
    t += "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n";
    // The second check is switched off only when a custom paper comes from the front tray; a
    // custom paper from another source keeps it.
    t += front && paper.custom ? "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n" : "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE\n";
  } else {
    t += "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n@PJL SET ZEPPAPERSIZECHECK=DISABLE\n";
  }
  t.append("@PJL SET ZEPAUTOTRAYSWITCH=").append(OnOff(s.autoTraySwitch));
  Number(t, "@PJL SET QTY=", s.qty);
  Number(t, "@PJL SET COPIES=", s.copies);
  if (s.writeDuplex) t.append("@PJL SET DUPLEX=").append(OnOff(s.duplex));
  t.append("@PJL SET ZEPDRUMCLEANINGMODE=").append(OnOff(s.drumCleaning));
  if (strata) t += "@PJL SET RESOLUTION=600\n";
  t += "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n";

  // A source without a feed tray gets neither a sequence line nor a feed line, and so no
  // MANUALFEED line either.
  if (const char* tray = FeedTray(s.source, s.lowerBinsFeedTray2)) {
    if (front) t.append("@PJL SET MANUALFEED=").append(OnOff(s.manualFeed));
    t.append("@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n@PJL SET ZEPPAPERFEED=").append(tray);
  }

  const int mediaTray = PjlMediaTrayOfSource(s.source);
  if (s.mediaWeight) {
    const char* head = "@PJL SET ZEPMEDIAINTRAY";
    // A source that names a tray sets the weight for that tray alone; otherwise the weight goes to
    // every tray the printer is said to have.
    if (mediaTray) {
      TrayLine(t, head, mediaTray, s.mediaWeight);
    } else {
      const DWORD extra = s.installedTrays & 0xF;
      // Indexed by media tray number, with slot 0 unused. Trays 1 and 2 are taken as present, and
      // tray 4 depends on bit 0x100 alone. For 0x102 the low nibble is 2, so trays 1 to 5 are
      // listed; for 4 it is trays 1, 2, 3, 5, 6 and 7.
      const bool listed[8] = {false, true, true, extra >= 1, (s.installedTrays & 0x100) != 0,
                              extra >= 2, extra >= 3, extra >= 4};
      for (int tray = 1; tray < static_cast<int>(std::size(listed)); ++tray)
        if (listed[tray]) TrayLine(t, head, tray, s.mediaWeight);
    }
  }
  // Unlike the weight, this is not spread over the installed trays: a source that maps to tray 0
  // writes no such line.
  if (s.enhancedMedia && mediaTray) TrayLine(t, "@PJL SET ZEPENHANCEDMEDIATYPEINTRAY", mediaTray, s.enhancedMedia);

  // The flag decides, not the word: rows 272 to 274 also print CUSTOM but get no size lines.
  if (paper.custom) {
    if (s.customInches) {
      t += "@PJL SET ZEPUNITOFMEASURE=INCH\n";
      t.append("@PJL SET ZEPXDIMENSIONINCH=").append(Inches(s.customX, s.inchLeadingZero));
      t.append("@PJL SET ZEPYDIMENSIONINCH=").append(Inches(s.customY, s.inchLeadingZero));
    } else {
      t += "@PJL SET ZEPUNITOFMEASURE=MILLIMETER\n";
      Signed(t, "@PJL SET ZEPXDIMENSIONMILLIMETER=", s.customX);
      Signed(t, "@PJL SET ZEPYDIMENSIONMILLIMETER=", s.customY);
    }
  }
  t.append("@PJL SET PAPER=").append(s.longEdge ? paper.longEdgeWord : paper.word);

  // Strata has had its RESOLUTION line further up, while PCL writes its own here. ENTER LANGUAGE
  // must stay last in both branches, because the printer reads what follows it in that language.
  if (strata) {
    if (s.fastMono) t += "@PJL SET ZEPMONOPRINTSPEED=FASTMONO\n";
    Number(t, "@PJL SET STRATAEFFECTIVEBLOCKSIZE=", s.effectiveBlockSize);
    t += "@PJL ENTER LANGUAGE=STRATA\n";
  } else {
    t += s.v1200 ? "@PJL SET RESOLUTION=V1200\n" : "@PJL SET RESOLUTION=600\n";
    t += s.twoBitsPerPixel ? "@PJL SET BITSPERPIXEL=2\n" : "@PJL SET BITSPERPIXEL=1\n";
    t += s.colour ? "@PJL SET RENDERMODE=COLOR\n" : "@PJL SET RENDERMODE=GRAYSCALE\n";
    t += "@PJL ENTER LANGUAGE=PCL\n";
  }
  return t;
}

}  // namespace zepxps
