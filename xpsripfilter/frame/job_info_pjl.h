#pragma once
// The job-information lines of a PJL job header: the print ticket's own
// block, or the text of the job-information module the capability file names.

#include <cstddef>
#include <string>

#include "platform/base/types.h"
#include "xpsripfilter/records/pipeline_interfaces.h"

namespace zepxps {

class COutputBuffer;

// The record handed to the module's "GetJobInfoCmd".
struct JobInfoRequest {
  const char* printer_name;     // ANSI, at most 512 bytes with the terminator
  const char* capability_path;  // ANSI, with its folder, at most 260 bytes
  LONG job_id;
  LONG pages_per_sheet;
  LONG reserved;  // 0
};
static_assert(offsetof(JobInfoRequest, printer_name) == 0);
static_assert(offsetof(JobInfoRequest, capability_path) == sizeof(void*));
static_assert(offsetof(JobInfoRequest, job_id) == 2 * sizeof(void*));
static_assert(offsetof(JobInfoRequest, pages_per_sheet) == 2 * sizeof(void*) + 4);
static_assert(offsetof(JobInfoRequest, reserved) == 2 * sizeof(void*) + 8);

constexpr DWORD kJobInfoPrinterNameBytes = 512;
constexpr DWORD kJobInfoCapabilityPathBytes = 260;
// A size the module reports beyond this is refused.
constexpr DWORD kMaxJobInfoBytes = 1u << 20;

// The module's text for this job; nothing when any piece is missing.
void WriteJobInfoFromModule(COutputBuffer& out, IPrintPipelinePropertyBag* bag, DWORD pages_per_sheet,
                            const std::u16string& folder);
// The ticket's block as it is when there is one, else the module's text.
void WriteJobInfoPjl(COutputBuffer& out, IPrintPipelinePropertyBag* bag, DWORD pages_per_sheet, const BYTE* block,
                     size_t length, bool has_block, const std::u16string& folder);

}  // namespace zepxps
