/*
 * Writes the opening of a print job: PJL lines for the job, paper, trays, media, finishing and
 * colour, then the switch to PCL and the initial printer state. WriteVectorJobHeader fixes the
 * order and calls one helper per group of lines. The helpers read the DEVMODE, the model's
 * capabilities and the escape slots held in the pdev, and send text through Line, LineKeyword or
 * Raw. A few also write back, such as the binding edge, the inch flag and blackFinishFlag, and
 * later steps depend on those values, so the calls cannot be reordered freely.
 */
#include "driver/pcl/gdi/vector_header.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/common/gdi/format_text.h"
#include "driver/common/job/pjl_text.h"
#include "driver/core/lookups.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/raster_header.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_road.h"
#include "driver/pcl/gdi/vector_settings.h"
#include "platform/protect/protect.h"
#include "platform/strings/wide.h"

namespace {

constexpr const char* kUel = kPjlUel;

DWORD Caps(const PclPdev* p) { return p->caps.flags.get(); }
bool EnvMode(const PclPdev* p) { return IsEnvModeModel(p); }
bool ShortMenu(const PclPdev* p) { return IsShortMenuModel(p); }
SHORT Paper(const PclPdev* p) { return DevmodePaper(p); }
bool Portrait(const PclPdev* p) { return p->devmode.pub.dmOrientation.get() == 1; }
bool Colour(const PclPdev* p) { return ColourOutput(p); }

void Raw(PclPdev* p, const void* data, size_t n) {
  DWORD written;
  PclWriteSpool(p, data, static_cast<DWORD>(n), &written);
}
void Raw(PclPdev* p, std::string_view s) { Raw(p, s.data(), s.size()); }

// One PJL line: the texts joined, then LF.
void Line(PclPdev* p, const char* prefix, const char* value = nullptr) {
  PclWritePjlLine(p, prefix, "\n", value);
}
void Line(PclPdev* p, const char* prefix, const std::string& value) { Line(p, prefix, value.c_str()); }
void LineNumber(PclPdev* p, const char* prefix, long value) {
  char v[16];
  FormatText(v, sizeof v, "%d", static_cast<int>(value));
  Line(p, prefix, v);
}
// A value with its LF already (the keyword tables).
void LineKeyword(PclPdev* p, const char* prefix, const char* keyword) { PclWritePjlLine(p, prefix, nullptr, keyword); }

// A wide DEVMODE text as ANSI, cleaned for a "..." value.
template <size_t N>
std::string WideField(const ze::LeText<N>& field) {
  std::u16string w;
  for (size_t i = 0, n = field.length(); i < n; ++i) w.push_back(field.at(i));
  return SanitizePjlText(ze::Utf16ToCodePage(CP_ACP, w.c_str()), PjlTextForm::kBlank);
}

std::string Clean(const std::string& text) { return SanitizePjlText(text, PjlTextForm::kBlank); }

const EscapeBuffer& Slot(const PclPdev* p, EscapeSlot s) { return p->escapes[s]; }
// A slot counts as present only with both a pointer and a size. Slot itself checks nothing, so
// code that uses the data tests this first.
bool Has(const PclPdev* p, EscapeSlot s) { return Slot(p, s).data && Slot(p, s).size; }
void RawSlot(PclPdev* p, EscapeSlot s) {
  if (Has(p, s)) Raw(p, Slot(p, s).data, Slot(p, s).size);
}

// Free-size papers take their size from the DEVMODE.
bool FreeSize(int paper) { return paper == 256 || paper == 263 || paper == 264 || paper > 355 || OneOf(paper, {275, 276, 277, 279}); }
// Papers of the free-size set that are given in inches: WriteVectorJobHeader sets vec.inchFlag for
// them, and PaperSizeLines then picks its unit by it.
bool InchPaper(int paper) { return OneOf(paper, {275, 276, 277, 279}); }

int ConnectedPages(const PclPdev* p) { return LongSheetPages(LongSheetLength(p)); }

bool WiderThanLong(const PclPdev* p) { return PaperWiderThanLong(p); }

// The type and weight texts carry their own LF, since LineKeyword adds none. A null weight means
// that the medium gets no weight line.
struct Weight {
  int id;
  const char* type;
  const char* weight;
  const char* name;
};
// The lookup goes by id and does not stop at a hit, so the order is free but the ids have to stay
// unique.
constexpr Weight kMedia[] = {
    {1, "PLAIN\n", "LIGHT\n", "Plain"},           {2, "PLAIN\n", "MEDIUMLIGHT\n", "Plain"},
    {3, "PLAIN\n", "MEDIUM\n", "Plain"},          {4, "PLAIN\n", "MEDIUMHEAVY\n", "Plain"},
    {5, "PLAIN\n", "HEAVY\n", "Plain"},           {7, "PLAIN\n", "ULTRAHEAVY\n", "Plain"},
    {12, "PLAIN\n", "ULTRAHEAVY2\n", "Plain"},    {13, "PLAIN\n", "ULTRAHEAVY3\n", "Plain"},
    {27, "PLAIN\n", "ULTRAHEAVY4\n", "Plain"},    {6, "TRANSPARENCY\n", nullptr, "Transparency"},
    {9, "LABELS\n", "HEAVY\n", "Labels"},         {10, "LABELS\n", "ULTRAHEAVY\n", "Labels"},
    {11, "GLOSSY\n", nullptr, "Glossy"},          {24, "GLOSSY1\n", "MEDIUM\n", "Glossy"},
    {25, "GLOSSY1\n", "ULTRAHEAVY\n", "Glossy"},  {26, "GLOSSY1\n", "HEAVY\n", "Glossy"},
    {33, "PLAIN\n", nullptr, "Glossy"},           {19, "USERTYPE1\n", nullptr, ""},
    {20, "USERTYPE2\n", nullptr, ""},             {21, "USERTYPE3\n", nullptr, ""},
    {22, "USERTYPE4\n", nullptr, ""},             {23, "USERTYPE5\n", nullptr, ""},
    {28, "USERTYPE6\n", nullptr, ""},             {29, "USERTYPE7\n", nullptr, ""},
    {30, "USERTYPE8\n", nullptr, ""},             {31, "USERTYPE9\n", nullptr, ""},
    {32, "USERTYPE10\n", nullptr, ""},
};

// These are the ids of the rows named "Glossy" above. MediaLines uses this test to pick a
// different PJL line, so a further glossy row needs its id here too.
bool Glossy(WORD media) { return OneOf(media, {11, 24, 25, 26, 33}); }

}  // namespace

std::string EscapeText(const PclPdev* p, EscapeSlot slot, size_t max) {
  const EscapeBuffer& e = p->escapes[slot];
  if (!e.data || !e.size) return {};
  // Stops at a NUL, at max or at the end of the buffer, whichever comes first, so data without a
  // terminator is not overrun.
  size_t n = 0;
  while (n < e.size && n < max && e.data[n]) ++n;
  return std::string(reinterpret_cast<const char*>(e.data), n);
}

