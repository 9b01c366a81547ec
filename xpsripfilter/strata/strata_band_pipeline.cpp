#include "xpsripfilter/strata/strata_band_pipeline.h"

#include <array>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/strata/strata_stream.h"

namespace zepxps {

namespace {

constexpr int kTraceColorRowRefused = 12;
constexpr int kTraceMonoRowRefused = 13;
constexpr int kTraceNoHalftones = 10;
constexpr int kTraceEncoderStart = 11;

// Entry k of a byte of four 2-bit pixels (first pixel in bits 7-6): 0 the low
// bits in the high nibble, first pixel in bit 7; 1 the high bits likewise;
// 2 and 3 the same moved to the low nibble.
constexpr std::array<std::array<BYTE, 4>, 256> MakeSplitTwoBitPlanes() {
  std::array<std::array<BYTE, 4>, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int low = 0, high = 0;
    for (int k = 0; k < 4; ++k) {
      const int v = (b >> (6 - 2 * k)) & 3;
      low |= (v & 1) << (7 - k);
      high |= (v >> 1) << (7 - k);
    }
    table[b] = {static_cast<BYTE>(low), static_cast<BYTE>(high), static_cast<BYTE>(low >> 4),
                static_cast<BYTE>(high >> 4)};
  }
  return table;
}
constexpr auto kSplitTwoBitPlanes = MakeSplitTwoBitPlanes();

void* HeapAllocate(size_t bytes) { return std::calloc(bytes, 1); }
void HeapRelease(void* block) { std::free(block); }

// Pixels up to the last one with any nonzero byte.
LONG UsedWidth(const BYTE* row, LONG width, int bytes_per_pixel) {
  const BYTE* end = row + static_cast<size_t>(width) * bytes_per_pixel;
  const BYTE* p = end;
  while (p > row && p[-1] == 0) --p;
  return static_cast<LONG>((p - row + bytes_per_pixel - 1) / bytes_per_pixel);
}

// The stripe sink of one page: the output buffer and the plane whose encoder
// is working, so that a finished stripe can be labelled.
struct StripeSink {
  COutputBuffer* out = nullptr;
  DWORD plane = 0;
};

DWORD ChunkBytes(const JBIGlibChunk& chunk) { return chunk.cbData < kJBIGlibChunkSize ? chunk.cbData : kJBIGlibChunkSize; }

void WINAPI OutputJbigStripeToStream(const void* data, DWORD total, void* user) {
  if (data == nullptr || total == 0) return;
  auto* sink = static_cast<StripeSink*>(user);
  const auto* first = static_cast<const JBIGlibChunk*>(data);
  // The block's length is that of the bytes that follow it, so that a module
  // whose total disagrees with its chunks cannot break the record chain.
  DWORD length = 0;
  for (const JBIGlibChunk* chunk = first; chunk; chunk = chunk->pNext) length += ChunkBytes(*chunk);
  if (length == 0) return;
  BYTE head[sizeof(StrataBandBlock)];
  BuildStrataBandBlockHeader(head, sink->plane << 24, length);
  sink->out->Append(head, sizeof head);
  for (const JBIGlibChunk* chunk = first; chunk; chunk = chunk->pNext)
    if (const DWORD n = ChunkBytes(*chunk)) sink->out->Append(chunk->abData, n);
}

class BandPipeline {
 public:
  BandPipeline(const StrataBandJob& job, const StrataPlaneGeometry& geometry)
      : job_(job),
        g_(geometry),
        color_(job.page->bytes_per_pixel == 4),
        first_plane_(color_ ? 0 : 3),
        allocate_(job.allocate ? job.allocate : HeapAllocate),
        release_(job.release ? job.release : HeapRelease) {
    sink_.out = job.out;
  }
  ~BandPipeline() {
    for (int p = 0; p < 4; ++p) {
      release_(work_[p]);
      release_(slot_[p]);
      release_(two_bit_[p]);
    }
  }

  HRESULT Run();

 private:
  // The producer (RenderColorBands / RenderMonoBands).
  void Produce();
  bool AllocateBuffers();
  bool StartEncoders();
  void WritePageStart();
  void HalftoneBand(DWORD first_line);
  // The consumer (EncodeColorBands / EncodeMonoBand).
  void Consume();
  void EndEncoders();

