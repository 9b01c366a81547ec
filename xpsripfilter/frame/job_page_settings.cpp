/*
 * Turns print tickets into the settings that drive a page's rendering and its PJL and PCL words.
 * The job ticket is read first, because the page read takes the fit size, cover and duplex choices
 * from it. The page read compares the new ticket with the values kept from the previous page, and
 * the differences decide whether a new PJL block starts. SetupPage and PrepareDcsTables then work
 * from the stored result, so they belong after the page read.
 */
#include "xpsripfilter/frame/job_page_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "xpsripfilter/devicecolour/colour_dcs_tables.h"
#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/frame/print_ticket_reader.h"

namespace zepxps {

// Works in two steps: the bin gives a first guess, then the media type overrides parts of it. Bin
// 1 with media 1 gives "PLAIN" and "LIGHT" with the PCL name "Plain"; bin 1 with media 6 ends as
// "TRANSPARENCY" in both vocabularies.
MediaMapping MapMediaType(WORD b, WORD m) {
  MediaMapping r;
  r.pjl_source = b;
  // These bin codes carry a media name rather than a tray, so the tray is left to automatic
  // selection. Code 514 picks kNames[2], "Transparency"; 521 to 523 give an empty name. The table
  // needs one entry for each code in the range.
  if (b >= 512 && b <= 523) {
    static const char* const kNames[] = {"Plain", "Letterhead", "Transparency", "Labels", "Bond", "Recycled",
                                         "Card Stock", "Rough", "Glossy", "", "", ""};
    r.pcl_media_name = kNames[b - 512];
    r.pjl_source = kBinAutoSelect;
  } else {
    if (b == 1 || b == 4 || (b >= 257 && b <= 262)) r.enhanced_media = "PLAIN\n";
    r.pcl_media_name = m != 0 ? "Plain" : "";
  }
  switch (m) {
    case 1: r.media_weight = "LIGHT\n"; break;
    case 2: r.media_weight = "MEDIUMLIGHT\n"; break;
    case 3: r.media_weight = "MEDIUM\n"; break;
    case 4: r.media_weight = "MEDIUMHEAVY\n"; break;
    case 5: r.media_weight = "HEAVY\n"; break;
    case 6: r.enhanced_media = "TRANSPARENCY\n", r.pcl_media_name = "Transparency"; break;
    case 7: r.media_weight = "ULTRAHEAVY\n"; break;
    case 9: r.media_weight = "HEAVY\n", r.enhanced_media = "LABELS\n", r.pcl_media_name = "Labels"; break;
    case 10: r.media_weight = "ULTRAHEAVY\n", r.enhanced_media = "LABELS\n", r.pcl_media_name = "Labels"; break;
    case 11:
    case 24:
    case 25:
    case 26: r.enhanced_media = "GLOSSY\n", r.pcl_media_name = "Glossy"; break;
    case 12: r.media_weight = "ULTRAHEAVY2\n"; break;
    case 19: r.enhanced_media = "USERTYPE1\n", r.pcl_media_name = ""; break;
    case 20: r.enhanced_media = "USERTYPE2\n", r.pcl_media_name = ""; break;
    case 21: r.enhanced_media = "USERTYPE3\n", r.pcl_media_name = ""; break;
    case 22: r.enhanced_media = "USERTYPE4\n", r.pcl_media_name = ""; break;
    case 23: r.enhanced_media = "USERTYPE5\n", r.pcl_media_name = ""; break;
    // Media 0 and the codes not listed also drop the "PLAIN" that the bin may have set above; the
    // weight-only cases keep it.
    default: r.enhanced_media = nullptr; break;
  }
  return r;
}

// Flag a later picks the number in the image profile names and flag b the number in the colour
// profile names. Code 1 and unknown codes share the default, 0 and 1.
void BlackFinishFlags(DWORD black_finish, DWORD* a, DWORD* b) {
  switch (black_finish) {
    case 0: *a = 0, *b = 0; break;
    case 2: *a = 1, *b = 0; break;
    case 3: *a = 1, *b = 1; break;
    default: *a = 0, *b = 1; break;
  }
}

// With the format "P%s_%d", the code "2B", the number 1 and the extension ".icc", the result is
// "P2B_1.icc". Other percent sequences and a lone percent sign at the end are copied unchanged.
void FormatProfileName(const WCHAR* format, const char16_t* extension, const char* code, int number,
                       WCHAR (&out)[kMaxPathChars]) {
  std::u16string text;
  auto put_ascii = [&](const char* s) {
    for (; *s; ++s) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  };
  for (const WCHAR* p = format; *p; ++p) {
    if (*p == u'%' && p[1] == u's') {
      put_ascii(code), ++p;
    } else if (*p == u'%' && p[1] == u'd') {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", number);
      put_ascii(digits), ++p;
    } else if (*p == u'%' && p[1] == u'%') {
      text.push_back(u'%'), ++p;
    } else {
      text.push_back(*p);
    }
  }
  text += extension;
  // The cut comes after the extension is added, so an overlong name loses its tail, and the result
  // is terminated at whatever length.
  const size_t n = std::min(text.size(), size_t(kMaxPathChars - 1));
  std::copy_n(text.data(), n, out);
  out[n] = 0;
}

// Most reader results are ignored, so one unreadable option does not stop the rest. The HRESULT
// returned on the normal path is that of the true-black read alone.
HRESULT FilterSettings::ReadJobSettings(const TicketDocument& ticket) {
  try {
    CPrintTicketReader reader(ticket);
    DWORD length = 0;
    std::vector<BYTE> block;
    if (SUCCEEDED(reader.GetJobInfoPjl(&block, &length))) {
      job_info_pjl = std::move(block);
      has_job_info_pjl = true;
    }
    // The vector may just have been moved from; clearing it gives it a known empty state before it
    // is used again.
    block.clear();
    if (SUCCEEDED(reader.GetJobDcsInfo(&block, &length))) {
      job_dcs_info = std::move(block);
      has_job_dcs_info = true;
      // The bytes are kept in job_dcs_info whatever their length, but they reach the fixed density
      // array only when they fit it. A shorter block overwrites just the start of the array.
      if (length >= 1 && length <= kDensityDataSize) {
        std::memcpy(color_module.density_data, job_dcs_info.data(), length);
        color_module.density_present = 1;
      }
    }
    JobSettings& j = job;
    // Starts from the defaults, so that options of an earlier job ticket do not carry over.
    j = JobSettings{};
    reader.GetJobSourceOption(&j.source_option);
    reader.GetJobFitToPage(&j.fit_to_page, &j.fit_media_index, &j.fit_width, &j.fit_height);
    reader.GetCoverPage(&j.cover_page, &j.cover_bin, &j.cover_media_type);
    reader.GetJobCopies(&j.copies);
    reader.GetPagesPerSheet(&j.pages_per_sheet);
    reader.GetJobDuplex(&j.duplex);
    reader.GetJobLayoutType(&j.layout_type);
    reader.GetJobBlackFinish(&j.black_finish);
    reader.GetJobMediaCheck(&j.media_check);
    reader.GetJobMediaCheckMpt(&j.media_check_mpt);
    reader.GetJobAutoTraySwitch(&j.auto_tray_switch);
    reader.GetJobCollate(&j.collate);
    reader.GetJobMaintenanceCycle(&j.maintenance_cycle);
    reader.GetJobManualFeedFromMpt(&j.manual_feed_mpt);
    reader.GetJobLongEdgeFeedFromMpt(&j.long_edge_feed_mpt);
    reader.GetJobOverprintBlack(&j.overprint_black);
    reader.GetJobAdjustUltraFineLine(&j.adjust_ultra_fine_line);
    reader.GetJobSuperColor(&j.super_color);
    reader.GetJobTonerSave(&j.toner_save);
    reader.GetJobOfficeDocumentMode(&j.office_document_mode);
    reader.GetJobColorMatching(&j.color_matching, j.color_appearance_nv, j.color_appearance_nt);
    HRESULT hr = reader.GetJobTrueBlack(&j.true_black);
    reader.GetJobColorAdjustments(&j.color_brightness, &j.color_saturation, &j.gray_brightness, &j.gray_contrast);
    return hr;
  } catch (const CXDException& e) {
    return e.Result();
  }
}

// The page member still holds the previous page on entry, and each value is compared with it
// before being replaced. Bits in changes record what differed: 1 size, 2 bin, 4 media type, 8
// resolution. The cover logic below needs them apart, while flags is what the page output gets.
// The HRESULT returned is that of the output-colour read.
HRESULT FilterSettings::ReadPageSettings(const TicketDocument& ticket, DWORD* sheet_side_counter) {
  try {
    CPrintTicketReader reader(ticket);
    PageSettings& p = page;
    DWORD flags = *sheet_side_counter == 0 ? kPageFlagsFirstPage : 0;
    DWORD changes = 0;

    // Seeded with the previous page's size, so a value the reader leaves alone compares as
    // unchanged.
    DWORD index = p.media_index, width = p.paper_width, height = p.paper_height;
    reader.GetPageMediaSize(&index, &width, &height);
    if (printer_flags == 0 && refresh_printer_flags) refresh_printer_flags(&printer_flags);
    if (job.fit_to_page || ExceedsNarrowPrinterWidth(width, printer_flags)) {
      index = job.fit_media_index, width = job.fit_width, height = job.fit_height;
    }
    if (index != p.media_index || width != p.paper_width || height != p.paper_height) {
      flags |= kPageFlagNewBlock, changes |= 1;
    }
    // A size with a zero side falls back to A4 in micrometres, 210 by 297 mm.
    if (width == 0 || height == 0) {
      index = 1, width = 210000, height = 297000;
      flags |= kPageFlagNewBlock;
    }
    p.media_index = index, p.paper_width = width, p.paper_height = height;
    LookupPclPaperCode(p.media_index, &p.paper_code);

    WORD bin = p.input_bin, media = p.media_type;
    reader.GetPageInputBin(&bin);
    reader.GetPageMediaType(&media);
    if (bin != p.input_bin) flags |= kPageFlagNewBlock, changes |= 2;
    if (media != p.media_type) flags |= kPageFlagNewBlock, changes |= 4;

    DWORD x = 600, y = 600, bits = 1;
    // Tests the height stored just above, after the fit and A4 substitutions. Paper longer than
    // the threshold ignores the ticket's resolution and prints at 600 by 600 with one bit.
    if (fall_down_threshold != 0 && fall_down_threshold < p.paper_height) {
      x = 600, y = 600, bits = 1;
    } else {
      DWORD level = 2;
      reader.GetPageResolution(&x, &y, &level);
      // Level 2 gives one bit and level 4 gives two; level 0 or 1 gives zero, which the check
      // below replaces with the 600 dpi default.
      bits = level / 2;
    }
    if (x == 0 || y == 0 || bits == 0) x = 600, y = 600, bits = 1, flags |= 0x202, changes |= 8;
    if (x != p.x_resolution || y != p.y_resolution || bits != p.bits_per_pixel) flags |= 0x202, changes |= 8;
    p.x_resolution = x, p.y_resolution = y, p.bits_per_pixel = bits;

    HRESULT hr = reader.GetPageOutputColor(&p.color);

    if (job.cover_page == 1) {
      if (page_counter == 0) {
        if (job.duplex != 0) p.remembered_bin = bin, p.remembered_media_type = media;
        bin = job.cover_bin, media = job.cover_media_type;
      } else if (page_counter == 1 && job.duplex != 0) {
        if ((changes & 2) && bin == p.remembered_bin) changes &= ~2u;
        if ((changes & 4) && media == p.remembered_media_type) changes &= ~4u;
        if (changes == 0) bin = job.cover_bin, media = job.cover_media_type, flags = 0;
      }
    }
    // Stores what is really used, cover substitution included, so the next page is compared with
    // the paper before it.
    p.input_bin = bin, p.media_type = media;

    const MediaMapping words = MapMediaType(bin, media);
    p.pjl_source = words.pjl_source;
    p.enhanced_media = words.enhanced_media;
    p.media_weight = words.media_weight;
    p.pcl_media_name = words.pcl_media_name;
    p.flags = flags;
    if (flags & kPageFlagNewBlock) *sheet_side_counter = 0;
    if (page_counter < 2) ++page_counter;
    return hr;
  } catch (const CXDException& e) {
    return e.Result();
  }
}

bool FilterSettings::SetupPage(PageRenderParams* render, PageColorParams* color) const {
  if (!render || !color) return false;
  const PageSettings& p = page;
  color->super_color = job.super_color;
  BlackFinishFlags(job.black_finish, &color->black_finish_a, &color->black_finish_b);
  color->zero_word = 0;
  color->color_table_module = color_module.module;
  color->color = render->color = p.color;
  render->overprint_black = job.overprint_black;
  render->adjust_ultra_fine_line = job.adjust_ultra_fine_line;
  color->x_resolution = render->x_resolution = static_cast<LONG>(p.x_resolution);
  color->y_resolution = render->y_resolution = static_cast<LONG>(p.y_resolution);
  // The margin is a sixth of an inch: 100 pixels at 600 dpi.
  render->x_margin = render->x_resolution * 50 / 300;
  render->y_margin = render->y_resolution * 50 / 300;

  LONG width = static_cast<LONG>(p.paper_width), height = static_cast<LONG>(p.paper_height);
  const DWORD orientation = LookupRotation(rotation, feed_direction, p.paper_code, p.input_bin,
                                           job.long_edge_feed_mpt != 0);
  if (orientation == 1 || orientation == 3) std::swap(width, height);
  // Micrometres to pixels, less both margins. At 600 dpi, 210000 gives 6 * 210000 / 254 = 4960,
  // then 4760 after two margins of 100. The 64-bit product keeps large papers from overflowing.
  render->printable_width =
      static_cast<LONG>(int64_t{render->x_resolution / 100} * width / 254) - 2 * render->x_margin;
  render->printable_height =
      static_cast<LONG>(int64_t{render->y_resolution / 100} * height / 254) - 2 * render->y_margin;

  std::copy(std::begin(default_wcs_profile), std::end(default_wcs_profile), render->source_cmyk_profile);
  const char* code = (p.x_resolution == 600 && p.y_resolution == 600 && p.bits_per_pixel == 2) ? "2M"
                     : (p.x_resolution == 600 && p.y_resolution == 1200 && p.bits_per_pixel == 1) ? "1B"
                                                                                                   : "2B";
  const int image_number = color->black_finish_a ? 2 : 1;
  const int color_number = color->black_finish_b ? 2 : 1;
  FormatProfileName(profile_name_format, u".cdmp", code, image_number, render->image_wcs_profile);
  FormatProfileName(profile_name_format, u".cdmp", code, color_number, render->color_wcs_profile);
  FormatProfileName(profile_name_format, u".icc", code, image_number, render->image_icc_profile);
  FormatProfileName(profile_name_format, u".icc", code, color_number, render->color_icc_profile);

  color->os_flag = render->os_flag = os_flag;
  color->word_1 = 1;
  color->word_3 = 3;
  color->color_matching_not_2 = job.color_matching != 2;
  color->transparency_media = p.enhanced_media && std::strcmp(p.enhanced_media, "TRANSPARENCY\n") == 0;
  color->true_black = job.true_black;

  LONG brightness, second;
  if (p.color) {
    brightness = job.color_brightness, second = job.color_saturation;
    if (job.office_document_mode) brightness += job.toner_save ? 45 : 20;
    else if (job.toner_save) brightness += 30;
  } else {
    brightness = job.gray_brightness, second = job.gray_contrast;
    if (job.toner_save) brightness += 30;
  }
  // The toner and office offsets can pass the limit: a setting of 10 with both modes on gives 55
  // and is cut to 50. There is no lower bound here.
  color->brightness = std::min<LONG>(brightness, 50);
  color->saturation_or_contrast = second;

  std::memcpy(color->color_appearance_nv, job.color_appearance_nv, kColorAppearanceSize);
  std::memcpy(color->color_appearance_nt, job.color_appearance_nt, kColorAppearanceSize);
  // Tested after the offsets, so toner saving can switch adjustment on even when the user's own
  // settings are zero.
  color->color_adjust_active = (p.color && (job.true_black || job.color_matching != 0)) ||
                               color->brightness != 0 || color->saturation_or_contrast != 0;
  // The six characters held back are the digit, ".BIN" and the terminator, so a long path is
  // shortened but keeps its suffix.
  std::snprintf(color->color_cache_file0, kMaxPathChars, "%.*s0.BIN", kMaxPathChars - 6, cache_path);
  std::snprintf(color->color_cache_file1, kMaxPathChars, "%.*s1.BIN", kMaxPathChars - 6, cache_path);
  return true;
}

// Works on the resolution and depth last stored by ReadPageSettings. Without measured densities it
// passes null data and writes no trace.
void FilterSettings::PrepareDcsTables() {
  DcsTableRequest request;
  request.x_resolution = static_cast<WORD>(page.x_resolution);
  request.y_resolution = static_cast<WORD>(page.y_resolution);
  request.level = page.bits_per_pixel == 2 ? 2 : 0;
  const bool with_data = color_module.density_present != 0;
  const int result = CMS_GetDcsGammaTables(request, with_data ? color_module.density_data : nullptr,
                                           color_module.density_table, color_module.module);
  if (with_data) FilterTrace(TraceSource::kDcsTables, static_cast<DWORD>(result));
}

}  // namespace zepxps
