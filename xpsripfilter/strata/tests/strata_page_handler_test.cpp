/*
 * Runs the Strata page writer on small generated pages and parses the bytes back to check sides,
 * plane sizes, attributes and decoded bands. Pages reach the writer either through a hand-filled
 * job or through the frame's page output interface, and in both cases the PJL header has to go out
 * before the raster. The buffer is flushed before the stream is inspected. Failure cases are told
 * apart by trace numbers, collected in a global list while a scope object has the trace sink
 * installed. The last test loads the filter module and checks its exported entry points.
 */
#include "xpsripfilter/strata/strata_page_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/module/module.h"
#include "xpsripfilter/frame/driver_settings.h"
#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/records/page_output.h"
#include "xpsripfilter/records/pipeline_interfaces.h"
#include "xpsripfilter/records/tests/fake_write_stream.h"
#include "xpsripfilter/frame/xps_filter.h"
#include "xpsripfilter/strata/strata_pjl.h"
#include "xpsripfilter/records/strata_stream.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"
#include "xpsripfilter/strata/tests/strata_test_fixtures.h"

namespace zepxps {
namespace {

using strata_test::Bytes;
using strata_test::HalftonePtr;
using strata_test::MakeHalftone;
using strata_test::TestPage;

// Shared between RecordTrace, which has no state of its own, and the tests that read it. The
// numbers stay readable until the next TraceScope clears them.
std::vector<int> g_traces;
void RecordTrace(TraceSource source, int number, DWORD) {
  // Traces from other sources are dropped, so the tests can compare the whole list with a single
  // expected number.
  if (source == TraceSource::kPageRun) g_traces.push_back(number);
}

// Installs the sink for one block of a test. The destructor removes it even when a fatal assertion
// leaves the block early, so later tests start without it.
struct TraceScope {
  TraceScope() {
    g_traces.clear();
    SetFilterTraceSink(RecordTrace);
  }
  ~TraceScope() { SetFilterTraceSink(nullptr); }
};

// Built on the first call and then shared by the tests of this program, so the order in which they
// run does not matter.
strata_test::JbigModuleFixture& Jbig() {
  static strata_test::JbigModuleFixture fixture;
  return fixture;
}

TEST(StrataPageCounterTest, SidesFollowThePageCounter) {
  StrataPageCounter counter;
  EXPECT_EQ(counter.Advance(kPageFlagsFirstPage | kPageFlagNewBlock), 1u);
  EXPECT_EQ(counter.Advance(0), 2u);
  EXPECT_EQ(counter.Advance(0), 1u);
  // The side before this was 1, so plain counting would give 2 here; the flag restarts the count.
  EXPECT_EQ(counter.Advance(kPageFlagNewBlock), 1u) << "a new PJL block starts a sheet";
  EXPECT_EQ(counter.Advance(0), 2u);
  counter.Reset();
  EXPECT_EQ(counter.Advance(0), 1u);

  JobSettings simplex, duplex, booklet;
  duplex.duplex = 1;
  booklet.layout_type = kLayoutBooklet;
  EXPECT_EQ(StrataDuplexSide(simplex, 2), 0u);
  EXPECT_EQ(StrataDuplexSide(duplex, 1), kStrataSideFront);
  EXPECT_EQ(StrataDuplexSide(duplex, 2), kStrataSideBack);
  // A booklet gets a back side although its duplex setting was left alone.
  EXPECT_EQ(StrataDuplexSide(booklet, 2), kStrataSideBack);
}

// A first-page A4 job at 600 dpi and one bit per pixel, which each test then alters. The jobs it
// hands out point into this object, so it has to outlive them.
struct PageFixture {
  JobSettings job;
  PageSettings page;
  PageRenderParams params;
  TestPage colour{120, 500, 4, 9};
  HalftonePtr color_set = MakeHalftone(kHalftoneColor, 1);
  HalftonePtr mono_set = MakeHalftone(kHalftoneMono, 1);
  // Entries 0 to 3 belong to the planes of a colour page and entry 4 to the single plane of a mono
  // page.
  BYTE dither_info[5] = {13, 13, 16, 20, 12};
  PageFixture() {
    page.flags = kPageFlagsFirstPage;
    page.paper_code = 9;
    page.paper_width = 210000;
    page.paper_height = 297000;
    page.pjl_source = 1;
    page.bits_per_pixel = 1;
    page.pcl_media_name = "Plain";
    params.x_resolution = params.y_resolution = 600;
  }
  StrataPageJob Job(COutputBuffer* out) {
    StrataPageJob j;
    j.out = out;
    j.job = &job;
    j.page = &page;
    j.color_halftone = color_set.get();
    j.mono_halftone = mono_set.get();
    j.dither_info = dither_info;
    j.jbig = Jbig().entries;
    return j;
  }
};

// A page whose halftones or dither information are missing fails and writes
// no record (its PJL block is already out).
TEST(StrataPageHandlerTest, MissingHalftonesFailThePage) {
  const struct {
    const char* name;
    void (*change)(StrataPageJob&);
    int trace;
  } cases[] = {
      {"no colour set", [](StrataPageJob& j) { j.color_halftone = nullptr; }, 10},
      {"no mono set", [](StrataPageJob& j) { j.mono_halftone = nullptr; }, 10},
      {"no dither information", [](StrataPageJob& j) { j.dither_info = nullptr; }, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageFixture f;
    testing::FakeWriteStream stream;
    COutputBuffer out(&stream);
    StrataPageJob job = f.Job(&out);
    c.change(job);
    TraceScope traces;
    // The page is a colour one in each case, so the second case shows that the mono set is
    // required even when the page has four planes.
    EXPECT_EQ(WriteStrataPageRaster(job, f.colour.page, f.params), E_FAIL);
    // Without the flush a record still held in the buffer would go unnoticed by the check below.
    out.Flush();
    EXPECT_TRUE(stream.bytes.empty());
    EXPECT_EQ(g_traces, std::vector<int>{c.trace});
  }
}

// A duplex job of three pages (colour, mono, colour): one job header, the
// pages' records with their sides, the job end; every band decodes.
TEST(StrataPageHandlerTest, JobOfThreePagesParsesBack) {
  // The planes are decoded below, so the test stops here if the compression entries are not bound.
  ASSERT_TRUE(Jbig().entries.Active());
  PageFixture f;
  f.job.duplex = 1;
  TestPage mono(90, 260, 1, 4);
  testing::FakeWriteStream stream;
  // Carries the header state from page to page, and the job end needs it too, so it lives outside
  // the loop.
  bool header_written = false;
  {
    COutputBuffer out(&stream);
    StrataPageCounter counter;
    const TestPage* pages[] = {&f.colour, &mono, &f.colour};
    for (int i = 0; i < 3; ++i) {
      // Pages 2 and 3 carry no flags, so their header calls write nothing and the job has one PJL
      // block in front and one at the end.
      f.page.flags = i == 0 ? kPageFlagsFirstPage : 0;
      StrataPageJob job = f.Job(&out);
      // The counter yields 1, 2, 1 for the three pages, which in a duplex job gives front, back,
      // front.
      job.page_counter = counter.Advance(f.page.flags);
      WriteStrataFilterJobHeader(out, f.job, f.page, nullptr, &header_written);
      ASSERT_EQ(WriteStrataPageRaster(job, pages[i]->page, f.params), S_OK);
    }
    WritePjlJobEnd(out, &header_written);
    out.Flush();
  }
  const strata_test::ParsedJob parsed = strata_test::ParseJob(Bytes(stream.bytes.begin(), stream.bytes.end()));
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.pjl_blocks.size(), 2u);
  EXPECT_NE(parsed.pjl_blocks[0].find("@PJL JOB NAME"), std::string::npos);
  EXPECT_EQ(parsed.pjl_blocks[1], "\x1B%-12345X@PJL\r\n@PJL EOJ NAME = \"End \"\n\x1B%-12345X");
  ASSERT_EQ(parsed.pages.size(), 3u);
  const DWORD sides[] = {kStrataSideFront, kStrataSideBack, kStrataSideFront};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const strata_test::ParsedPage& p = parsed.pages[i];
    const bool color = i != 1;
    EXPECT_EQ(p.media, "Plain");
    EXPECT_EQ(p.end_type, kStrataEndPrinted);
    ASSERT_EQ(p.planes.size(), color ? 4u : 1u);
    for (size_t k = 0; k < p.planes.size(); ++k) {
      // The attribute combines the dither byte of the plane with the side bits. The mono page on
      // the back side, for example, has 12 | kStrataSideBack.
      EXPECT_EQ(p.planes[k].attribute, DWORD{f.dither_info[color ? k : 4]} | sides[i]);
      // Widths are padded to a multiple of 8, so 120 stays and 90 becomes 96. Heights are padded
      // to whole bands of 256 rows, so both 500 and 260 become 512.
      EXPECT_EQ(p.planes[k].plane_width, color ? 120u : 96u);
      EXPECT_EQ(p.planes[k].plane_height, color ? 512u : 512u);
      std::string error;
      const Bytes plane = strata_test::DecodePlane(p, k, &error);
      EXPECT_EQ(error, "");
      EXPECT_EQ(plane.size(), size_t{p.planes[k].plane_width} / 8 * p.planes[k].plane_height);
    }
  }
}

// Through the frame's seam: the Strata PJL block, no page set-up, and (until
// the frame hands over halftone sets and dither information) no records.
TEST(StrataPageHandlerTest, PageOutputSeam) {
  PageFixture f;
  std::unique_ptr<PageOutput> output = CreatePageOutput();
  testing::FakeWriteStream stream;
  bool header_written = false;
  COutputBuffer out(&stream);
  // The halftone and dither pointers are left unset, which is what makes the raster call fail
  // below.
  PageOutputJob job;
  job.out = &out;
  job.job = &f.job;
  job.page = &f.page;
  job.header_written = &header_written;
  output->WritePageHeader(job);
  output->WritePageSetup(job, f.params);
  {
    TraceScope traces;
    EXPECT_TRUE(FAILED(output->WritePageRaster(job, f.colour.page, f.params))) << "the page fails the job";
    // Both halftones and dither information are absent, and 10 alone shows that the halftones are
    // checked first and end the page.
    EXPECT_EQ(g_traces, std::vector<int>{10});
  }
  out.Flush();
  const std::string text = stream.bytes;
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(text.rfind("\x1B%-12345X@PJL\r\n@PJL JOB NAME", 0), 0u);
  // The language switch has to be the last text written, which also proves that neither the page
  // set-up nor the failed raster added a byte.
  EXPECT_EQ(text.size() - text.find("@PJL ENTER LANGUAGE=STRATA\n"), std::strlen("@PJL ENTER LANGUAGE=STRATA\n"));
  EXPECT_TRUE(header_written);
  output->WriteJobEnd(job);
  // The job end clears the flag that the header set.
  EXPECT_FALSE(header_written);
}

// The filter module, loaded by name as the pipeline loads it.
TEST(StrataFilterModuleTest, ClassObject) {
  HMODULE module = LoadLibraryW(u"ZEXWFilterStrata.DLL");
  ASSERT_NE(module, nullptr);
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  using CanUnloadFn = HRESULT (*)();
  auto get = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  auto can_unload = reinterpret_cast<CanUnloadFn>(GetProcAddress(module, "DllCanUnloadNow"));
  ASSERT_TRUE(get && can_unload);
  EXPECT_EQ(can_unload(), S_OK);
  EXPECT_EQ(get(CLSID_ZEXVFilterPCL, IPrintPipelineFilter::iid, nullptr), E_POINTER);
  // Starts out non-null so that the check after the failed call proves the pointer was cleared.
  void* object = reinterpret_cast<void*>(1);
  const CLSID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(get(other, IPrintPipelineFilter::iid, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  // The entry point returns the filter itself through the requested interface, not a class
  // factory, so the caller releases it directly.
  ASSERT_EQ(get(CLSID_ZEXVFilterPCL, IPrintPipelineFilter::iid, &object), S_OK);
  ASSERT_NE(object, nullptr);
  static_cast<IPrintPipelineFilter*>(object)->Release();
  EXPECT_EQ(can_unload(), S_FALSE);
  // Kept loaded: the module does not allow its unloading once an object was made.
}

}  // namespace
}  // namespace zepxps