// Turns a bin and a medium into the tray kind, the medium's keywords and the source number. Bins
// that are trays look the medium up in kMedia. Bins 512 to 520 imply the medium themselves and
// take kind 7, for which TrayOfKind has no tray, so no tray line follows.
MediaMapping PclMediaTypeName(const PclPdev* p, WORD bin, WORD media, bool mpTrayManual) {
  MediaMapping m{bin, 7, nullptr, nullptr, ""};
  if (bin == 1 || bin == 4 || (bin >= 257 && bin <= 262)) {
    for (const Weight& w : kMedia)
      if (w.id == media) m.type = w.type, m.weight = w.weight, m.name = w.name;
  } else if (bin >= 512 && bin <= 520) {
    static const char* const kNames[] = {"Plain", "Letterhead", "Transparency", "Labels", "Bond",
                                         "Recycled", "Card Stock", "Rough", "Glossy"};
    m.kind = 7;
    // The index needs the range test above: bin 512 is "Plain", bin 520 "Glossy".
    m.name = kNames[bin - 512];
  } else if (bin >= 521 && bin <= 523 && EnvMode(p)) {
    m.kind = 7;
  }
  // The numbers agree with the MEDIASRC lines of the job header. For example, kind 259 is tray 3,
  // and MEDIASRCINTRAY3 is set to 5 there. A change on one side has to be made on the other.
  switch (m.kind) {
    case 1: m.source = 1; break;
    case 4: m.source = mpTrayManual ? 2 : 4; break;
    case 257: case 258: m.source = 4; break;
    case 259: m.source = 5; break;
    case 260: m.source = 20; break;
    case 261: m.source = 21; break;
    case 262: m.source = 22; break;
    default: m.source = 7; break;
  }
  return m;
}

// Zero means that the kind has no numbered tray, and callers then write no line. No kind leads to
// tray 4.
int TrayOfKind(WORD kind) {
  switch (kind) {
    case 1: return 2;
    case 4: case 257: case 258: return 1;
    case 259: return 3;
    case 260: return 5;
    case 261: return 6;
    case 262: return 7;
    default: return 0;
  }
}

bool IsCoverPage(const PclPdev* p) {
  if (!p->devmode.coverPrint.get()) return false;
  const DWORD page = p->pageCount;
  const DWORD flags = p->devmode.bookletFlags.get();
  if (p->devmode.layoutMode.get() == 1 && (flags & 0x80)) {
    const DWORD count = p->devmode.zero264.get();
    // The cover is the last sheet, so the page count is turned into sides and brought to an even
    // number. In a booklet, 10 pages give (17 >> 2) & 0x3FFE = 4, so the cover is counts 2 and 3.
    // Without the booklet bit, 5 pages give 8 >> 1 = 4 and the same two counts.
    const DWORD a = (flags & 0x20) ? ((count + 7) >> 2) & 0x3FFE : ((count + 3) >> 1) & 0x7FFE;
    return page + 2 == a || page + 1 == a;
  }
  // Simplex has the cover on the first page alone; otherwise both sides of the first sheet belong
  // to it.
  if (p->devmode.pub.dmDuplex.get() == 1 && p->devmode.layoutMode.get() != 1) return page == 0;
  return page <= 1;
}

void PageBinAndMedia(const PclPdev* p, WORD* bin, WORD* media) {
  if (IsCoverPage(p)) {
    *bin = p->devmode.coverSource.get();
    *media = p->devmode.coverThickness.get();
  } else {
    *bin = static_cast<WORD>(p->devmode.pub.dmDefaultSource.get());
    *media = p->devmode.mediaType;
  }
  // Papers 257 and 258 are fed from bin 4 whatever source was chosen, the cover's included. The
  // medium chosen above stays.
  if (Paper(p) == 257 || Paper(p) == 258) *bin = 4;
}

void WriteMediaInTrayPjl(PclPdev* p, WORD kind, const char* weight) {
  const int tray = TrayOfKind(kind);
  // Nothing is written for a medium without a weight, for a kind without a tray, or for three
  // papers on the envelope-mode models.
  if (!weight || !tray || (EnvMode(p) && OneOf(Paper(p), {71, 72, 274}))) return;
  char prefix[40];
  FormatText(prefix, sizeof prefix, "@PJL SET ZEPMEDIAINTRAY%d=", tray);
  LineKeyword(p, prefix, weight);
}

// Writes the staple and punch lines and works out the binding edge, which is returned and also
// kept in vec.bindingEdge.
DWORD WriteFinishingPjl(PclPdev* p) {
  const DWORD pages = p->devmode.pagesPerSheet.get();
  const bool twoSix = pages == 2 || pages == 6 || pages == 8;
  // Two, six or eight pages per sheet lie across the sheet, so the orientation flips: a portrait
  // job printed 2-up is treated as landscape here.
  const bool portrait = Portrait(p) ? !twoSix : (p->devmode.pub.dmOrientation.get() == 2 && twoSix);
  const DWORD bits = p->devmode.finishing.get(), s = bits & 0x17F0;
  const bool bin18 = p->devmode.outputBin.get() == 18;
  // Stapling is asked for only with output bin 18; with another bin both staple lines say OFF even
  // if a position is chosen.
  if (bin18 && s) {
    Line(p, "@PJL SET ZEPSTAPLER=ON");
    const char* position = nullptr;
    bool saddle = false;
    // The match is on the whole masked value, so two position bits at once find no case, and no
    // position or saddle line is written.
    switch (s) {
      case 0x40: case 0x20: position = "FRONTCORNER"; break;
      case 0x80: case 0x10: position = "REARCORNER"; break;
      case 0x100: case 0x200: case 0x400: position = "MIDDLE"; break;
      case 0x1000: position = "MIDDLE", saddle = true; break;
      default: break;
    }
    if (position) {
      Line(p, "@PJL SET ZEPSTAPLERPOSITION=", position);
      Line(p, saddle ? "@PJL SET ZEPSADDLESTITCH=ON" : "@PJL SET ZEPSADDLESTITCH=OFF");
    }
  } else {
    Line(p, "@PJL SET ZEPSTAPLER=OFF");
    Line(p, "@PJL SET ZEPSADDLESTITCH=OFF");
  }
  if (bin18 && bits > 0xFFFF) {
    Line(p, "@PJL SET ZEPPUNCH=ON");
    if ((p->devmode.punchUnit & 0x1F) == 6) Line(p, "@PJL SET ZEPPUNCHHOLES=", (bits & 0x20000) ? "3" : "2");
  } else {
    Line(p, "@PJL SET ZEPPUNCH=OFF");
  }
  // The edge comes from the finishing bits alone and does not depend on the output bin.
  DWORD edge = 0;
  switch (s) {
    case 0x40: case 0x200: edge = portrait ? 3 : 0; break;
    case 0x80: case 0x20: case 0x100: edge = portrait ? 0 : 2; break;
    case 0x400: case 0x10: edge = portrait ? 2 : 1; break;
    default: break;
  }
  // The punch bits are added to the staple's edge. In portrait without a staple, 0x400000
  // satisfies both tests and gives 3, while 0x200000 gives 2. In landscape 0x200000 gives 1 and
  // 0x100000 gives 2.
  if (portrait) {
    if (bits & 0x400000) edge |= 1;
    if (bits & 0x600000) edge |= 2;
  } else {
    if (bits & 0x200000) edge |= 1;
    if (bits & 0x100000) edge |= 2;
  }
  p->vec.bindingEdge = edge;
  return edge;
}

