#include "driver/strata/gdi/job_header.h"

#include <cstring>
#include <string>

#include "driver/common/gdi/format_text.h"
#include "driver/common/job/pjl_text.h"
#include "driver/strata/gdi/job_stream.h"
#include "xpsripfilter/records/strata_stream.h"

namespace {

constexpr char kUel[] = "\x1B%-12345X@PJL\r\n";

struct PaperName {
  WORD id;
  const char* name;
  const char* longEdge;
};
constexpr PaperName kPapers[] = {
    {9, "A4", "A4LONGEDGE"}, {11, "A5", "A5"}, {70, "A6", "A6"}, {13, "B5", "B5LONGEDGE"}, {263, "CUSTOM", "CUSTOM"},
    {1, "LETTER", "LETTERLONGEDGE"}, {5, "LEGAL", "LEGAL"}, {14, "LEGAL13", "LEGAL13"}, {7, "EXECUTIVE", "EXECUTIVE"},
    {43, "JPOST", "JPOST"}, {82, "JPOSTD", "JPOSTD"}, {73, "ENVELOPE1", "ENVELOPE1"}, {74, "ENVELOPE2", "ENVELOPE2"},
    {91, "ENVELOPE3", "ENVELOPE3"}, {264, "ENVELOPECUSTOM", "ENVELOPECUSTOM"}, {27, "DL", "DL"}, {28, "C5", "C5"},
    {20, "COM10", "COM10"}, {37, "MONARCH", "MONARCH"}, {256, "CUSTOM", "CUSTOM"}, {19, "COM9", "COM9"},
    {30, "C4", "C4"}, {266, "A3NOBI", "A3NOBI"}, {8, "A3", "A3"}, {12, "B4", "B4"}, {267, "A3WIDE", "A3WIDE"},
    {268, "LEGAL135", "LEGAL135"}, {3, "TABLOID", "TABLOID"}, {269, "TABLOIDEXTRA", "TABLOIDEXTRA"},
    {270, "INDEXCARD", "INDEXCARD"}, {271, "ENVELOPE4", "ENVELOPE4"}, {272, "CUSTOM", "CUSTOM"},
    {273, "CUSTOM", "CUSTOM"}, {274, "CUSTOM", "CUSTOM"}, {69, "JPOSTD", "JPOSTD"}, {259, "ENVELOPE8", "ENVELOPE8"},
    {275, "CUSTOM", "CUSTOM"}, {276, "CUSTOM", "CUSTOM"}, {277, "CUSTOM", "CUSTOM"},
    {278, "SIXTEENK184X260", "SIXTEENK184X260"}, {279, "SIXTEENK195X270", "SIXTEENK195X270"}, {280, "ROC16K", "ROC16K"},
};

void Put(StrataPdev* p, const std::string& s) {
  DWORD written = 0;
  StrataWriteSpool(p, s.data(), static_cast<DWORD>(s.size()), &written);
}

std::string Number(const char* format, int v) {
  char text[128];
  FormatText(text, sizeof text, format, v);
  return text;
}

// A delivered job string as it may stand between quotes: control bytes and
// quotation marks blanked, cut to the cap on a character boundary.
std::string Text(const StrataPdev* p, StrataText which) {
  const StoredBlock& b = p->texts[which];
  if (!b.data) return {};
  const std::string_view raw(reinterpret_cast<const char*>(b.data), strnlen(reinterpret_cast<const char*>(b.data), b.size));
  const std::string_view front = raw.substr(0, FitPjlText(raw, kPjlTextCap));
  return SanitizePjlText(front, PjlTextForm::kBlank);
}

std::string AccountingLine(const StrataPdev* p) {
  const std::string account = Text(p, kTextAccountId), user = Text(p, kTextUserId);
  const std::string job = Text(p, kTextAccountJobName), second = Text(p, kTextSecondUser);
  const bool hasSecond = p->texts[kTextSecondUser].data && !second.empty();
  std::string line;
  if (!account.empty()) line = "@PJL ZEPJOBACCOUNTJOB JOBACCOUNTID=" + account;
  const std::string who = !user.empty() ? user : hasSecond ? second : std::string();
  const bool hasUser = !who.empty();
  if (hasUser) line += (line.empty() ? "@PJL ZEPJOBACCOUNTJOB USERID=\"" : " USERID=\"") + who + "\"";
  if (!job.empty() && (hasUser || !account.empty())) line += " JOBNAME=\"" + job + "\"";
  else if (job.empty() && user.empty() && hasSecond) line += " JOBNAME=\"\"";
  return line.empty() ? line : line + "\n";
}

int MediaTray(WORD source) {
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

}  // namespace

BOOL WriteStrataJobHeader(StrataPdev* p) {
  const StrataDevmode& dm = p->devmode;
  std::string s = kUel;
  const LONG jobType = DmGet16(dm, dmo::jobType);
  std::string name = "WindowsNT";
  if (jobType == 1 || jobType == 2) {
    // The PIN goes to the printer as it needs it; it is never logged.
    char t[64];
    FormatText(t, sizeof t, "%4d PERMANENT=%s", static_cast<int>(ze::LoadLe<uint32_t>(reinterpret_cast<const BYTE*>(&dm) + dmo::pin)),
               (DmGet16(dm, dmo::pinKeeping) & 4) ? "ON" : "ONCE");
    s += std::string(jobType == 1 ? "@PJL ZEPPROOF PASSWORD=" : "@PJL ZEPSECURE PASSWORD=") + t + "\n";
    name = Text(p, kTextProofName);
  } else if ((DmGet16(dm, dmo::options) & 2) && (DmGet16(dm, dmo::pageFlags) & 0x40)) {
    s += "@PJL ZEPSPOOL MODE=ALL\n";
  }
  s += "@PJL JOB NAME = \"" + name + "\"\n";
  s += "@PJL RDYMSG DISPLAY = \"\"\n";
  if (const std::string app = Text(p, kTextAppName); !app.empty())
    s += "@PJL ZEPAUXJOBINFO DATA=\"ApplicationName=" + app + "\"\n";
  s += AccountingLine(p);
  static const struct {
    StrataText text;
    const char* key;
  } kAux[] = {{kTextDocumentName, "DocumentName"}, {kTextUserName, "UserName"}, {kTextComputerName, "ComputerName"},
              {kTextReceptionTime, "ReceptionTime"}, {kTextPortName, "PortName"}};
  for (const auto& a : kAux)
    if (p->texts[a.text].data) s += std::string("@PJL ZEPAUXJOBINFO DATA=\"") + a.key + "=" + Text(p, a.text) + "\"\n";
  Put(p, s);
  if (p->jobInfoBlock.data) {
    DWORD written = 0;
    StrataWriteSpool(p, p->jobInfoBlock.data, p->jobInfoBlock.size, &written);
  }
  return TRUE;
}

BOOL WriteStrataJobSettings(StrataPdev* p, const StrataPageMedia& m, BOOL firstPage) {
  const StrataDevmode& dm = p->devmode;
  const DEVMODEW& pub = dm.pub;
  std::string s;
  if (!firstPage) s += std::string(kUel) + "@PJL RESET\n";
  const bool front = m.source == 4 || m.source == 257;
  const LONG checks = DmGet16(dm, dmo::paperChecks);
  if (front ? (checks & 8) : (checks & 1)) {
    s += "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n";
    s += (front && m.customSize) ? "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n" : "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE\n";
  } else {
    s += "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n@PJL SET ZEPPAPERSIZECHECK=DISABLE\n";
  }
  s += DmGet16(dm, dmo::autoTraySwitch) ? "@PJL SET ZEPAUTOTRAYSWITCH=ON\n" : "@PJL SET ZEPAUTOTRAYSWITCH=OFF\n";
  const int n = p->copies;
  int q = 1, c = n;
  if (DmGet16(dm, dmo::jobType) == 1) q = n == 1 ? 1 : n - 1, c = 1;
  else if (DmGet16(dm, dmo::printerCollate) == 1) q = n, c = 1;
  s += Number("@PJL SET QTY=%d\n", q) + Number("@PJL SET COPIES=%d\n", c);
  if (pub.dmFields.get() & DM_DUPLEX) s += pub.dmDuplex.get() == 1 ? "@PJL SET DUPLEX=OFF\n" : "@PJL SET DUPLEX=ON\n";
  s += (DmGet16(dm, dmo::pageFlags) & 0x20) ? "@PJL SET ZEPDRUMCLEANINGMODE=ON\n" : "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n";
  s += "@PJL SET RESOLUTION=600\n@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n";
  const char* tray = nullptr;
  switch (m.source) {
    case 1: tray = "TRAY1"; break;
    case 4:
    case 257:
      tray = "FRONTTRAY";
      s += DmGet16(dm, dmo::manualFeed) ? "@PJL SET MANUALFEED=ON\n" : "@PJL SET MANUALFEED=OFF\n";
      break;
    case 259: tray = "TRAY2"; break;
    case 260: tray = "TRAY3"; break;
    case 261: tray = "TRAY4"; break;
    case 262: tray = "TRAY5"; break;
    default: break;
  }
  if (tray) s += std::string("@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n@PJL SET ZEPPAPERFEED=") + tray + "\n";
  const int mediaTray = MediaTray(m.source);
  if (m.weightText) {
    if (mediaTray) {
      s += Number("@PJL SET ZEPMEDIAINTRAY%d=", mediaTray) + m.weightText;
    } else {
      const LONG trays = DmGet16(dm, dmo::installedTrays);
      const int extra = trays & 0xF;
      const bool list[8] = {false, true, true, extra >= 1, (trays & 0x100) != 0, extra >= 2, extra >= 3, extra >= 4};
      for (int t = 1; t <= 7; ++t)
        if (list[t]) s += Number("@PJL SET ZEPMEDIAINTRAY%d=", t) + m.weightText;
    }
  }
  if (m.glossy && mediaTray) s += Number("@PJL SET ZEPENHANCEDMEDIATYPEINTRAY%d=GLOSSY\n", mediaTray);
  if (m.customSize) {
    LONG a = pub.dmPaperWidth.get(), b = pub.dmPaperLength.get();
    if (p->rotate180) std::swap(a, b);
    const bool portrait = pub.dmOrientation.get() == 1;
    const LONG x = portrait ? a : b, y = portrait ? b : a;
    if (p->customUnitsInch) {
      auto inch = [](LONG d) {
        char t[16];
        FormatScaledDecimal(t, static_cast<int>(((d * 1000 + 1270) / 2540 + 5) / 10));
        return std::string(t);
      };
      s += "@PJL SET ZEPUNITOFMEASURE=INCH\n@PJL SET ZEPXDIMENSIONINCH=" + inch(x) + "\n@PJL SET ZEPYDIMENSIONINCH=" +
           inch(y) + "\n";
    } else {
      s += "@PJL SET ZEPUNITOFMEASURE=MILLIMETER\n" + Number("@PJL SET ZEPXDIMENSIONMILLIMETER=%d\n", x / 10) +
           Number("@PJL SET ZEPYDIMENSIONMILLIMETER=%d\n", y / 10);
    }
  }
  const PaperName& row = kPapers[m.paperIndex];
  s += std::string("@PJL SET PAPER=") + (p->rotate180 ? row.longEdge : row.name) + "\n";
  if (!StrataColourJob(p) && ((p->caps.flags.get() >> 28) & 1)) s += "@PJL SET ZEPMONOPRINTSPEED=FASTMONO\n";
  s += Number("@PJL SET STRATAEFFECTIVEBLOCKSIZE=%d\n", static_cast<int>(p->blockLines * p->bytesPerLine + 20));
  s += "@PJL ENTER LANGUAGE=STRATA\n";
  Put(p, s);
  if (p->keyCommandEnabled) {
    BYTE key[zepxps::kStrataKeyCommandRecordSize];
    zepxps::BuildStrataKeyCommandRecord(key);
    DWORD written = 0;
    StrataWriteSpool(p, key, sizeof key, &written);
  }
  return TRUE;
}

BOOL WriteStrataJobEnd(StrataPdev* p) {
  Put(p, std::string(kUel) + "@PJL EOJ NAME = \"End \"\n\x1B%-12345X");
  StrataFlushSpool(p);
  return TRUE;
}

void MapStrataMediaSelection(WORD source, WORD mediaType, BOOL, StrataPageMedia* m, const StrataPdev* p) {
  static const char* const kBySource[] = {"Plain", "Letterhead", "Transparency", "Labels", "Bond",
                                          "Recycled", "Card Stock", "Rough", "Glossy"};
  m->source = source;
  m->mediaName = "";
  m->weightText = nullptr;
  m->glossy = false;
  if (source == 1 || source == 4 || (source >= 257 && source <= 262) || source == 7) {
    m->mediaName = mediaType ? "Plain" : "";
  } else if (source >= 512 && source <= 520) {
    m->source = 7;
    m->mediaName = kBySource[source - 512];
  } else if (source >= 521 && source <= 523 && p->modelCapBit25) {
    m->source = 7;
  }
  switch (mediaType) {
    case 1: m->weightText = "LIGHT\n"; break;
    case 2: m->weightText = "MEDIUMLIGHT\n"; break;
    case 3: m->weightText = "MEDIUM\n"; break;
    case 4: m->weightText = "MEDIUMHEAVY\n"; break;
    case 5: m->weightText = "HEAVY\n"; break;
    case 7: m->mediaName = "Transparency"; break;
    case 9: m->weightText = "ULTRAHEAVY\n"; break;
    case 10: m->weightText = "HEAVY\n", m->mediaName = "Labels"; break;
    case 11: m->weightText = "ULTRAHEAVY\n", m->mediaName = "Labels"; break;
    case 12:
    case 13:
    case 14:
    case 15: m->glossy = true, m->mediaName = "Glossy"; break;
    case 17:
    case 18:
    case 19:
    case 20: {
      static const char* const kUser[] = {"USERTYPE1", "USERTYPE2", "USERTYPE3", "USERTYPE4"};
      m->mediaName = kUser[mediaType - 17];
      break;
    }
    case 22: m->mediaName = "USERTYPE5"; break;
    case 23: m->weightText = "ULTRAHEAVY2\n"; break;
    default: break;
  }
}

void SelectStrataPageMedia(StrataPdev* p, StrataPageMedia* m, BOOL firstPage) {
  const StrataDevmode& dm = p->devmode;
  const bool cover = DmGet16(dm, dmo::coverEnable) != 0;
  WORD source = static_cast<WORD>(dm.pub.dmDefaultSource.get()), media = static_cast<WORD>(DmGet16(dm, dmo::mediaType));
  m->coverPage = false;
  if (p->sheetsOutput == 0 && cover) {
    source = static_cast<WORD>(DmGet16(dm, dmo::coverSource));
    media = static_cast<WORD>(DmGet16(dm, dmo::coverMedia));
    p->pdevFlags |= kPdevResend;
    m->coverPage = true;
  }
  MapStrataMediaSelection(source, media, DmGet16(dm, dmo::manualFeed) != 0, m, p);
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  WORD wanted = paper;
  if (p->paperFlag7 && paper == 9 && (m->source == 1 || m->source == 259 || m->source == 260)) wanted = 256;
  m->paperIndex = 0;
  for (size_t i = 0; i < std::size(kPapers); ++i)
    if (kPapers[i].id == wanted) {
      m->paperIndex = static_cast<int>(i);
      break;
    }
  const WORD id = kPapers[m->paperIndex].id;
  m->customSize = id == 256 || id == 263 || id == 264 || (id >= 275 && id <= 277) || id >= 284;
  if (id >= 275 && id <= 277) p->customUnitsInch = 1;
  const bool booklet = DmGet32(dm, dmo::layoutMode) == 1;
  const bool due = firstPage || (p->pdevFlags & kPdevResend) || (cover && p->sheetsOutput == 1 && !booklet) ||
                   (cover && p->sheetsOutput == 2 && booklet);
  if (due) WriteStrataJobSettings(p, *m, firstPage);
  p->pdevFlags &= ~kPdevResend;
}
