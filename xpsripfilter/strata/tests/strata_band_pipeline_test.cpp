/*
 * Runs the band pipeline into a fake stream, parses the records back and compares them with
 * separately halftoned planes or with another run's bytes. RunPipeline is the common path for
 * whole pages; the StrataEarlyBands tests drive Start, the row mark, Write and Stop themselves.
 * Fake and wrapping encoders keep their counters and failure points in static members, so Reset
 * has to come before the run that uses them. The thread count is set through the environment by
 * ThreadCap, which puts the old value back at the end of its scope.
 */
#include "xpsripfilter/strata/strata_band_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/records/raster_rows.h"
#include "xpsripfilter/records/tests/fake_write_stream.h"
#include "xpsripfilter/records/strata_stream.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"
#include "xpsripfilter/strata/tests/strata_test_fixtures.h"

namespace zepxps {
namespace {

using strata_test::Bytes;
using strata_test::HalftonePtr;
using strata_test::MakeHalftone;
using strata_test::ParsedJob;
using strata_test::ParsedPage;
using strata_test::RunBounded;
using strata_test::TestPage;

// The first four bytes go with planes 0 to 3 and the last with a mono page. As AT offsets they lie
// on both sides of 16, the lowest limit DecodePlane puts in its header.
const BYTE kFlags[kStrataPlaneFlagCount] = {13, 13, 16, 20, 12};

strata_test::JbigModuleFixture& Jbig() {
  // Created on first use and shared by the tests after that, so the encoder module is set up once
  // per process.
  static strata_test::JbigModuleFixture fixture;
  return fixture;
}

struct PipelineRun {
  // Starts as a failure, so a run that never assigned its result cannot pass for S_OK.
  HRESULT hr = E_UNEXPECTED;
  Bytes stream;
};

// Works on a copy of the job with its own output buffer, so callers leave `out` null and can run
// the same job again.
PipelineRun RunPipeline(const StrataBandJob& base) {
  testing::FakeWriteStream stream;
  PipelineRun run;
  {
    COutputBuffer out(&stream);
    StrataBandJob job = base;
    job.out = &out;
    RunBounded([&] { run.hr = RunStrataBandPipeline(job); });
    // The buffer has to be flushed before the stream's bytes are copied, or the last records would
    // be missing from the result.
    out.Flush();
  }
  run.stream.assign(stream.bytes.begin(), stream.bytes.end());
  return run;
}

// A job over `page` in the test's plane flags, on plain paper, simplex.
StrataBandJob PlainPaperJob(const RenderedPage& page, const HalftoneSet* halftone, DWORD bits) {
  // Holds only pointers to the page and the halftone set; both must outlive every run of the job.
  StrataBandJob job;
  job.page = &page;
  job.bits_per_pixel = bits;
  job.media_name = "Plain";
  job.halftone = halftone;
  std::memcpy(job.plane_flags, kFlags, sizeof kFlags);
  return job;
}

struct PipelineCase {
  const char* name;
  LONG width, height, bytes_per_pixel;
  DWORD bits;
  bool jbig;
  LONG x_resolution = 600;
  DWORD duplex_side = 0;
  const char* media = "Plain";
};

void PrintTo(const PipelineCase& c, std::ostream* os) { *os << c.name; }

class StrataPipelineTest : public ::testing::TestWithParam<PipelineCase> {};

// Every band of every plane decodes (jbigkit, whole planes) to the halftoned
// planes bit for bit; the records carry the page geometry.
TEST_P(StrataPipelineTest, RecordsDecodeToTheHalftonedPlanes) {
  const PipelineCase& c = GetParam();
  // The raw cases run without the encoder module; just the coded ones depend on it.
  if (c.jbig) {
    ASSERT_TRUE(Jbig().entries.Active()) << "ZEHSSQMU could not be loaded";
  }
  const bool color = c.bytes_per_pixel == 4;
  TestPage t(c.width, c.height, c.bytes_per_pixel, 7);
  HalftonePtr set = MakeHalftone(color ? kHalftoneColor : kHalftoneMono, static_cast<int>(c.bits));
  ASSERT_TRUE(set);

  StrataBandJob job;
  job.page = &t.page;
  job.x_resolution = c.x_resolution;
  job.bits_per_pixel = c.bits;
  job.media_name = c.media;
  job.duplex_side = c.duplex_side;
  job.halftone = set.get();
  std::memcpy(job.plane_flags, kFlags, sizeof kFlags);
  if (c.jbig) job.jbig = Jbig().entries;
  const PipelineRun run = RunPipeline(job);
  ASSERT_EQ(run.hr, S_OK);

  const ParsedJob parsed = strata_test::ParseRecords(run.stream);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.pages.size(), 1u);
  const ParsedPage& page = parsed.pages[0];
  EXPECT_EQ(page.end_type, kStrataEndPrinted);
  const size_t name_length = std::strlen(c.media);
  // A media record is expected for names of 1 to 23 characters. The empty name and the 24-letter
  // one in the cases below must leave it out.
  EXPECT_EQ(page.has_media, name_length >= 1 && name_length <= 23);
  if (page.has_media) {
    EXPECT_EQ(page.media, c.media);
  }

