// PCL output of a rendered page: the page set-up, the raster start, and the
// page raster band by band (128 rows), halftoned into one or four planes of
// 1 or 2 bits per pixel and sent as compressed plane transfers.
#pragma once

#include "platform/base/types.h"
#include "xpsripfilter/devicecolour/halftone_set.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/records/rendered_page.h"

namespace zepxps {

constexpr LONG kPclBandRows = 128;
constexpr DWORD kBandBlockSize = 20;

struct PclPaperRow {
  WORD paperCode;
  WORD pclSize;
  WORD textBasis;
  WORD shortEdgeFeed;
  WORD longEdgeFeed;
};

// The first row with the paper code; the last row (custom size) when none.
const PclPaperRow& LookupPclPaper(WORD paperCode);

// What the page output reads of the job beside the page records.
struct PclPageJob {
  const JobSettings* job = nullptr;
  const PageSettings* page = nullptr;
  bool colorPage = false;
  bool jbigActive = false;  // a fixed document sequence set up the output
  const HalftoneSet* colorHalftone = nullptr;
  const HalftoneSet* monoHalftone = nullptr;
};

// Nothing when the page flags are 0.
void WritePclPageSetup(COutputBuffer& out, const PclPageJob& job, const PageRenderParams& params);
void WritePclRasterStart(COutputBuffer& out, const PclPageJob& job, const PageRenderParams& params, DWORD duplexSide,
                         LONG rasterWidth);
// The colour or mono raster, the end of raster and a flush; a page whose
// buffers cannot be had ends early without the end of raster.
void WritePageRaster(COutputBuffer& out, const PclPageJob& job, const RenderedPage& page,
                     const PageRenderParams& params);

// The 20-byte header of a raw band block (big-endian words); answers 20.
DWORD BuildBandBlock(BYTE* block, DWORD planeWord, DWORD byteCount);
DWORD SwapBytes32(DWORD value);

}  // namespace zepxps
