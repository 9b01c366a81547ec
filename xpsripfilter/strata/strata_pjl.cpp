#include "xpsripfilter/strata/strata_pjl.h"

#include <cstdio>

namespace zepxps {

namespace {

bool IsFrontTray(WORD source) { return source == kBinManual || source == kBinFrontTray; }

// The feed tray named by the ZEPPAPERFEED line; null for sources without one.
const char* FeedTray(WORD source) {
  switch (source) {
    case 1: return "TRAY1\n";
    case 2:
    case 258:
    case 259: return "TRAY2\n";
    case 260: return "TRAY3\n";
    case 261: return "TRAY4\n";
    case 262: return "TRAY5\n";
    case kBinManual:
    case kBinFrontTray: return "FRONTTRAY\n";
    default: return nullptr;
  }
}

bool GlossyMediaType(WORD media_type) {
  return media_type == 11 || media_type == 24 || media_type == 25 || media_type == 26;
}

}  // namespace

int StrataMediaTrayOfSource(WORD source) {
  switch (source) {
    case kBinManual:
    case kBinFrontTray: return 1;
    case 1: return 2;
    case 259: return 3;
    case 258: return 4;
    case 260: return 5;
    case 261: return 6;
    case 262: return 7;
    default: return 0;
  }
}

void WriteStrataPaperSizeChecks(COutputBuffer& out, bool front_tray, bool check_on, bool custom_paper) {
  if (!check_on) {
    WritePjlText(out, "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n");
    WritePjlText(out, "@PJL SET ZEPPAPERSIZECHECK=DISABLE\n");
    return;
  }
  WritePjlText(out, "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n");
  WritePjlText(out, front_tray && custom_paper ? "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n"
                                               : "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE\n");
}

DWORD StrataEffectiveBlockSize(DWORD width, DWORD bits_per_pixel) {
  // Unsigned on purpose: a page narrower than the margins wraps, as the printer's own drivers do.
  return ((width * 6 / 254 - 193) >> 3) * bits_per_pixel * 256 + 20;
}

void WriteStrataFilterJobHeader(COutputBuffer& out, const JobSettings& job, const PageSettings& page,
                                const JobInfoWriter& job_info, bool* header_written) {
  if (page.flags == 0) return;
  out.Append("\x1B%-12345X@PJL\r\n");
  if (page.flags & kPageFlagJobStart) {
    WritePjlText(out, "@PJL JOB NAME = ", "\"WindowsNT\"", "\n");
    WritePjlText(out, "@PJL RDYMSG DISPLAY = ", "\"\"", "\n");
    if (job_info) job_info(out);
    if (header_written) *header_written = true;
  } else {
    WritePjlText(out, "@PJL RESET\n");
  }

  const WORD source = page.pjl_source;
  const PjlPaperLookup paper = LookupPjlPaper(page.paper_code);
  const bool front = IsFrontTray(source);
  WriteStrataPaperSizeChecks(out, front, front ? job.media_check_mpt != 0 : job.media_check != 0, paper.custom);
  WritePjlText(out, "@PJL SET ZEPAUTOTRAYSWITCH=", PjlOnOff(job.auto_tray_switch));
  WritePjlNumberLine(out, "@PJL SET QTY=", job.collate ? job.copies : 1);
  WritePjlNumberLine(out, "@PJL SET COPIES=", job.collate ? 1 : job.copies);
  WritePjlText(out, "@PJL SET DUPLEX=", PjlOnOff(job.duplex != 0 || job.layout_type == kLayoutBooklet));
  WritePjlText(out, "@PJL SET ZEPDRUMCLEANINGMODE=", PjlOnOff(job.maintenance_cycle));
  WritePjlText(out, "@PJL SET RESOLUTION=", "600\n");
  WritePjlText(out, "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n");

  if (const char* tray = FeedTray(source)) {
    if (front) WritePjlText(out, "@PJL SET MANUALFEED=", PjlOnOff(job.manual_feed_mpt));
    WritePjlText(out, "@PJL SET ZEPTRAYSEQUENCE=", "PAPERFEEDTRAY\n");
    WritePjlText(out, "@PJL SET ZEPPAPERFEED=", tray);
  }

  const int media_tray = StrataMediaTrayOfSource(source);
  WriteMediaWeightLines(out, job, page, media_tray);
  if (page.enhanced_media && GlossyMediaType(page.media_type) && media_tray)
    WriteTrayLine(out, "@PJL SET ZEPENHANCEDMEDIATYPEINTRAY", media_tray, page.enhanced_media);

  WriteCustomPaperSizeLines(out, paper, page);

  const PjlPaperRow& row = PjlPaperRowAt(paper.row);
  WritePjlText(out, "@PJL SET PAPER=", job.long_edge_feed_mpt ? row.long_edge_word : row.word);
  WritePjlNumberLine(out, "@PJL SET STRATAEFFECTIVEBLOCKSIZE=",
                  StrataEffectiveBlockSize(page.paper_width, page.bits_per_pixel));
  WritePjlText(out, "@PJL ENTER LANGUAGE=STRATA\n");
}

}  // namespace zepxps