  StrataPlaneGeometry g;
  ASSERT_TRUE(ComputeStrataPlaneGeometry(t.page, c.bits, &g));
  // Widths round up to whole bytes: 203 gives 208 and 5 gives 8.
  EXPECT_EQ(g.width, (static_cast<DWORD>(c.width) + 7) / 8 * 8);
  EXPECT_EQ(g.page_height, (static_cast<DWORD>(c.height) + 255) / 256 * 256);
  // At 2 bits a plane holds four times the page's lines: 300 lines round up to 512 and give planes
  // of 2048 lines.
  EXPECT_EQ(g.plane_height, c.bits == 2 ? 4 * g.page_height : g.page_height);

  const size_t plane_count = color ? 4 : 1;
  ASSERT_EQ(page.planes.size(), plane_count);
  // 1200 dpi is tested before the depth, so the 2-bit page at 1200 dpi expects 0x21 and not 0x31.
  const DWORD resolution_class = c.x_resolution == 1200 ? 0x21 : c.bits == 2 ? 0x31 : 0x11;
  for (size_t i = 0; i < plane_count; ++i) {
    const auto& h = page.planes[i];
    // A mono page's only plane is number 3, though its header comes first and its attribute is the
    // fifth flag byte.
    const DWORD plane = color ? static_cast<DWORD>(i) : 3;
    EXPECT_EQ(h.PlaneCount(), plane_count);
    EXPECT_EQ(h.PlaneIndex(), plane);
    EXPECT_EQ(h.Jbig(), c.jbig);
    EXPECT_EQ(h.mode & 0xFF, resolution_class);
    EXPECT_EQ(h.width, g.width);
    EXPECT_EQ(h.plane_width, g.width);
    EXPECT_EQ(h.plane_height, g.plane_height);
    EXPECT_EQ(h.block_lines, 256u);
    EXPECT_EQ(h.attribute, kFlags[color ? i : 4] | c.duplex_side);
  }

  // Band-major, planes in order within a band; one stripe (or 256 raw lines) a block.
  const size_t bands = g.plane_height / 256;
  // The 150 by 300 colour page at 2 bits has 2048 / 256 = 8 bands and so 32 blocks, including
  // those for lines below the rendered page.
  ASSERT_EQ(page.blocks.size(), bands * plane_count);
  for (size_t b = 0; b < page.blocks.size(); ++b) {
    const auto& block = page.blocks[b];
    EXPECT_EQ(block.plane, color ? b % 4 : 3) << "block " << b;
    if (c.jbig) {
      ASSERT_GE(block.data.size(), 2u);
      // FF 02 is the JBIG marker that ends a stripe normally, so each coded block must stop
      // exactly at a stripe's end.
      EXPECT_EQ(block.data[block.data.size() - 2], 0xFF);
      EXPECT_EQ(block.data.back(), 0x02);
    } else {
      // A raw block always has 256 full lines: a page 100 pixels wide is padded to 104, or 13
      // bytes a line, which makes 3328 bytes.
      EXPECT_EQ(block.data.size(), size_t{g.line_bytes} * 256);
    }
  }

