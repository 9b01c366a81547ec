#pragma once
// The PJL text of the PCL job: the block before a page (job header or reset,
// then the SET lines of the page and the switch into PCL) and the job end.

#include <functional>

#include "platform/base/types.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/page_settings.h"

namespace zepxps {

struct PjlPaperRow {
  LONG code;  // paper code of the page settings
  const char* word;  // each word ends with a line feed
  const char* long_edge_word;
};
constexpr int kPjlPaperRows = 36;
constexpr int kPjlPaperCustomRow = 35;
const PjlPaperRow& PjlPaperRowAt(int row);

struct PjlPaperLookup {
  int row = kPjlPaperCustomRow;
  bool custom = false;     // the row's word is "CUSTOM"
  bool user_size = false;  // custom and one of the user forms 275-277
};
PjlPaperLookup LookupPjlPaper(WORD code);

// Joins up to three texts (any may be null) in a 256-byte line and appends it.
void WritePjlText(COutputBuffer& out, const char* first, const char* second = nullptr,
                  const char* third = nullptr);

// "ON" or "OFF" and a line feed.
const char* PjlOnOff(bool on);
// "HEAD<value>" in decimal as one PJL line.
void WritePjlNumberLine(COutputBuffer& out, const char* head, DWORD value);

// "HEAD<tray>=WORD" as one PJL line.
void WriteTrayLine(COutputBuffer& out, const char* head, int tray, const char* word);

// The media-weight lines of a page: for its own tray, or, when its source
// names none, for every tray the printer has (the job's source option).
void WriteMediaWeightLines(COutputBuffer& out, const JobSettings& job, const PageSettings& page, int tray);

// The job-information lines of a job header.
using JobInfoWriter = std::function<void(COutputBuffer&)>;

// The PJL block of a page; nothing when the page flags are 0. Sets
// `*header_written` when it writes a job header.
void WritePjlPageHeader(COutputBuffer& out, const JobSettings& job, const PageSettings& page,
                        bool color_page, const JobInfoWriter& job_info, bool* header_written);

// The end of a PJL job, only when a job header was written since the last end.
void WritePjlJobEnd(COutputBuffer& out, bool* header_written);

// The size lines of a custom paper: tenths of an inch for the user forms,
// whole millimetres otherwise; nothing for a listed paper.
void WriteCustomPaperSizeLines(COutputBuffer& out, const PjlPaperLookup& paper, const PageSettings& page);

}  // namespace zepxps
