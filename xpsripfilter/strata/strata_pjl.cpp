#include "xpsripfilter/strata/strata_pjl.h"

#include <string>

namespace zepxps {

DWORD StrataEffectiveBlockSize(DWORD width, DWORD bits_per_pixel) {
  // Unsigned on purpose: a page narrower than the margins wraps, as the printer's own drivers do.
  return ((width * 6 / 254 - 193) >> 3) * bits_per_pixel * 256 + 20;
}

void WriteStrataFilterJobHeader(COutputBuffer& out, const JobSettings& job, const PageSettings& page,
                                const JobInfoWriter& job_info, bool* header_written) {
  if (page.flags == 0) return;
  WritePjlPageStart(out, page, job_info, header_written);
  PjlPageSetup s = FilterPjlSetup(job, page);
  s.language = PjlLanguage::kStrata;
  // The Strata printers take the enhanced media word for glossy media types only.
  const WORD m = page.media_type;
  if (!(m == 11 || m == 24 || m == 25 || m == 26)) s.enhancedMedia = nullptr;
  s.effectiveBlockSize = StrataEffectiveBlockSize(page.paper_width, page.bits_per_pixel);
  const std::string lines = PjlPageSetupLines(s);
  out.Append(lines.data(), static_cast<DWORD>(lines.size()));
}

}  // namespace zepxps
