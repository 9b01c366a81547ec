#include "xpsripfilter/strata/strata_band_pipeline.h"

#include <array>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/records/band_workers.h"
#include "xpsripfilter/records/raster_rows.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/records/strata_stream.h"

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

// The stripe sink of one plane's encoder: what the encoder hands over during
// one call is kept, labelled with the plane, until it can go to the job in
// band order.
struct StripeSink {
  DWORD plane = 0;
  std::vector<BYTE>* bytes = nullptr;
  bool failed = false;  // the kept bytes could not grow
};

DWORD ChunkBytes(const JBIGlibChunk& chunk) { return chunk.cbData < kJBIGlibChunkSize ? chunk.cbData : kJBIGlibChunkSize; }

void Keep(StripeSink* sink, const void* data, size_t count) {
  if (sink->failed || !sink->bytes) return;
  try {
    const BYTE* p = static_cast<const BYTE*>(data);
    sink->bytes->insert(sink->bytes->end(), p, p + count);
  } catch (const std::bad_alloc&) {
    sink->failed = true;
  }
}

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
  Keep(sink, head, sizeof head);
  for (const JBIGlibChunk* chunk = first; chunk; chunk = chunk->pNext)
    if (const DWORD n = ChunkBytes(*chunk)) Keep(sink, chunk->abData, n);
}

constexpr int kMaxHalftoneWorkers = 8;
constexpr int kDrawingHalftoneWorkers = 2;
constexpr int kCoderBuffers = 2;  // band buffers a plane's encoder may hold
constexpr int kNoFailure = INT_MAX;

// Halftoning and coding of one page. Bands are halftoned on worker threads
// and taken in band order; each plane's encoder codes its bands in order on
// a thread of its own (the planes' encoders are independent), and the
// stripes go to the job band by band, planes in order within a band, as one
// thread coding everything would write them. With one thread for the page
// output everything runs on the calling thread.
class BandPipeline {
 public:
  BandPipeline(const StrataBandJob& job, const StrataPlaneGeometry& geometry)
      : job_(job),
        g_(geometry),
        color_(job.page->bytes_per_pixel == 4),
        first_plane_(color_ ? 0 : 3),
        allocate_(job.allocate ? job.allocate : HeapAllocate),
        release_(job.release ? job.release : HeapRelease) {}
  ~BandPipeline() {
    for (void* block : blocks_) release_(block);
  }

  // The whole page, as RunStrataBandPipeline answers.
  HRESULT Run();

  // A page begun while it is drawn: Prepare (nothing written: S_OK, or
  // what Run would answer), RunBands on a thread of its own, then either
  // OpenWriting, the join and Finish on the page output's thread (the
  // records as Run writes them), or StopCoding, the join and Abandon
  // (nothing written).
  HRESULT Prepare();
  // Halftones and codes the bands in order, each once the mark declares its
  // rows final (all at once without a mark), until the page ends, fails or
  // a take fails.
  void RunBands(RasterRowMark* rows);
  // Whether bands can be coded before the page's records are written: the
  // encoders keep what they make until then.
  bool CodesAhead() const { return threaded_ && job_.jbig.Active(); }
  // The page's start, then what RunBands coded, as it comes; the band
  // thread's join is the caller's, between the two calls.
  void OpenWriting();
  HRESULT Finish();
  // No band is handed over or coded from here on.
  void StopCoding();
  // Ends the encoders once no band thread runs; nothing is written.
  void Abandon();

 private:
  // A halftoned band waiting to be taken, and the trace numbers its rows sent.
  struct Slot {
    BYTE* planes[4] = {};
    std::vector<int> traces;
  };
  // The 2-bit lines of a band being halftoned, and a row widened to 8 pixels.
  struct Worker {
    BYTE* two_bit[4] = {};
    std::vector<BYTE> scratch;
  };
  // What the encoder of a plane made of one band.
  struct Coded {
    std::vector<BYTE> bytes;
    enum State { kPending, kDone, kFailed } state = kPending;
  };
  // A plane's encoder thread: bands handed over in order, and zeroed band
  // buffers to swap into the slots.
  struct Coder {
    std::deque<std::pair<int, BYTE*>> queue;
    std::vector<BYTE*> free;
    StripeSink sink;
    std::thread thread;
  };

