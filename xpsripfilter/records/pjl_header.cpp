#include "xpsripfilter/records/pjl_header.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace zepxps {

namespace {

constexpr PjlPaperRow kPjlPaper[kPjlPaperRows] = {
    {9, "A4\n", "A4LONGEDGE\n"},
    {11, "A5\n", "A5\n"},
    {70, "A6\n", "A6\n"},
    {13, "B5\n", "B5LONGEDGE\n"},
    {1, "LETTER\n", "LETTERLONGEDGE\n"},
    {5, "LEGAL\n", "LEGAL\n"},
    {14, "LEGAL13\n", "LEGAL13\n"},
    {7, "EXECUTIVE\n", "EXECUTIVE\n"},
    {43, "JPOST\n", "JPOST\n"},
    {69, "JPOSTD\n", "JPOSTD\n"},
    {73, "ENVELOPE1\n", "ENVELOPE1\n"},
    {74, "ENVELOPE2\n", "ENVELOPE2\n"},
    {91, "ENVELOPE3\n", "ENVELOPE3\n"},
    {27, "DL\n", "DL\n"},
    {28, "C5\n", "C5\n"},
    {20, "COM10\n", "COM10\n"},
    {37, "MONARCH\n", "MONARCH\n"},
    {19, "COM9\n", "COM9\n"},
    {30, "C4\n", "C4\n"},
    {8, "A3\n", "A3\n"},
    {12, "B4\n", "B4\n"},
    {3, "TABLOID\n", "TABLOID\n"},
    {266, "A3NOBI\n", "A3NOBI\n"},
    {267, "A3WIDE\n", "A3WIDE\n"},
    {268, "LEGAL135\n", "LEGAL135\n"},
    {269, "TABLOIDEXTRA\n", "TABLOIDEXTRA\n"},
    {270, "INDEXCARD\n", "INDEXCARD\n"},
    {271, "ENVELOPE4\n", "ENVELOPE4\n"},
    {259, "ENVELOPE8\n", "ENVELOPE8\n"},
    {275, "CUSTOM\n", "CUSTOM\n"},
    {276, "CUSTOM\n", "CUSTOM\n"},
    {277, "CUSTOM\n", "CUSTOM\n"},
    {278, "SIXTEENK184X260\n", "SIXTEENK184X260\n"},
    {279, "SIXTEENK195X270\n", "SIXTEENK195X270\n"},
    {280, "ROC16K\n", "ROC16K\n"},
    {256, "CUSTOM\n", "CUSTOM\n"},
};

// The tray number of a source for the per-tray media lines; 0 for the
// automatic and other sources.
int TrayOfSource(WORD source) {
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

void WriteTrayLine(COutputBuffer& out, const char* head, int tray, const char* word) {
  char line[96];
  std::snprintf(line, sizeof line, "%s%d=", head, tray);
  WritePjlText(out, line, word);
}

void WriteMediaWeightLines(COutputBuffer& out, const JobSettings& job, const PageSettings& page, int tray) {
  if (!page.media_weight) return;
  const char* head = "@PJL SET ZEPMEDIAINTRAY";
  if (tray) {
    WriteTrayLine(out, head, tray, page.media_weight);
    return;
  }
  const DWORD extra_trays = job.source_option & 0xF;
  WriteTrayLine(out, head, 1, page.media_weight);
  WriteTrayLine(out, head, 2, page.media_weight);
  if (extra_trays != 0) WriteTrayLine(out, head, 3, page.media_weight);
  if (job.source_option & 0x100) WriteTrayLine(out, head, 4, page.media_weight);
  if (extra_trays > 1) WriteTrayLine(out, head, 5, page.media_weight);
  if (extra_trays > 2) WriteTrayLine(out, head, 6, page.media_weight);
  if (extra_trays > 3) WriteTrayLine(out, head, 7, page.media_weight);
}

const PjlPaperRow& PjlPaperRowAt(int row) {
  return kPjlPaper[(row >= 0 && row < kPjlPaperRows) ? row : kPjlPaperCustomRow];
}

PjlPaperLookup LookupPjlPaper(WORD code) {
  PjlPaperLookup r;
  const LONG wanted = static_cast<SHORT>(code);
  for (int i = 0; i < kPjlPaperRows; ++i) {
    if (kPjlPaper[i].code == wanted) {
      r.row = i;
      break;
    }
  }
  r.custom = strcasecmp(kPjlPaper[r.row].word, "CUSTOM\n") == 0;
  r.user_size = r.custom && (wanted == 275 || wanted == 276 || wanted == 277);
  return r;
}

void WritePjlText(COutputBuffer& out, const char* first, const char* second, const char* third) {
  char line[256];
  size_t n = 0;
  for (const char* part : {first, second, third}) {
    if (!part) continue;
    size_t len = std::strlen(part);
    if (len > sizeof line - 1 - n) len = sizeof line - 1 - n;
    std::memcpy(line + n, part, len);
    n += len;
  }
  out.Append(line, static_cast<DWORD>(n));
}

const char* PjlOnOff(bool on) { return on ? "ON\n" : "OFF\n"; }

void WritePjlNumberLine(COutputBuffer& out, const char* head, DWORD value) {
  char number[16];
  std::snprintf(number, sizeof number, "%u\n", value);
  WritePjlText(out, head, number);
}

void WriteCustomPaperSizeLines(COutputBuffer& out, const PjlPaperLookup& paper, const PageSettings& page) {
  if (!paper.custom) return;
  // Micrometres to tenths of an inch (a point before the last digit) or to
  // whole millimetres, each rounded half up.
  if (paper.user_size) {
    char value[24];
    WritePjlText(out, "@PJL SET ZEPUNITOFMEASURE=", "INCH\n");
    for (const auto& [head, micrometres] : {std::pair{"@PJL SET ZEPXDIMENSIONINCH=", page.paper_width},
                                            std::pair{"@PJL SET ZEPYDIMENSIONINCH=", page.paper_height}}) {
      const DWORD tenths = (micrometres / 254 + 5) / 10;
      if (tenths < 10)
        std::snprintf(value, sizeof value, ".%u", tenths);
      else
        std::snprintf(value, sizeof value, "%u.%u", tenths / 10, tenths % 10);
      WritePjlText(out, head, value, "\n");
    }
  } else {
    WritePjlText(out, "@PJL SET ZEPUNITOFMEASURE=", "MILLIMETER\n");
    WritePjlNumberLine(out, "@PJL SET ZEPXDIMENSIONMILLIMETER=", (page.paper_width / 100 + 5) / 10);
    WritePjlNumberLine(out, "@PJL SET ZEPYDIMENSIONMILLIMETER=", (page.paper_height / 100 + 5) / 10);
  }
}

void WritePjlPageHeader(COutputBuffer& out, const JobSettings& job, const PageSettings& page,
                        bool color_page, const JobInfoWriter& job_info, bool* header_written) {
  if (page.flags == 0) return;
  out.Append("\x1B%-12345X@PJL\r\n");
  if (page.flags & kPageFlagJobStart) {
    WritePjlText(out, "@PJL JOB NAME = ", "\"WindowsNT\"", "\n");
    WritePjlText(out, "@PJL RDYMSG DISPLAY = ", "\"\"", "\n");
    if (job_info) job_info(out);
    *header_written = true;
  } else {
    WritePjlText(out, "@PJL RESET\n");
  }

  const WORD source = page.pjl_source;
  const PjlPaperLookup paper = LookupPjlPaper(page.paper_code);
  if (source == 257 || source == 4) {
    if (job.media_check_mpt) {
      WritePjlText(out, "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n");
      WritePjlText(out, paper.custom ? "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n"
                                     : "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE\n");
    } else {
      WritePjlText(out, "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n");
      WritePjlText(out, "@PJL SET ZEPPAPERSIZECHECK=DISABLE\n");
    }
  } else if (job.media_check) {
    WritePjlText(out, "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n");
    WritePjlText(out, "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE\n");
  } else {
    WritePjlText(out, "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n");
    WritePjlText(out, "@PJL SET ZEPPAPERSIZECHECK=DISABLE\n");
  }

  WritePjlText(out, "@PJL SET ZEPAUTOTRAYSWITCH=", PjlOnOff(job.auto_tray_switch));

  if (job.collate) {
    WritePjlNumberLine(out, "@PJL SET QTY=", job.copies);
    WritePjlNumberLine(out, "@PJL SET COPIES=", 1);
  } else {
    WritePjlNumberLine(out, "@PJL SET QTY=", 1);
    WritePjlNumberLine(out, "@PJL SET COPIES=", job.copies);
  }

  WritePjlText(out, "@PJL SET DUPLEX=", PjlOnOff(job.duplex != 0 || job.layout_type == kLayoutBooklet));
  WritePjlText(out, "@PJL SET ZEPDRUMCLEANINGMODE=", PjlOnOff(job.maintenance_cycle));
  WritePjlText(out, "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n");

  const char* tray = nullptr;
  switch (source) {
    case 1: tray = "TRAY1\n"; break;
    case 2:
    case 258:
    case 259: tray = "TRAY2\n"; break;
    case 260: tray = "TRAY3\n"; break;
    case 261: tray = "TRAY4\n"; break;
    case 262: tray = "TRAY5\n"; break;
    case 4:
    case 257:
      WritePjlText(out, "@PJL SET MANUALFEED=", PjlOnOff(job.manual_feed_mpt));
      tray = "FRONTTRAY\n";
      break;
    default: break;
  }
  if (tray) {
    WritePjlText(out, "@PJL SET ZEPTRAYSEQUENCE=", "PAPERFEEDTRAY\n");
    WritePjlText(out, "@PJL SET ZEPPAPERFEED=", tray);
  }

  const int source_tray = TrayOfSource(source);
  WriteMediaWeightLines(out, job, page, source_tray);
  if (page.enhanced_media && source_tray)
    WriteTrayLine(out, "@PJL SET ZEPENHANCEDMEDIATYPEINTRAY", source_tray, page.enhanced_media);

  WriteCustomPaperSizeLines(out, paper, page);

  const PjlPaperRow& row = PjlPaperRowAt(paper.row);
  WritePjlText(out, "@PJL SET PAPER=", job.long_edge_feed_mpt ? row.long_edge_word : row.word);
  WritePjlText(out, "@PJL SET RESOLUTION=", page.y_resolution == 1200 ? "V1200\n" : "600\n");
  WritePjlText(out, page.bits_per_pixel == 2 ? "@PJL SET BITSPERPIXEL=2\n" : "@PJL SET BITSPERPIXEL=1\n");
  WritePjlText(out, color_page ? "@PJL SET RENDERMODE=COLOR\n" : "@PJL SET RENDERMODE=GRAYSCALE\n");
  WritePjlText(out, "@PJL ENTER LANGUAGE=PCL\n");
}

void WritePjlJobEnd(COutputBuffer& out, bool* header_written) {
  if (!*header_written) return;
  out.Append("\x1B%-12345X@PJL\r\n");
  WritePjlText(out, "@PJL EOJ NAME = ", "\"End \"", "\n");
  out.Append("\x1B%-12345X");
  *header_written = false;
}

}  // namespace zepxps
