// The job run of the render filter over real XPS packages through the
// platform's pipeline host: the part loop, PJL jobs per document, shutdown,
// failing pages, and the run-time modules of a printer.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pipeline/pipeline_host.h"
#include "platform/tests/pipeline_fixture.h"
#include "xpsripfilter/frame/tests/printer_fixture.h"
#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/frame/xps_filter.h"

namespace zepxps {
namespace {

namespace xt = ze::xps::test;

// Run creates the page output itself, so a test can reach it only through this flag. It outlives
// the test and has to be set back.
bool g_fail_raster = false;  // the page output reports a failed raster

// The frame's own PJL text for each page; no page language.
class PjlOnlyOutput final : public PageOutput {
 public:
  void WritePageHeader(const PageOutputJob& job) override {
    WritePjlPageHeader(*job.out, *job.job, *job.page, job.color_page, job.job_info, job.header_written);
  }
  void WritePageSetup(const PageOutputJob&, const PageRenderParams&) override {}
  HRESULT WritePageRaster(const PageOutputJob& job, const RenderedPage&, const PageRenderParams&) override {
    // The flush comes before the result is chosen, so the page's PJL is passed on even when the
    // raster is reported as failed.
    job.out->Flush();
    return g_fail_raster ? E_OUTOFMEMORY : S_OK;
  }
  void WriteJobEnd(const PageOutputJob& job) override { WritePjlJobEnd(*job.out, job.header_written); }
};

// Hands the host's parts on, with a part of another kind slipped in after
// the first one and a shutdown of the filter while part `shutdown_after` is handled.
class HookedProvider final : public IXpsDocumentProvider {
 public:
  // The inner provider is held by reference, the filter by plain pointer: the filter takes a
  // reference to this provider, and counting both ways would make a cycle.
  HookedProvider(IXpsDocumentProvider* inner, IPrintPipelineFilter* filter) : inner_(inner), filter_(filter) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IUnknown::iid || riid == IXpsDocumentProvider::iid) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // Nothing is deleted at zero, because the provider is a local object of Run.
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override {
    // Counts requests, not parts delivered, so the final request that finds no more parts is
    // included.
    ++handed_;
    // The shutdown arrives inside the request, and the part is still handed over afterwards. With
    // shutdown_after at 4 the filter gets its fourth part and must not ask for a fifth.
    if (handed_ == shutdown_after) filter_->ShutdownOperation();  // while that part runs
    // The second request is answered with the provider's own IUnknown and the inner provider is
    // not asked for a part. The real second part follows on the third request, so nothing is lost.
    if (inject_other && handed_ == 2) {
      inner_->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(part));  // neither page nor document
      return S_OK;
    }
    return inner_->GetXpsPart(part);
  }

  bool inject_other = false;
  int shutdown_after = -1;
  int handed_ = 0;

 private:
  ComPtr<IXpsDocumentProvider> inner_;
  IPrintPipelineFilter* filter_;
  ULONG refs_ = 1;
};

// Gives the filter the hooked provider as its reader, while the writer comes straight from the
// host, so the output takes its usual way.
class HookedCommunicator final : public IInterFilterCommunicator {
 public:
  HookedCommunicator(IInterFilterCommunicator* inner, HookedProvider* provider) : inner_(inner), provider_(provider) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE RequestReader(void** reader) override {
    // The filter receives a reference of its own, as with any reader it asks for, and releases it
    // later.
    provider_->AddRef();
    *reader = static_cast<IXpsDocumentProvider*>(provider_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RequestWriter(void** writer) override { return inner_->RequestWriter(writer); }

 private:
  IInterFilterCommunicator* inner_;
  HookedProvider* provider_;
};

struct RunResult {
  // Starts as a failure, so a run that stops early because no host could be created cannot pass
  // for a good one.
  HRESULT hr = E_FAIL;
  std::string output;
  bool shutdown_requested = false;
  int parts_asked = 0;
  DWORD printer_flags = 0;
  DWORD fall_down = 0;
  bool jbig_loaded = false;
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping occurrences count as well:
  // "aa" is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class FilterRun : public testing::PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    MakePrinter("Run Printer",
                "ZepPrinterData=DWORD:8\nFallDownThreshold=DWORD:3000\nCompressModule3=SZ:ZEHSSQMU.DLL\n"
                "DcsModule=SZ:ZEHCLDCS.DLL\n",
                testing::CapabilityFile(testing::kStandInKeys));
  }

