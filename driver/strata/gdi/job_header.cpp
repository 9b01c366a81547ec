/*
 * Turns the job's devmode, stored texts and media choice into PJL and queues it through
 * StrataWriteSpool, so it shares the spool buffer and byte order of the page records.
 * StartStrataPage calls SelectStrataPageMedia, which maps source and media, finds the paper and,
 * when settings are due, passes the result to WriteStrataJobSettings. The job header has to come
 * before the first page, because the first settings part relies on the header's opening escape.
 * The functions share the StrataPdev: sheetsOutput and kPdevResend decide when settings are
 * written again.
 */
#include "driver/strata/gdi/job_header.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/common/gdi/format_text.h"
#include "driver/common/job/pjl_text.h"
#include "driver/strata/gdi/job_stream.h"
#include "xpsripfilter/records/pjl_setup.h"
#include "xpsripfilter/records/strata_stream.h"

namespace {

constexpr char kUel[] = "\x1B%-12345X@PJL\r\n";

// The result is dropped here: a failed print leaves kPdevWriteFailed in pdevFlags, and later spool
// writes then return FALSE.
void Put(StrataPdev* p, const std::string& s) {
  DWORD written = 0;
  StrataWriteSpool(p, s.data(), static_cast<DWORD>(s.size()), &written);
}

// A delivered job string as it may stand between quotes: control bytes and
// quotation marks blanked, cut to the cap on a character boundary.
std::string Text(const StrataPdev* p, StrataText which) {
  // The stored block need not end in a zero, so the length stops at the first zero byte or at
  // b.size.
  const StoredBlock& b = p->texts[which];
  if (!b.data) return {};
  const std::string_view raw(reinterpret_cast<const char*>(b.data), strnlen(reinterpret_cast<const char*>(b.data), b.size));
  const std::string_view front = raw.substr(0, FitPjlText(raw, kPjlTextCap));
  return SanitizePjlText(front, PjlTextForm::kBlank);
}

// The user id is the user text, or else the second user. A job name alone gives no line, since it
// is added only beside an account or user. With only a second user "bob" the line is USERID="bob"
// JOBNAME="".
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

}  // namespace