  const std::vector<Bytes> reference = strata_test::ReferencePlanes(t.page, c.bits, set.get());
  for (size_t i = 0; i < plane_count; ++i) {
    std::string error;
    const Bytes decoded = strata_test::DecodePlane(page, i, &error);
    ASSERT_EQ(error, "");
    // Decoding goes by header position but the reference planes by plane number; for a mono page
    // these are 0 and 3.
    const DWORD plane = color ? static_cast<DWORD>(i) : 3;
    ASSERT_EQ(decoded.size(), reference[plane].size()) << "plane " << plane;
    EXPECT_TRUE(decoded == reference[plane]) << "plane " << plane << " differs";
  }
}

// The names become test names, so they must be unique and hold only letters, digits and
// underscores. The 7016-line page rounds up to 7168 lines, giving 28 bands and 112 blocks.
INSTANTIATE_TEST_SUITE_P(
    Pages, StrataPipelineTest,
    ::testing::Values(
        PipelineCase{"colour_1bit_7016_lines", 203, 7016, 4, 1, true},
        PipelineCase{"colour_2bit_rendered_bands_end_before_the_plane", 150, 300, 4, 2, true},
        PipelineCase{"colour_2bit_one_line", 64, 1, 4, 2, true},
        PipelineCase{"mono_1bit", 64, 256, 1, 1, true},
        PipelineCase{"mono_2bit_1200dpi", 77, 333, 1, 2, true, 1200},
        PipelineCase{"narrow_page", 5, 40, 4, 1, true},
        PipelineCase{"raw_colour_1bit", 100, 300, 4, 1, false},
        PipelineCase{"raw_mono_2bit", 40, 70, 1, 2, false},
        PipelineCase{"duplex_back_side_long_media_name", 64, 100, 4, 1, true, 600, kStrataSideBack,
                     "ABCDEFGHIJKLMNOPQRSTUVWX"},
        PipelineCase{"duplex_front_side_no_media", 64, 100, 1, 1, true, 600, kStrataSideFront, ""}),
    [](const ::testing::TestParamInfo<PipelineCase>& info) { return std::string(info.param.name); });

// A fake encoder whose start or band coding fails on request.
struct FakeEncoder {
  // Atomic because the pipeline may call the encoder from several threads.
  static inline std::atomic<int> inits{0}, ends{0}, encodes{0};
  // The index of the call to fail, counted from 0 over all planes; -1 matches no call. Set by
  // Reset before a run starts and only read during it.
  static inline int fail_init = -1, fail_encode = -1;
  static void Reset(int init_failure, int encode_failure) {
    inits = ends = encodes = 0;
    fail_init = init_failure, fail_encode = encode_failure;
  }
  static HANDLE WINAPI Init(const BYTE*, DWORD, JBIGlibOutputProc, void*, void*) {
    const int n = inits++;
    if (n == fail_init) return nullptr;
    // Handles count from 1, since a null handle means that the encoder did not start.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(n + 1));
  }
  // The refused call is counted as well: with fail_encode 5 the count stands at 6 once it has
  // failed.
  static BOOL WINAPI Encode(HANDLE, const BYTE*, DWORD, DWORD, BOOL) { return encodes++ != fail_encode; }
  static HANDLE WINAPI End(HANDLE, BOOL) {
    ++ends;
    return nullptr;
  }
  static StrataJbigEntries Entries() { return {Init, Encode, End}; }
};

// A colour page whose 600 lines round up to 768, so at 2 bits each plane has 3072 lines. That
// makes 12 bands and 48 encoder calls, more than the highest failing call used below. The job
// points at the fixture's own page and halftone set.
struct FailureFixture {
  TestPage t{100, 600, 4, 3};
  HalftonePtr set = MakeHalftone(kHalftoneColor, 2);
  StrataBandJob job;
  FailureFixture() {
    job.page = &t.page;
    job.bits_per_pixel = 2;
    job.media_name = "Plain";
    job.halftone = set.get();
  }
};

std::atomic<int> g_allocations{0};
int g_fail_allocation = -1;
void* FailingAllocate(size_t bytes) {
  // The counter goes up on the failing call too, so exactly one allocation fails in a run. It is
  // atomic because either thread may allocate.
  if (g_allocations++ == g_fail_allocation) return nullptr;
  // Band memory must come back zero-filled, hence calloc.
  return std::calloc(bytes, 1);
}

// A producer without its band memory ends the consumer too; the page gets no
// record at all and no encoder is left open.
TEST(StrataPipelineFailureTest, AllocationFailureWritesNothingAndEndsBothThreads) {
  FailureFixture f;
  f.job.allocate = FailingAllocate;
  f.job.jbig = FakeEncoder::Entries();
  // Each pass fails a later allocation. This relies on the pipeline asking for at least twelve
  // blocks: with fewer, index k would never be reached and the page would succeed.
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    g_allocations = 0, g_fail_allocation = k;
    FakeEncoder::Reset(-1, -1);
    const PipelineRun run = RunPipeline(f.job);
    EXPECT_EQ(run.hr, E_OUTOFMEMORY);
    EXPECT_TRUE(run.stream.empty());
    // Encoders may start only after all band memory is there, so none was opened and none needs
    // ending.
    EXPECT_EQ(FakeEncoder::inits.load(), 0);
  }
  g_fail_allocation = -1;
}

