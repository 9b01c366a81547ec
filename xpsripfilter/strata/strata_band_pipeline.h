#pragma once
// The Strata records of one rendered page: media record, plane headers, the
// 256-line band blocks of every plane and the end record. Two threads per
// page: a producer halftones band k + 1 while a consumer JBIG-codes (or copies
// raw) band k into the output buffer.

#include <cstddef>
#include <memory>
#include <thread>

#include "jbig/jbiglib.h"
#include "platform/base/types.h"
#include "xpsripfilter/devicecolour/halftone_set.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/raster_rows.h"
#include "xpsripfilter/records/rendered_page.h"

namespace zepxps {

// The entry points of the bound JBIG encoder module; all three or none
// (raw band blocks).
struct StrataJbigEntries {
  PFN_JBIGlibInitEncode init_encode = nullptr;
  PFN_JBIGlibDoEncode do_encode = nullptr;
  PFN_JBIGlibEndEncode end_encode = nullptr;
  bool Active() const { return init_encode && do_encode && end_encode; }
};

constexpr size_t kStrataPlaneFlagCount = 5;  // planes 0-3 of a colour page, then the mono plane

struct StrataBandJob {
  COutputBuffer* out = nullptr;
  const RenderedPage* page = nullptr;  // 4 bytes per pixel: four planes; 1: the black plane alone
  LONG x_resolution = 600;
  DWORD bits_per_pixel = 1;  // 1 or 2
  const char* media_name = nullptr;
  DWORD duplex_side = 0;  // 0 simplex, kStrataSideFront or kStrataSideBack
  const HalftoneSet* halftone = nullptr;  // colour or mono, as the page
  // Plane attribute bytes (the dither information); the low byte of a plane's
  // attribute word is also its JBIG AT offset tx.
  BYTE plane_flags[kStrataPlaneFlagCount] = {};
  StrataJbigEntries jbig;
  // Zero-filled band memory; null for the heap. Tests make it fail.
  void* (*allocate)(size_t bytes) = nullptr;
  void (*release)(void* block) = nullptr;
};

// Geometry of a page's planes.
struct StrataPlaneGeometry {
  DWORD width = 0;         // pixels, a multiple of 8
  DWORD line_bytes = 0;    // width / 8
  DWORD page_height = 0;   // rendered height rounded up to 256 lines
  DWORD plane_height = 0;  // lines per plane: the page height, four times it at 2 bits
  DWORD band_page_lines = 0;  // page lines per band: 256, or 64 at 2 bits
};
bool ComputeStrataPlaneGeometry(const RenderedPage& page, DWORD bits_per_pixel, StrataPlaneGeometry* out);

// Resolution class of a plane header.
DWORD StrataResolutionClass(LONG x_resolution, DWORD bits_per_pixel);

// One 2-bit line of 2 x line_bytes bytes into its two bit lines (low bits,
// high bits) of line_bytes bytes each.
void SplitTwoBitLine(const BYTE* two_bit, DWORD line_bytes, BYTE* low_bits, BYTE* high_bits);

// S_OK with the page written. Nothing written: E_OUTOFMEMORY (band memory),
// E_FAIL (an encoder could not be started), E_INVALIDARG (no raster or
// halftones, or a plane too large). A failure after the plane headers (the
// encoder refused a band) ends the page with the not-printed end record and
// answers E_FAIL.
HRESULT RunStrataBandPipeline(const StrataBandJob& job);

// The same records begun while the page is drawn: its bands are halftoned
// and coded on a thread of their own as the mark declares their rows final,
// and kept until Write puts out the page's records exactly as
// RunStrataBandPipeline would have. Where that gains nothing (one thread for
// the page output, raw band blocks) or the page would not start, there is
// none, and the page goes through RunStrataBandPipeline.
class StrataEarlyBands {
 public:
  // The job's page is copied; its raster must stay until Write or Stop.
  static std::unique_ptr<StrataEarlyBands> Start(const StrataBandJob& job, RasterRowMark* finished);
  ~StrataEarlyBands();  // Stop, unless written
  StrataEarlyBands(const StrataEarlyBands&) = delete;
  StrataEarlyBands& operator=(const StrataEarlyBands&) = delete;

  const BYTE* Raster() const { return page_.data; }
  // Once the mark has ended: the page's records with the duplex side known
  // by now; RunStrataBandPipeline's answer.
  HRESULT Write(DWORD duplex_side);
  // The page will not be written: the raster is no longer read when this
  // returns, and nothing was written.
  void Stop();

 private:
  class Pipeline;
  StrataEarlyBands() = default;

  RenderedPage page_;
  StrataBandJob job_;
  RasterRowMark* finished_ = nullptr;
  std::unique_ptr<Pipeline> pipeline_;
  std::thread bands_;
  bool done_ = false;
};

}  // namespace zepxps