  // The two auto-reset events of the hand-over, and the abort that releases
  // both sides when either fails.
  bool WaitConsumerFree() { return Wait(&consumer_free_); }
  bool WaitBandReady() { return Wait(&band_ready_); }
  bool Wait(bool* event) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return *event || abort_; });
    if (abort_) return false;
    *event = false;
    return true;
  }
  void Signal(bool* event) {
    {
      std::lock_guard lock(mutex_);
      *event = true;
    }
    changed_.notify_all();
  }
  void Abort(HRESULT hr) {
    {
      std::lock_guard lock(mutex_);
      if (SUCCEEDED(result_)) result_ = hr;
      abort_ = true;
    }
    changed_.notify_all();
  }

  size_t BandBytes() const { return size_t{g_.line_bytes} * kStrataBlockLines; }
  DWORD Attribute(int plane) const {
    return job_.plane_flags[color_ ? plane : 4] | job_.duplex_side;
  }

  const StrataBandJob& job_;
  const StrataPlaneGeometry g_;
  const bool color_;
  const int first_plane_;
  void* (*allocate_)(size_t);
  void (*release_)(void*);

  // Producer side: the band being halftoned (and its 2-bit lines).
  BYTE* work_[4] = {};
  BYTE* two_bit_[4] = {};
  // The published band, the consumer's between band-ready and consumer-free.
  BYTE* slot_[4] = {};
  DWORD slot_bytes_ = 0;
  bool slot_last_ = false;

  HANDLE encoders_[4] = {};
  StripeSink sink_;
  bool page_started_ = false;
  std::vector<BYTE> scratch_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool band_ready_ = false;
  bool consumer_free_ = false;
  bool abort_ = false;
  HRESULT result_ = S_OK;
};

bool BandPipeline::AllocateBuffers() {
  for (int p = first_plane_; p < 4; ++p) {
    work_[p] = static_cast<BYTE*>(allocate_(BandBytes()));
    slot_[p] = static_cast<BYTE*>(allocate_(BandBytes()));
    if (!work_[p] || !slot_[p]) return false;
    if (job_.bits_per_pixel == 2) {
      // 64 page lines of 2 x line_bytes.
      two_bit_[p] = static_cast<BYTE*>(allocate_(size_t{g_.line_bytes} * 2 * g_.band_page_lines));
      if (!two_bit_[p]) return false;
    }
  }
  return true;
}

bool BandPipeline::StartEncoders() {
  if (!job_.jbig.Active()) return true;
  BYTE bih[kJBIGlibBihSize] = {0, 0, 1, 0};
  PutBigEndian32(bih + kJBIGlibBihXD, g_.width);
  PutBigEndian32(bih + kJBIGlibBihYD, g_.plane_height);
  PutBigEndian32(bih + kJBIGlibBihL0, kStrataBlockLines);
  bih[kJBIGlibBihMX] = 16;
  bih[kJBIGlibBihOptions] = kJBIGlibOptions;
  for (int p = first_plane_; p < 4; ++p) {
    encoders_[p] = job_.jbig.init_encode(bih, Attribute(p) & 0xFF, OutputJbigStripeToStream, &sink_, nullptr);
    if (!encoders_[p]) {
      // A page without one of its planes would print wrong colours: none of it goes.
      FilterTrace(TraceSource::kPageRun, kTraceEncoderStart, static_cast<DWORD>(p));
      EndEncoders();
      return false;
    }
  }
  return true;
}

void BandPipeline::EndEncoders() {
  for (HANDLE& h : encoders_) {
    if (h) job_.jbig.end_encode(h, 1);
    h = nullptr;
  }
}

void BandPipeline::WritePageStart() {
  BYTE media[kStrataMediaRecordMax];
  if (const DWORD n = BuildStrataMediaRecord(media, job_.media_name)) job_.out->Append(media, n);
  const DWORD plane_count = color_ ? 4 : 1;
  const DWORD resolution_class = StrataResolutionClass(job_.x_resolution, job_.bits_per_pixel);
  for (int p = first_plane_; p < 4; ++p) {
    const DWORD mode = StrataModeWord(plane_count, static_cast<DWORD>(p), job_.jbig.Active(), resolution_class);
    BYTE header[sizeof(StrataPlaneHeader)];
    BuildStrataPlaneHeader(header, MakeStrataPlaneHeader(mode, g_.width, g_.plane_height, Attribute(p)));
    job_.out->Append(header, sizeof header);
  }
  page_started_ = true;
}