void WriteColorMatchingPjl(PclPdev* p) {
  const BYTE* b = p->devmode.gproColor;
  LineNumber(p, "@PJL SET ZEPRGBPROFILENUM=", b[kGproRgbProfile]);
  const BYTE cmyk = b[kGproCmykProfile];
  // Values 0 to 3 name an ink simulation and send profile 0. Higher ones are profile numbers
  // shifted by 3, so 5 is sent as profile 2.
  if (cmyk <= 3) {
    static const char* const kSimulation[] = {"OFF", "SWOP", "EUROSCALE", "JAPAN"};
    Line(p, "@PJL SET ZEPCMYKPROFILENUM=", "0");
    Line(p, "@PJL SET ZEPINKSIMULATIONMODE=", kSimulation[cmyk]);
  } else {
    LineNumber(p, "@PJL SET ZEPCMYKPROFILENUM=", cmyk - 3);
  }
  Line(p, "@PJL SET ZEPRGBTOCMYKSIMULATIONMODE=", b[kGproMode] == 1 ? "ENABLE" : "DISABLE");
  LineNumber(p, "@PJL SET ZEPPRINTPROFILENUM=", b[kGproOutputProfile]);
  // An intent is sent only along with an output profile. An intent above 3 writes no line, which
  // also keeps the table index in range.
  if (b[kGproOutputProfile]) {
    static const char* const kIntent[] = {"PERCEPTUAL", "SATURATION", "RELATIVECOLORIMETRIC", "ABSOLUTECOLORIMETRIC"};
    if (b[kGproIntent] <= 3) Line(p, "@PJL SET ZEPRENDERINGINTENT=", kIntent[b[kGproIntent]]);
  }
  static const char* const kOperation[] = {"FAST", "NORMAL2", "QUALITY"};
  if (b[kGproPrecision] <= 2) Line(p, "@PJL SET ZEPCOLOROPERATIONTYPE=", kOperation[b[kGproPrecision]]);
  if (b[kGproBlackMode] & 1) {
    Line(p, "@PJL SET ZEPBKGENERATEMODE=", "IMAGE2GRAPHIC2");
    // ColourLines reads this flag after the call, so clearing it here makes the later ZEPTRUEBLACK
    // line say ON.
    p->devmode.blackFinishFlag.set(0);
  } else {
    Line(p, "@PJL SET ZEPBKGENERATEMODE=", "IMAGE1GRAPHIC1");
  }
  Line(p, "@PJL SET ZEPTEXTBKGENERATEMODE=AUTO");
  Line(p, "@PJL SET ZEPBKPRESERVATIONMODE=", p->devmode.textGraphicsBlack ? "ENABLE" : "DISABLE");
}

namespace {

void ValLight(PclPdev* p) { Line(p, "@PJL SET ZEPVALLIGHT=", p->devmode.codePrintLite.get() ? "ON" : "OFF"); }

// A resource block: its line with the exact byte count, then the bytes.
void ResourceWrite(PclPdev* p, const char* location, const void* data, size_t n) {
  char line[96];
  FormatText(line, sizeof line, "@PJL ZEPRESOURCEWRITE LOCATION=\"%s\" SIZE=%u\n", location, static_cast<unsigned>(n));
  Raw(p, line);
  Raw(p, data, n);
}

}  // namespace

// As in the other valcode writers, the closing UEL ends the block so that the next PJL line starts
// afresh after binary data.
void WriteValcodeFillData(PclPdev* p) {
  ValLight(p);
  if (Has(p, kEsc11051)) ResourceWrite(p, "VALCODEFILLDATA", Slot(p, kEsc11051).data, Slot(p, kEsc11051).size);
  Raw(p, kUel);
}

void WriteValcodeProtec(PclPdev* p) {
  ValLight(p);
  std::string name = EscapeText(p, kEscDocName, 511);
  // The loop stops at the first match, so the bare "Microsoft " has to stay last. "Microsoft Word
  // - Report" becomes "Report".
  for (const char* prefix : {"Microsoft PowerPoint - ", "Microsoft Excel - ", "Microsoft Word - ", "Microsoft "}) {
    if (name.compare(0, std::strlen(prefix), prefix) == 0) {
      name.erase(0, std::strlen(prefix));
      break;
    }
  }
  std::string data;
  // The data reads "time,length,name", without the time if its slot is empty. The length counts
  // bytes after the prefix was removed: "Report" gives "6,Report".
  if (Has(p, kEscTime)) data += EscapeText(p, kEscTime) + ",";
  char n[16];
  FormatText(n, sizeof n, "%d,", static_cast<int>(name.size()));
  data += n;
  data += name;
  ResourceWrite(p, "VALCODEPROTEC", data.data(), data.size());
  Raw(p, kUel);
}

void WriteValcodeTrust(PclPdev* p) {
  // The coordinate list: records "a,b,unit,x1,y1,x2,y2" each ending in CR
  // LF; a record that does not read whole ends the list. Only the bytes
  // delivered are read.
  struct Record {
    unsigned short v[7];
  };
  std::vector<Record> records;
  if (Has(p, kEsc11032) && p->devmode.codePrintRegions.get()) {
    const std::string list(reinterpret_cast<const char*>(Slot(p, kEsc11032).data), Slot(p, kEsc11032).size);
    size_t at = 0;
    while (at < list.size()) {
      const size_t end = list.find("\r\n", at);
      // A last record without its CR LF is not taken.
      if (end == std::string::npos) break;
      const std::string line = list.substr(at, end - at);
      at = end + 2;
      Record r{};
      size_t k = 0;
      bool whole = true;
      for (int f = 0; f < 7 && whole; ++f) {
        unsigned short value = 0;
        int printed = 0;
        // The first three fields are plain decimals. The coordinates are read according to the
        // unit in field 2, so that field has to be stored in r before they are parsed.
        const int digits = f < 3 ? ParseDecimalField(line.c_str() + k, &value)
                                 : ParseCoordinateField(line.c_str() + k, &value, r.v[2], &printed);
        if (!digits) whole = false;
        r.v[f] = value;
        k += static_cast<size_t>(digits);
        if (f < 6) {
          // k may step beyond the line here, but whole is false by then and the loop ends before
          // the text is read again.
          if (k >= line.size() || line[k] != ',') whole = false;
          ++k;
        } else if (k != line.size()) {
          // Text left over after the seventh field spoils the record.
          whole = false;
        }
      }
      if (!whole) break;
      records.push_back(r);
    }
  }
  std::string data = "4,2,";
  char n[24];
  const auto& d = p->devmode.pub;
  // Paper sizes are in tenths of a millimetre and are sent in dots at 600 dpi: 2100 gives 2100 *
  // 600 / 254 = 4960.
  FormatText(n, sizeof n, "%d,", d.dmPaperWidth.get() * 600 / 254);
  data += n;
  FormatText(n, sizeof n, "%d,", d.dmPaperLength.get() * 600 / 254);
  data += n;
  FormatText(n, sizeof n, "%d,", static_cast<int>(records.size()));
  data += n;
  // Field 2, the unit, is left out; it was needed only to read the coordinates.
  for (const Record& r : records)
    for (int f : {0, 1, 3, 4, 5, 6}) {
      FormatText(n, sizeof n, "%d,", static_cast<int>(r.v[f]));
      data += n;
    }
  std::string custom = "Custom0=" + EscapeText(p, kEsc11033) + "\r\n";
  if (p->devmode.codePrintCustom[0].get()) custom += "Custom1=" + EscapeText(p, kEsc11034) + "\r\n";
  if (p->devmode.codePrintCustom[1].get()) custom += "Custom2=" + EscapeText(p, kEsc11035) + "\r\n";
  if (p->devmode.codePrintCustom[2].get()) custom += "Custom3=" + EscapeText(p, kEsc11036) + "\r\n";
  // The length covers the four bytes in front of the text and the NUL behind it. With "AB" in the
  // first slot and no other text, "Custom0=AB" with CR LF is 12 bytes, so 17 is written.
  FormatText(n, sizeof n, "%d,", static_cast<int>(4 + custom.size() + 1));
  data += n;
  // The explicit length keeps the three zero bytes, which would otherwise end the string.
  data.append("\x04\0\0\0", 4);
  data += custom;
  data.push_back('\0');
  ResourceWrite(p, "VALCODETRUST", data.data(), data.size());
  Raw(p, kUel);
}