// An encoder that cannot start fails the page before any record: a plane
// silently missing would print a page in the wrong colours.
TEST(StrataPipelineFailureTest, EncoderStartFailureWritesNothing) {
  FailureFixture f;
  f.job.jbig = FakeEncoder::Entries();
  for (int plane = 0; plane < 4; ++plane) {
    SCOPED_TRACE(plane);
    FakeEncoder::Reset(plane, -1);
    const PipelineRun run = RunPipeline(f.job);
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_TRUE(run.stream.empty());
    // With plane 2 failing, planes 0 and 1 have started and both must be ended; the one that
    // failed gave no handle to end.
    EXPECT_EQ(FakeEncoder::ends.load(), plane) << "every started encoder is ended";
    EXPECT_EQ(FakeEncoder::encodes.load(), 0);
  }
}

// The page output's thread cap for a scope.
class ThreadCap {
 public:
  explicit ThreadCap(const char* value) {
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // had_ keeps an unset variable apart from an empty one.
    if (const char* old = std::getenv("ZE_THREADS")) old_ = old, had_ = true;
    setenv("ZE_THREADS", value, 1);
  }
  ~ThreadCap() { had_ ? setenv("ZE_THREADS", old_.c_str(), 1) : unsetenv("ZE_THREADS"); }

 private:
  std::string old_;
  bool had_ = false;
};

// An encoder failing mid-page releases the other threads; the page is closed
// with the not-printed end record so that the stream stays readable. On one
// thread nothing is coded after the refused band; on several the planes'
// encoders may have coded ahead.
TEST(StrataPipelineFailureTest, EncoderFailureMidPageEndsThePageNotPrinted) {
  FailureFixture f;
  f.job.jbig = FakeEncoder::Entries();
  for (const char* threads : {"1", "4"}) {
    ThreadCap cap(threads);
    for (int call : {0, 5, 31}) {
      SCOPED_TRACE(std::string(threads) + " threads, call " + std::to_string(call));
      FakeEncoder::Reset(-1, call);
      const PipelineRun run = RunPipeline(f.job);
      EXPECT_EQ(run.hr, E_FAIL);
      const ParsedJob parsed = strata_test::ParseRecords(run.stream);
      ASSERT_EQ(parsed.error, "");
      ASSERT_EQ(parsed.pages.size(), 1u);
      // All four plane headers come before the first band, so they are present even when call 0 is
      // refused.
      EXPECT_EQ(parsed.pages[0].planes.size(), 4u);
      EXPECT_EQ(parsed.pages[0].end_type, kStrataEndNotPrinted);
      if (std::string(threads) == "1") {
        EXPECT_EQ(FakeEncoder::encodes.load(), call + 1);
      } else {
        EXPECT_GE(FakeEncoder::encodes.load(), call + 1);
      }
      // Ended once per plane, whichever call was refused.
      EXPECT_EQ(FakeEncoder::ends.load(), 4);
    }
  }
}