  BYTE* Allocate(size_t bytes);
  bool AllocateBuffers();
  bool StartEncoders();
  void WritePageStart();
  void HalftoneBand(Worker& w, Slot& slot, DWORD first_line);
  bool Take(int band, Slot& slot);
  // Codes band `band` of a plane into results_; false when the encoder refused it.
  bool Encode(int plane, int band, const BYTE* lines);
  void CodePlane(int plane);
  // Writes the coded stripes that are next in order; false once one failed.
  bool WriteCoded();
  void EndEncoders();

  size_t BandBytes() const { return size_t{g_.line_bytes} * kStrataBlockLines; }
  int Planes() const { return color_ ? 4 : 1; }
  int StripeIndex(int band, int plane) const { return band * Planes() + plane - first_plane_; }
  bool Failed() const { return fail_at_ != kNoFailure; }
  Coded& Result(int band, int plane) { return results_[static_cast<size_t>(band) * 4 + static_cast<size_t>(plane)]; }
  DWORD Attribute(int plane) const { return job_.plane_flags[color_ ? plane : 4] | job_.duplex_side; }

  const StrataBandJob& job_;
  const StrataPlaneGeometry g_;
  const bool color_;
  const int first_plane_;
  void* (*allocate_)(size_t);
  void (*release_)(void*);
  std::vector<void*> blocks_;

  int bands_ = 0;
  bool threaded_ = false;  // the encoders run on their own threads
  std::vector<Worker> workers_;
  std::vector<Slot> slots_;
  HANDLE encoders_[4] = {};
  Coder coders_[4];
  std::vector<Coded> results_;
  // Stripes are numbered in the order they go to the job: band-major over
  // the page's planes.
  int written_ = 0;  // stripes written
  // The first stripe an encoder refused; the stripes before it are still
  // coded and written, those after it are not.
  int fail_at_ = kNoFailure;
  bool page_started_ = false;
  bool writing_ = false;  // under mutex_: coded stripes may go to the job
  bool bands_ok_ = true;  // no take failed

  std::mutex mutex_;
  std::condition_variable changed_;
};


BYTE* BandPipeline::Allocate(size_t bytes) {
  void* block = allocate_(bytes);
  if (!block) return nullptr;
  try {
    blocks_.push_back(block);
  } catch (const std::bad_alloc&) {
    release_(block);
    return nullptr;
  }
  return static_cast<BYTE*>(block);
}