void WriteNoValcodePass(PclPdev* p) {
  ValLight(p);
  Raw(p, "@PJL ZEPAUXJOBINFO DATA=\"noValCodePass=");
  // The password as the user interface scrambled it: sent as stored,
  // never traced.
  BYTE bytes[20] = {};
  // Mode 2 takes the slot's bytes, at most 20, if the slot is filled; other cases take the
  // DEVMODE's. Unused bytes stay zero, and 20 bytes are sent whatever the length of the password.
  if (p->devmode.codePrintMode.get() == 2 && Has(p, kEsc11043))
    std::memcpy(bytes, Slot(p, kEsc11043).data, std::min<size_t>(20, Slot(p, kEsc11043).size));
  else
    std::memcpy(bytes, p->devmode.codePrintScrambled, sizeof p->devmode.codePrintScrambled);
  Raw(p, bytes, sizeof bytes);
  SecureZeroMemory(bytes, sizeof bytes);
  Raw(p, "\"\n");
  Raw(p, kUel);
}

// Sets the printer and the driver's record of it to the same starting point. PclJobStart calls it
// straight after the printer reset.
void WritePclStateStart(PclPdev* p) {
  SwitchToPcl(p);
  PclEmitEscape(p, "\x1B&b", 'm', Colour(p) ? "0" : "1", TRUE);
  PclEmitEscape(p, "\x1B*r", 'f', "0", TRUE);
  ResetHpglState(p, TRUE);
  WriteHpglInit(p);
  SwitchToPcl(p);
  // refresh is raised only around SelectForeground, so the foreground is sent even if the cache
  // claims that it is already selected.
  p->refresh = true;
  SelectForeground(p);
  p->refresh = false;
  if (p->devmode.colorOutput.get()) InitPalettes(p);
}

void WriteJobCopiesAndDuplex(PclPdev* p) {
  const auto& d = p->devmode.pub;
  const int collate = JobCollate(p->devmode);
  char v[16];
  // For collated copies and the other job types the number is left to the PJL lines of
  // CopiesLines.
  if (p->devmode.jobType.get() == 0 && collate != 1) {
    FormatText(v, sizeof v, "%d", static_cast<int>(p->copies));
    PclEmitEscape(p, "\x1B&l", 'x', v, FALSE);
  }
  int duplex = 0;
  const SHORT kind = d.dmDuplex.get();
  // Posters and manual duplex are printed one side at a time, so they leave duplex at 0 whatever
  // the DEVMODE asks.
  if (p->devmode.layoutMode.get() != 2 && !p->devmode.manualDuplex.get() && (kind == 2 || kind == 3)) {
    duplex = kind == 2 ? 1 : 2;
    const int paper = FindPclPaper(Paper(p)).paper;
    const SHORT w = d.dmPaperWidth.get(), l = d.dmPaperLength.get();
    const bool disagrees = Portrait(p) ? l < w : l > w;
    // A free-size sheet may be wider than long although it is called portrait. Its long edge is
    // then the other one, so 3 - duplex swaps 1 (long edge) and 2 (short edge).
    if (FreeSize(paper) && disagrees) duplex = 3 - duplex;
  }
  FormatText(v, sizeof v, "%d", duplex);
  PclEmitEscape(p, "\x1B&l", 's', v, TRUE);
}