  // Runs one whole job: the host opens the package, the filter reads through the hooks, and the
  // output file is read back at the end. The optional arguments set the hooks; by default they
  // change nothing.
  RunResult Run(const xt::PackageBuilder& package, bool inject_other = false, int shutdown_after = -1) {
    RunResult result;
    ze::xps::PipelineHostOptions options;
    options.package_path = package.Write("filter_run.xps");
    options.output_path = root_ + "/out.prn";
    options.printer_name = name_;
    options.printer_handle = printer_;
    std::unique_ptr<ze::xps::PipelineHost> host;
    std::string message;
    EXPECT_EQ(ze::xps::PipelineHost::Create(options, &host, &message), S_OK) << message;
    if (!host) return result;

    auto* filter = new CXpsRenderFilter(std::make_unique<PjlOnlyOutput>());
    ComPtr<IXpsDocumentProvider> inner;
    // The reader is requested from the host here, so that the provider can stand between it and
    // the filter.
    EXPECT_EQ(host->Communicator()->RequestReader(reinterpret_cast<void**>(inner.ReleaseAndGetAddressOf())), S_OK);
    HookedProvider provider(inner.Get(), filter);
    provider.inject_other = inject_other;
    provider.shutdown_after = shutdown_after;
    HookedCommunicator communicator(host->Communicator(), &provider);
    EXPECT_EQ(filter->InitializeFilter(&communicator, host->PropertyBag(), host->ManagerControl()), S_OK);
    result.hr = filter->StartOperation();
    // Settings and module state are copied out before Release, after which the filter may no
    // longer exist.
    result.printer_flags = filter->Settings().printer_flags;
    result.fall_down = filter->Settings().fall_down_threshold;
    result.jbig_loaded = filter->Jbig().active == 1;
    filter->Release();
    result.shutdown_requested = host->ShutdownRequested();
    EXPECT_TRUE(host->FilterFinished());
    result.parts_asked = provider.handed_;
    // The host goes before the file is opened, so it no longer holds the output while it is read.
    host.reset();
    std::ifstream in(options.output_path, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), {});
    return result;
  }
};

const std::string kUel = "\x1b%-12345X";
const std::string kJobStart = kUel + "@PJL\r\n@PJL JOB NAME = \"WindowsNT\"\n";
const std::string kReset = kUel + "@PJL\r\n@PJL RESET\n";
// The closing escape sequence is part of the job end. Comparing the tail of the output with this
// text therefore also shows that nothing follows it.
const std::string kJobEnd = kUel + "@PJL\r\n@PJL EOJ NAME = \"End \"\n" + kUel;

TEST_F(FilterRun, TwoDocumentsGiveTwoPjlJobsWithTheModuleLines) {
  const RunResult r = Run(xt::StandardPackage(xt::kXpsNamespaces));
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_FALSE(r.shutdown_requested);
  EXPECT_EQ(Count(r.output, kJobStart), 2);
  EXPECT_EQ(Count(r.output, kJobEnd), 2);
  EXPECT_EQ(Count(r.output, "@PJL ENTER LANGUAGE=PCL\n"), 2)
      << "page 2 has the settings of page 1: it continues page 1's block";
  // Document 1: job start, page 2 continues it (same settings: no block), job end; document 2 anew.
  const size_t first_end = r.output.find(kJobEnd);
  // Starting at 1 passes over the job start that opens the output. If anything stood before it,
  // this would find the first job, and the comparison with first_end would fail.
  const size_t second_job = r.output.find(kJobStart, 1);
  ASSERT_NE(first_end, std::string::npos);
  EXPECT_LT(first_end, second_job);
  EXPECT_EQ(r.output.substr(r.output.size() - kJobEnd.size()), kJobEnd);
  // The job-information stand-in's lines right after the ready message, in each job header.
  EXPECT_EQ(Count(r.output, "@PJL RDYMSG DISPLAY = \"\"\n@PJL JOBATTR=\"@JOBID=1\"\n"
                            "@PJL JOBATTR=\"@PRNM=Run Printer\"\n@PJL JOBATTR=\"@NUP=1\"\n"),
            2);
  EXPECT_EQ(r.printer_flags, 8u);
  // 3000 tenths are 300 mm, and 3000 times 100 gives the 300000 micrometres.
  EXPECT_EQ(r.fall_down, 300000u) << "tenths of a millimetre kept as micrometres";
  EXPECT_TRUE(r.jbig_loaded);
}

TEST_F(FilterRun, PartsOfAnotherKindAreSkipped) {
  const RunResult plain = Run(xt::StandardPackage(xt::kXpsNamespaces));
  const RunResult r = Run(xt::StandardPackage(xt::kXpsNamespaces), true);
  ASSERT_EQ(r.hr, S_OK);
  // The foreign part costs exactly one more request, and the output must be the same byte for
  // byte.
  EXPECT_EQ(r.parts_asked, plain.parts_asked + 1);
  EXPECT_EQ(r.output, plain.output);
}

