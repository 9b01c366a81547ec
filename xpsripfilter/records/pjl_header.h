#pragma once
// The PJL text of the filters' jobs: the block before a page (job header or
// reset, then the set-up lines of pjl_setup.h) and the job end.

#include <functional>

#include "platform/base/types.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/records/pjl_setup.h"

namespace zepxps {

// Joins up to three texts (any may be null) in a 256-byte line and appends it.
void WritePjlText(COutputBuffer& out, const char* first, const char* second = nullptr,
                  const char* third = nullptr);

// "ON" or "OFF" and a line feed.
const char* PjlOnOff(bool on);
// "HEAD<value>" in decimal as one PJL line.
void WritePjlNumberLine(COutputBuffer& out, const char* head, DWORD value);

// The job-information lines of a job header.
using JobInfoWriter = std::function<void(COutputBuffer&)>;

// The start of a page's PJL block: the job header (with the job-information
// lines) on a job's first page, a reset otherwise. Sets `*header_written`
// (when given) when it writes a job header.
void WritePjlPageStart(COutputBuffer& out, const PageSettings& page, const JobInfoWriter& job_info,
                       bool* header_written);

// The set-up of a filter page, the lines both filters write alike.
PjlPageSetup FilterPjlSetup(const JobSettings& job, const PageSettings& page);

// The PJL block of a PCL page; nothing when the page flags are 0. Sets
// `*header_written` when it writes a job header.
void WritePjlPageHeader(COutputBuffer& out, const JobSettings& job, const PageSettings& page,
                        bool color_page, const JobInfoWriter& job_info, bool* header_written);

// The end of a PJL job, only when a job header was written since the last end.
void WritePjlJobEnd(COutputBuffer& out, bool* header_written);

}  // namespace zepxps