bool BandPipeline::AllocateBuffers() {
  const int threads = PageOutputThreads();
  threaded_ = threads > 1 && bands_ > 1;
  const int workers = threaded_ ? std::min({threads, kMaxHalftoneWorkers, bands_}) : 1;
  try {
    workers_.resize(static_cast<size_t>(workers));
    slots_.resize(static_cast<size_t>(workers + 2));
    results_.resize(static_cast<size_t>(bands_) * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Slot& slot : slots_)
    for (int p = first_plane_; p < 4; ++p)
      if (!(slot.planes[p] = Allocate(BandBytes()))) return false;
  if (job_.bits_per_pixel == 2) {
    // 64 page lines of 2 x line_bytes.
    for (Worker& w : workers_)
      for (int p = first_plane_; p < 4; ++p)
        if (!(w.two_bit[p] = Allocate(size_t{g_.line_bytes} * 2 * g_.band_page_lines))) return false;
  }
  if (threaded_ && job_.jbig.Active()) {
    for (int p = first_plane_; p < 4; ++p) {
      for (int k = 0; k < kCoderBuffers; ++k) {
        BYTE* buffer = Allocate(BandBytes());
        if (!buffer) return false;
        try {
          coders_[p].free.push_back(buffer);
        } catch (const std::bad_alloc&) {
          return false;
        }
      }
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
    coders_[p].sink.plane = static_cast<DWORD>(p);
    encoders_[p] = job_.jbig.init_encode(bih, Attribute(p) & 0xFF, OutputJbigStripeToStream, &coders_[p].sink, nullptr);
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
  for (int p = 0; p < 4; ++p) {
    HANDLE& h = encoders_[p];
    if (!h) continue;
    // Whatever an encoder still hands over goes after the last band.
    std::vector<BYTE> rest;
    coders_[p].sink.bytes = &rest;
    job_.jbig.end_encode(h, 1);
    coders_[p].sink.bytes = nullptr;
    if (page_started_ && !rest.empty()) job_.out->Append(rest.data(), static_cast<DWORD>(rest.size()));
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

// Band memory comes zeroed and goes back zeroed: white rows are skipped.
void BandPipeline::HalftoneBand(Worker& w, Slot& slot, DWORD first_line) {
  const RenderedPage& page = *job_.page;
  const int bpp = color_ ? 4 : 1;
  const DWORD rendered = static_cast<DWORD>(page.printable_height);
  const bool two_bit = job_.bits_per_pixel == 2;
  const DWORD out_line_bytes = two_bit ? 2 * g_.line_bytes : g_.line_bytes;
  BYTE* const* target = two_bit ? w.two_bit : slot.planes;
  for (DWORD r = 0; r < g_.band_page_lines && first_line + r < rendered; ++r) {
    const DWORD y = first_line + r;
    const BYTE* row = page.data + size_t{y} * static_cast<size_t>(page.printable_width) * bpp;
    const LONG used = UsedWidth(row, page.printable_width, bpp);
    if (used == 0) continue;  // white stays zero
    const LONG width = used < 8 ? 8 : used;
    if (width > page.printable_width) {
      // The kernels take at least 8 pixels: widen a narrow page with white.
      w.scratch.assign(static_cast<size_t>(width) * bpp, 0);
      std::memcpy(w.scratch.data(), row, static_cast<size_t>(used) * bpp);
      row = w.scratch.data();
    }
    HalftoneLine line{static_cast<LONG>(g_.width * job_.bits_per_pixel), 1, static_cast<LONG>(out_line_bytes),
                      color_ ? 4 : 1, static_cast<LONG>(job_.bits_per_pixel), {}};
    for (int p = first_plane_; p < 4; ++p) line.rows[p] = target[p] + size_t{r} * out_line_bytes;
    const int done = color_ ? HT_DitherColorLine(row, width, 1, &line, 0, static_cast<LONG>(y), job_.halftone)
                            : HT_DitherMonoLine(row, width, 1, &line, 0, static_cast<LONG>(y), job_.halftone);
    if (done == 0) slot.traces.push_back(color_ ? kTraceColorRowRefused : kTraceMonoRowRefused);
  }
  if (!two_bit) return;
  // Each page line becomes four bit lines: low bits, high bits, two white.
  for (int p = first_plane_; p < 4; ++p) {
    for (DWORD r = 0; r < g_.band_page_lines; ++r) {
      BYTE* out = slot.planes[p] + size_t{r} * 4 * g_.line_bytes;
      SplitTwoBitLine(w.two_bit[p] + size_t{r} * out_line_bytes, g_.line_bytes, out, out + g_.line_bytes);
    }
    std::memset(w.two_bit[p], 0, size_t{out_line_bytes} * g_.band_page_lines);
  }
}

bool BandPipeline::Encode(int plane, int band, const BYTE* lines) {
  Coded& result = Result(band, plane);
  StripeSink& sink = coders_[plane].sink;
  sink.bytes = &result.bytes;
  sink.failed = false;
  const bool ok = job_.jbig.do_encode(encoders_[plane], lines, g_.line_bytes, kStrataBlockLines, 1) && !sink.failed;
  sink.bytes = nullptr;
  return ok;
}

void BandPipeline::CodePlane(int plane) {
  Coder& coder = coders_[plane];
  for (int done = 0; done < bands_; ++done) {
    std::pair<int, BYTE*> next;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !coder.queue.empty() || Failed(); });
      if (coder.queue.empty()) return;  // the page failed: no more bands come
      next = coder.queue.front();
      coder.queue.pop_front();
    }
    const int index = StripeIndex(next.first, plane);
    const bool wanted = [&] {
      std::lock_guard lock(mutex_);
      return index < fail_at_;
    }();
    const bool ok = wanted && Encode(plane, next.first, next.second);
    std::memset(next.second, 0, BandBytes());
    {
      std::lock_guard lock(mutex_);
      Result(next.first, plane).state = ok ? Coded::kDone : Coded::kFailed;
      if (!ok && index < fail_at_) fail_at_ = index;
      coder.free.push_back(next.second);
    }
    changed_.notify_all();
  }
}

bool BandPipeline::WriteCoded() {
  const int planes = Planes();
  for (;;) {
    Coded* next = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (written_ == bands_ * planes) return true;
      Coded& r = Result(written_ / planes, first_plane_ + written_ % planes);
      if (r.state == Coded::kPending) return true;
      if (r.state == Coded::kFailed) return false;
      next = &r;
    }
    if (!next->bytes.empty()) job_.out->Append(next->bytes.data(), static_cast<DWORD>(next->bytes.size()));
    std::vector<BYTE>().swap(next->bytes);
    ++written_;
  }
}

bool BandPipeline::Take(int band, Slot& slot) {
  for (int number : slot.traces) FilterTrace(TraceSource::kBandWriter, number);
  slot.traces.clear();
  if (!job_.jbig.Active()) {
    for (int p = first_plane_; p < 4; ++p) {
      BYTE head[sizeof(StrataBandBlock)];
      BuildStrataBandBlockHeader(head, static_cast<DWORD>(p) << 24, static_cast<DWORD>(BandBytes()));
      job_.out->Append(head, sizeof head);
      job_.out->Append(slot.planes[p], static_cast<DWORD>(BandBytes()));
      std::memset(slot.planes[p], 0, BandBytes());
    }
    return true;
  }
  if (!threaded_) {
    for (int p = first_plane_; p < 4; ++p) {
      const bool ok = Encode(p, band, slot.planes[p]);
      std::memset(slot.planes[p], 0, BandBytes());
      Result(band, p).state = ok ? Coded::kDone : Coded::kFailed;
      if (!WriteCoded()) return false;
    }
    return true;
  }
  // Each plane's band goes to its encoder's thread; the slot keeps a zeroed buffer.
  for (int p = first_plane_; p < 4; ++p) {
    Coder& coder = coders_[p];
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !coder.free.empty() || Failed(); });
    if (Failed()) break;
    BYTE* empty = coder.free.back();
    coder.free.pop_back();
    coder.queue.emplace_back(band, slot.planes[p]);
    slot.planes[p] = empty;
    lock.unlock();
    changed_.notify_all();
  }
  {
    std::lock_guard lock(mutex_);
    if (!writing_) return !Failed();  // the stripes wait in results_
  }
  return WriteCoded();
}

