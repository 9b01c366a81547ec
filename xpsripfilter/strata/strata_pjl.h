#pragma once
// The PJL text in front of Strata pages: the job header or reset of a page
// whose settings changed, with the SET lines that the Strata printers read and
// the switch into the Strata language. The pieces that both Strata writers
// (this filter and the Strata graphics driver) use, the media tray numbers and
// the paper-size check lines, are separate for the driver to share.

#include "platform/base/types.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/records/pjl_header.h"

namespace zepxps {

// Tray number of a paper source in the ZEPMEDIAINTRAY and
// ZEPENHANCEDMEDIATYPEINTRAY lines; 0 for the automatic and other sources.
int StrataMediaTrayOfSource(WORD source);

// The two paper-size check lines: `front_tray` for the manual / front tray
// sources, whose second line follows the paper (disabled for a custom size).
void WriteStrataPaperSizeChecks(COutputBuffer& out, bool front_tray, bool check_on, bool custom_paper);

// The filter's STRATAEFFECTIVEBLOCKSIZE: bytes of one 256-line band block of
// one plane at 600 dpi less the margins, with its 20-byte header, for a page
// `width` micrometres wide.
DWORD StrataEffectiveBlockSize(DWORD width, DWORD bits_per_pixel);

// The PJL block before a Strata page of the XPS filter; nothing when the page
// flags are 0. Sets `*header_written` when it opens a job.
void WriteStrataFilterJobHeader(COutputBuffer& out, const JobSettings& job, const PageSettings& page,
                                const JobInfoWriter& job_info, bool* header_written);

}  // namespace zepxps