void BandPipeline::HalftoneBand(DWORD first_line) {
  const RenderedPage& page = *job_.page;
  const int bpp = color_ ? 4 : 1;
  const DWORD rendered = static_cast<DWORD>(page.printable_height);
  const bool two_bit = job_.bits_per_pixel == 2;
  const DWORD out_line_bytes = two_bit ? 2 * g_.line_bytes : g_.line_bytes;
  BYTE* const* target = two_bit ? two_bit_ : work_;
  for (DWORD r = 0; r < g_.band_page_lines && first_line + r < rendered; ++r) {
    const DWORD y = first_line + r;
    const BYTE* row = page.data + size_t{y} * static_cast<size_t>(page.printable_width) * bpp;
    const LONG used = UsedWidth(row, page.printable_width, bpp);
    if (used == 0) continue;  // white stays zero
    const LONG width = used < 8 ? 8 : used;
    if (width > page.printable_width) {
      // The kernels take at least 8 pixels: widen a narrow page with white.
      scratch_.assign(static_cast<size_t>(width) * bpp, 0);
      std::memcpy(scratch_.data(), row, static_cast<size_t>(used) * bpp);
      row = scratch_.data();
    }
    HalftoneLine line{static_cast<LONG>(g_.width * job_.bits_per_pixel), 1, static_cast<LONG>(out_line_bytes),
                      color_ ? 4 : 1, static_cast<LONG>(job_.bits_per_pixel), {}};
    for (int p = first_plane_; p < 4; ++p) line.rows[p] = target[p] + size_t{r} * out_line_bytes;
    const int done = color_ ? HT_DitherColorLine(row, width, 1, &line, 0, static_cast<LONG>(y), job_.halftone)
                            : HT_DitherMonoLine(row, width, 1, &line, 0, static_cast<LONG>(y), job_.halftone);
    if (done == 0) FilterTrace(TraceSource::kBandWriter, color_ ? kTraceColorRowRefused : kTraceMonoRowRefused);
  }
  if (!two_bit) return;
  // Each page line becomes four bit lines: low bits, high bits, two white.
  for (int p = first_plane_; p < 4; ++p) {
    for (DWORD r = 0; r < g_.band_page_lines; ++r) {
      BYTE* out = work_[p] + size_t{r} * 4 * g_.line_bytes;
      SplitTwoBitLine(two_bit_[p] + size_t{r} * out_line_bytes, g_.line_bytes, out, out + g_.line_bytes);
    }
    std::memset(two_bit_[p], 0, size_t{out_line_bytes} * g_.band_page_lines);
  }
}

void BandPipeline::Produce() {
  if (!AllocateBuffers()) {
    Abort(E_OUTOFMEMORY);
    return;
  }
  if (!StartEncoders()) {
    Abort(E_FAIL);
    return;
  }
  WritePageStart();
  // Bands run until the planes hold every line their headers declare, white
  // past the rendered lines (at 2 bits the rendered lines end up to three
  // bands before the plane does).
  DWORD page_line = 0;
  for (DWORD plane_lines = 0; plane_lines < g_.plane_height; plane_lines += kStrataBlockLines) {
    HalftoneBand(page_line);
    page_line += g_.band_page_lines;
    if (!WaitConsumerFree()) return;
    for (int p = first_plane_; p < 4; ++p) std::swap(work_[p], slot_[p]);
    slot_bytes_ = static_cast<DWORD>(BandBytes());
    slot_last_ = plane_lines + kStrataBlockLines >= g_.plane_height;
    Signal(&band_ready_);
    if (!slot_last_)
      for (int p = first_plane_; p < 4; ++p) std::memset(work_[p], 0, BandBytes());
  }
  WaitConsumerFree();
}