HRESULT BandPipeline::Prepare() {
  bands_ = static_cast<int>(g_.plane_height / kStrataBlockLines);
  if (!AllocateBuffers()) return E_OUTOFMEMORY;
  if (!StartEncoders()) return E_FAIL;
  if (!CodesAhead()) return S_OK;
  int started = 0;
  for (int p = first_plane_; p < 4; ++p) {
    try {
      coders_[p].thread = std::thread(&BandPipeline::CodePlane, this, p);
      ++started;
    } catch (const std::system_error&) {
      break;
    }
  }
  if (started < Planes()) {
    // Without every plane's thread the planes are coded here instead.
    {
      std::lock_guard lock(mutex_);
      fail_at_ = -1;
    }
    changed_.notify_all();
    for (int p = first_plane_; p < 4; ++p)
      if (coders_[p].thread.joinable()) coders_[p].thread.join();
    fail_at_ = kNoFailure;
    threaded_ = false;
    workers_.resize(1);
  }
  return S_OK;
}

void BandPipeline::RunBands(RasterRowMark* rows) {
  // Bands run until the planes hold every line their headers declare, white
  // past the rendered lines (at 2 bits the rendered lines end up to three
  // bands before the plane does).
  const int ahead = static_cast<int>(slots_.size());
  const LONG rendered = job_.page->printable_height;
  for (int first = 0; first < bands_ && bands_ok_;) {
    int last = bands_;
    if (rows) {
      const LONG need = std::min<LONG>(rendered, static_cast<LONG>((first + 1) * g_.band_page_lines));
      const LONG final_rows = rows->WaitFor(need);
      if (final_rows < 0) {
        bands_ok_ = false;  // the page failed: its raster goes
        return;
      }
      if (final_rows < rendered) last = static_cast<int>(final_rows / static_cast<LONG>(g_.band_page_lines));
    }
    // While the page is drawn its drawing wants the workers: two halftone
    // enough to keep the planes' encoders busy.
    const int workers = last < bands_ ? std::min(kDrawingHalftoneWorkers, static_cast<int>(workers_.size()))
                                      : static_cast<int>(workers_.size());
    RunBandsInOrder(
        last - first, workers, ahead,
        [&](int worker, int band) {
          band += first;
          HalftoneBand(workers_[static_cast<size_t>(worker)], slots_[static_cast<size_t>(band % ahead)],
                       static_cast<DWORD>(band) * g_.band_page_lines);
        },
        [&](int band) {
          band += first;
          return bands_ok_ = Take(band, slots_[static_cast<size_t>(band % ahead)]);
        });
    first = last;
  }
}