// The real encoder, refusing band `fail_band` of plane `fail_plane` (in the
// order the planes' encoders were started) when asked to.
struct RefusingEncoder {
  // Guards handles and calls, which the planes' threads reach at the same time.
  static inline std::mutex lock;
  static inline std::vector<HANDLE> handles;
  static inline int fail_plane = -1, fail_band = -1;
  static inline int calls[4] = {};
  static void Reset(int plane, int band) {
    // Handles of the previous run have to go: left in the list, they would shift the plane
    // positions, and a reused address would match the wrong plane.
    handles.clear();
    fail_plane = plane, fail_band = band;
    for (int& c : calls) c = 0;
  }
  static HANDLE WINAPI Init(const BYTE* bih, DWORD tx, JBIGlibOutputProc proc, void* user, void* reserved) {
    HANDLE h = Jbig().entries.init_encode(bih, tx, proc, user, reserved);
    std::lock_guard hold(lock);
    handles.push_back(h);
    return h;
  }
  static BOOL WINAPI Encode(HANDLE h, const BYTE* lines, DWORD line_bytes, DWORD count, BOOL compress) {
    {
      std::lock_guard hold(lock);
      // The position in handles stands for the plane. The handle is compared before its counter is
      // raised, so each plane counts only its own bands, and the counting goes on for planes that
      // never fail.
      for (size_t p = 0; p < handles.size(); ++p)
        if (handles[p] == h && calls[p]++ == fail_band && static_cast<int>(p) == fail_plane) return FALSE;
    }
    // Called without the lock, so the planes can still code side by side.
    return Jbig().entries.do_encode(h, lines, line_bytes, count, compress);
  }
  static HANDLE WINAPI End(HANDLE h, BOOL free) { return Jbig().entries.end_encode(h, free); }
  static StrataJbigEntries Entries() { return {Init, Encode, End}; }
};