namespace {

void PasswordLine(PclPdev* p, bool longPaper, WORD jobType) {
  const bool permanent = p->devmode.jobOptions.get() & 0x4;
  char line[80];
  // The default differs: on long paper only job type 2 is sent as ZEPSECURE, on other paper only
  // job type 1 as ZEPPROOF.
  const char* head = longPaper ? (jobType == 2 ? "@PJL ZEPSECURE PASSWORD=" : "@PJL ZEPPROOF PASSWORD=")
                               : (jobType == 1 ? "@PJL ZEPPROOF PASSWORD=" : "@PJL ZEPSECURE PASSWORD=");
  // OFF can occur only for long paper with job type 0, since the caller otherwise comes here with
  // job types 1 and 2 alone.
  const char* mode = permanent ? "ON" : (jobType ? "ONCE" : "OFF");
  // The PIN is a secret: formatted into a buffer wiped afterwards.
  const int n = FormatText(line, sizeof line, "%s%4d PERMANENT=%s\n", head, static_cast<int>(p->devmode.pin.get()),
                           mode);
  Raw(p, line, static_cast<size_t>(n));
  SecureZeroMemory(line, sizeof line);
}

void LongPaperLines(PclPdev* p) {
  const SHORT print = p->devmode.lpUiPrintMode.get(), mode = p->devmode.lpUiAdjustMode.get();
  Line(p, "@PJL SET ZEPSUPERLONGPRINT=", print == 0 ? "DISKONTHEFLY" : print == 1 ? "RIP" : "OFF");
  Line(p, "@PJL SET ZEPSUPERLONGMODE=", mode == 1 ? "NOADJUST" : mode == 2 ? "ADJUSTABLE" : "NORMAL");
  const long start = p->devmode.lpUiStart.get();
  // Mode 1 sends the start position as stored, the other modes relative to 1193: 1200 becomes 7.
  LineNumber(p, "@PJL SET ZEPSUPERLONGPRINTSTARTPOSITION=", mode == 1 ? start : start - 1193);
  LineNumber(p, "@PJL SET ZEPSUPERLONGCUTPOSITION=", p->devmode.lpUiCutAt.get());
  LineNumber(p, "@PJL SET ZEPPAGEENDWHITEMARGIN=", p->devmode.lpUiMargin.get());
  LineNumber(p, "@PJL SET ZEPSUPERLONGNUMCONNECTEDPAGE=", ConnectedPages(p));
  // Either cut setting turns the cutter on, but only at the value 1; the raw on-the-fly value
  // follows in the next line.
  Line(p, "@PJL SET ZEPPAGECUT=", p->devmode.lpUiCut.get() == 1 || p->devmode.lpUiCutOnFly.get() == 1 ? "ON" : "OFF");
  LineNumber(p, "@PJL SET ZEPPAGECUTEVERYNPAGES=", p->devmode.lpUiCutOnFly.get());
}

void CommentLines(PclPdev* p) {
  // 148 bytes are an ANSI OSVERSIONINFO: five DWORDs and 128 characters of service pack text at
  // offset 20. The size test therefore covers all the reads below.
  if (Has(p, kEscOsVersion) && Slot(p, kEscOsVersion).size >= 148) {
    const BYTE* v = Slot(p, kEscOsVersion).data;
    DWORD major, minor, build;
    // The numbers are copied out because the slot is a plain byte buffer with no promise of
    // alignment.
    std::memcpy(&major, v + 4, 4);
    std::memcpy(&minor, v + 8, 4);
    std::memcpy(&build, v + 12, 4);
    const std::string pack(reinterpret_cast<const char*>(v + 20), strnlen(reinterpret_cast<const char*>(v + 20), 128));
    char text[64];
    FormatText(text, sizeof text, "Windows NT %d.%d Build %d ", static_cast<int>(major), static_cast<int>(minor),
               static_cast<int>(build));
    Line(p, "@PJL COMMENT OS Version   : ", text + Clean(pack));
  }
  Line(p, "@PJL COMMENT Product Name : ", "ZEP PCL5c Printer Driver");
  Line(p, "@PJL COMMENT Device Name  : ", WideField(p->devmode.modelName));
  if (Has(p, kEsc11056))
    Line(p, "@PJL COMMENT Version      : ",
         Clean(std::string(reinterpret_cast<const char*>(Slot(p, kEsc11056).data),
                           strnlen(reinterpret_cast<const char*>(Slot(p, kEsc11056).data), Slot(p, kEsc11056).size))));
  Line(p, "@PJL COMMENT Build Date   : ", "2015/01/29 (Thu) 18:04:36");
}

void PaperSizeCheckLines(PclPdev* p, WORD bin, bool freeSize) {
  const SHORT trayCheck = p->devmode.mptSizeCheck.get();
  const bool mpBin = bin == 4 || bin == 257;
  // Bins 4 and 257 have a check setting of their own, where -1 defers to the general one in bit 0
  // of paperFeed.
  const bool enabled = mpBin && trayCheck != -1 ? trayCheck != 0 : (p->devmode.paperFeed.get() & 0x1);
  if (EnvMode(p)) {
    // On the envelope-mode models these papers have the check disabled whatever the user set.
    const bool fixed = OneOf(Paper(p), {71, 72, 73, 74, 91, 271, 274});
    Line(p, !fixed && enabled ? "@PJL SET ZEPPAPERSIZECHECK=ENABLE" : "@PJL SET ZEPPAPERSIZECHECK=DISABLE");
    return;
  }
  Line(p, enabled ? "@PJL SET ZEPPAPERSIZECHECK=ENABLE" : "@PJL SET ZEPPAPERSIZECHECK=DISABLE");
  if (ShortMenu(p)) return;
  // The second check is also disabled for a free-size sheet from bins 4 and 257, even while the
  // first one stays enabled.
  const bool off = !enabled || (mpBin && freeSize);
  Line(p, off ? "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE" : "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE");
}

// Tells the printer which of several similar sizes a tray holds. Both the source and the paper
// have to be listed; otherwise no line is written and the printer's own setting stays.
void TrayPaperLines(PclPdev* p, int paper) {
  int tray = 0;
  switch (p->devmode.pub.dmDefaultSource.get()) {
    case 1: tray = 2; break;
    case 259: tray = 3; break;
    case 260: tray = 5; break;
    case 261: tray = 6; break;
    case 262: tray = 7; break;
    default: return;
  }
  const char *prefix = nullptr, *suffix = nullptr;
  switch (paper) {
    case 5: prefix = "@PJL SET ZEPLEGAL14INTRAY", suffix = "=LEGAL14"; break;
    case 11: case 70: prefix = "@PJL SET ZEPA5A6INTRAY", suffix = "=A5A6"; break;
    case 43: case 82: prefix = "@PJL SET ZEPA5A6INTRAY", suffix = "=POSTCARD"; break;
    case 266: prefix = "@PJL SET ZEPA3NOBIINTRAY", suffix = "=A3NOBI"; break;
    case 267: prefix = "@PJL SET ZEPA3NOBIINTRAY", suffix = "=A3WIDE"; break;
    case 268: prefix = "@PJL SET ZEPLEGAL14INTRAY", suffix = "=LEGAL135"; break;
    case 269: prefix = "@PJL SET ZEPA3NOBIINTRAY", suffix = "=TABLOIDEXTRA"; break;
    default: return;
  }
  char n[4];
  FormatText(n, sizeof n, "%d", tray);
  // The tray number goes between prefix and suffix: paper 5 from bin 259 gives "@PJL SET
  // ZEPLEGAL14INTRAY3=LEGAL14".
  PclWritePjlLine(p, prefix, (std::string(suffix) + "\n").c_str(), n);
}

void PaperSizeLines(PclPdev* p, bool freeSize, bool longPaper) {
  const auto& d = p->devmode.pub;
  const long width = d.dmPaperWidth.get(), length = d.dmPaperLength.get();
  // DEVMODE sizes are tenths of a millimetre and describe the upright sheet, so landscape swaps
  // them.
  long x = Portrait(p) ? width : length, y = Portrait(p) ? length : width;
  // The envelope-mode models swap once more when the shape of the sheet and bit 0x2 of
  // longEdgeState disagree.
  if (EnvMode(p) && WiderThanLong(p) != ((p->devmode.longEdgeState.get() & 0x2) != 0)) std::swap(x, y);
  char v[16];
  if (freeSize && p->vec.inchFlag) {
    Line(p, "@PJL SET ZEPUNITOFMEASURE=", "INCH");
    // Rounds to hundredths of an inch and then to tenths: 2159 gives 2160270 / 2540 = 850, then
    // 855 / 10 = 85, which is 8.5 inches.
    FormatScaledDecimal(v, static_cast<int>(((x * 1000 + 1270) / 2540 + 5) / 10));
    Line(p, "@PJL SET ZEPXDIMENSIONINCH=", v);
    FormatScaledDecimal(v, static_cast<int>(((y * 1000 + 1270) / 2540 + 5) / 10));
    Line(p, "@PJL SET ZEPYDIMENSIONINCH=", v);
  } else if (freeSize) {
    Line(p, "@PJL SET ZEPUNITOFMEASURE=", "MILLIMETER");
    // Rounds up to whole millimetres, so 2101 is sent as 211.
    LineNumber(p, "@PJL SET ZEPXDIMENSIONMILLIMETER=", (x + 9) / 10);
    LineNumber(p, "@PJL SET ZEPYDIMENSIONMILLIMETER=", (y + 9) / 10);
  } else if (longPaper) {
    const long h = Portrait(p) ? length : width, w = Portrait(p) ? width : length;
    const long m = p->devmode.lpUiMargin.get(), n = ConnectedPages(p);
    // The margin is in 1/600 inch and t in tenths of a millimetre: 600 gives 76350 / 300 = 254,
    // one inch.
    const long t = (m * 127 + 150) / 300;
    // n pages have n - 1 joints, and each of the two sums is rounded up by itself. Two pages of
    // 9000 with a margin of 600 give 26 + 1800 = 1826 mm.
    const long mm = (t * (n - 1) + 9) / 10 + (h * n + 9) / 10;
    Line(p, "@PJL SET ZEPUNITOFMEASURE=", "INCH");
    FormatScaledDecimal(v, static_cast<int>((w * 100 + 1270) / 2540));
    Line(p, "@PJL SET ZEPXDIMENSIONINCH=", v);
    FormatScaledDecimal(v, static_cast<int>((mm * 1000 + 1270) / 2540));
    Line(p, "@PJL SET ZEPYDIMENSIONINCH=", v);
    LineNumber(p, "@PJL SET ZEPXDIMENSIONDPI=", (w * 3000 + 1270) / 2540);
    // The same length in dots at 300 dpi, where m >> 1 converts the margin from 600 dpi. Two pages
    // of 9000 with a margin of 600 give 10629 * 2 + 300 = 21558. The division comes before the
    // product, so each page counts whole dots.
    LineNumber(p, "@PJL SET ZEPYDIMENSIONDPI=", h * 300 / 254 * n + (m >> 1) * (n - 1));
  } else {
    const long x1 = Portrait(p) ? width : length;
    long y1 = Portrait(p) ? length : width;
    // For these papers the envelope-mode models get the width in both dimensions.
    if (EnvMode(p) && OneOf(Paper(p), {73, 74, 91, 259, 271, 274})) y1 = x1;
    LineNumber(p, "@PJL SET ZEPXDIMENSIONMILLIMETER=", Paper(p) == 258 ? 77 : (x1 + 9) / 10);
    LineNumber(p, "@PJL SET ZEPYDIMENSIONMILLIMETER=", (y1 + 9) / 10);
  }
}

void ImageShiftAndTrayLines(PclPdev* p, const PclPaper& row, WORD pageKind, bool longPaper) {
  const SHORT paper = Paper(p);
  if (Caps(p) & kCapA3Printer) {
    switch (paper) {
      case 72: Line(p, "@PJL SET ZEPXIMAGESHIFT=-17.00"); break;
      case 73: Line(p, "@PJL SET ZEPXIMAGESHIFT=-13.00"); break;
      case 74: Line(p, "@PJL SET ZEPXIMAGESHIFT=-9.00"); break;
      case 274: Line(p, "@PJL SET ZEPXIMAGESHIFT=-14.00"); break;
      default: break;
    }
  }
  if (paper == 258) Line(p, "@PJL SET ZEPXIMAGESHIFT=6.50");
  if (EnvMode(p) && OneOf(paper, {71, 72, 73, 74, 91, 259, 263, 271, 274})) Line(p, "@PJL SET INTRAY1SIZE=", "CUSTOM");
  const auto& d = p->devmode.pub;
  // The continuous form is announced only if the DEVMODE marks its source field as valid and names
  // bin 4 or 257.
  if (longPaper && (d.dmFields.get() & DM_DEFAULTSOURCE) && (d.dmDefaultSource.get() == 4 || d.dmDefaultSource.get() == 257))
    Line(p, "@PJL SET INTRAY1SIZE=", "CONTINUOUSFORM");
  const DWORD trays = p->caps.intrayType.get();
  // Bit 0x8000 adds the tray the page is fed from, even when that tray's own bit is clear. Tray 4
  // has no kinds and so depends on its bit alone.
  const bool any = trays & 0x8000;
  struct Tray {
    DWORD bit;
    std::initializer_list<int> kinds;
    const char* prefix;
  };
  const Tray kTrays[] = {
      {0x1, {1}, "@PJL SET INTRAY2SIZE="},        {0x2, {259}, "@PJL SET INTRAY3SIZE="},
      {0x4, {260}, "@PJL SET INTRAY5SIZE="},      {0x8, {261}, "@PJL SET INTRAY6SIZE="},
      {0x10, {262}, "@PJL SET INTRAY7SIZE="},     {0x20, {257, 4}, "@PJL SET INTRAY1SIZE="},
      {0x40, {}, "@PJL SET INTRAY4SIZE="},
  };
  // pjlName goes through LineKeyword, which adds no LF, so the table's text has to end with its
  // own.
  for (const Tray& t : kTrays)
    if ((trays & t.bit) || (any && OneOf(pageKind, t.kinds))) LineKeyword(p, t.prefix, row.pjlName);
}

// A glossy medium replaces the weight line instead of adding to it, and without a numbered tray
// nothing is written at all.
void MediaLines(PclPdev* p, const MediaMapping& m, WORD media) {
  if (Glossy(media)) {
    if (const int tray = TrayOfKind(m.kind)) {
      char prefix[56];
      FormatText(prefix, sizeof prefix, "@PJL SET ZEPENHANCEDMEDIATYPEINTRAY%d=", tray);
      Line(p, prefix, "GLOSSY");
    }
    return;
  }
  WriteMediaInTrayPjl(p, m.kind, m.weight);
}

void CopiesLines(PclPdev* p, bool longPaper) {
  const long c = static_cast<long>(p->copies);
  const WORD jobType = p->devmode.jobType.get();
  // A single long sheet gets no copy lines, provided the default count is below 2 as well.
  if (longPaper && c < 2 && p->devmode.defaultCopies.get() < 2) return;
  const int collate = JobCollate(p->devmode);
  long q, k;
  // QTY counts whole sets and COPIES repeats of each page. Five collated copies give QTY=5 and
  // COPIES=1, five uncollated ones QTY=1 and COPIES=5. Job type 1 asks for one set fewer, here 4,
  // but keeps a single copy at 1.
  if (jobType == 1) q = c == 1 ? 1 : c - 1, k = 1;
  else if (jobType == 2) q = 1, k = 1;
  else if (collate == 1 && c > 1) q = c, k = 1;
  else q = 1, k = c;
  LineNumber(p, "@PJL SET QTY=", q);
  LineNumber(p, "@PJL SET COPIES=", k);
}

// dmBitsPerPel serves as a rendering choice here: 4 and 5 select words with more levels. On the
// short-menu models a vertical resolution of 1200 wins over it, while the other models look at it
// only at 600.
const char* ResolutionWord(const PclPdev* p) {
  const auto& d = p->devmode.pub;
  const SHORT y = d.dmYResolution.get();
  const DWORD bits = d.dmBitsPerPel.get();
  const bool fine = p->resolutionClass & 1;
  if (ShortMenu(p)) {
    if (y == 1200) return "X1200Y1200LEVEL2";
    if (bits == 4) return "X1200Y600LEVEL16";
    if (bits == 5) return "X600Y600LEVEL32";
    return fine ? "X600Y1200LEVEL2" : "X600Y600LEVEL2";
  }
  if (y == 600) {
    if (bits == 5) return "X600Y600LEVEL4";
    return fine ? "X600Y1200LEVEL2" : "X600Y600LEVEL2";
  }
  return "X600Y600LEVEL2";
}

void TonerSaveLines(PclPdev* p) {
  const SHORT item = p->devmode.tonerSaveItem.get();
  const SHORT save = p->devmode.tonerSave.get();
  // A negative item means that the newer setting is not in use, and the older tonerSave field
  // decides. Models up to id 8 then get the ZEP lines, higher ones ECONOMODE.
  if (item < 0) {
    if (p->caps.modelId.get() <= 8) {
      if ((Colour(p) || p->devmode.monoTonerSave.get()) && save == 1) {
        Line(p, "@PJL SET ZEPTONERSAVEMODE=", "ON");
        const SHORT value = (Colour(p) ? p->devmode.tonerSaveColor : p->devmode.tonerSaveMono).get();
        // A value of 30 is not sent, so the printer keeps its own.
        if (value != 30) LineNumber(p, "@PJL SET ZEPTONERSAVEVALUE=", value);
      } else {
        Line(p, "@PJL SET ZEPTONERSAVEMODE=", "OFF");
      }
    } else {
      Line(p, "@PJL SET ECONOMODE=", save == 1 ? "ON" : save == 2 ? "LIGHT" : "OFF");
    }
  } else if (item == 1) {
    Line(p, "@PJL SET ZEPTONERSAVEMODE=", "OFF");
    Line(p, "@PJL SET ZEPTONERSAVEVALUE=", "0");
  } else if (item >= 2 && item <= 4) {
    // Items 2, 3 and 4 stand for 15, 35 and 50. An item above 4 writes no mode line, only the
    // black preservation line below.
    static const int kValue[] = {15, 35, 50};
    Line(p, "@PJL SET ZEPTONERSAVEMODE=", "ON");
    LineNumber(p, "@PJL SET ZEPTONERSAVEVALUE=", kValue[item - 2]);
  }
  Line(p, "@PJL SET ZEPTONERSAVEBLACKPRESERVATION=", item != 1 && p->devmode.tonerSave100.get() ? "ON" : "OFF");
}

// Bins 17 and 18 are the same output bin and differ in the inverter. WriteFinishingPjl staples and
// punches only for 18. Other numbers write nothing.
void OutputBinLines(PclPdev* p) {
  switch (p->devmode.outputBin.get()) {
    case 0: Line(p, "@PJL SET OUTBIN=", "UPPER"); break;
    case 1: Line(p, "@PJL SET OUTBIN=", "LOWER"); break;
    case 17:
      Line(p, "@PJL SET OUTBIN=", "OPTIONALOUTBIN1");
      Line(p, "@PJL SET ZEPPAPERINVERTER=OFF");
      break;
    case 18:
      Line(p, "@PJL SET OUTBIN=", "OPTIONALOUTBIN1");
      Line(p, "@PJL SET ZEPPAPERINVERTER=ON");
      break;
    default: break;
  }
}

void BlackGeneration(PclPdev* p) {
  // The black finish setting applies only when both fields are nonzero; otherwise the automatic
  // colour setting decides.
  const bool fromFinish = p->devmode.colorMode.get() && p->devmode.colorTab.get();
  const SHORT mode = (fromFinish ? p->devmode.blackFinishMode : p->devmode.autoColorBlackMode).get();
  const char *value = nullptr, *text = "@PJL SET ZEPTEXTBKGENERATEMODE=AUTO";
  switch (mode) {
    case 0: value = "IMAGE1GRAPHIC1"; break;
    case 1:
      // With true black off for graphics, mode 1 keeps graphics in mode 1 and moves only the text
      // to MODE2.
      if (p->devmode.graphicsTrueBlackOff.get())
        value = "IMAGE1GRAPHIC1", text = "@PJL SET ZEPTEXTBKGENERATEMODE=MODE2";
      else value = "IMAGE1GRAPHIC2";
      break;
    case 2: value = "IMAGE2GRAPHIC1"; break;
    case 3:
      value = "IMAGE2GRAPHIC2";
      // Clears the flag that ColourLines tests afterwards, but only if the mode came from the
      // automatic setting.
      if (!fromFinish) p->devmode.blackFinishFlag.set(0);
      break;
    default: return;
  }
  Line(p, "@PJL SET ZEPBKGENERATEMODE=", value);
  Line(p, text);
}

void ColourLines(PclPdev* p) {
  const auto& d = p->devmode.pub;
  // The short-menu models get their own set of lines and return early, so none of the ZEP colour
  // lines below reach them.
  if (ShortMenu(p)) {
    Line(p, Colour(p) ? "@PJL SET RENDERMODE=COLOR" : "@PJL SET RENDERMODE=GRAYSCALE");
    if (p->devmode.colorMode.get() == 1 && p->devmode.colorTab.get() == 1)
      Line(p, "@PJL COMMENT EFIPJL SET TONERREDUCTION=",
           (p->devmode.renderOptions.get() & 0x4) ? "GENERICON" : "GENERICOFF");
    auto text = [&](const std::string& value, const char* prefix) {
      if (!value.empty()) Line(p, prefix, "\"" + value + "\"");
    };
    text(WideField(p->devmode.jobText1), "@PJL COMMENT EFIPJL SET CUSTOM1=");
    text(WideField(p->devmode.jobText2), "@PJL COMMENT EFIPJL SET CUSTOM2=");
    {
      // The department password goes out as typed; the copy is wiped.
      std::string password = WideField(p->devmode.jobText3);
      text(password, "@PJL COMMENT EFIPJL SET DEPTPASSWORD=");
      SecureZeroMemory(password.data(), password.size());
    }
    text(WideField(p->devmode.jobText4), "@PJL COMMENT EFIPJL SET CUSTOM3=");
    if (Has(p, kEsc11052)) {
      Raw(p, "@PJL COMMENT EFIPJL SET EFIUATAG=\"");
      RawSlot(p, kEsc11052);
      Raw(p, "\"\n");
    }
    if (Has(p, kEsc11053)) {
      const EscapeBuffer& e = Slot(p, kEsc11053);
      const std::string name(reinterpret_cast<const char*>(e.data), strnlen(reinterpret_cast<const char*>(e.data), e.size));
      Raw(p, "@PJL COMMENT EFIPJL SET EFFOR=\"" + Clean(name) + "\"\n");
    }
    return;
  }
  if (!Colour(p)) {
    Line(p, "@PJL SET RENDERMODE=GRAYSCALE");
  } else {
    Line(p, "@PJL SET RENDERMODE=COLOR");
    const bool fine = p->devmode.blackFinishDerived.get() || d.dmBitsPerPel.get() == 5;
    Line(p, "@PJL SET LPARM:PCL ZEPCOLORSCREEN=", fine ? "FINESCREEN" : "NORMAL");
    const BYTE matching = p->devmode.gproColor[kGproMode];
    // Tab 2 with matching 0 or 1 sends the user's profiles, and matching 2 a fixed set of values.
    // Everything else goes the ASIC way, where BlackGeneration decides about black.
    if (p->devmode.colorTab.get() == 2 && matching <= 1) {
      Line(p, "@PJL SET ZEPCOLORROUTE=CUSTOM");
      WriteColorMatchingPjl(p);
    } else if (p->devmode.colorTab.get() == 2 && matching == 2) {
      Line(p, "@PJL SET ZEPBKGENERATEMODE=", "IMAGE1GRAPHIC1");
      Line(p, "@PJL SET ZEPTEXTBKGENERATEMODE=AUTO");
      Line(p, "@PJL SET ZEPCOLOROPERATIONTYPE=", "QUALITY");
      Line(p, "@PJL SET ZEPBKPRESERVATIONMODE=", "DISABLE");
    } else {
      Line(p, "@PJL SET ZEPCOLORROUTE=ASIC");
      BlackGeneration(p);
    }
  }
  // The flag has to be read here and not earlier, since WriteColorMatchingPjl or BlackGeneration
  // may just have cleared it.
  Line(p, p->devmode.blackFinishFlag.get() == 1 ? "@PJL SET LPARM:PCL ZEPTRUEBLACK=OFF"
                                                 : "@PJL SET LPARM:PCL ZEPTRUEBLACK=ON");
  if (Colour(p)) {
    Line(p, p->devmode.graphicsTrueBlackOff.get() ? "@PJL SET LPARM:PCL ZEPGRAPHICTRUEBLACK=OFF"
                                                  : "@PJL SET LPARM:PCL ZEPGRAPHICTRUEBLACK=ON");
    Line(p, "@PJL SET LPARM:PCL ZEPTEXTTRUEBLACK=ON");
  }
  Line(p, "@PJL SET LPARM:PCL ZEPPENWIDTHADJUST=", (p->devmode.detailBits.get() & 0x8) ? "ON" : "OFF");
}

void ColourAppearanceBlocks(PclPdev* p) {
  if (ShortMenu(p) || p->devmode.colorMode.get() != 1 || p->devmode.colorTab.get() != 1) return;
  const DriverDevmode& dm = p->devmode;
  struct Block {
    const ze::LeI16& count;
    const BYTE* bytes;
    const char* line;
  } const kBlocks[] = {{dm.cmLengthT, dm.cmBlockT, "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENT DATA=H000000E4\n"},
                       {dm.cmLengthV, dm.cmBlockV, "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENV DATA=H000000E4\n"}};
  for (const Block& b : kBlocks) {
    const WORD count = static_cast<WORD>(b.count.get());
    // An empty block is not sent. A count of 255 or more is refused before the loop reads any
    // bytes.
    if (count == 0 || count >= 255) continue;
    BYTE sum = 0;
    for (WORD i = 0; i < count; ++i) sum = static_cast<BYTE>(sum + b.bytes[i]);
    // The byte behind the data is a checksum: data and checksum add up to 85 modulo 256. Data
    // summing to 48 needs 37 there; a block that does not match is left out silently.
    if (static_cast<BYTE>(85 - sum) != b.bytes[count]) continue;
    Raw(p, b.line);
    Raw(p, b.bytes, count);
    Raw(p, kUel);
  }
}

bool ToFile(const PclPdev* p) {
  // Both slots have to be filled; with one of them missing the job counts as going to a printer.
  if (!Has(p, kEscPort) || !Has(p, kEscHost)) return false;
  auto file = [](std::string s) {
    // Only ASCII letters are raised, so the comparison does not depend on the locale.
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s == "FILE:";
  };
  return file(EscapeText(p, kEscPort)) || file(EscapeText(p, kEscHost));
}

// Code printing needs the model's capability, the Japanese country setting and a job that does not
// go to a file. Type 1 sends the trust block, but only with codePrint set. Other types send
// prepared fill data if there is any and otherwise a block built from the time and the document
// name.
void CodePrint(PclPdev* p) {
  if (!(Caps(p) & kCapValCode) || !IsJapanCountry() || ToFile(p)) return;
  if (p->devmode.codePrintType.get() != 1) {
    if (Has(p, kEsc11051)) WriteValcodeFillData(p);
    else WriteValcodeProtec(p);
  } else if (p->devmode.codePrint.get()) {
    WriteValcodeTrust(p);
  }
  if (p->devmode.codePrintPassword.get() && (p->devmode.codePrintMode.get() == 0 || EscapeText(p, kEsc11042, 1) == "1"))
    WriteNoValcodePass(p);
}

void PclJobStart(PclPdev* p) {
  SwitchToPcl(p);
  // The literal is split because E is a hex digit and would be read as part of the \x1B escape.
  Raw(p, "\x1B" "E");
  // The reset goes out through Raw, not PclEmitEscape, so the state of the escape sequence is set
  // by hand.
  p->lastFinal = TRUE;
  WritePclStateStart(p);
  if (ShortMenu(p) && p->devmode.colorMode.get()) PclEmitEscape(p, "\x1B*t", 'i', "1.000", TRUE);
  char dpi[8];
  FormatText(dpi, sizeof dpi, "%d", static_cast<int>(p->devmode.pub.dmYResolution.get()));
  PclEmitEscape(p, "\x1B&u", 'd', dpi, TRUE);
  PclEmitEscape(p, "\x1B*t", 'r', dpi, TRUE);
  WriteJobCopiesAndDuplex(p);
}

}  // namespace

