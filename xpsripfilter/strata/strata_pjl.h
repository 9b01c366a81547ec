#pragma once
// The PJL text in front of Strata pages: the job header or reset of a page
// whose settings changed, with the SET lines that the Strata printers read and
// the switch into the Strata language, written by the set-up writer of
// pjl_setup.h that the Strata graphics driver shares.

#include "platform/base/types.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/records/pjl_header.h"

namespace zepxps {

// The filter's STRATAEFFECTIVEBLOCKSIZE: bytes of one 256-line band block of
// one plane at 600 dpi less the margins, with its 20-byte header, for a page
// `width` micrometres wide.
DWORD StrataEffectiveBlockSize(DWORD width, DWORD bits_per_pixel);

// The PJL block before a Strata page of the XPS filter; nothing when the page
// flags are 0. Sets `*header_written` when it opens a job.
void WriteStrataFilterJobHeader(COutputBuffer& out, const JobSettings& job, const PageSettings& page,
                                const JobInfoWriter& job_info, bool* header_written);

}  // namespace zepxps