// Halftoning and coding on several threads write the stream of one thread,
// byte for byte, also when an encoder refuses a band: the stripes before it
// in band-major order, then the not-printed end.
TEST(StrataPipelineTest, ThreadsWriteTheStreamOfOneThread) {
  ASSERT_TRUE(Jbig().entries.Active()) << "ZEHSSQMU could not be loaded";
  const struct {
    const char* name;
    LONG width, height, bytes_per_pixel;
    DWORD bits;
    bool jbig;
    int fail_plane, fail_band;
  } cases[] = {
      {"colour 1 bit", 403, 256 * 9 + 17, 4, 1, true, -1, -1},
      {"colour 2 bits", 150, 300, 4, 2, true, -1, -1},
      {"mono 1 bit", 333, 256 * 5 + 3, 1, 1, true, -1, -1},
      {"raw colour", 100, 256 * 3 + 1, 4, 1, false, -1, -1},
      {"plane 2 refuses band 4", 403, 256 * 9 + 17, 4, 1, true, 2, 4},
      {"plane 0 refuses band 7", 403, 256 * 9 + 17, 4, 1, true, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage t(c.width, c.height, c.bytes_per_pixel, 11);
    HalftonePtr set = MakeHalftone(c.bytes_per_pixel == 4 ? kHalftoneColor : kHalftoneMono, static_cast<int>(c.bits));
    StrataBandJob job = PlainPaperJob(t.page, set.get(), c.bits);
    if (c.jbig) job.jbig = RefusingEncoder::Entries();
    PipelineRun one;
    {
      // The single-thread run is the reference, and its cap ends with this block before the loop
      // below sets others.
      ThreadCap cap("1");
      RefusingEncoder::Reset(c.fail_plane, c.fail_band);
      one = RunPipeline(job);
    }
    EXPECT_EQ(one.hr, c.fail_plane < 0 ? S_OK : E_FAIL);
    const ParsedJob parsed = strata_test::ParseRecords(one.stream);
    ASSERT_EQ(parsed.error, "");
    // Blocks go band by band with the planes in order, so plane 2 refusing band 4 leaves 4 * 4 + 2
    // = 18 blocks, and plane 0 refusing band 7 leaves 28.
    if (c.fail_plane >= 0) { EXPECT_EQ(parsed.pages.at(0).blocks.size(), size_t(4 * c.fail_band + c.fail_plane)); }
    for (const char* threads : {"2", "5", "16"}) {
      ThreadCap cap(threads);
      // Set again for each thread count, because the band counters and handles of the last run
      // would move the refusal.
      RefusingEncoder::Reset(c.fail_plane, c.fail_band);
      const PipelineRun many = RunPipeline(job);
      EXPECT_EQ(many.hr, one.hr) << threads << " threads";
      EXPECT_TRUE(many.stream == one.stream) << threads << " threads";
    }
  }
}

// A page begun while it is drawn writes the stream of the page written whole,
// byte for byte, also when an encoder refuses a band. The test draws the page
// as a renderer would, a few rows at a time into a white raster, raising the
// mark after each: a band read before its rows are final reads white and
// codes differently. Nothing is written before Write.
TEST(StrataEarlyBandsTest, WritesTheStreamOfTheWholePage) {
  ASSERT_TRUE(Jbig().entries.Active()) << "ZEHSSQMU could not be loaded";
  const struct {
    const char* name;
    LONG width, height, bytes_per_pixel;
    DWORD bits;
    LONG rows_a_step;
    int fail_plane, fail_band;
  } cases[] = {
      {"colour 1 bit", 403, 256 * 9 + 17, 4, 1, 97, -1, -1},
      {"colour 2 bits", 150, 700, 4, 2, 50, -1, -1},
      {"mono 1 bit, the mark in one step", 333, 256 * 5 + 3, 1, 1, 256 * 6, -1, -1},
      {"plane 2 refuses band 4", 403, 256 * 9 + 17, 4, 1, 300, 2, 4},
  };
  // Early bands need more than one thread; with a cap of 1 Start would answer null.
  ThreadCap cap("4");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage drawn(c.width, c.height, c.bytes_per_pixel, 13);
    HalftonePtr set = MakeHalftone(c.bytes_per_pixel == 4 ? kHalftoneColor : kHalftoneMono, static_cast<int>(c.bits));
    StrataBandJob job = PlainPaperJob(drawn.page, set.get(), c.bits);
    job.duplex_side = kStrataSideBack;
    job.jbig = RefusingEncoder::Entries();
    RefusingEncoder::Reset(c.fail_plane, c.fail_band);
    // The reference: the finished page written whole, with the back side known from the start.
    const PipelineRun whole = RunPipeline(job);

    TestPage page(c.width, c.height, c.bytes_per_pixel);
    std::fill(page.raster.begin(), page.raster.end(), BYTE{0});
    job.page = &page.page;
    job.duplex_side = 0;  // the side is known once the page is drawn
    testing::FakeWriteStream stream;
    HRESULT hr = E_UNEXPECTED;
    {
      COutputBuffer out(&stream);
      job.out = &out;
      // Must come before Start, which may already open encoders and code bands on its own thread.
      RefusingEncoder::Reset(c.fail_plane, c.fail_band);
      RasterRowMark mark;
      // Declared after the buffer and the mark, so it is destroyed first and its thread has
      // stopped before either goes away.
      std::unique_ptr<StrataEarlyBands> early = StrataEarlyBands::Start(job, &mark);
      ASSERT_TRUE(early);
      EXPECT_EQ(early->Raster(), page.page.data);
      const size_t row_bytes = static_cast<size_t>(c.width) * c.bytes_per_pixel;
      for (LONG y = 0; y < c.height; y += c.rows_a_step) {
        // The last step is cut at the page's end: 2321 lines in steps of 97 finish with 2231 to
        // 2321.
        const LONG end = std::min(c.height, y + c.rows_a_step);
        std::memcpy(page.raster.data() + y * row_bytes, drawn.raster.data() + y * row_bytes, (end - y) * row_bytes);
        // Raised only after the rows are copied. The other way round, the band thread could
        // halftone rows that are still blank.
        mark.Raise(end);
      }
      // Write may be called only once the mark has ended.
      mark.End(true);
      // Flushed so that a record put out too early would show in the stream and not stay hidden in
      // the buffer.
      out.Flush();
      EXPECT_TRUE(stream.bytes.empty());
      RunBounded([&] { hr = early->Write(kStrataSideBack); });
      out.Flush();
    }
    EXPECT_EQ(hr, whole.hr);
    EXPECT_TRUE(Bytes(stream.bytes.begin(), stream.bytes.end()) == whole.stream);
  }
}