void BandPipeline::Consume() {
  Signal(&consumer_free_);
  for (;;) {
    if (!WaitBandReady()) return;
    for (int p = first_plane_; p < 4; ++p) {
      const DWORD plane_word = static_cast<DWORD>(p) << 24;
      if (job_.jbig.Active()) {
        sink_.plane = static_cast<DWORD>(p);
        if (!job_.jbig.do_encode(encoders_[p], slot_[p], g_.line_bytes, kStrataBlockLines, 1)) {
          Abort(E_FAIL);
          return;
        }
      } else {
        BYTE head[sizeof(StrataBandBlock)];
        BuildStrataBandBlockHeader(head, plane_word, slot_bytes_);
        job_.out->Append(head, sizeof head);
        job_.out->Append(slot_[p], slot_bytes_);
      }
    }
    const bool last = slot_last_;
    Signal(&consumer_free_);
    if (last) return;
  }
}

HRESULT BandPipeline::Run() {
  std::thread producer, consumer;
  try {
    producer = std::thread(&BandPipeline::Produce, this);
    consumer = std::thread(&BandPipeline::Consume, this);
  } catch (const std::system_error&) {
    Abort(E_OUTOFMEMORY);
  }
  if (producer.joinable()) producer.join();
  if (consumer.joinable()) consumer.join();
  // Both threads are gone: the encoders and the output are this thread's now.
  if (page_started_) {
    EndEncoders();
    BYTE end[sizeof(StrataEndRecord)];
    BuildStrataEndRecord(end, SUCCEEDED(result_) ? kStrataEndPrinted : kStrataEndNotPrinted);
    job_.out->Append(end, sizeof end);
    job_.out->Flush();
  }
  return result_;
}

}  // namespace

bool ComputeStrataPlaneGeometry(const RenderedPage& page, DWORD bits_per_pixel, StrataPlaneGeometry* out) {
  if (page.printable_width <= 0 || page.printable_height <= 0) return false;
  if (bits_per_pixel != 1 && bits_per_pixel != 2) return false;
  const uint64_t width = (uint64_t(page.printable_width) + 7) / 8 * 8;
  const uint64_t height = (uint64_t(page.printable_height) + 255) / 256 * 256;
  const uint64_t plane_height = bits_per_pixel == 2 ? 4 * height : height;
  if (width * bits_per_pixel > 0x7FFFFFFF || plane_height > 0x7FFFFFFF) return false;
  out->width = static_cast<DWORD>(width);
  out->line_bytes = static_cast<DWORD>(width / 8);
  out->page_height = static_cast<DWORD>(height);
  out->plane_height = static_cast<DWORD>(plane_height);
  out->band_page_lines = bits_per_pixel == 2 ? kStrataBlockLines / 4 : kStrataBlockLines;
  return true;
}

DWORD StrataResolutionClass(LONG x_resolution, DWORD bits_per_pixel) {
  if (x_resolution == 1200) return kStrataClass1200;
  return bits_per_pixel == 2 ? kStrataClass600x2 : kStrataClass600x1;
}

void SplitTwoBitLine(const BYTE* in, DWORD line_bytes, BYTE* low_bits, BYTE* high_bits) {
  for (DWORD j = 0; j < line_bytes; ++j) {
    const auto& even = kSplitTwoBitPlanes[in[2 * j]];
    const auto& odd = kSplitTwoBitPlanes[in[2 * j + 1]];
    low_bits[j] = static_cast<BYTE>(even[0] | odd[2]);
    high_bits[j] = static_cast<BYTE>(even[1] | odd[3]);
  }
}

HRESULT RunStrataBandPipeline(const StrataBandJob& job) {
  if (!job.out || !job.page || !job.page->data || !job.halftone) {
    FilterTrace(TraceSource::kPageRun, kTraceNoHalftones);
    return E_INVALIDARG;
  }
  if (job.page->bytes_per_pixel != 4 && job.page->bytes_per_pixel != 1) return E_INVALIDARG;
  StrataPlaneGeometry geometry;
  if (!ComputeStrataPlaneGeometry(*job.page, job.bits_per_pixel, &geometry)) return E_INVALIDARG;
  return BandPipeline(job, geometry).Run();
}

}  // namespace zepxps
