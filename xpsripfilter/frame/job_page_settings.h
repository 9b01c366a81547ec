#pragma once
// Job and page settings from the merged tickets, the media mapping to PJL and
// PCL words, and page set-up into the page records.

#include <functional>
#include <vector>

#include "platform/base/types.h"
#include "xpsripfilter/devicecolour/colour_dcs_tables.h"
#include "xpsripfilter/frame/feed_records.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/frame/print_ticket_document.h"

namespace zepxps {

// The colour data-table module and the measured densities of the printer.
struct ColorModuleRecord {
  HMODULE module = nullptr;
  BYTE density_data[kDensityDataSize] = {};
  DWORD density_present = 0;
  BYTE density_table[kDensityTableSize] = {};
};

struct MediaMapping {
  WORD pjl_source = 0;
  const char* enhanced_media = nullptr;  // PJL words end with a line feed
  const char* media_weight = nullptr;
  const char* pcl_media_name = "";
};
MediaMapping MapMediaType(WORD bin, WORD media_type);

// Black-finish code -> the two flags of the colour parameters.
void BlackFinishFlags(DWORD black_finish, DWORD* a, DWORD* b);

// Formats a destination profile name from the capability file's format. Only
// "%s" (the resolution code), "%d" (the number) and "%%" are expanded: the
// format comes from a file.
void FormatProfileName(const WCHAR* format, const char16_t* extension, const char* code, int number,
                       WCHAR (&out)[kMaxPathChars]);

// The settings state of one filter run.
class FilterSettings {
 public:
  JobSettings job;
  PageSettings page;
  DWORD page_counter = 0;  // 0, 1, 2, saturating
  DWORD printer_flags = 0;
  DWORD fall_down_threshold = 0;  // micrometres; 0 no limit
  FeedRecords rotation;
  FeedRecords feed_direction;
  WCHAR default_wcs_profile[kMaxPathChars] = {};
  WCHAR profile_name_format[kMaxPathChars] = {};
  char cache_path[kMaxPathChars] = {};
  BOOL os_flag = 0;
  ColorModuleRecord color_module;
  bool has_job_info_pjl = false;
  std::vector<BYTE> job_info_pjl;
  bool has_job_dcs_info = false;
  std::vector<BYTE> job_dcs_info;
  // Reads the printer flags again while they are 0.
  std::function<void(DWORD*)> refresh_printer_flags;

  // The job ticket; a reader exception ends the read with its HRESULT.
  HRESULT ReadJobSettings(const TicketDocument& ticket);
  // The page ticket; may reset the sheet-side counter (a new PJL block).
  HRESULT ReadPageSettings(const TicketDocument& ticket, DWORD* sheet_side_counter);
  bool SetupPage(PageRenderParams* render, PageColorParams* color) const;
  // Refreshes the density table of the colour module for the current page.
  void PrepareDcsTables();
};

}  // namespace zepxps
