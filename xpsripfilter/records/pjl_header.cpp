/*
 * Builds the PJL text that stands before a PCL page and at the end of a job, and appends it to the
 * caller's output buffer. WritePjlPageHeader writes the block start, turns job and page settings
 * into a PjlPageSetup, adds the fields that matter to PCL alone and appends the lines made from
 * it. The header_written flag links both ends: a job header sets it, and WritePjlJobEnd writes
 * only while it is set, then clears it.
 */
#include "xpsripfilter/records/pjl_header.h"

#include <cstdio>
#include <cstring>

namespace zepxps {

void WritePjlText(COutputBuffer& out, const char* first, const char* second, const char* third) {
  char line[256];
  size_t n = 0;
  for (const char* part : {first, second, third}) {
    if (!part) continue;
    size_t len = std::strlen(part);
    // The join stops at 255 bytes; once the line is full, later parts add nothing.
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

void WritePjlPageStart(COutputBuffer& out, const PageSettings& page, const JobInfoWriter& job_info,
                       bool* header_written) {
  out.Append("\x1B%-12345X@PJL\r\n");
  if (page.flags & kPageFlagJobStart) {
    WritePjlText(out, "@PJL JOB NAME = ", "\"WindowsNT\"", "\n");
    WritePjlText(out, "@PJL RDYMSG DISPLAY = ", "\"\"", "\n");
    // An empty std::function tests false, so a caller may leave the job information out.
    if (job_info) job_info(out);
    if (header_written) *header_written = true;
  } else {
    WritePjlText(out, "@PJL RESET\n");
  }
}

PjlPageSetup FilterPjlSetup(const JobSettings& job, const PageSettings& page) {
  PjlPageSetup s;
  s.source = page.pjl_source;
  const PjlPaper* listed = FindPjlPaper(page.paper_code);
  s.paper = listed ? listed : &PjlCustomPaper();
  // Sources 4 and 257 follow their own check setting; the rest share media_check.
  s.sizeCheck = PjlFrontTray(s.source) ? job.media_check_mpt != 0 : job.media_check != 0;
  s.autoTraySwitch = job.auto_tray_switch != 0;
  // Only one of the two counts carries the copies: 3 collated copies give QTY 3 and COPIES 1,
  // uncollated ones the reverse.
  s.qty = job.collate ? job.copies : 1;
  s.copies = job.collate ? 1 : job.copies;
  s.duplex = job.duplex != 0 || job.layout_type == kLayoutBooklet;
  s.drumCleaning = job.maintenance_cycle != 0;
  s.manualFeed = job.manual_feed_mpt != 0;
  s.mediaWeight = page.media_weight;
  s.installedTrays = job.source_option;
  s.enhancedMedia = page.enhanced_media;
  s.longEdge = job.long_edge_feed_mpt != 0;
  // Micrometres to tenths of an inch or to whole millimetres, each rounded half up.
  s.customInches = s.paper->userForm;
  // 88900 gives 350, then 35 tenths of an inch; 100049 gives 1000, then 100 millimetres.
  const auto units = [&](DWORD micrometres) {
    return static_cast<LONG>(s.customInches ? (micrometres / 254 + 5) / 10 : (micrometres / 100 + 5) / 10);
  };
  s.customX = units(page.paper_width);
  s.customY = units(page.paper_height);
  return s;
}

void WritePjlPageHeader(COutputBuffer& out, const JobSettings& job, const PageSettings& page,
                        bool color_page, const JobInfoWriter& job_info, bool* header_written) {
  if (page.flags == 0) return;
  WritePjlPageStart(out, page, job_info, header_written);
  PjlPageSetup s = FilterPjlSetup(job, page);
  s.language = PjlLanguage::kPcl;
  s.v1200 = page.y_resolution == 1200;
  s.twoBitsPerPixel = page.bits_per_pixel == 2;
  s.colour = color_page;
  const std::string lines = PjlPageSetupLines(s);
  out.Append(lines.data(), static_cast<DWORD>(lines.size()));
}

void WritePjlJobEnd(COutputBuffer& out, bool* header_written) {
  // The pointer is read without a null test, so here it is required.
  if (!*header_written) return;
  out.Append("\x1B%-12345X@PJL\r\n");
  WritePjlText(out, "@PJL EOJ NAME = ", "\"End \"", "\n");
  out.Append("\x1B%-12345X");
  *header_written = false;
}

}  // namespace zepxps
