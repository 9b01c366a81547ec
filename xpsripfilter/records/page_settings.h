#pragma once
// The job and page settings read from the merged print tickets, and the two
// per-page records that page set-up hands to the page builder and the colour
// layer. Plain data: the readers live in job_page_settings.h.

#include "platform/base/types.h"

namespace zepxps {

constexpr int kMaxPathChars = 260;
constexpr int kColorAppearanceSize = 228;

// Page flags: what the page needs written before its raster.
constexpr DWORD kPageFlagJobStart = 0x1;       // first page of a PJL job: the job header
constexpr DWORD kPageFlagNewBlock = 0x2;       // paper, bin, media or resolution changed
constexpr DWORD kPageFlagJobStartExtra1 = 0x10;
constexpr DWORD kPageFlagJobStartExtra2 = 0x100;
constexpr DWORD kPageFlagHalftoneRebuild = 0x200;  // resolution or bit depth changed
constexpr DWORD kPageFlagsFirstPage = kPageFlagJobStart | kPageFlagJobStartExtra1 | kPageFlagJobStartExtra2;

// Windows paper and bin numbers the settings compare against.
constexpr WORD kBinAutoSelect = 7;
constexpr WORD kBinManual = 4;
constexpr WORD kBinFrontTray = 257;
constexpr WORD kPaperCodeCustom = 256;

struct JobSettings {
  DWORD source_option = 0;  // low nibble and bit 0x100: which tray media lines the PJL header writes
  DWORD fit_to_page = 0;
  DWORD fit_media_index = 0;
  DWORD fit_width = 0;   // micrometres
  DWORD fit_height = 0;  // micrometres
  DWORD cover_page = 0;
  WORD cover_bin = 4;
  WORD cover_media_type = 0;
  DWORD copies = 1;
  DWORD pages_per_sheet = 1;
  DWORD duplex = 0;       // 0 one-sided, 1 long edge, 2 short edge
  DWORD layout_type = 0;  // 1 booklet, 2 poster
  DWORD black_finish = 1;
  DWORD media_check = 1;
  DWORD media_check_mpt = 1;
  DWORD auto_tray_switch = 1;
  DWORD collate = 0;
  DWORD maintenance_cycle = 0;
  DWORD manual_feed_mpt = 0;
  DWORD long_edge_feed_mpt = 0;
  DWORD overprint_black = 0;
  DWORD adjust_ultra_fine_line = 0;
  DWORD super_color = 0;
  DWORD toner_save = 0;
  DWORD office_document_mode = 0;
  DWORD color_matching = 0;
  DWORD true_black = 0;
  LONG color_brightness = 0;
  LONG color_saturation = 0;
  LONG gray_brightness = 0;
  LONG gray_contrast = 0;
  BYTE color_appearance_nv[kColorAppearanceSize] = {};
  BYTE color_appearance_nt[kColorAppearanceSize] = {};
};

constexpr DWORD kLayoutBooklet = 1;
constexpr DWORD kLayoutPoster = 2;

struct PageSettings {
  DWORD media_index = 0;
  DWORD paper_width = 0;   // micrometres
  DWORD paper_height = 0;  // micrometres
  WORD paper_code = 0;
  WORD input_bin = kBinAutoSelect;
  WORD media_type = 0;
  DWORD x_resolution = 0;
  DWORD y_resolution = 0;
  DWORD bits_per_pixel = 0;  // 1 or 2
  DWORD color = 1;           // 1 colour page, 0 grey
  WORD pjl_source = 0;
  // Static texts; the PJL words end with a line feed, the PCL name does not.
  const char* enhanced_media = nullptr;
  const char* media_weight = nullptr;
  const char* pcl_media_name = "";
  DWORD flags = 0;
  WORD remembered_bin = 0;
  WORD remembered_media_type = 0;
};

// The page record handed to the page builder and the raster writer.
struct PageRenderParams {
  LONG x_resolution = 0;  // dots per inch
  LONG y_resolution = 0;
  LONG x_margin = 0;  // device pixels: one sixth of an inch
  LONG y_margin = 0;
  LONG printable_width = 0;  // device pixels
  LONG printable_height = 0;
  WCHAR image_wcs_profile[kMaxPathChars] = {};
  WCHAR color_wcs_profile[kMaxPathChars] = {};
  WCHAR image_icc_profile[kMaxPathChars] = {};
  WCHAR color_icc_profile[kMaxPathChars] = {};
  WCHAR source_cmyk_profile[kMaxPathChars] = {};  // source profile of four-channel content
  BOOL color = 0;
  BOOL os_flag = 0;
  BOOL overprint_black = 0;
  BOOL adjust_ultra_fine_line = 0;
};

// Colour-conversion parameters of the page (colour layer, page resources).
struct PageColorParams {
  DWORD super_color = 0;
  DWORD black_finish_a = 0;
  DWORD black_finish_b = 0;
  DWORD zero_word = 0;
  HMODULE color_table_module = nullptr;  // colour data-table module
  BOOL color = 0;
  BOOL os_flag = 0;
  BOOL color_adjust_active = 0;
  BOOL color_matching_not_2 = 0;
  BOOL transparency_media = 0;
  LONG x_resolution = 0;
  LONG y_resolution = 0;
  DWORD word_1 = 0;  // set to 1 by page set-up
  BYTE color_appearance_nv[kColorAppearanceSize] = {};
  BYTE color_appearance_nt[kColorAppearanceSize] = {};
  DWORD word_3 = 0;  // set to 3 by page set-up
  DWORD true_black = 0;
  LONG brightness = 0;
  LONG saturation_or_contrast = 0;
  char color_cache_file0[kMaxPathChars] = {};
  char color_cache_file1[kMaxPathChars] = {};
};

}  // namespace zepxps