TEST_F(FilterRun, ShutdownEndsTheLoopAndStillEndsTheJob) {
  // Parts: document, sequence, document 1, page 1, then the shutdown.
  const RunResult r = Run(xt::StandardPackage(xt::kXpsNamespaces), false, 4);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.parts_asked, 4) << "no part is asked for after the shutdown";
  // The second document is never reached, so its job must not start, while the open job still gets
  // its end.
  EXPECT_EQ(Count(r.output, kJobStart), 1);
  EXPECT_EQ(r.output.substr(r.output.size() - kJobEnd.size()), kJobEnd);
}

TEST_F(FilterRun, ADocumentWithoutPagesWritesNothing) {
  xt::PackageBuilder b = xt::StandardPackage(xt::kXpsNamespaces);
  // The new sequence names only the empty document, so no page is ever rendered. The job header
  // comes with the first page, which is why neither a start nor an end is expected.
  b.Replace("FixedDocSeq.fdseq",
            "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
            "<DocumentReference Source=\"Documents/3/FixedDoc.fdoc\"/></FixedDocumentSequence>");
  b.Add("Documents/3/FixedDoc.fdoc", "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\"/>");
  const RunResult r = Run(b);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.output, "");
}

TEST_F(FilterRun, APageThatDoesNotParseFailsTheJobAfterEndingIt) {
  xt::PackageBuilder b = xt::StandardPackage(xt::kXpsNamespaces);
  // The markup breaks off inside a tag. The page belongs to the second document, so the first one
  // has been printed completely by the time the failure comes.
  b.Replace("Documents/2/Pages/1.fpage", "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\"><Path");
  const RunResult r = Run(b);
  EXPECT_EQ(r.hr, ZE_XML_E_PARSE) << "the markup reader's code";
  EXPECT_TRUE(r.shutdown_requested);
  EXPECT_EQ(Count(r.output, kJobStart), 1) << "the first document printed";
  EXPECT_EQ(r.output.substr(r.output.size() - kJobEnd.size()), kJobEnd);
}

TEST_F(FilterRun, APageWhoseRasterFailsEndsTheJobWithThatFailure) {
  g_fail_raster = true;
  const RunResult r = Run(xt::StandardPackage(xt::kXpsNamespaces));
  // Set back right after the run and before the checks, so a failing check cannot leave the flag
  // on for later tests.
  g_fail_raster = false;
  // The filter must return the code of the page output itself, not a general failure.
  EXPECT_EQ(r.hr, E_OUTOFMEMORY);
  EXPECT_TRUE(r.shutdown_requested);
  EXPECT_EQ(Count(r.output, kJobStart), 1) << "nothing after the failed page";
  EXPECT_EQ(r.output.substr(r.output.size() - kJobEnd.size()), kJobEnd);
}

TEST_F(FilterRun, APrinterWithOnlyItsColourTablesStillPrints) {
  // Replaces the printer made in SetUp. Its capability file names the colour tables but no
  // job-information module, so the JOBATTR lines must be missing, and without printer data the
  // flags stay 0.
  MakePrinter("Bare Printer", "", testing::CapabilityFile("CMSDataTableDll=ZEXACMDT.DLL\n"));
  const RunResult r = Run(xt::StandardPackage(xt::kXpsNamespaces));
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(Count(r.output, kJobStart), 2);
  EXPECT_EQ(Count(r.output, "@PJL JOBATTR"), 0);
  EXPECT_EQ(r.printer_flags, 0u);
}

std::vector<std::pair<int, int>> g_page_traces;
// Other sources also report when this printer lacks its modules. Keeping only the page run's
// entries makes the count of one below meaningful.
void RecordPageTrace(TraceSource source, int number, DWORD) {
  if (source == TraceSource::kPageRun) g_page_traces.emplace_back(static_cast<int>(source), number);
}

TEST_F(FilterRun, APageWithoutHalftonesFailsTheJobInsteadOfVanishing) {
  // The list of dependent files holds no .CAP, so no colour-table module is found and the page has
  // no halftones to work with.
  MakePrinter("No Tables Printer", "", "", "NONE.DLL");
  g_page_traces.clear();
  SetFilterTraceSink(&RecordPageTrace);
  const RunResult r = Run(xt::StandardPackage(xt::kXpsNamespaces));
  // The sink is removed before the first check, because a failing ASSERT leaves the test at once
  // and would keep it installed.
  SetFilterTraceSink(nullptr);
  EXPECT_EQ(r.hr, E_FAIL);
  EXPECT_TRUE(r.shutdown_requested);
  ASSERT_EQ(g_page_traces.size(), 1u);
  EXPECT_EQ(g_page_traces[0].second, 10) << "no halftone sets without the colour data-table module";
  EXPECT_EQ(Count(r.output, "@PJL ENTER LANGUAGE"), 0) << "nothing of the page is written";
}

}  // namespace
}  // namespace zepxps