BOOL WriteVectorJobHeader(PclPdev* p) {
  const auto& d = p->devmode.pub;
  WORD pageBin, pageMedia;
  PageBinAndMedia(p, &pageBin, &pageMedia);
  const bool mpManual = p->devmode.mpTrayIsManual.get();
  // page describes the sheet about to be printed, possibly a cover; regular describes the job's
  // ordinary sheets. Both are needed when the job opens with its cover.
  const MediaMapping page = PclMediaTypeName(p, pageBin, pageMedia, mpManual);
  const MediaMapping regular =
      PclMediaTypeName(p, static_cast<WORD>(d.dmDefaultSource.get()), p->devmode.mediaType, mpManual);
  const bool longPaper = IsLongPaper(&p->caps, static_cast<WORD>(Paper(p)));
  const WORD jobType = p->devmode.jobType.get();

  SwitchToPcl(p);
  // This slot goes out before the first UEL, so its bytes stand ahead of the PJL.
  RawSlot(p, kEsc11054);
  Raw(p, kUel);
  bool ownName = true;
  if (longPaper || jobType == 1 || jobType == 2) {
    PasswordLine(p, longPaper, jobType);
  } else {
    ownName = false;
    if ((p->devmode.installedOptions.get() & kOptHardDisk) && (p->devmode.detailBits.get() & 0x40))
      Line(p, "@PJL ZEPSPOOL MODE=ALL");
  }
  // Jobs that sent a password line take the name from DocumentNameText, the others the cleaned
  // slot text of at most 511 bytes.
  const std::string name = ownName ? DocumentNameText(p) : Clean(EscapeText(p, kEscDocName, 511));
  Raw(p, "@PJL JOB NAME = \"" + name + "\"\n");
  RawSlot(p, kEsc11050);
  if ((Caps(p) & kCapValCode) && Has(p, kEscMac))
    Raw(p, "@PJL ZEPAUXJOBINFO DATA=\"NetAddress=" + Clean(EscapeText(p, kEscMac)) + "\"\r\n");
  Raw(p, "@PJL RDYMSG DISPLAY = \"\"\n");
  if (longPaper) LongPaperLines(p);
  CommentLines(p);

  const PclPaper& row = FindPclPaper(Paper(p));
  const bool freeSize = FreeSize(row.paper);
  // Has to precede PaperSizeLines, which chooses inches or millimetres by this flag. It is only
  // ever set here, never cleared.
  if (InchPaper(row.paper)) p->vec.inchFlag = true;
  PaperSizeCheckLines(p, pageBin, freeSize);
  TrayPaperLines(p, row.paper);
  Line(p, "@PJL SET MANUALFEED=OFF");
  PaperSizeLines(p, freeSize, longPaper);
  ImageShiftAndTrayLines(p, row, page.kind, longPaper);
  // A job that opens with its cover announces the ordinary medium as well, and before the cover's
  // own.
  if (IsCoverPage(p)) MediaLines(p, regular, p->devmode.mediaType);
  MediaLines(p, page, pageMedia);
  for (const char* l : {"@PJL SET MEDIASRCMANUAL=2", "@PJL SET MEDIASRCINTRAY1=4", "@PJL SET MEDIASRCINTRAY2=1",
                        "@PJL SET MEDIASRCINTRAY3=5", "@PJL SET MEDIASRCINTRAY4=6", "@PJL SET MEDIASRCINTRAY5=20",
                        "@PJL SET MEDIASRCINTRAY6=21", "@PJL SET MEDIASRCINTRAY7=22"})
    Line(p, l);
  CopiesLines(p, longPaper);
  Line(p, "@PJL SET ZEPRESOLUTION=", ResolutionWord(p));
  Line(p, longPaper ? "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D8" : "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6");
  if (p->devmode.colorProcessMode.get() == 1) Line(p, "@PJL SET ZEPCOLORPROCESSMODE=TYPE1");
  if (p->devmode.colorProcessMode.get() == 2) Line(p, "@PJL SET ZEPCOLORPROCESSMODE=TYPE2");
  TonerSaveLines(p);
  OutputBinLines(p);
  // The returned edge is not needed here; it stays available in vec.bindingEdge.
  WriteFinishingPjl(p);
  Line(p, p->devmode.autoTray.get() ? "@PJL SET ZEPAUTOTRAYSWITCH=ON" : "@PJL SET ZEPAUTOTRAYSWITCH=OFF");
  ColourLines(p);
  ColourAppearanceBlocks(p);
  Line(p, "@PJL SET ZEPDRUMCLEANINGMODE=", (p->devmode.detailBits.get() & 0x20) ? "ON" : "OFF");
  if (p->devmode.cmyDensity.get() == 17) Line(p, "@PJL SET ZEPCMY100PERCENTDENSITY=ENABLE");
  if (p->devmode.cmyDensity.get() == 18) Line(p, "@PJL SET ZEPCMY100PERCENTDENSITY=DISABLE");
  CodePrint(p);
  if (p->devmode.flateCompression.get() == 1 && p->devmode.flateLevel.get())
    LineNumber(p, "@PJL COMMENT COMPRESSION:FLATE LEVEL:", p->devmode.flateLevel.get());
  // Only the first page announces manual duplex.
  if (ManualDuplexPages(p) && p->pageCount == 0) {
    Line(p, "@PJL SET ZEPMANUALDUPLEX=", "ON");
    Line(p, "@PJL SET ZEPNOTIFYPAPERSIDE=", "OFF");
  }
  // From this line on the printer reads PCL, so every PJL line has to come before it.
  Line(p, "@PJL ENTER LANGUAGE=PCL");
  PclJobStart(p);
  return TRUE;
}