void BandPipeline::OpenWriting() {
  WritePageStart();
  std::lock_guard lock(mutex_);
  writing_ = true;
}

HRESULT BandPipeline::Finish() {
  bool ok = bands_ok_;
  if (CodesAhead()) {
    // The encoders finish the bands they hold (or stop at a failure).
    if (!ok) {
      // Bands stopped coming: the encoders end with what they hold.
      std::lock_guard lock(mutex_);
      if (!Failed()) fail_at_ = -1;
    }
    changed_.notify_all();
    for (int p = first_plane_; p < 4; ++p)
      if (coders_[p].thread.joinable()) coders_[p].thread.join();
    // Every stripe before a refused one goes, however far the takes wrote.
    const bool wrote = WriteCoded();
    ok = ok && wrote && written_ == bands_ * Planes();
  }
  EndEncoders();
  BYTE end[sizeof(StrataEndRecord)];
  BuildStrataEndRecord(end, ok ? kStrataEndPrinted : kStrataEndNotPrinted);
  job_.out->Append(end, sizeof end);
  job_.out->Flush();
  return ok ? S_OK : E_FAIL;
}

void BandPipeline::StopCoding() {
  {
    std::lock_guard lock(mutex_);
    fail_at_ = -1;
  }
  changed_.notify_all();
}

void BandPipeline::Abandon() {
  StopCoding();
  for (int p = first_plane_; p < 4; ++p)
    if (coders_[p].thread.joinable()) coders_[p].thread.join();
  EndEncoders();  // nothing goes to the job: the page was not started there
}

HRESULT BandPipeline::Run() {
  const HRESULT hr = Prepare();
  if (FAILED(hr)) return hr;
  OpenWriting();
  RunBands(nullptr);
  return Finish();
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

namespace zepxps {

class StrataEarlyBands::Pipeline : public BandPipeline {
 public:
  using BandPipeline::BandPipeline;
};

std::unique_ptr<StrataEarlyBands> StrataEarlyBands::Start(const StrataBandJob& job, RasterRowMark* finished) {
  // What RunStrataBandPipeline refuses is refused there, with its trace.
  if (!finished || !job.out || !job.page || !job.page->data || !job.halftone || !job.jbig.Active()) return nullptr;
  if (job.page->bytes_per_pixel != 4 && job.page->bytes_per_pixel != 1) return nullptr;
  if (PageOutputThreads() < 2) return nullptr;
  StrataPlaneGeometry geometry;
  if (!ComputeStrataPlaneGeometry(*job.page, job.bits_per_pixel, &geometry)) return nullptr;
  std::unique_ptr<StrataEarlyBands> early(new (std::nothrow) StrataEarlyBands);
  if (!early) return nullptr;
  early->page_ = *job.page;
  early->job_ = job;
  early->job_.page = &early->page_;
  early->finished_ = finished;
  early->pipeline_ = std::make_unique<Pipeline>(early->job_, geometry);
  // A page that cannot be prepared here fails the same way when written whole.
  if (early->pipeline_->Prepare() != S_OK || !early->pipeline_->CodesAhead()) {
    early->pipeline_->Abandon();
    early->done_ = true;
    return nullptr;
  }
  try {
    early->bands_ = std::thread([raw = early.get()] { raw->pipeline_->RunBands(raw->finished_); });
  } catch (const std::system_error&) {
    early->pipeline_->Abandon();
    early->done_ = true;
    return nullptr;
  }
  return early;
}

StrataEarlyBands::~StrataEarlyBands() { Stop(); }

HRESULT StrataEarlyBands::Write(DWORD duplex_side) {
  if (done_) return E_UNEXPECTED;
  done_ = true;
  job_.duplex_side = duplex_side;
  pipeline_->OpenWriting();
  if (bands_.joinable()) bands_.join();
  return pipeline_->Finish();
}

void StrataEarlyBands::Stop() {
  if (done_) return;
  done_ = true;
  finished_->End(false);
  pipeline_->StopCoding();
  if (bands_.joinable()) bands_.join();
  pipeline_->Abandon();
}

}  // namespace zepxps