// A page that fails while it is drawn stops its bands wherever the mark is,
// and writes nothing; where the page output runs on one thread, or writes raw
// band blocks, nothing starts early.
TEST(StrataEarlyBandsTest, StoppedPageWritesNothing) {
  ASSERT_TRUE(Jbig().entries.Active()) << "ZEHSSQMU could not be loaded";
  TestPage t(403, 256 * 9 + 17, 4, 3);
  HalftonePtr set = MakeHalftone(kHalftoneColor, 1);
  testing::FakeWriteStream stream;
  COutputBuffer out(&stream);
  StrataBandJob job;
  job.out = &out;
  job.page = &t.page;
  job.halftone = set.get();
  std::memcpy(job.plane_flags, kFlags, sizeof kFlags);
  job.jbig = Jbig().entries;
  ThreadCap cap("4");
  // Stops before any row, five rows into the fourth band, and with all 2321 rows declared final.
  for (const LONG rows : {0, 256 * 3 + 5, 256 * 9 + 17}) {
    SCOPED_TRACE(rows);
    RasterRowMark mark;
    std::unique_ptr<StrataEarlyBands> early = StrataEarlyBands::Start(job, &mark);
    ASSERT_TRUE(early);
    mark.Raise(rows);
    // The mark has not been ended here, so Stop itself must release a band thread that is still
    // waiting for rows.
    RunBounded([&] { early->Stop(); });
    // After Stop a wait answers -1, even for a row that had already been raised.
    EXPECT_EQ(mark.WaitFor(1), -1);
    early.reset();
  }
  out.Flush();
  EXPECT_TRUE(stream.bytes.empty());

  RasterRowMark mark;
  StrataBandJob raw = job;
  raw.jbig = {};
  EXPECT_FALSE(StrataEarlyBands::Start(raw, &mark));
  // Nested inside the cap of 4. The two are undone in reverse order, so the value from before the
  // test comes back.
  ThreadCap one("1");
  EXPECT_FALSE(StrataEarlyBands::Start(job, &mark));
}