BOOL WriteStrataJobHeader(StrataPdev* p) {
  const StrataDevmode& dm = p->devmode;
  std::string s = kUel;
  const LONG jobType = DmGet16(dm, dmo::jobType);
  std::string name = "WindowsNT";
  if (jobType == 1 || jobType == 2) {
    // The PIN goes to the printer as it needs it; it is never logged.
    char t[64];
    // Bit 4 of pinKeeping selects ON: a value of 5 gives ON, 3 gives ONCE.
    FormatText(t, sizeof t, "%4d PERMANENT=%s", static_cast<int>(ze::LoadLe<uint32_t>(reinterpret_cast<const BYTE*>(&dm) + dmo::pin)),
               (DmGet16(dm, dmo::pinKeeping) & 4) ? "ON" : "ONCE");
    s += std::string(jobType == 1 ? "@PJL ZEPPROOF PASSWORD=" : "@PJL ZEPSECURE PASSWORD=") + t + "\n";
    // Replaces the default name even when no proof name was stored; the JOB line then carries an
    // empty name.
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
  // Tests for stored data, not for text: a block that is empty still gets its line, unlike the
  // application name above.
  for (const auto& a : kAux)
    if (p->texts[a.text].data) s += std::string("@PJL ZEPAUXJOBINFO DATA=\"") + a.key + "=" + Text(p, a.text) + "\"\n";
  Put(p, s);
  // The block goes out byte for byte after the PJL lines, without passing through Text.
  if (p->jobInfoBlock.data) {
    DWORD written = 0;
    StrataWriteSpool(p, p->jobInfoBlock.data, p->jobInfoBlock.size, &written);
  }
  return TRUE;
}

BOOL WriteStrataJobSettings(StrataPdev* p, const StrataPageMedia& m, BOOL firstPage) {
  const StrataDevmode& dm = p->devmode;
  const DEVMODEW& pub = dm.pub;
  zepxps::PjlPageSetup s;
  s.language = zepxps::PjlLanguage::kStrata;
  s.source = m.source;
  s.paper = m.paper;
  const LONG checks = DmGet16(dm, dmo::paperChecks);
  // Front trays are governed by bit 8 of the paper checks, other sources by bit 1.
  s.sizeCheck = zepxps::PjlFrontTray(m.source) ? (checks & 8) != 0 : (checks & 1) != 0;
  s.autoTraySwitch = DmGet16(dm, dmo::autoTraySwitch) != 0;
  // A proof prints one set now and holds the rest.
  const int n = p->copies;
  int q = 1, c = n;
  // With n = 5, a proof gives q 4 and c 1, printer collation q 5 and c 1, anything else q 1 and c
  // 5. A proof of one copy keeps q at 1 rather than 0.
  if (DmGet16(dm, dmo::jobType) == 1) q = n == 1 ? 1 : n - 1, c = 1;
  else if (DmGet16(dm, dmo::printerCollate) == 1) q = n, c = 1;
  s.qty = static_cast<DWORD>(q), s.copies = static_cast<DWORD>(c);
  s.writeDuplex = (pub.dmFields.get() & DM_DUPLEX) != 0;
  s.duplex = pub.dmDuplex.get() != 1;
  s.drumCleaning = (DmGet16(dm, dmo::pageFlags) & 0x20) != 0;
  s.manualFeed = DmGet16(dm, dmo::manualFeed) != 0;
  s.lowerBinsFeedTray2 = false;
  s.mediaWeight = m.weightText;
  s.installedTrays = static_cast<DWORD>(DmGet16(dm, dmo::installedTrays));
  s.enhancedMedia = m.glossy ? "GLOSSY\n" : nullptr;
  s.longEdge = p->rotate180 != 0;
  if (m.customSize) {
    // Tenths of a millimetre to tenths of an inch (hundredths rounded first) or to whole millimetres.
    LONG a = pub.dmPaperWidth.get(), b = pub.dmPaperLength.get();
    if (p->rotate180) std::swap(a, b);
    // A poster's turned sheets hold the page in the other orientation.
    const bool portrait = (pub.dmOrientation.get() == 1) != StrataPosterSheetsTurned(p);
    const LONG x = portrait ? a : b, y = portrait ? b : a;
    s.customInches = p->customUnitsInch != 0;
    s.inchLeadingZero = true;
    // 2100 (210 mm) becomes 827 hundredths, then 83 tenths, that is 8.3 inches.
    auto inch = [](LONG d) { return std::clamp<LONG>(((d * 1000 + 1270) / 2540 + 5) / 10, 0, 99999); };
    s.customX = s.customInches ? inch(x) : x / 10;
    s.customY = s.customInches ? inch(y) : y / 10;
  }
  s.fastMono = !StrataColourJob(p) && ((p->caps.flags.get() >> 28) & 1);
  s.effectiveBlockSize = static_cast<DWORD>(p->blockLines * p->bytesPerLine + 20);
  // Later pages follow binary page data, so they must first return the printer to PJL; the first
  // page is still in the header's PJL.
  std::string text = firstPage ? std::string() : std::string(kUel) + "@PJL RESET\n";
  Put(p, text + zepxps::PjlPageSetupLines(s));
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
  // The spool buffer prints by itself only when full, so the tail of the job would stay in memory
  // without this flush.
  StrataFlushSpool(p);
  return TRUE;
}

// The source sets a first name and the media type may then override it. Source 514 with type 10
// gives source 7, first "Transparency", then "Labels" with weight HEAVY.
void MapStrataMediaSelection(WORD source, WORD mediaType, BOOL, StrataPageMedia* m, const StrataPdev* p) {
  static const char* const kBySource[] = {"Plain", "Letterhead", "Transparency", "Labels", "Bond",
                                          "Recycled", "Card Stock", "Rough", "Glossy"};
  m->source = source;
  // Defaults come first because many source and type values below leave these fields untouched.
  m->mediaName = "";
  m->weightText = nullptr;
  m->glossy = false;
  if (source == 1 || source == 4 || (source >= 257 && source <= 262) || source == 7) {
    m->mediaName = mediaType ? "Plain" : "";
  } else if (source >= 512 && source <= 520) {
    m->source = 7;
    m->mediaName = kBySource[source - 512];
  } else if (source >= 521 && source <= 523 && p->modelCapBit25) {
    // Without the capability bit these sources keep their own number.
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
    // Makes the settings due below even when firstPage is false.
    p->pdevFlags |= kPdevResend;
    m->coverPage = true;
  }
  MapStrataMediaSelection(source, media, DmGet16(dm, dmo::manualFeed) != 0, m, p);
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  WORD wanted = paper;
  // Tests the mapped source, so it must follow MapStrataMediaSelection.
  if (p->paperFlag7 && paper == 9 && (m->source == 1 || m->source == 259 || m->source == 260)) wanted = 256;
  const zepxps::PjlPaper* listed = zepxps::FindPjlPaper(wanted);
  // An unlisted paper falls back to A4, which keeps the pointer valid for the reads below.
  m->paper = listed ? listed : &zepxps::PjlA4Paper();
  m->customSize = m->paper->custom;
  // Must be set before WriteStrataJobSettings reads it for the custom size; nothing here resets it
  // for later pages.
  if (m->paper->userForm) p->customUnitsInch = 1;
  const bool booklet = DmGet32(dm, dmo::layoutMode) == 1;
  // After a cover the ordinary source has to be announced again: at sheetsOutput 1 normally, at 2
  // for a booklet. A plain cover job of four pages thus writes settings for the first two only,
  // unless a resend is requested.
  const bool due = firstPage || (p->pdevFlags & kPdevResend) || (cover && p->sheetsOutput == 1 && !booklet) ||
                   (cover && p->sheetsOutput == 2 && booklet);
  if (due) WriteStrataJobSettings(p, *m, firstPage);
  // A resend request lasts for one page, so it is cleared once the settings have been written.
  p->pdevFlags &= ~kPdevResend;
}
