/*
 * Turns a rendered page into PCL: first the page set-up commands, then the raster in bands of 128
 * rows. Workers dither each band into plane buffers and code it into a BandOutput slot, and the
 * slots are copied to the output buffer in band order. A band is coded in one of three ways: raw
 * blocks when jbigActive is false, otherwise CaccEncodeBand at 2 bits or a LineEncoder per plane
 * at 1 bit. Workers share only read-only page state; their band memory must be all zero again
 * before the next band, because dithering skips blank rows.
 */
#include "xpsripfilter/pcl/pcl_raster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/records/band_workers.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/pcl/method131.h"

namespace zepxps {

namespace {

// The columns follow PclPaperRow: paper code, PCL size, text basis, short edge feed, long edge
// feed. The last row doubles as the fallback of LookupPclPaper, which names it by index 41, so a
// new row goes before it and both the size and that index change with it.
constexpr PclPaperRow kPclPapers[42] = {
    {9, 26, 68, 1, 2},    {11, 25, 48, 0, 0},    {70, 24, 33, 0, 0},    {13, 100, 59, 1, 2},  {263, 101, 68, 0, 0},
    {1, 2, 64, 1, 2},     {5, 3, 82, 0, 0},      {14, 9, 76, 0, 0},     {7, 1, 61, 0, 0},     {43, 71, 33, 0, 0},
    {82, 72, 45, 0, 0},   {73, 77, 53, 0, 0},    {74, 78, 46, 0, 0},    {91, 79, 53, 0, 0},   {264, 76, 68, 0, 0},
    {27, 90, 50, 0, 0},   {28, 91, 52, 0, 0},    {20, 81, 55, 0, 0},    {37, 80, 43, 0, 0},   {19, 127, 51, 0, 0},
    {30, 126, 74, 0, 0},  {8, 27, 97, 0, 0},     {12, 46, 84, 0, 0},    {266, 128, 105, 0, 0}, {69, 72, 45, 0, 0},
    {267, 130, 104, 0, 0}, {268, 131, 79, 0, 0}, {3, 6, 100, 0, 0},     {269, 129, 106, 0, 0}, {270, 132, 68, 0, 0},
    {271, 76, 68, 0, 0},  {71, 101, 68, 0, 0},   {72, 101, 68, 0, 0},   {274, 101, 68, 0, 0}, {6, 139, 49, 0, 0},
    {275, 101, 28, 0, 0}, {276, 101, 34, 0, 0},  {277, 101, 40, 0, 0},  {278, 89, 59, 0, 0},  {279, 34, 61, 0, 0},
    {280, 17, 62, 0, 0},  {256, 101, 68, 0, 0},
};

// Trace numbers of the band writers.
enum : int {
  // The plane is added to kTraceColorLineEncoder, so the colour numbers run from 13 to 16 and the
  // mono ones can start no lower than 17.
  kTraceColorRowRefused = 10,
  kTraceColorEncodeBuffer = 11,
  kTraceColorScratchRow = 12,
  kTraceColorLineEncoder = 13,  // + plane
  kTraceMonoRowRefused = 17,
  kTraceMonoEncodeBuffer = 18,
  kTraceMonoScratchRow = 19,
  kTraceMonoLineEncoder = 20,
};

constexpr char kEsc = 0x1B;

// ESC, the command's letters, a decimal number and the terminator letter.
template <class Out>
void Command(Out& out, const char* letters, long long value, char terminator)
{
  // The text must fit, because snprintf answers the length it wanted and that length is what gets
  // appended. ESC, two letters, at most 20 characters of number and the terminator stay well below
  // 48. For example "&l", 26 and 'A' give ESC &l26A.
  char text[48];
  const int n = std::snprintf(text, sizeof text, "%c%s%lld%c", kEsc, letters, value, terminator);
  out.Append(text, static_cast<DWORD>(n));
}

template <class Out>
void Command(Out& out, const char* text)
{
  // Room for ESC, 14 characters and the closing zero; a longer text would make the appended count
  // exceed the buffer.
  char buffer[16];
  const int n = std::snprintf(buffer, sizeof buffer, "%c%s", kEsc, text);
  out.Append(buffer, static_cast<DWORD>(n));
}

// For values of 0 and up: 0 stays 0, and 5001 raised to a multiple of 8 is 5008. The multiple need
// not be a power of two.
LONG RoundUp(LONG v, LONG multiple) { return (v + multiple - 1) / multiple * multiple; }

// Only source 4 also depends on the job; a source without a case of its own gets 7.
int PaperSource(WORD pjlSource, const JobSettings& job)
{
  switch (pjlSource) {
  case 1: return 1;
  case 4: return job.manual_feed_mpt != 0 ? 2 : 4;
  case 257: return 4;
  case 258: return 6;
  case 259: return 5;
  case 260: return 20;
  case 261: return 21;
  case 262: return 22;
  default: return 7;
  }
}

// The column after the last non-white pixel of a row (0 for a blank row).
LONG UsedWidth(const BYTE* row, LONG width, int bytesPerPixel)
{
  // White is 0 in every byte, so the scan runs from the row's end, 8 bytes at a time, then byte by
  // byte. The memcpy allows a read at an address that is not aligned for a 64-bit word.
  size_t end = static_cast<size_t>(width) * bytesPerPixel;
  while (end >= 8) {
    uint64_t word;
    std::memcpy(&word, row + end - 8, 8);
    if (word != 0) break;
    end -= 8;
  }
  while (end > 0 && row[end - 1] == 0) --end;
  // A pixel with one non-zero byte counts whole: at 4 bytes per pixel an end of 5 gives (5 + 3) /
  // 4 = 2 pixels.
  return static_cast<LONG>((end + bytesPerPixel - 1) / bytesPerPixel);
}

// The code of one plane for the current band; grows as rows are appended.
struct PlaneCode {
  std::vector<BYTE> bytes;