// An encoder that hands each stripe over as two chunks and a wrong total.
struct ChunkedEncoder {
  // One static slot for the callback, so this encoder serves one plane at a time; its test uses a
  // mono page.
  static inline JBIGlibOutputProc output = nullptr;
  static inline void* user = nullptr;
  static HANDLE WINAPI Init(const BYTE*, DWORD, JBIGlibOutputProc proc, void* u, void*) {
    output = proc, user = u;
    return reinterpret_cast<HANDLE>(1);
  }
  static BOOL WINAPI Encode(HANDLE, const BYTE*, DWORD, DWORD, BOOL) {
    // The chunks live on this call's stack, so the pipeline has to copy their bytes before the
    // callback returns.
    JBIGlibChunk second{};
    JBIGlibChunk first{};
    std::memcpy(first.abData, "\x11\x22\x33\x44\x55", 5);
    first.cbData = 5;
    second.abData[0] = 0x66, second.abData[1] = 0xFF, second.abData[2] = 0x02;
    second.cbData = 3;
    first.pNext = &second;
    first.pLast = &second;
    // The chunks hold 5 + 3 = 8 bytes while the stated total is 100; the block must be sized from
    // the chunks.
    output(&first, 100, user);
    // A null chunk list must add no block, which the test sees by finding exactly one.
    output(nullptr, 100, user);  // nothing
    return TRUE;
  }
  static HANDLE WINAPI End(HANDLE, BOOL) { return nullptr; }
};

TEST(StrataPipelineTest, StripeBlocksCarryTheBytesOfTheirChunks) {
  // 256 lines at 1 bit are a single band, so Encode runs once and one block is expected.
  TestPage t(64, 256, 1, 2);
  HalftonePtr set = MakeHalftone(kHalftoneMono, 1);
  StrataBandJob job;
  job.page = &t.page;
  job.halftone = set.get();
  job.jbig = {ChunkedEncoder::Init, ChunkedEncoder::Encode, ChunkedEncoder::End};
  const PipelineRun run = RunPipeline(job);
  ASSERT_EQ(run.hr, S_OK);
  const ParsedJob parsed = strata_test::ParseRecords(run.stream);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.pages.at(0).blocks.size(), 1u);
  EXPECT_EQ(parsed.pages[0].blocks[0].plane, 3u);
  EXPECT_EQ(parsed.pages[0].blocks[0].data, (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF, 0x02}));
}

TEST(StrataPipelineFailureTest, MissingInputsWriteNothing) {
  FailureFixture f;
  StrataBandJob no_halftone = f.job;
  no_halftone.halftone = nullptr;
  EXPECT_EQ(RunPipeline(no_halftone).hr, E_INVALIDARG);
  TestPage empty(8, 1, 4);
  // With no printable lines there is no plane geometry, so the page is refused before the stream
  // is touched.
  empty.page.printable_height = 0;
  StrataBandJob no_lines = f.job;
  no_lines.page = &empty.page;
  const PipelineRun run = RunPipeline(no_lines);
  EXPECT_EQ(run.hr, E_INVALIDARG);
  EXPECT_TRUE(run.stream.empty());
}

// Stress the hand-over: many small pages back to back with the real encoder.
TEST(StrataPipelineTest, ManyPagesInARow) {
  ASSERT_TRUE(Jbig().entries.Active());
  TestPage t(48, 2000, 1, 5);
  HalftonePtr set = MakeHalftone(kHalftoneMono, 1);
  StrataBandJob job;
  job.page = &t.page;
  job.halftone = set.get();
  job.jbig = Jbig().entries;
  for (int i = 0; i < 20; ++i) {
    const PipelineRun run = RunPipeline(job);
    ASSERT_EQ(run.hr, S_OK);
    const ParsedJob parsed = strata_test::ParseRecords(run.stream);
    ASSERT_EQ(parsed.error, "");
    // 2000 lines round up to 2048, which is 8 bands of the single plane.
    ASSERT_EQ(parsed.pages.at(0).blocks.size(), 8u);
  }
}

TEST(StrataTwoBitSplitTest, LowAndHighBitLines) {
  // Pixels 0..7: values 0,1,2,3,3,2,1,0.
  const BYTE in[2] = {0b00011011, 0b11100100};
  BYTE low = 0, high = 0;
  SplitTwoBitLine(in, 1, &low, &high);
  // The leftmost pixel sits in the top two bits. The first byte, 00 01 10 11, gives low bits 0101
  // and high bits 0011 for the upper halves; the second gives 1010 and 1100 for the lower halves.
  EXPECT_EQ(low, 0b01011010);
  EXPECT_EQ(high, 0b00111100);
}

}  // namespace
}  // namespace zepxps