  // Answers false instead of raising, so that the band writer can record a trace number and end
  // the page.
  bool Append(const BYTE* data, DWORD count)
  {
    try {
      bytes.insert(bytes.end(), data, data + count);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

// What one band puts into the job, made on a worker: its bytes, the trace
// numbers it sent, and whether the page output ends with it.
struct BandOutput {
  std::vector<BYTE> bytes;
  std::vector<int> traces;
  bool last = false;
  bool failed = false;  // a band's bytes that could not be kept

  void Append(const void* data, DWORD count)
  {
    // The failure is sticky: once a piece is lost nothing more is added, so the bytes never have a
    // gap in the middle. Append tells its caller nothing; CodeBand looks at the flag once the band
    // is done.
    if (failed) return;
    try {
      const BYTE* p = static_cast<const BYTE*>(data);
      bytes.insert(bytes.end(), p, p + count);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  }
  void Clear()
  {
    bytes.clear();
    traces.clear();
    last = failed = false;
  }
};

// Appends ESC "*b" count letter and the code, then empties the code and
// restarts the plane's encoder.
template <class Out>
void WriteRasterPlane(Out& out, PlaneCode& code, char letter, LineEncoder* encoder)
{
  // The count must equal the bytes that follow, since the reader takes exactly that many as data.
  // A plane without code still sends its command with count 0.
  Command(out, "*b", static_cast<long long>(code.bytes.size()), letter);
  if (!code.bytes.empty()) out.Append(code.bytes.data(), static_cast<DWORD>(code.bytes.size()));
  code.bytes.clear();
  if (encoder != nullptr) encoder->Reset();
}

// Lives for one page and keeps references to the caller's records. Write() sets the geometry
// fields before any band starts; the const methods then only read them, so several bands can be
// coded at once, each with its own Worker and BandOutput.
class PageRasterWriter {
 public:
  PageRasterWriter(COutputBuffer& out, const PclPageJob& job, const RenderedPage& page, const PageRenderParams& params)
      : out_(out), job_(job), page_(page), params_(params)
  {
  }

  void Write();

 private:
  // The band memory of one worker: the dithered planes of a band (zeroed
  // between bands) and a source row widened to 8 pixels.
  struct Worker {
    std::unique_ptr<BYTE[]> band[4];
    std::vector<BYTE> scratch;
  };

  bool Color() const { return page_.bytes_per_pixel == 4; }
  // Mono uses plane 3 alone, so each loop runs from FirstPlane() to 3 and the index is the plane
  // number in both cases.
  int FirstPlane() const { return Color() ? 0 : 3; }
  // Planes go out in ascending order, so V marks a plane with more to follow and W the last one of
  // the band.
  char Letter(int plane) const { return plane == 3 ? 'W' : 'V'; }
  bool AllocateWorker(Worker* w) const;
  void CodeBand(Worker& w, LONG bandStart, BandOutput* out) const;
  void DitherBand(Worker& w, LONG bandStart, BandOutput* out) const;
  void WriteRawBand(Worker& w, BandOutput* out) const;
  bool WriteTwoBitBand(Worker& w, LONG bandStart, BandOutput* out) const;
  bool WriteOneBitBand(Worker& w, BandOutput* out) const;

  COutputBuffer& out_;
  const PclPageJob& job_;
  const RenderedPage& page_;
  const PageRenderParams& params_;
  int bits_ = 1;
  LONG width_ = 0;       // W: printable width raised to a multiple of 8
  // Printable height raised to a multiple of 256; only the 2-bit coder is told of it.
  LONG paddedHeight_ = 0;
  LONG rowBytes_ = 0;    // of a dithered plane row
};

bool PageRasterWriter::AllocateWorker(Worker* w) const
{
  const size_t bandBytes = static_cast<size_t>(kPclBandRows) * rowBytes_;
  for (int p = FirstPlane(); p < 4; ++p) {
    // The trailing parentheses zero the memory, which the first band relies on. On failure the
    // planes already allocated stay with the Worker and are freed with it.
    w->band[p].reset(new (std::nothrow) BYTE[bandBytes == 0 ? 1 : bandBytes]());
    if (!w->band[p]) return false;
  }
  return true;
}

void PageRasterWriter::Write()
{
  // A missing page record or a depth other than 2 means 1 bit per pixel.
  bits_ = job_.page != nullptr && job_.page->bits_per_pixel == 2 ? 2 : 1;
  const LONG printableWidth = page_.printable_width > 0 ? page_.printable_width : 0;
  const LONG printableHeight = page_.printable_height > 0 ? page_.printable_height : 0;
  width_ = RoundUp(printableWidth, 8);
  // A printable area of 5001 by 3300 becomes 5008 by 3328, with plane rows of 626 bytes at 1 bit
  // or 1252 at 2 bits.
  paddedHeight_ = RoundUp(printableHeight, 256);
  rowBytes_ = bits_ == 1 ? width_ / 8 : width_ / 4;

  // Bands are halftoned and coded on the workers and written here in order;
  // the first worker's memory is what the page needs at least.
  const int bands = static_cast<int>((printableHeight + kPclBandRows - 1) / kPclBandRows);
  // At least one worker even for a page without bands, and no more workers than bands.
  std::vector<Worker> workers(static_cast<size_t>(std::max(1, std::min(PageOutputThreads(), bands))));
  // Leaves before the raster start is written, so a page without band memory adds no raster
  // commands at all.
  if (!AllocateWorker(&workers[0])) return;
  size_t ready = 1;
  while (ready < workers.size() && AllocateWorker(&workers[ready])) ++ready;
  // Drops the worker whose allocation failed, perhaps half way, along with those after it; the
  // page goes on with fewer.
  workers.resize(ready);

  const DWORD duplexSide = job_.job != nullptr && (job_.job->duplex != 0 || job_.job->layout_type == kLayoutBooklet);
  // The 1-bit width must agree with the padded rows that WriteOneBitBand codes: 5008 pixels become
  // 5056, which is 632 bytes.
  WritePclRasterStart(out_, job_, params_, duplexSide, bits_ == 2 ? width_ : RoundUp(width_, 64));

  // Band b uses slot b % ahead, so two bands in flight must never be ahead or more apart. The same
  // number is therefore passed to RunBandsInOrder; changing one without the other would let a band
  // overwrite a slot not yet written out.
  const int ahead = 2 * static_cast<int>(workers.size());
  std::vector<BandOutput> slots(static_cast<size_t>(ahead));
  bool ended = false;
  RunBandsInOrder(
      bands, static_cast<int>(workers.size()), ahead,
      [&](int worker, int band) {
        BandOutput& slot = slots[static_cast<size_t>(band % ahead)];
        // The slot may still hold the band that used it before.
        slot.Clear();
        CodeBand(workers[static_cast<size_t>(worker)], band * kPclBandRows, &slot);
      },
      [&](int band) {
        const BandOutput& slot = slots[static_cast<size_t>(band % ahead)];
        // Trace numbers are kept in the slot and sent here, so they come out in band order
        // whichever worker finishes first.
        for (int number : slot.traces) FilterTrace(TraceSource::kBandWriter, number);
        if (!slot.bytes.empty()) out_.Append(slot.bytes.data(), static_cast<DWORD>(slot.bytes.size()));
        // A band marked last still has its bytes written before the loop is told to stop.
        ended = slot.last;
        return !ended;
      });
  if (ended) return;
  Command(out_, "*rC");
  out_.Flush();
}

void PageRasterWriter::CodeBand(Worker& w, LONG bandStart, BandOutput* out) const
{
  DitherBand(w, bandStart, out);
  if (!job_.jbigActive) {
    WriteRawBand(w, out);
  } else if (bits_ == 2) {
    if (!WriteTwoBitBand(w, bandStart, out)) out->last = true;
  } else if (!WriteOneBitBand(w, out)) {
    out->last = true;
  }
  if (out->failed) {
    // The band's bytes could not be kept: the page ends before it.
    out->bytes.clear();
    out->traces.push_back(Color() ? kTraceColorEncodeBuffer : kTraceMonoEncodeBuffer);
    out->last = true;
  }
  const size_t bandBytes = static_cast<size_t>(kPclBandRows) * rowBytes_;
  // DitherBand leaves blank rows and rows below the page untouched, while the writers read all 128
  // rows. Without this, ink of the worker's previous band would show there.
  for (int p = FirstPlane(); p < 4; ++p) std::memset(w.band[p].get(), 0, bandBytes);
}

void PageRasterWriter::DitherBand(Worker& w, LONG bandStart, BandOutput* out) const
{
  if (page_.data == nullptr) return;  // a page that did not render prints white
  const int bpp = Color() ? 4 : 1;
  // The last band is usually short: with 3300 rows, band 25 starts at row 3200 and has 100. Its
  // remaining rows stay white.
  const LONG rows = page_.printable_height - bandStart < kPclBandRows ? page_.printable_height - bandStart : kPclBandRows;
  for (LONG r = 0; r < rows; ++r) {
    const LONG y = bandStart + r;
    // Source rows are packed at the printable width, not at the raised width_.
    const BYTE* row = page_.data + static_cast<size_t>(y) * page_.printable_width * bpp;
    const LONG used = UsedWidth(row, page_.printable_width, bpp);
    if (used == 0) continue;
    // The dither kernels need at least 8 pixels. With 3 used pixels on a page 100 wide, 8 are read
    // in place; on a page 5 wide that would run past the row, so the scratch copy is used.
    const LONG width = used < 8 ? 8 : used;
    if (width > page_.printable_width) {
      // Narrower than the kernels' 8 pixels: widen with white.
      w.scratch.assign(static_cast<size_t>(width) * bpp, 0);
      std::memcpy(w.scratch.data(), row, static_cast<size_t>(used) * bpp);
      row = w.scratch.data();
    }
    HalftoneLine line{width_ * bits_, 1, rowBytes_, Color() ? 4 : 1, bits_, {}};
    // In mono only rows[3] is set; the other entries stay null.
    for (int p = FirstPlane(); p < 4; ++p) line.rows[p] = w.band[p].get() + static_cast<size_t>(r) * rowBytes_;
    // The dither call gets y, the row on the page, not r, the row in the band.
    const int done = Color() ? HT_DitherColorLine(row, width, 1, &line, 0, y, job_.colorHalftone)
                             : HT_DitherMonoLine(row, width, 1, &line, 0, y, job_.monoHalftone);
    // A refused row is only traced; the band carries on with the next row.
    if (done == 0) out->traces.push_back(Color() ? kTraceColorRowRefused : kTraceMonoRowRefused);
  }
}

void PageRasterWriter::WriteRawBand(Worker& w, BandOutput* out) const
{
  // The byte count is that of a 1-bit band whatever the depth.
  const DWORD n = static_cast<DWORD>(kPclBandRows) * static_cast<DWORD>(width_) / 8;
  for (int p = FirstPlane(); p < 4; ++p) {
    BYTE block[kBandBlockSize];
    // The plane number sits in the top byte of its word, so plane 3 appears in the block as 03 00
    // 00 00.
    BuildBandBlock(block, static_cast<DWORD>(p) << 24, n);
    out->Append(block, kBandBlockSize);
    out->Append(w.band[p].get(), n);
  }
}

bool PageRasterWriter::WriteTwoBitBand(Worker& w, LONG bandStart, BandOutput* out) const
{
  const DWORD raw = static_cast<DWORD>(kPclBandRows) * static_cast<DWORD>(rowBytes_);
  const CaccBandInfo info{width_, rowBytes_, kPclBandRows, 2, bandStart};
  // The page record is present here, because bits_ is 2 only when it is. Page and band have the
  // same width and alignment 0, so the coder crops nothing.
  const CaccPageInfo page{LookupPclPaper(job_.page->paper_code).pclSize, 0, 0, width_, paddedHeight_};
  std::vector<BYTE> code;
  for (int p = FirstPlane(); p < 4; ++p) {
    // The exact bound first (rows whose length is not a whole number of
    // groups need more than 9/8); then more by the raw size, five tries.
    DWORD size = CaccEncodeBound(static_cast<DWORD>(rowBytes_), kPclBandRows);
    int coded = kCaccNoRoom;
    // Only kCaccNoRoom leads to another try; other negative values end the loop at once. With rows
    // of 1190 bytes the first size is 171402 and the second adds the raw 152320.
    for (int attempt = 0; attempt < 5 && coded == kCaccNoRoom; ++attempt, size += raw) {
      try {
        code.resize(size);
      } catch (const std::bad_alloc&) {
        out->traces.push_back(Color() ? kTraceColorEncodeBuffer : kTraceMonoEncodeBuffer);
        return false;
      }
      coded = CaccEncodeBand(w.band[p].get(), info, code.data(), size, page);
    }
    // Planes of this band that were appended earlier stay in the output and are sent before the
    // page ends.
    if (coded < 0) return false;
    Command(*out, "*b", coded, Letter(p));
    out->Append(code.data(), static_cast<DWORD>(coded));
  }
  return true;
}

bool PageRasterWriter::WriteOneBitBand(Worker& w, BandOutput* out) const
{
  const bool color = Color();
  const LONG scratchBytes = RoundUp(width_, 64) / 8;
  // 65533 is the longest row LineEncoder accepts; checking first also keeps the cast to WORD from
  // cutting the length.
  if (scratchBytes > 0xFFFD) {
    out->traces.push_back(color ? kTraceColorScratchRow : kTraceMonoScratchRow);
    return false;
  }
  std::vector<BYTE> scratch, encoded;
  try {
    encoded.resize(LineEncoder::OutputBound(static_cast<DWORD>(scratchBytes)));
  } catch (const std::bad_alloc&) {
    out->traces.push_back(color ? kTraceColorEncodeBuffer : kTraceMonoEncodeBuffer);
    return false;
  }
  try {
    scratch.resize(static_cast<size_t>(scratchBytes));
  } catch (const std::bad_alloc&) {
    out->traces.push_back(color ? kTraceColorScratchRow : kTraceMonoScratchRow);
    return false;
  }
  // LineEncoder has no default constructor, so the optionals leave planes 0 to 2 empty in mono.
  std::optional<LineEncoder> encoders[4];
  PlaneCode codes[4];
  for (int p = FirstPlane(); p < 4; ++p) {
    try {
      encoders[p].emplace(static_cast<WORD>(scratchBytes));
    } catch (const std::bad_alloc&) {
      out->traces.push_back(color ? kTraceColorLineEncoder + p : kTraceMonoLineEncoder);
      return false;
    }
  }
  // All 128 rows are coded, also those below the page's end, since the raster height sent is
  // always 128.
  for (LONG r = 0; r < kPclBandRows; ++r) {
    for (int p = FirstPlane(); p < 4; ++p) {
      std::memset(scratch.data(), 0, scratch.size());
      // The copy is shorter than the scratch row; the bytes after it must be 0 to print white.
      // With width_ 5008 that is 626 bytes copied and 6 of padding.
      std::memcpy(scratch.data(), w.band[p].get() + static_cast<size_t>(r) * rowBytes_, static_cast<size_t>(rowBytes_));
      // Each plane needs its own encoder, because prediction uses the previous row and a cache
      // learned from that plane alone.
      const DWORD n = encoders[p]->EncodeLine(scratch.data(), encoded.data());
      if (!codes[p].Append(encoded.data(), n)) {
        out->traces.push_back(color ? kTraceColorEncodeBuffer : kTraceMonoEncodeBuffer);
        return false;
      }
    }
  }
  // Nothing reaches the output until every row of every plane is coded, so a band that fails
  // earlier adds trace numbers but no bytes.
  for (int p = FirstPlane(); p < 4; ++p) WriteRasterPlane(*out, codes[p], Letter(p), &*encoders[p]);
  return true;
}

}  // namespace

const PclPaperRow& LookupPclPaper(WORD paperCode)
{
  for (const PclPaperRow& row : kPclPapers)
    if (row.paperCode == paperCode) return row;
  return kPclPapers[41];
}

void WritePclPageSetup(COutputBuffer& out, const PclPageJob& job, const PageRenderParams& params)
{
  if (job.page == nullptr || job.job == nullptr || job.page->flags == 0) return;
  const JobSettings& js = *job.job;
  const PageSettings& page = *job.page;
  // ESC E resets the printer, so it has to come before the settings below.
  Command(out, "E");
  if (!job.colorPage) Command(out, "&b1M");
  Command(out, "*r0F");
  Command(out, "&u", params.y_resolution, 'D');
  Command(out, "*t", params.y_resolution, 'R');
  if (js.collate == 0) Command(out, "&l", js.copies, 'X');
  Command(out, "&l0O");
  Command(out, "&l", PaperSource(page.pjl_source, js), 'H');
  const char* media = page.pcl_media_name != nullptr ? page.pcl_media_name : "";
  const size_t mediaLength = std::strlen(media);
  // The count covers the letter d and the name: a name of 5 characters gives 6, and a null or
  // empty name gives 1.
  Command(out, "&n", static_cast<long long>(mediaLength) + 1, 'W');
  out.Append("d", 1);
  if (mediaLength > 0) out.Append(media, static_cast<DWORD>(mediaLength));
  const PclPaperRow& paper = LookupPclPaper(page.paper_code);
  Command(out, "&l", paper.pclSize, 'A');
  Command(out, "/l", js.long_edge_feed_mpt != 0 ? paper.longEdgeFeed : paper.shortEdgeFeed, 'O');
  Command(out, "&l6D");
  Command(out, "&l1E");
  // One and a half times the text basis, rounded down: 68 gives 102 and 61 gives 91.
  Command(out, "&l", (paper.textBasis * 6) >> 2, 'F');
  // Only 1 and 2 pass through; a poster layout or another duplex value gives 0.
  const DWORD duplex = js.layout_type == kLayoutPoster ? 0 : js.duplex == 1 || js.duplex == 2 ? js.duplex : 0;
  Command(out, "&l", duplex, 'S');
}

void WritePclRasterStart(COutputBuffer& out, const PclPageJob& job, const PageRenderParams& params, DWORD duplexSide,
                         LONG rasterWidth)
{
  Command(out, "&u", params.x_resolution, 'D');
  // A resolution of 1200 has its own command prefix; other values use the ordinary one.
  if (params.y_resolution == 1200)
    Command(out, "/t", 1200, 'R');
  else
    Command(out, "*t", params.y_resolution, 'R');
  if (duplexSide != 0) Command(out, "&a0G");
  const bool twoBit = job.page != nullptr && job.page->bits_per_pixel == 2;
  // The method number must match what CodeBand produces: 195 for CaccEncodeBand, 192 for raw 2-bit
  // bands, 131 for 1-bit planes.
  Command(out, "*b", twoBit ? (job.jbigActive ? 195 : 192) : 131, 'M');
  Command(out, "*r", rasterWidth, 'S');
  Command(out, "*r", kPclBandRows, 'T');
  Command(out, "*r", 32768, 'A');
}

void WritePageRaster(COutputBuffer& out, const PclPageJob& job, const RenderedPage& page,
                     const PageRenderParams& params)
{
  PageRasterWriter(out, job, page, params).Write();
}

DWORD SwapBytes32(DWORD v)
{
  // Reverses the byte order, so 0x11223344 becomes 0x44332211; applying it twice restores the
  // value.
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

DWORD BuildBandBlock(BYTE* block, DWORD planeWord, DWORD byteCount)
{
  // The first word counts header and data together: 80128 data bytes give 80148. The last word
  // counts the data alone.
  const DWORD words[5] = {kBandBlockSize + byteCount, 1, 4, planeWord, byteCount};
  for (int i = 0; i < 5; ++i) {
    // Shifts put the high byte first whatever the byte order of the machine. The block must have
    // room for 20 bytes.
    block[4 * i] = static_cast<BYTE>(words[i] >> 24);
    block[4 * i + 1] = static_cast<BYTE>(words[i] >> 16);
    block[4 * i + 2] = static_cast<BYTE>(words[i] >> 8);
    block[4 * i + 3] = static_cast<BYTE>(words[i]);
  }
  return kBandBlockSize;
}

}  // namespace zepxps
